// The native .xls writer: the records byte for byte, and every file read back by
// a real spreadsheet reader (xlrd) with the cells where they belong.
#include "db/connection.h"
#include "db/memtable.h"
#include "db/query.h"
#include "grid/xlsexport.h"
#include "ui/grid/xlsopen.h"
#include "grid/xlswriter.h"
#include "support/testsupport.h"
#include <cmath>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace movaro;
using namespace movaro::db;

namespace {

// Spaces only group the digits for reading. They are stripped before QByteArray::fromHex turns
// each pair of hex digits into one byte, so "0A 00" gives the two bytes 0x0A and 0x00.
QByteArray hex(const char* spaced) { return QByteArray::fromHex(QByteArray(spaced).replace(' ', "")); }

// A file that will not open is a non-fatal failure and yields an empty array, so the caller's own
// comparisons fail afterwards instead of the test stopping here.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

struct Record {
    quint16 id;
    QByteArray body;
};

// Splits a written file into records. Each record is a little-endian 16-bit id and a 16-bit body
// length, followed by that many body bytes. For example, the closing "0A 00 00 00" is id 0x000A
// with an empty body.
std::vector<Record> records(const QByteArray& file)
{
    std::vector<Record> out;
    qsizetype at = 0;
    // Stops once fewer than four bytes remain, since that is too short to hold another id and
    // length.
    while (at + 4 <= file.size()) {
        quint16 id = qFromLittleEndian<quint16>(file.constData() + at);
        quint16 len = qFromLittleEndian<quint16>(file.constData() + at + 2);
        out.push_back({id, file.mid(at + 4, len)});
        at += 4 + len;
    }
    // Leftover bytes, or a last record whose length runs past the end, leave `at` unequal to the
    // size. QByteArray::mid has already returned a shorter body in the second case.
    EXPECT_EQ(at, file.size()) << "the file does not end on a record boundary";
    return out;
}

// The python interpreter that has xlrd (Debian's python3-xlrd); the tests need it.
QString pythonWithXlrd()
{
    // The probe runs once per test process and its result is cached, including an empty result.
    // Each candidate gets 30 seconds, and the first one that imports xlrd and exits with code 0 is
    // used.
    static const QString found = [] {
        for (const QString& p : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
            QProcess proc;
            proc.start(p, {QStringLiteral("-c"), QStringLiteral("import xlrd")});
            if (proc.waitForFinished(30000) && proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0)
                return p;
        }
        return QString();
    }();
    return found;
}

// What xlrd sees: per row, per column, [type, value] (type 0 empty, 1 text, 2 number).
struct Sheet {
    // xlrd's workbook code page, or 0 when reading failed.
    int codepage = 0;
    QJsonArray rows;
    // QJsonArray::at past the end gives an undefined value, so a missing cell reads as type 0, an
    // empty text and the number 0.
    QJsonValue cell(int r, int c) const { return rows.at(r).toArray().at(c); }
    int type(int r, int c) const { return cell(r, c).toArray().at(0).toInt(); }
    QJsonValue value(int r, int c) const { return cell(r, c).toArray().at(1); }
    QString text(int r, int c) const { return value(r, c).toString(); }
    double number(int r, int c) const { return value(r, c).toDouble(); }
    int rowCount() const { return int(rows.size()); }
    // The column count is taken from the header row alone.
    int columnCount() const { return rows.isEmpty() ? 0 : int(rows.at(0).toArray().size()); }
};

// Any failure is recorded without aborting and returns an empty Sheet. The callers' ASSERT_EQ on
// rowCount then stops the test.
Sheet readWithXlrd(const QString& path)
{
    Sheet sheet;
    QString python = pythonWithXlrd();
    if (python.isEmpty()) {
        ADD_FAILURE() << "python3 with xlrd is needed (Debian package python3-xlrd, tools/install-deps.sh)";
        return sheet;
    }
    // Prints one JSON object holding the code page and, for each row of the first sheet, a list of
    // [ctype, value] pairs.
    static const char* script =
        "import sys, json, xlrd\n"
        "wb = xlrd.open_workbook(sys.argv[1])\n"
        "s = wb.sheet_by_index(0)\n"
        "print(json.dumps({'codepage': wb.codepage, 'rows': "
        "[[[c.ctype, c.value] for c in s.row(r)] for r in range(s.nrows)]}))\n";
    QProcess proc;
    proc.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // The generous timeout covers the 16,384-row file. On a non-zero exit, the reader's stderr
    // goes into the failure message.
    if (!proc.waitForFinished(120000) || proc.exitCode() != 0) {
        ADD_FAILURE() << "xlrd could not read " << path.toStdString() << ": "
                      << proc.readAllStandardError().toStdString();
        return sheet;
    }
    // Output that is not JSON gives an empty object, and therefore code page 0 and no rows.
    QJsonObject o = QJsonDocument::fromJson(proc.readAllStandardOutput()).object();
    sheet.codepage = o.value(QStringLiteral("codepage")).toInt();
    sheet.rows = o.value(QStringLiteral("rows")).toArray();
    return sheet;
}

// The size only matters for the string-like fields; every other field passes 0.
FieldDef field(const QString& name, int type, int size = 0)
{
    FieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    return d;
}

// Values are set by position, so `values` must follow the field order. post() stores the new
// record and leaves the cursor on it.
void addRow(MemTable& t, const Row& values)
{
    t.append();
    for (int i = 0; i < int(values.size()); ++i)
        t.setValue(i, values[size_t(i)]);
    t.post();
}

// Each test gets a fresh temporary directory that is removed afterwards. SetUp refuses to run a
// test when it could not be created.
class XlsExport : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name = "out.xls") const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(XlsExport, WorkedExampleIsWrittenByteForByte)
{
    MemTable t;
    t.setFieldDefs({field("Name", ftString, 20)});
    t.open();
    addRow(t, {Value("abc")});
    DataSetToXLS(t, path());

