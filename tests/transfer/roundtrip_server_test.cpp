// Copies a table of hostile values between every ordered pair of SQLite, MariaDB,
// PostgreSQL and Firebird, one row at a time and in commit batches: every value
// arrives as the source holds it, or the run stops at the first row the target
// engine cannot hold, naming that row and its column.
#include "../db/servertest.h"
#include "transfer/mappingentry.h"
#include "transfer/transferengine.h"
#include <QDir>
#include <QFile>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <unistd.h>

using namespace movaro;
using namespace movaro::db;
using namespace movaro::test;

namespace {

// Each value indexes kEngineNames and Column::types, so all three orders must agree.
enum EngineId { Sqlite, Maria, Pg, Fb };
const char* const kEngineNames[] = {"SQLite", "MariaDB", "PostgreSQL", "Firebird"};

QString fbDatabase()
{
    // The process ID in the name keeps concurrent test processes apart. The static local fixes the
    // path once, so suite set-up, tear-down and every connection use the same file.
    static const QString path = testServerSetting("FB_DIR") + QStringLiteral("/roundtrip_test_%1.fdb").arg(::getpid());
    return path;
}
QString sqliteFile()
{
    // Same scheme as the Firebird file: one path per process, fixed on first call.
    static const QString path = QDir::tempPath() + QStringLiteral("/movaro_roundtrip_%1.db").arg(::getpid());
    return path;
}

ParamList paramsOf(EngineId e)
{
    switch (e) {
    // OpenMode Create makes the file on the first connection; SetUpTestSuite removes any old one
    // first.
    case Sqlite: return {{"DriverID", "SQLite"}, {"Database", sqliteFile()}, {"OpenMode", "Create"}};
    case Maria: return mysqlParams();
    case Pg: return pgParams();
    case Fb:
        return {{"DriverID", "FB"},
                {"Server", testServerSetting("FB_HOST") + ":" + testServerSetting("FB_PORT")},
                {"Database", fbDatabase()},
                {"User_Name", testServerSetting("FB_USER")},
                {"Password", testServerSetting("FB_PASSWORD")}};
    }
    // Reached only for a value outside the enum.
    return {};
}

// How a column's values are compared after the copy.
enum class Cmp { Int, Double, Single, Decimal, Text, Bytes, Date, Time, Stamp };

struct Column {
    const char* name;
    Cmp cmp;
    // Indexed by EngineId.
    const char* types[4];  // SQLite, MariaDB, PostgreSQL, Firebird
};

// "id" must stay first, because rowValues writes the row number into index 0. The array order is
// also the column order of both tables and of the positional mapping, so a column's index plus one
// is its mapping entry number.
const Column kColumns[] = {
    {"id", Cmp::Int, {"integer", "int", "integer", "integer"}},
    {"i64", Cmp::Int, {"bigint", "bigint", "bigint", "bigint"}},
    {"i32", Cmp::Int, {"integer", "int", "integer", "integer"}},
    {"dbl", Cmp::Double, {"double", "double", "double precision", "double precision"}},
    {"flt", Cmp::Single, {"float", "float", "real", "float"}},
    {"num", Cmp::Decimal, {"decimal(18,6)", "decimal(18,6)", "numeric(18,6)", "numeric(18,6)"}},
    {"txt", Cmp::Text, {"varchar(200)", "varchar(200) character set utf8mb4", "varchar(200)", "varchar(200) character set utf8"}},
    {"memo", Cmp::Text, {"text", "longtext character set utf8mb4", "text", "blob sub_type text character set utf8"}},
    {"ch", Cmp::Text, {"char(1)", "char(1) character set utf8mb4", "char(1)", "char(1) character set utf8"}},
    {"bin", Cmp::Bytes, {"blob", "longblob", "bytea", "blob"}},
    {"d", Cmp::Date, {"date", "date", "date", "date"}},
    {"t", Cmp::Time, {"time", "time(6)", "time", "time"}},
    {"ts", Cmp::Stamp, {"timestamp", "datetime(6)", "timestamp", "timestamp"}},
};
// Number of columns, used as the row width and for the one placeholder per column in each INSERT.
constexpr int kColumnCount = int(std::size(kColumns));

// Linear search by name; -1 when no column has it.
int columnIndex(const char* name)
{
    for (int i = 0; i < kColumnCount; ++i)
        if (QLatin1String(kColumns[i].name) == QLatin1String(name))
            return i;
    return -1;
}

// All 256 byte values in order, 0x00 and 0xFF included.
QByteArray everyByte()
{
    QByteArray b(256, 0);
    for (int i = 0; i < 256; ++i)
        b[i] = char(i);
    return b;
}

Timestamp stamp(int y, int mo, int d, int h, int mi, int s, int us)
{
    return Timestamp::naive(QDate(y, mo, d), TimeOfDay::of(h, mi, s, us));
}

// One row of the value table; `cannot` lists the engines that cannot hold one of
// its values, and `culprit` the first column where that shows.
struct TestRow {
    // Values keyed by column name. Any column the map leaves out is not filled by rowValues.
    std::map<std::string, Value> values;
    // Engines that skip this row as a source. A copy into one of them must stop at this row.
    std::set<EngineId> cannot;
    // Must match the name the target's error message gives (compared case-insensitively). Its
    // index plus one is the mapping entry the message must name.
    const char* culprit = nullptr;
};

std::vector<TestRow> valueTable()
{
    // More than 65535 characters, ending in two non-ASCII characters so that the tail shows any
    // cut or mis-encoding.
    const QString longText = QString(70000, QLatin1Char('x')) + QStringLiteral("ž€");
    std::vector<TestRow> t;
    // Extremes: the largest integer, double and float values, a decimal using all 6 fraction
    // digits, text led by a UTF-8 byte order mark, a lone U+FEFF in char(1), every byte value, and
    // the earliest date, time and timestamp.
    t.push_back({{{"i64", Value(std::numeric_limits<qint64>::max())},
                  {"i32", Value(std::numeric_limits<qint32>::max())},
                  {"dbl", Value(std::numeric_limits<double>::max())},
                  {"flt", Value(double(std::numeric_limits<float>::max()))},
                  {"num", Value::fromDecimalText("123456789.123456")},
                  {"txt", Value(QString::fromUtf8("\xEF\xBB\xBF" "leading"))},
                  {"memo", Value(longText)},
                  {"ch", Value(QString(QChar(0xFEFF)))},
                  {"bin", Value(everyByte())},
                  {"d", Value(QDate(1, 1, 1))},
                  {"t", Value(TimeOfDay::of(0, 0, 0))},
                  {"ts", Value(stamp(1, 1, 1, 0, 0, 0, 0))}}});
    // The opposite ends: integer minimums, the smallest subnormal double, an empty string and an
    // empty byte array (both non-NULL), and the last day of year 9999 with a time 100 microseconds
    // before midnight.
    t.push_back({{{"i64", Value(std::numeric_limits<qint64>::min())},
                  {"i32", Value(std::numeric_limits<qint32>::min())},
                  {"dbl", Value(5e-324)},
                  {"flt", Value(1234567.0)},
                  {"num", Value::fromDecimalText("-0.000001")},
                  {"txt", Value(QString())},
                  {"memo", Value(QStringLiteral(";"))},
                  {"ch", Value(QStringLiteral("x"))},
                  {"bin", Value(QByteArray())},
                  {"d", Value(QDate(9999, 12, 31))},
                  {"t", Value(TimeOfDay::of(23, 59, 59, 999900))},
                  {"ts", Value(stamp(9999, 12, 31, 23, 59, 59, 999900))}}});
    // Leaves i32 and ch out. The double 0.1 is not exact in binary, and 16777216 is 2^24, the last
    // integer a float holds with every lower one.
    t.push_back({{{"i64", Value(qint64(0))},
                  {"dbl", Value(0.1)},
                  {"flt", Value(16777216.0)},
                  {"num", Value::fromDecimalText("0")},
                  {"txt", Value(QStringLiteral("tab\there, \"quotes\" and 'quotes', back\\slash"))},
                  {"memo", Value(QStringLiteral("line\r\nbreak\rand\nmore"))},
                  {"bin", Value(QByteArray("\x00", 1))},
                  {"d", Value(QDate(2024, 2, 29))},
                  {"t", Value(TimeOfDay::of(13, 14, 15, 123400))},
                  {"ts", Value(stamp(2024, 2, 29, 13, 14, 15, 500000))}}});
    // Only four values. The float 1.1 is not exact, so the float comparison narrows both sides
    // before comparing.
    t.push_back({{{"txt", Value(QStringLiteral("emoji 😀 and Žltý kôň"))},
                  {"flt", Value(1.1)},
                  {"dbl", Value(-1.5e-300)},
                  {"memo", Value(QString())}}});
    // Values some engines cannot hold, one kind per row.
    t.push_back({{{"dbl", Value(-0.0)}, {"flt", Value(-0.0)}}, {Sqlite, Maria}, "dbl"});
    // 12 integer digits and 6 fraction digits, 18 in all, filling decimal(18,6) exactly.
    t.push_back({{{"num", Value::fromDecimalText("999999999999.999999")}}, {Sqlite}, "num"});
    // Six-digit microseconds. The culprit is "t" because that column comes before "ts" in
    // kColumns.
    t.push_back({{{"t", Value(TimeOfDay::of(13, 14, 15, 123456))}, {"ts", Value(stamp(2024, 7, 5, 13, 14, 15, 123456))}},
                 {Fb},
                 "t"});
    return t;
}

Row rowValues(const TestRow& r, int id)
{
    // Column 0 gets the row number; every named value is put at its column's index.
    Row row(static_cast<size_t>(kColumnCount));
    // `id` is the row's 1-based position in the engine's own source table, not its value-table
    // index, because each engine skips different rows.
    row[0] = Value(id);
    for (const auto& [name, v] : r.values)
        row[size_t(columnIndex(name.c_str()))] = v;
    return row;
}

QString tableName(EngineId e, const char* role)
{
    // Firebird keeps unquoted names in upper case.
    const QString n = QStringLiteral("rt_%1").arg(QLatin1String(role));
    // Both tables are named rt_src and rt_dst; only the case differs by engine.
    return e == Fb ? n.toUpper() : n;
}

// The table is replaced, so every call leaves an empty table with the columns in kColumns order.
void createTable(DriverConnection& c, EngineId e, const QString& table)
{
    QStringList cols;
    for (const Column& col : kColumns)
        cols << QStringLiteral("%1 %2").arg(QLatin1String(col.name), QLatin1String(col.types[e]));
    if (e == Fb) {
        c.execute(QStringLiteral("RECREATE TABLE %1 (%2)").arg(table, cols.join(", ")));
    } else {
        c.execute("DROP TABLE IF EXISTS " + table);
        c.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, cols.join(", ")));
    }
}