    // This is six records, from first to last. The first is id 0x0809 with 6 bytes. Next is 0x0042
    // with code page 0x04E2 (1250). Then comes 0x0000 with 8 bytes, whose 16-bit value at body
    // offset 6 is 0x0064 (100). Two labels follow, id 0x0004: the body is row, column, three
    // attribute bytes, a length byte, then the text. The last is the end record 0x000A. The sizes
    // are 10+6+12+16+15+4 = 63.
    QByteArray expected = hex("09 08 06 00 00 00 10 00 00 00"
                              "42 00 02 00 E2 04"
                              "00 00 08 00 00 00 FF FF 00 00 64 00"
                              "04 00 0C 00 00 00 00 00 00 00 00 04 4E 61 6D 65"
                              "04 00 0B 00 01 00 00 00 00 00 00 03 61 62 63"
                              "0A 00 00 00");
    // Guards the literal itself against a mistyped byte.
    ASSERT_EQ(expected.size(), 63);
    EXPECT_EQ(readAll(path()).toHex(' '), expected.toHex(' '));

    Sheet s = readWithXlrd(path());
    EXPECT_EQ(s.codepage, 1250);
    ASSERT_EQ(s.rowCount(), 2);
    EXPECT_EQ(s.text(0, 0), "Name");
    EXPECT_EQ(s.text(1, 0), "abc");
}

TEST_F(XlsExport, IntegerAndNumberCellsAreWrittenByteForByte)
{
    {
        // The inner scope ends the writer's life before the file is read back.
        TXLSWriter w(path());
        w.CellWord(1, 1, 7);
        w.CellDouble(1, 2, 1.5);
        w.close();
    }
    // The INTEGER record (id 2, 9 bytes) ends with the 16-bit value 7. The NUMBER record (id 3, 15
    // bytes) ends with the IEEE double 1.5, whose bytes are 0x3FF8000000000000 stored
    // little-endian.
    EXPECT_EQ(readAll(path()).toHex(' '), hex("02 00 09 00 01 00 01 00 00 00 00 07 00"
                                              "03 00 0F 00 01 00 02 00 00 00 00 00 00 00 00 00 00 F8 3F").toHex(' '));
}

// From the table: acHidden is 0x80 and acLocked is 0x40 in byte 0, and byte 1 stays 0. In byte 2,
// the alignment takes the low bits (left 1, centre 2, right 3, fill 4), the bottom border is 0x40,
// acShaded is 0x80, and kFramedCell sets 0x78.
TEST(XlsAttributes, SetsBuildTheThreeAttributeBytes)
{
    struct Case { TSetOfAtribut set; const char* bytes; };
    const Case cases[] = {
        {{}, "00 00 00"},
        {kFramedCell, "00 00 78"},
        {{acHidden, acLocked}, "C0 00 00"},
        {{acShaded}, "00 00 80"},
        {{acLeft, acRight}, "00 00 01"},   // the first alignment in the list wins
        {{acCenter, acFill}, "00 00 02"},
        {{acRight}, "00 00 03"},
        {{acFill, acBottomBorder}, "00 00 44"},
    };
    for (const Case& c : cases) {
        // The 0xAA preset shows that every byte up to the given index is overwritten, even with
        // zero.
        quint8 b[3] = {0xAA, 0xAA, 0xAA};
        SetCellAtribut(c.set, b, 2);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(b), 3).toHex(' '), hex(c.bytes).toHex(' ')) << c.bytes;
    }
    quint8 partial[3] = {0xAA, 0xAA, 0xAA};
    // With last index 0, the byte-2 shading bit is dropped and only acHidden's 0x80 lands.
    SetCellAtribut({acHidden, acShaded}, partial, 0);  // only byte 0 is touched
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(partial), 3).toHex(' '), "80 aa aa");
}

// Every field kind lands in the cell a reader expects, with its value.
TEST_F(XlsExport, FieldTypesGiveTheCellsAReaderExpects)
{
    struct Case {
        const char* name;
        int type;
        Value value;
        // xlrd compares text as strings and numbers as doubles, so `read` must use the same JSON
        // kind.
        int cellType;      // as xlrd reports it: 1 text, 2 number
        QJsonValue read;
    };
    // ftInteger and ftLargeint come out as text, so digits beyond a double's 53 bits survive.
    // ftSmallint, ftWord and the decimal kinds become numbers. NaN, infinities, blobs and NULLs
    // become text cells as well.
    const std::vector<Case> cases = {
        {"S", ftString, Value("Smith"), 1, "Smith"},
        {"I", ftInteger, Value(qint64(42)), 1, "42"},
        {"SI", ftSmallint, Value(qint64(42)), 2, 42.0},
        {"NEG", ftSmallint, Value(qint64(-5)), 2, -5.0},   // a NUMBER keeps the sign
        {"W", ftWord, Value(qint64(65535)), 2, 65535.0},
        {"F", ftFloat, Value(1.5), 2, 1.5},
        {"BCD", ftBCD, Value::fromDecimalText("10.25"), 2, 10.25},
        {"BIG", ftLargeint, Value(qint64(9007199254740993LL)), 1, "9007199254740993"},  // all digits kept
        {"CUR", ftCurrency, Value(2.5), 2, 2.5},
        {"FMT", ftFMTBcd, Value::fromDecimalText("-0.125"), 2, -0.125},
        {"MEMO", ftMemo, Value("long text"), 1, "long text"},
        {"CH", ftFixedChar, Value("AB"), 1, "AB"},
        {"B", ftBoolean, Value(true), 1, "True"},
        {"D", ftDate, Value(QDate(2024, 3, 31)), 1, "2024-03-31"},
        {"DT", ftDateTime, Value(Value::naiveDateTime(QDate(2024, 3, 31), QTime(13, 45))), 1, "2024-03-31 13:45:00"},
        {"T", ftTime, Value(QTime(13, 45, 10)), 1, "13:45:10"},
        {"US", ftTimeStamp, Value(Value("2024-03-31 13:45:10.123456").toTimestamp()), 1, "2024-03-31 13:45:10.123456"},
        {"NAN", ftFloat, Value(std::nan("")), 1, "nan"},  // a NUMBER record may not hold them
        {"INF", ftSingle, Value(-HUGE_VAL), 1, "-inf"},
        {"BLOB", ftBlob, Value(QByteArray("\x01\x02", 2)), 1, ""},
        {"NULLF", ftFloat, Value(), 1, ""},                // empty, not 0
        {"NULLSI", ftSmallint, Value(), 1, ""},
        {"NULLS", ftString, Value(), 1, ""},
    };
    FieldDefs defs;
    Row row;
    for (const Case& c : cases) {
        // Only the string and fixed-char fields need a size; 20 holds every test value.
        defs << field(QString::fromLatin1(c.name), c.type, c.type == ftString || c.type == ftFixedChar ? 20 : 0);
        row.push_back(c.value);
    }
    MemTable t;
    t.setFieldDefs(defs);
    t.open();
    addRow(t, row);
    DataSetToXLS(t, path());

    Sheet s = readWithXlrd(path());
    ASSERT_EQ(s.rowCount(), 2);
    ASSERT_EQ(s.columnCount(), int(cases.size()));
    for (int i = 0; i < int(cases.size()); ++i) {
        const Case& c = cases[size_t(i)];
        EXPECT_EQ(s.text(0, i), QString::fromLatin1(c.name));
        EXPECT_EQ(s.type(1, i), c.cellType) << c.name;
        EXPECT_EQ(s.value(1, i), c.read) << c.name << ": " << s.cell(1, i).toVariant().toString().toStdString();
    }
    // The small integer went out as an INTEGER record, the negative one as NUMBER.
    std::vector<Record> recs = records(readAll(path()));
    // Expected INTEGER records: SI (42) and W (65535). "I" went out as text and NEG as NUMBER, so
    // neither counts.
    int integers = 0;
    for (const Record& r : recs)
        integers += r.id == 0x0002;
    EXPECT_EQ(integers, 2);
}