// The decimal text without its trailing zeros: 1.50 and 1.5 are one number.
QString plainDecimal(QString t)
{
    // Zeros are trimmed only after a decimal point, so "100" stays. For example "1.50" becomes
    // "1.5", "2.000" becomes "2", and "-0.000" becomes "-0" and then "0".
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

// A bitwise match tells -0.0 from 0.0, which == would call equal. Two NaNs count as the same even
// though NaN never equals NaN.
bool sameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

QString describe(const Value& v) { return v.isNull() ? QStringLiteral("NULL") : v.toText().left(60); }

// Empty when `got` holds what `want` holds; else what differs.
QString difference(const Column& col, const Value& want, const Value& got)
{
    // NULL matches only NULL; past this line both sides hold a value.
    if (want.isNull() || got.isNull())
        return want.isNull() == got.isNull() ? QString() : QStringLiteral("NULL against a value");
    bool same = false;
    switch (col.cmp) {
    case Cmp::Int: same = want.toInt64() == got.toInt64(); break;
    case Cmp::Double: same = sameDouble(want.toDouble(), got.toDouble()); break;
    case Cmp::Single: {
        // Both sides are narrowed to float before the bitwise compare, so a float column read back
        // as a double still matches when it holds the same float.
        const float a = float(want.toDouble()), b = float(got.toDouble());
        same = std::memcmp(&a, &b, sizeof a) == 0;
        break;
    }
    case Cmp::Decimal: same = plainDecimal(want.toText()) == plainDecimal(got.toText()); break;
    // A binary value never counts as text, even when its text is equal, so a text column that
    // returns bytes is reported.
    case Cmp::Text: same = want.kind() != Value::Kind::Binary && got.kind() != Value::Kind::Binary && want.toText() == got.toText(); break;
    case Cmp::Bytes: same = want.toBytes() == got.toBytes(); break;
    case Cmp::Date: same = want.toDate() == got.toDate(); break;
    case Cmp::Time: same = want.toTimeOfDay() == got.toTimeOfDay(); break;
    case Cmp::Stamp: same = want.toTimestamp() == got.toTimestamp(); break;
    }
    // describe cuts each value to 60 characters, which keeps the 70000-character memo out of
    // failure messages.
    return same ? QString() : QStringLiteral("%1 arrived as %2").arg(describe(want), describe(got));
}

std::vector<Row> readTable(EngineId e, const QString& table)
{
    // Reads through its own connection, ordered by id, so row r of the result is source row r + 1.
    auto c = connectTo(paramsOf(e));
    return selectAll(*c, "select * from " + table + " order by id");
}

class RoundTrip : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Clears both database files left from any earlier run before the Firebird database is
        // created.
        QFile::remove(fbDatabase());
        QFile::remove(sqliteFile());
        ParamList p = paramsOf(Fb);
        p << qMakePair(QStringLiteral("CreateDatabase"), QStringLiteral("Yes"));
        // The returned connection is dropped at once; only the database creation matters.
        connectTo(p);
    }
    static void TearDownTestSuite()
    {
        QFile::remove(fbDatabase());
        QFile::remove(sqliteFile());
    }
};

} // namespace