TEST_F(XlsExport, TextIsWrittenInCodePage1250AndCutAt255Characters)
{
    MemTable t;
    t.setFieldDefs({field("Poznámka", ftString, 0)});
    t.open();
    const QString slovak = QStringLiteral("Žltučký kôň úpel ďábelské ódy €");
    const QString long300 = QStringLiteral("ľ").repeated(200) + QStringLiteral("x").repeated(100);
    const QString exact255 = QStringLiteral("a").repeated(254) + QStringLiteral("š");
    const QString emoji = QStringLiteral("😀").repeated(200) + QStringLiteral("x").repeated(100);
    for (const QString& v : {slovak, long300, exact255, QStringLiteral("中文 and Ж"), emoji})
        addRow(t, {Value(v)});
    DataSetToXLS(t, path());

    std::vector<Record> recs = records(readAll(path()));
    // Three leading records, one header label, five data labels and the end record.
    ASSERT_EQ(recs.size(), size_t(3 + 1 + 5 + 1));
    // recs[5] is the second data row, long300, cut to 255 single-byte characters. Its length byte
    // at body offset 7 says 255.
    const Record& cut = recs[5];
    EXPECT_EQ(cut.id, 0x0004);
    EXPECT_EQ(cut.body.size(), 8 + 255);
    EXPECT_EQ(quint8(cut.body.at(7)), 255);

    Sheet s = readWithXlrd(path());
    ASSERT_EQ(s.rowCount(), 6);
    EXPECT_EQ(s.text(0, 0), QStringLiteral("Poznámka"));
    // "€" and the Slovak letters exist in code page 1250, so this row reads back unchanged.
    EXPECT_EQ(s.text(1, 0), slovak);
    EXPECT_EQ(s.text(2, 0), long300.left(255));
    EXPECT_EQ(s.text(3, 0), exact255);
    EXPECT_EQ(s.text(4, 0), QStringLiteral("?? and ?"));
    // A character outside the code page is one "?", one byte.
    EXPECT_EQ(s.text(5, 0).toStdString(), (QString(200, QLatin1Char('?')) + QString(55, QLatin1Char('x'))).toStdString());
}

TEST_F(XlsExport, EmptyDataSetGivesTheHeaderRowOnly)
{
    MemTable t;
    t.setFieldDefs({field("A", ftInteger), field("B", ftString, 5)});
    t.open();
    DataSetToXLS(t, path(), {QStringLiteral("First"), QString()});

    std::vector<Record> recs = records(readAll(path()));
    std::vector<quint16> ids;
    for (const Record& r : recs)
        ids.push_back(r.id);
    // BOF, code page, dimensions, the two header labels and the end record; no data records.
    EXPECT_EQ(ids, (std::vector<quint16>{0x0809, 0x0042, 0x0000, 0x0004, 0x0004, 0x000A}));
    Sheet s = readWithXlrd(path());
    ASSERT_EQ(s.rowCount(), 1);
    EXPECT_EQ(s.text(0, 0), "First");  // the display label
    EXPECT_EQ(s.text(0, 1), "B");      // no label: the field name
}

TEST_F(XlsExport, ColumnLimitGrowsBeyondAHundredFieldsAndStopsAtTheSheetsLast)
{
    struct Case { int fields; int dimension; int columnsLeftOut; };
    // The dimension value never drops below 100. With 120 fields it is 121, one past the count. At
    // 300 fields it stops at 256, and 300 − 256 = 44 columns are left out.
    for (Case c : {Case{100, 100, 0}, Case{120, 121, 0}, Case{300, 256, 44}}) {
        FieldDefs defs;
        Row row;
        for (int i = 0; i < c.fields; ++i) {
            defs << field(QStringLiteral("F%1").arg(i), ftInteger);
            row.push_back(Value(qint64(i)));
        }
        MemTable t;
        t.setFieldDefs(defs);
        t.open();
        addRow(t, row);
        XlsExportResult r = DataSetToXLS(t, path());
        EXPECT_EQ(r.columnsLeftOut, c.columnsLeftOut);
        std::vector<Record> recs = records(readAll(path()));
        ASSERT_GE(recs.size(), size_t(3));
        EXPECT_EQ(recs[2].id, 0x0000);
        // The 16-bit value at body offset 6 of the dimensions record.
        EXPECT_EQ(qFromLittleEndian<quint16>(recs[2].body.constData() + 6), c.dimension);
        Sheet s = readWithXlrd(path());
        int columns = c.fields - c.columnsLeftOut;
        ASSERT_EQ(s.columnCount(), columns);
        EXPECT_EQ(s.text(0, columns - 1), QStringLiteral("F%1").arg(columns - 1));
        // The integer values read back as text, as in the field-type test.
        EXPECT_EQ(s.text(1, columns - 1), QString::number(columns - 1));
    }
}

// A sheet of this format holds 16,384 rows: readers refuse a file with more (xlrd)
// or drop the rest. The export stops there and says that rows were left out.
TEST_F(XlsExport, RowsStopAtTheSheetsLastRowAndTheCursorStays)
{
    MemTable t;
    t.setFieldDefs({field("N", ftWord)});
    t.open();
    // 16,383 data rows plus the header fill exactly the sheet's 16,384 rows.
    for (int i = 1; i <= 16383; ++i)
        addRow(t, {Value(qint64(i))});
    t.moveTo(10);

    XlsExportResult r = DataSetToXLS(t, path());
    EXPECT_EQ(r.rowsWritten, 16383);
    EXPECT_FALSE(r.rowsLeftOut);
    EXPECT_EQ(t.currentIndex(), 10);

    // Appending one more row goes one past the limit. It also moved the cursor, hence the moveTo
    // before exporting.
    addRow(t, {Value(qint64(16384))});
    t.moveTo(10);
    // "N=A" chooses the only field; the export must still stop at the same row and restore the
    // cursor.
    r = DataSetWithColsToXLS(t, path(), QStringLiteral("N=A"), true);
    EXPECT_EQ(r.rowsWritten, 16383);
    EXPECT_TRUE(r.rowsLeftOut);
    EXPECT_EQ(t.currentIndex(), 10);

    Sheet s = readWithXlrd(path());
    ASSERT_EQ(s.rowCount(), 16384);  // the header and rows 1 to 16383
    EXPECT_EQ(s.number(1, 0), 1.0);
    EXPECT_EQ(s.number(16383, 0), 16383.0);
}

TEST_F(XlsExport, FilteredRowsOnlyAndEveryPacketOfAQuery)
{
    Connection con;
    con.setParam("DriverID", "SQLite");
    con.setParam("OpenMode", "Create");
    con.setParam("Database", dir.filePath("t.db"));
    con.session().execute("create table T (ID integer, NAME varchar(20))");
    con.session().beginTransaction();
    for (int i = 1; i <= 500; ++i)
        con.session().execute("insert into T values (?, ?)", {Value(qint64(i)), Value(QStringLiteral("n%1").arg(i))});
    con.session().commit();

    Query q(&con);
    // 500 rows in packets of 7 end with a partial packet (71 × 7 = 497). The export must fetch
    // every packet, not only the rows already loaded.
    q.setPacketSize(7);
    q.setSQL("select * from T");
    q.open();
    XlsExportResult r = DataSetToXLS(q, path());
    EXPECT_EQ(r.rowsWritten, 500);
    EXPECT_FALSE(r.rowsLeftOut);
    Sheet s = readWithXlrd(path());
    ASSERT_EQ(s.rowCount(), 501);
    EXPECT_EQ(s.text(500, 0), "500");
    EXPECT_EQ(s.text(500, 1), "n500");

    // IDs 496 to 500 pass the filter: five rows plus the header.
    q.setFilterText("ID > 495");
    q.setFiltered(true);
    DataSetToXLS(q, path());
    s = readWithXlrd(path());
    ASSERT_EQ(s.rowCount(), 6);
    EXPECT_EQ(s.text(1, 1), "n496");
}