TEST_F(RoundTrip, HostileValuesBetweenEveryPairOfEngines)
{
    const std::vector<TestRow> table = valueTable();
    const EngineId engines[] = {Sqlite, Maria, Pg, Fb};

    // Each engine's source holds the rows it can hold, numbered from 1; what a
    // source engine itself changed on the way in is no concern of the copy, so
    // the copies are compared with what the source reads back.
    std::map<EngineId, std::vector<int>> sourceRows;  // value-table index of each source row
    std::map<EngineId, std::vector<Row>> sourceData;
    for (EngineId a : engines) {
        auto c = connectTo(paramsOf(a));
        createTable(*c, a, tableName(a, "src"));
        QStringList marks;
        for (int i = 0; i < kColumnCount; ++i)
            marks << "?";
        // One "?" per column, bound in kColumns order.
        auto insert = c->prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(tableName(a, "src"), marks.join(", ")));
        for (size_t i = 0; i < table.size(); ++i) {
            // Rows the engine cannot hold are left out, and the remaining rows are numbered
            // without gaps.
            if (table[i].cannot.count(a))
                continue;
            sourceRows[a].push_back(int(i));
            insert->execute(rowValues(table[i], int(sourceRows[a].size())));
        }
        // Everything later is compared with what the source reads back, not with the value table.
        sourceData[a] = readTable(a, tableName(a, "src"));
        ASSERT_EQ(sourceData[a].size(), sourceRows[a].size()) << kEngineNames[a];
        // The source keeps what it was given (the table holds nothing it cannot).
        for (size_t r = 0; r < sourceRows[a].size(); ++r) {
            // Rebuilds the intended row with the same id it was inserted with.
            const Row want = rowValues(table[size_t(sourceRows[a][r])], int(r + 1));
            for (int col = 0; col < kColumnCount; ++col)
                EXPECT_EQ(difference(kColumns[col], want[size_t(col)], sourceData[a][r][size_t(col)]), QString())
                    << kEngineNames[a] << " source row " << r + 1 << " column " << kColumns[col].name;
        }
    }

    for (EngineId a : engines) {
        for (EngineId b : engines) {
            // 0 stores row by row; 3 commits every three rows.
            for (int batch : {0, 3}) {
                const std::string where = std::string(kEngineNames[a]) + " -> " + kEngineNames[b]
                                          + (batch ? " in batches" : " row by row");
                const QString target = tableName(b, "dst");
                {
                    // Scoped so this connection closes before the transfer opens its own.
                    auto c = connectTo(paramsOf(b));
                    createTable(*c, b, target);
                }
                TransferSetup s;
                s.sourceParams = paramsOf(a);
                s.targetParams = paramsOf(b);
                s.sourceSql = "select * from " + tableName(a, "src") + " order by id";
                s.targetTable = target;
                // Field definitions come from live queries. Pairing field i with field i works
                // only because createTable builds both tables in kColumns order.
                s.sourceFields = connectTo(s.sourceParams)->query(s.sourceSql)->fields();
                s.targetFields = connectTo(s.targetParams)->query("select * from " + target)->fields();
                for (int i = 0; i < kColumnCount; ++i)
                    s.mapping << fieldEntry(s.sourceFields[i].name, s.sourceFields[i].type) + kMapSeparator
                                     + fieldEntry(s.targetFields[i].name, s.targetFields[i].type);
                s.commitEvery = batch;
                s.rowLog = false;
                s.startText = "start";
                s.endText = "end";
                TransferEngine engine(s);
                const TransferResult r = engine.run();

                // The first source row the target cannot hold, if any.
                int stopAt = 0;
                const char* culprit = nullptr;
                // stopAt is the 1-based source row; the loop ends at the first row the target
                // cannot hold.
                for (size_t i = 0; i < sourceRows[a].size() && !stopAt; ++i)
                    if (table[size_t(sourceRows[a][i])].cannot.count(b)) {
                        stopAt = int(i + 1);
                        culprit = table[size_t(sourceRows[a][i])].culprit;
                    }
                if (stopAt) {
                    EXPECT_FALSE(r.ok) << where;
                    EXPECT_TRUE(r.error.startsWith(QStringLiteral("Source row %1, ").arg(stopAt))) << where << ": " << r.error.toStdString();
                    EXPECT_TRUE(r.error.contains(QStringLiteral("column \"%1\"").arg(QLatin1String(culprit)), Qt::CaseInsensitive))
                        << where << ": " << r.error.toStdString();
                    // The mapping is positional, so the culprit's column index plus one is its
                    // entry number.
                    EXPECT_TRUE(r.error.contains(QStringLiteral("mapping entry %1 ").arg(columnIndex(culprit) + 1)))
                        << where << ": " << r.error.toStdString();
                } else {
                    EXPECT_TRUE(r.ok) << where << ": " << r.error.toStdString();
                }
                const std::vector<Row> copied = readTable(b, target);
                // Row by row every row before the failing one is stored; a batch
                // stores whole batches only.
                const size_t expected = !stopAt ? sourceRows[a].size() : batch ? size_t((stopAt - 1) / batch * batch) : size_t(stopAt - 1);
                EXPECT_EQ(copied.size(), expected) << where << ": " << r.error.toStdString();
                // Each copied row is compared with the source row at the same position; both sizes
                // bound the loop.
                for (size_t row = 0; row < copied.size() && row < sourceData[a].size(); ++row)
                    for (int col = 0; col < kColumnCount; ++col)
                        EXPECT_EQ(difference(kColumns[col], sourceData[a][row][size_t(col)], copied[row][size_t(col)]), QString())
                            << where << ", row " << row + 1 << ", column " << kColumns[col].name;
            }
        }
    }
}