TEST_F(XlsExport, ChosenColumnsArePackedUnderFramedHeaders)
{
    MemTable t;
    t.setFieldDefs({field("A", ftInteger), field("B", ftString, 10), field("C", ftInteger), field("D", ftFloat),
                    field("E", ftInteger)});
    t.open();
    addRow(t, {Value(qint64(1)), Value("b1"), Value(qint64(3)), Value(4.5), Value(qint64(5))});
    addRow(t, {Value(qint64(6)), Value("b2"), Value(qint64(8)), Value(9.5), Value(qint64(10))});

    // Names without regard to case; only the value "A" chooses; the first line of a name counts.
    const QString list = QStringLiteral("b=A\r\nC=N\r\nd=A\nE=a\nB=N\nX=A");
    DataSetWithColsToXLS(t, path(), list, true);
    Sheet s = readWithXlrd(path());
    ASSERT_EQ(s.rowCount(), 3);
    ASSERT_EQ(s.columnCount(), 2);
    EXPECT_EQ(s.text(0, 0), "B");
    EXPECT_EQ(s.text(0, 1), "D");
    EXPECT_EQ(s.text(2, 0), "b2");
    EXPECT_EQ(s.number(2, 1), 9.5);

    std::vector<Record> recs = records(readAll(path()));
    // The leading three records, two framed headers, four data cells and the end record. The
    // attribute bytes sit at body offset 4, after the row and column.
    ASSERT_EQ(recs.size(), size_t(3 + 2 + 4 + 1));
    for (int i = 3; i < 9; ++i) {
        QByteArray attributes = recs[size_t(i)].body.mid(4, 3);
        EXPECT_EQ(attributes.toHex(' '), i < 5 ? "00 00 78" : "00 00 00") << "record " << i;
    }

    // Headed by display labels; no column chosen gives an empty sheet with no cells.
    DataSetWithColsToXLS(t, path(), QStringLiteral("B=A"), false, {QString(), QStringLiteral("Title B")});
    EXPECT_EQ(readWithXlrd(path()).text(0, 0), "Title B");
    DataSetWithColsToXLS(t, path(), QString(), false);
    // With no column chosen, only the BOF, code page, dimensions and end records are written.
    EXPECT_EQ(records(readAll(path())).size(), size_t(4));
}

TEST_F(XlsExport, AnExistingFileIsReplacedWhole)
{
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(10000, 'x'));
    }
    MemTable t;
    t.setFieldDefs({field("Name", ftString, 20)});
    t.open();
    addRow(t, {Value("abc")});
    DataSetToXLS(t, path());
    // 63 is the worked example's size, so none of the old 10,000 bytes remain at the end.
    EXPECT_EQ(readAll(path()).size(), 63);
}

TEST_F(XlsExport, AFileThatCannotBeCreatedIsReportedByName)
{
    MemTable t;
    t.setFieldDefs({field("Name", ftString, 20)});
    t.open();
    const QString bad = dir.filePath("no such folder/out.xls");
    try {
        DataSetToXLS(t, bad);
        FAIL() << "no error";
    } catch (const XlsFileError& e) {
        EXPECT_TRUE(e.text().contains(bad)) << e.text().toStdString();
    }
    // The failed export leaves no file behind at the bad path.
    EXPECT_FALSE(QFile::exists(bad));
}

TEST_F(XlsExport, OpeningTheFileGoesToTheDesktopThroughThePrompter)
{
    test::ScriptedPrompter prompter;
    OpenXLSFileName(path());
    EXPECT_EQ(prompter.openedDocuments, QStringList{path()});
    // When no program opens .xls, OpenXLSFileName puts up no message through the prompter.
    prompter.openDocumentResult = false;  // no program for .xls: nothing is shown
    OpenXLSFileName(path());
    EXPECT_TRUE(prompter.shown.empty());
}
