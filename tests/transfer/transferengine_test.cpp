// The transfer engine against real SQLite files: run tables, conversion codes,
// NULLs, constants, counters and blocks, errors, Stop and commit batches.
#include "transfer/mappingentry.h"
#include "transfer/transferengine.h"
#include "transfer/transferrows.h"
#include "transfer/rejectfile.h"
#include "db/fieldtype.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

using namespace movaro;
using namespace movaro::db;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// kStart and kEnd are the texts each set-up passes as startText and endText; a run that finishes
// without error logs them as its first and last lines.
const QString kStart = QStringLiteral("Start Transfer...");
const QString kEnd = QStringLiteral("End of Transfer.");

// ---------------------------------------------------------------- pure parts

namespace {
// The plan's operations field by field, and the counters as "iPos/iMax".
QList<qint32> sources(const TransferPlan& p) { QList<qint32> l; for (const TransferOp& o : p.ops) l << o.source; return l; }
QList<qint32> targets(const TransferPlan& p) { QList<qint32> l; for (const TransferOp& o : p.ops) l << o.target; return l; }
QList<qint32> codes(const TransferPlan& p) { QList<qint32> l; for (const TransferOp& o : p.ops) l << o.code; return l; }
// Only the operations coded kCodeConstant contribute, so the list holds the constant texts in
// entry order and leaves out every field-to-field operation.
QStringList constants(const TransferPlan& p)
{
    QStringList l;
    for (const TransferOp& o : p.ops)
        if (o.code == kCodeConstant)
            l << o.constantText;
    return l;
}
// Formats the position over the maximum, e.g. iPos 30 and iMax 30 give "30/30".
QString counters(const TransferProgress& p) { return QStringLiteral("%1/%2").arg(p.iPos).arg(p.iMax); }
} // namespace

// Each case names a source type, a target type, the code expected for the pair, and whether that
// code writes one log line per row.
TEST(TransferPlanning, ConversionCodes)
{
    // Equal types get a code of their own, different types get 0, and only single-byte text into a
    // time stamp gets 98.
    struct Case { int s, t, code; bool logLine; };
    const Case cases[] = {
        {ftInteger, ftInteger, 3, false},   {ftSmallint, ftSmallint, 2, false}, {ftWord, ftWord, 4, false},
        {ftAutoInc, ftAutoInc, 14, false},  {ftBoolean, ftBoolean, 5, false},   {ftFloat, ftFloat, 6, false},
        {ftCurrency, ftCurrency, 7, false}, {ftBCD, ftBCD, 8, false},           {ftDate, ftDate, 9, false},
        {ftTime, ftTime, 10, false},        {ftDateTime, ftDateTime, 11, false}, {ftBytes, ftBytes, 12, false},
        {ftBlob, ftBlob, 15, false},        {ftGraphic, ftGraphic, 17, false},
        // Same types outside the typed reads: dynamic copy plus a log line.
        {ftString, ftString, 1, true},      {ftVarBytes, ftVarBytes, 13, true}, {ftMemo, ftMemo, 16, true},
        {ftWideString, ftWideString, 24, true}, {ftLargeint, ftLargeint, 25, true},
        {ftTimeStamp, ftTimeStamp, 36, true}, {ftFMTBcd, ftFMTBcd, 37, true},   {ftSingle, ftSingle, 51, true},
        // Different types: 0, except text into a time stamp.
        {ftInteger, ftLargeint, 0, false},  {ftWideString, ftString, 0, false}, {ftString, ftTimeStamp, 98, false},
        {ftWideString, ftTimeStamp, 0, false}, {ftString, ftDateTime, 0, false},
    };
    // The log-line flag is asked of the computed code, not of the expected one, so both checks
    // fail together if the code is wrong.
    for (const Case& c : cases) {
        EXPECT_EQ(conversionCode(c.s, c.t), c.code) << fieldTypeName(c.s).toStdString() << " -> " << fieldTypeName(c.t).toStdString();
        EXPECT_EQ(codeWritesLogLine(conversionCode(c.s, c.t)), c.logLine) << c.code;
    }
    // Constants never produce a row line, whatever their target type.
    EXPECT_FALSE(codeWritesLogLine(kCodeConstant));
}

// The lookup is case-sensitive and keeps the last match: "ID" sits at 0 and 2 and gives 2, "NAME"
// matches nothing and gives -1, and an empty list always gives -1.
TEST(TransferPlanning, FieldIndexIsTheLastExactMatch)
{
    const FieldDefs f = {{"ID", ftInteger}, {"Name", ftString}, {"ID", ftString}, {"name", ftString}};
    EXPECT_EQ(GetIndexFromFieldName(f, "ID"), 2);
    EXPECT_EQ(GetIndexFromFieldName(f, "Name"), 1);
    EXPECT_EQ(GetIndexFromFieldName(f, "name"), 3);
    EXPECT_EQ(GetIndexFromFieldName(f, "NAME"), -1);
    EXPECT_EQ(GetIndexFromFieldName({}, "ID"), -1);
}

// Only the first eight characters are read, as year, month and day; the time and any trailing text
// are dropped.
TEST(TransferPlanning, SpecStrToDate)
{
    EXPECT_EQ(SpecStrToDate("20230705"), Value::naiveDateTime(QDate(2023, 7, 5)));
    EXPECT_EQ(SpecStrToDate("20230705134501"), Value::naiveDateTime(QDate(2023, 7, 5)));
    EXPECT_EQ(SpecStrToDate("20240229xyz"), Value::naiveDateTime(QDate(2024, 2, 29)));
    // Separators, fewer than eight digits, month 13, 30 February, letters and spaces each make it
    // throw DbError.
    for (const char* bad : {"2023-07-05", "", "2023070", "20231305", "20230230", "abcd0705", " 2023070", "2023 705"})
        EXPECT_THROW(SpecStrToDate(QString::fromLatin1(bad)), DbError) << bad;
}

// Operations keep entry order: the targets X, Z, Y, Z, Z follow the five entries. The two constant
// entries carry 97, which constants() picks out, and keep their case.
TEST(TransferPlanning, RunTables)
{
    const FieldDefs src = {{"A", ftInteger}, {"B", ftString}, {"C", ftWideString}};
    const FieldDefs dst = {{"X", ftInteger}, {"Y", ftTimeStamp}, {"Z", ftString}};
    const QStringList mapping = {"A [ftInteger] >> X [ftInteger]", "\"a\" >> Z [ftString]", "B [ftString] >> Y [ftTimeStamp]",
                                 "\"A\" >> Z [ftString]", "C [ftWideString] >> Z [ftString]"};
    TransferPlan p = TransferPlan::build(mapping, src, dst);
    // The constant entries share the source index of the field entry before them in this mapping:
    // 0, 0, 1, 1, 2.
    EXPECT_EQ(sources(p), (QList<qint32>{0, 0, 1, 1, 2}));
    EXPECT_EQ(targets(p), (QList<qint32>{0, 2, 1, 2, 2}));
    EXPECT_EQ(codes(p), (QList<qint32>{3, 97, 98, 97, 0}));
    EXPECT_EQ(constants(p), (QStringList{"a", "A"}));

    // A field entry that names a missing field fails while planning; a constant's
    // missing target is left for the first row.
    EXPECT_THROW(TransferPlan::build({"Q [ftInteger] >> X [ftInteger]"}, src, dst), DbError);
    EXPECT_THROW(TransferPlan::build({"A [ftInteger] >> Q [ftInteger]"}, src, dst), DbError);
    TransferPlan c = TransferPlan::build({"\"1\" >> Q [ftInteger]"}, src, dst);
    EXPECT_EQ(targets(c), QList<qint32>{-1});
}

// The counters by themselves: block size, when blocks end, the end of the run.
TEST(TransferProgressCounters, BlocksAndTotals)
{
    // reported is the total passed to start, rows is the number of rowDone calls, and firstBlocks
    // are the first iPos values at which rowDone returned true.
    struct Case { qint32 reported, rows, krok; QList<qint32> firstBlocks; qint32 blocks; QString label8; };
    const Case cases[] = {
        {0, 0, 1, {}, 0, "0/0"},
        {100, 100, 3, {4, 8, 12}, 25, "100/100"},
        {30000, 30000, 512, {513, 1026}, 58, "30000/30000"},
        {25599, 25599, 512, {513}, 49, "25599/25599"},
        {25600, 25600, 512, {513}, 49, "25600/25600"},
        {49, 49, 1, {2, 4}, 24, "49/49"},
    };
    for (const Case& c : cases) {
        // A fresh TransferProgress per case, so no counter carries over between cases.
        TransferProgress p;
        p.start(c.reported);
        EXPECT_EQ(p.iKrok, c.krok) << c.reported;
        EXPECT_EQ(counters(p), QStringLiteral("0/%1").arg(c.reported));
        QList<qint32> blocks;
        // rowDone returns true when a row closes a block; iPos is recorded at that moment.
        for (qint32 i = 0; i < c.rows; ++i)
            if (p.rowDone())
                blocks << p.iPos;
        EXPECT_EQ(blocks.size(), c.blocks) << c.reported;
        EXPECT_EQ(blocks.mid(0, c.firstBlocks.size()), c.firstBlocks) << c.reported;
        // finish sets iPos and iMax to the rows actually done and leaves barMax at the reported
        // total.
        p.finish();
        EXPECT_EQ(p.iPos, c.rows);
        EXPECT_EQ(counters(p), c.label8);
        EXPECT_EQ(p.barMax, c.reported);
    }
}

// Reported 10 gives iKrok 1, so blocks end at 2, 4 … 30. iMax is raised on row 29, after the block
// at 28, and the block at 30 has no following row, so it stays at 28 until finish.
TEST(TransferProgressCounters, ReportedTotalBelowTheRealCountGrows)
{
    TransferProgress p;
    p.start(10);  // iKrok 1: a block every 2 rows
    for (int i = 0; i < 30; ++i)
        p.rowDone();
    EXPECT_EQ(p.iPos, 30);
    EXPECT_EQ(p.iMax, 28);  // raised to iPos on the row after each block
    p.finish();
    EXPECT_EQ(p.iMax, 30);
    EXPECT_EQ(p.barMax, 10);  // the bar keeps its maximum: it is full before the end
    EXPECT_EQ(counters(p), "30/30");
}

// ---------------------------------------------------------------- runs on SQLite

struct Recorded {
    QStringList log;
    // logCalls counts sink calls, not lines, so tests can see how rows' lines are batched.
    int logCalls = 0;
    // Each progress report is stored as a copy, in the order received.
    std::vector<TransferProgress> progress;
    TransferResult result;
};

class SqliteTransfer : public ::testing::Test {
protected:
    // Two separate SQLite files in a temporary directory, created on first connect. Tests build
    // tables through src and dst, and the engine opens its own connections with the same
    // parameters.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        srcParams = {{"DriverID", "SQLite"}, {"Database", dir.filePath("src.db")}, {"OpenMode", "Create"}};
        dstParams = {{"DriverID", "SQLite"}, {"Database", dir.filePath("dst.db")}, {"OpenMode", "Create"}};
        src = driverFor("SQLite")->connect(srcParams);
        dst = driverFor("SQLite")->connect(dstParams);
    }

    // The field list of a query's result, as the engine sees it.
    static FieldDefs fieldsOf(DriverConnection& c, const QString& sql) { return c.query(sql)->fields(); }

    // A field entry of an open table's field, as the field lists show it.
    static QString fe(const FieldDefs& f, const QString& name)
    {
        const int i = GetIndexFromFieldName(f, name);
        EXPECT_GE(i, 0) << name.toStdString();
        return fieldEntry(name, i < 0 ? 0 : f[i].type);
    }

    // Reads both field lists from the live tables, so each test only adds a mapping and the
    // options it varies.
    TransferSetup setup(const QString& srcTable, const QString& dstTable)
    {
        TransferSetup s;
        s.sourceParams = srcParams;
        s.targetParams = dstParams;
        s.sourceSql = "select * from " + srcTable;
        s.targetTable = dstTable;
        s.sourceFields = fieldsOf(*src, s.sourceSql);
        s.targetFields = fieldsOf(*dst, "select * from " + dstTable);
        s.startText = kStart;
        s.endText = kEnd;
        // Per-row mode commits every row; without waiting for the disk each time.
        s.targetInit = {"PRAGMA synchronous = OFF"};
        return s;
    }
    // "S [type] >> T [type]" from the set-up's field lists.
    static QString map(const TransferSetup& s, const QString& from, const QString& to)
    {
        return fe(s.sourceFields, from) + kMapSeparator + fe(s.targetFields, to);
    }

    // A new engine per call. The sinks capture rec and engine by reference, and both outlive
    // engine.run().
    static Recorded run(const TransferSetup& s, std::function<void(TransferEngine&, const TransferProgress&)> onProgress = {})
    {
        Recorded rec;
        TransferEngine engine(s);
        // Lines are appended in the order they arrive, across all sink calls.
        engine.setLogSink([&](const QStringList& lines) {
            rec.log << lines;
            ++rec.logCalls;
        });
        // onProgress gets the engine so a test can call requestStop from inside a progress report.
        engine.setProgressSink([&](const TransferProgress& p) {
            rec.progress.push_back(p);
            if (onProgress)
                onProgress(engine, p);
        });
        rec.result = engine.run();
        return rec;
    }

    // Reads through the test's own dst connection, after the engine's run has ended.
    std::vector<Row> rows(const QString& sql) const
    {
        std::vector<Row> out;
        auto c = dst->query(sql);
        Row r;
        while (c->fetch(r))
            out.push_back(r);
        return out;
    }
    // Takes the single count(*) value as a 64-bit integer.
    qint64 count(const QString& table) const { return rows("select count(*) from " + table)[0][0].toInt64(); }

    // n rows of (id, val) into source table t.
    void numbers(const QString& t, int n)
    {
        src->execute("create table " + t + " (id integer, val integer)");
        // The recursive query always yields at least i = 1, so n = 0 must skip the insert to leave
        // the table empty.
        if (n > 0)
            src->execute(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                    "insert into %2 select i, i * 10 from n").arg(n).arg(t));
    }

    // Declared before the connections, so it is destroyed after them and the files are closed
    // before the directory is removed.
    QTemporaryDir dir;
    ParamList srcParams, dstParams;
    std::unique_ptr<DriverConnection> src, dst;
};

// With no mapping the run succeeds without opening anything. It logs only the two texts, sends no
// progress, and the counters stay 0/0.
TEST_F(SqliteTransfer, EmptyMappingWritesOnlyTheTwoLines)
{
    TransferSetup s;  // no tables open, no connections: nothing is read or written
    s.startText = kStart;
    s.endText = kEnd;
    Recorded r = run(s);
    EXPECT_TRUE(r.result.ok);
    EXPECT_EQ(r.log, (QStringList{kStart, kEnd}));
    EXPECT_TRUE(r.progress.empty());
    EXPECT_EQ(counters(r.result.progress), "0/0");
}

// One column per type family, plus two cross-type pairs: integer into text and text into integer.
// The second source row is NULL in every column.
TEST_F(SqliteTransfer, EachCodeFamilyAndNullsStayNull)
{
    src->execute("create table s (i integer, sm smallint, b boolean, f double, m money, dc decimal(12,2), d date, t time,"
                 " dt datetime, ts timestamp, big bigint, w varchar(20), memo text, bl blob, iw integer, wi varchar(10))");
    dst->execute("create table t (i integer, sm smallint, b boolean, f double, m money, dc decimal(12,2), d date, t time,"
                 " dt datetime, ts timestamp, big bigint, w varchar(20), memo text, bl blob, iw varchar(10), wi integer)");
    src->execute("insert into s values (42, -7, 1, 2.5, 12.3456, 1234.56, '2023-07-05', '13:45:30', '2023-07-05 13:45:30',"
                 " '2024-02-29 00:00:01', 9000000000, 'Žltý kôň', 'memo text', x'00FF10', 17, '123')");
    src->execute("insert into s values (null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null)");
    TransferSetup s = setup("s", "t");
    // Each source column is mapped onto the target column of the same name.
    for (const char* c : {"i", "sm", "b", "f", "m", "dc", "d", "t", "dt", "ts", "big", "w", "memo", "bl", "iw", "wi"})
        s.mapping << map(s, c, c);
    Recorded r = run(s);
    ASSERT_TRUE(r.result.ok) << r.result.error.toStdString();
    // Each entry's code, in entry order; the last two pairs differ in type and get 0.
    EXPECT_EQ(codes(r.result.plan), (QList<qint32>{3, 2, 5, 6, 7, 37, 9, 10, 11, 36, 25, 24, 39, 15, 0, 0}));
    EXPECT_EQ(r.result.rowsStored, 2);

    auto got = rows("select i, sm, b, f, m, dc, d, t, dt, ts, big, w, memo, bl, iw, wi from t order by rowid");
    ASSERT_EQ(got.size(), 2u);
    const Row& a = got[0];
    EXPECT_EQ(a[0], Value(42));
    EXPECT_EQ(a[1], Value(-7));
    EXPECT_EQ(a[2], Value(true));
    EXPECT_EQ(a[3], Value(2.5));
    EXPECT_EQ(a[4].toText(), "12.3456");
    EXPECT_EQ(a[5].toText(), "1234.56");
    EXPECT_EQ(a[6], Value(QDate(2023, 7, 5)));
    EXPECT_EQ(a[7], Value(QTime(13, 45, 30)));
    EXPECT_EQ(a[8], Value(Value::naiveDateTime(QDate(2023, 7, 5), QTime(13, 45, 30))));
    EXPECT_EQ(a[9].toDateTime(), Value::naiveDateTime(QDate(2024, 2, 29), QTime(0, 0, 1)));
    EXPECT_EQ(a[10], Value(qint64(9000000000)));
    EXPECT_EQ(a[11], Value(QStringLiteral("Žltý kôň")));
    EXPECT_EQ(a[12], Value("memo text"));
    EXPECT_EQ(a[13], Value(QByteArray::fromHex("00FF10")));
    EXPECT_EQ(a[14], Value("17"));  // code 0: integer into text
    EXPECT_EQ(a[15], Value(123));   // code 0: text into integer
    // The NULL row: NULL in every column, typed codes included (no 0, false or 1899).
    for (size_t i = 0; i < got[1].size(); ++i)
        EXPECT_TRUE(got[1][i].isNull()) << "column " << i << ": " << got[1][i].toText().toStdString();

    // One line per row and same-type entry outside the typed reads, in entry order.
    EXPECT_EQ(r.log, (QStringList{kStart, "[dc]=1234.56", "[ts]=2024-02-29 00:00:01", "[big]=9000000000",
                                  QStringLiteral("[w]=Žltý kôň"), "[memo]=memo text",
                                  "[dc]=", "[ts]=", "[big]=", "[w]=", "[memo]=", kEnd}));
}

// Code 98 runs each value through SpecStrToDate. Rows 1 to 3 are stored, with row 2's time dropped
// and row 3's NULL kept. Row 4's separators stop the run.
TEST_F(SqliteTransfer, DateTextIntoTimeStamp)
{
    src->execute("create table s (id integer, txt varchar(20))");
    dst->execute("create table t (id integer, ts timestamp)");
    src->execute("insert into s values (1, '20230705'), (2, '20230705134500'), (3, null), (4, '2023-07-05'), (5, '20230706')");
    TransferSetup s = setup("s", "t");
    // SQLite has no single-byte text type: the field list says ftString here, as a
    // single-byte VARCHAR of a server engine does.
    s.sourceFields[1].type = ftString;
    s.mapping = {map(s, "id", "id"), map(s, "txt", "ts")};
    Recorded r = run(s);
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(codes(r.result.plan)[1], 98);
    // The error gives the 1-based source row and entry number, the entry text, and the reason.
    EXPECT_TRUE(r.result.error.startsWith(QStringLiteral("Source row 4, mapping entry 2 \"txt [ftString] >> ts [ftTimeStamp]\": "
                                                         "'2023-07-05' is not a date")))
        << r.result.error.toStdString();
    // The error ends with the count of rows already stored.
    EXPECT_TRUE(r.result.error.endsWith("(3 rows stored)")) << r.result.error.toStdString();
    auto got = rows("select id, ts from t order by id");
    ASSERT_EQ(got.size(), 3u);  // the failing row is not stored, nor any after it
    EXPECT_EQ(got[0][1].toDateTime(), Value::naiveDateTime(QDate(2023, 7, 5)));
    EXPECT_EQ(got[1][1].toDateTime(), Value::naiveDateTime(QDate(2023, 7, 5)));
    EXPECT_TRUE(got[2][1].isNull());
    EXPECT_FALSE(r.log.contains(kEnd));
    // On failure the error is the last log line and takes the place of kEnd.
    EXPECT_EQ(r.log.last(), r.result.error);
}

// Constant texts are converted to the target type. n is written twice: the constant 12, then val,
// so row 2 ends with 20.
TEST_F(SqliteTransfer, ConstantsAndRepeatedTargets)
{
    numbers("s", 3);
    dst->execute("create table t (id integer, c1 varchar(5), c2 varchar(5), n integer, d date)");
    TransferSetup s = setup("s", "t");
    s.mapping = {map(s, "id", "id"), "\"a\" >> c1 [ftWideString]", "\"A\" >> c2 [ftWideString]",
                 "\"12\" >> n [ftInteger]", "\"2023-07-05\" >> d [ftDate]",
                 // the same target written twice: the later entry wins
                 map(s, "val", "n")};
    Recorded r = run(s);
    ASSERT_TRUE(r.result.ok) << r.result.error.toStdString();
    auto got = rows("select id, c1, c2, n, d from t order by id");
    ASSERT_EQ(got.size(), 3u);
    // Row 2 is checked: id 2 and val 20, with the constants alongside.
    EXPECT_EQ(got[1], (Row{Value(2), Value("a"), Value("A"), Value(20), Value(QDate(2023, 7, 5))}));
    EXPECT_EQ(constants(r.result.plan), (QStringList{"a", "A", "12", "2023-07-05"}));
}

// Both constant problems show only when row 1 is written, so nothing is stored.
TEST_F(SqliteTransfer, ConstantProblemsStopAtTheFirstRow)
{
    numbers("s", 5);
    dst->execute("create table t (id integer, n integer)");
    TransferSetup s = setup("s", "t");
    s.mapping = {map(s, "id", "id"), "\"abc\" >> n [ftInteger]"};
    Recorded r = run(s);
    EXPECT_FALSE(r.result.ok);
    // A constant that does not convert to an integer names the entry, quotes included, and the
    // text.
    EXPECT_TRUE(r.result.error.startsWith("Source row 1, mapping entry 2 \"\"abc\" >> n [ftInteger]\": 'abc' is not a valid"))
        << r.result.error.toStdString();
    // Reuses the set-up with a constant whose target (planned as -1) does not exist.
    s.mapping = {map(s, "id", "id"), "\"1\" >> missing [ftInteger]"};
    r = run(s);
    EXPECT_EQ(r.result.error, "Source row 1, mapping entry 2 \"\"1\" >> missing [ftInteger]\": the target has no field "
                              "\"missing\" (0 rows stored)");
    EXPECT_EQ(count("t"), 0);
}

// A missing source field is found while planning. The error names the entry but no row, only
// kStart precedes it, no progress is sent, and nothing is written.
TEST_F(SqliteTransfer, MissingFieldOrTableFailsBeforeAnyRow)
{
    numbers("s", 5);
    dst->execute("create table t (id integer)");
    TransferSetup s = setup("s", "t");
    s.mapping = {map(s, "id", "id"), "nothere [ftInteger] >> id [ftInteger]"};
    Recorded r = run(s);
    EXPECT_EQ(r.result.error, "Mapping entry 2 \"nothere [ftInteger] >> id [ftInteger]\": the source has no field \"nothere\"");
    EXPECT_EQ(r.log, (QStringList{kStart, r.result.error}));
    EXPECT_TRUE(r.progress.empty());
    EXPECT_EQ(count("t"), 0);

    s.mapping = {map(s, "id", "id")};
    // With an empty source field list the run refuses before any mapping is checked.
    s.sourceFields.clear();
    EXPECT_EQ(run(s).result.error, "No source table is open");
}

// reportedRows is capped at 50, yet a plain single-table source is counted, so iMax, iKrok and
// barMax follow the real row count.
TEST_F(SqliteTransfer, CountersThroughARun)
{
    struct Case { int rows; qint32 krok; int blocks; };
    // 0 rows give iKrok 1 and no blocks. 100 give 3, with blocks every 4 rows. 30000 give 512,
    // with 58 blocks of 513.
    for (const Case c : {Case{0, 1, 0}, Case{100, 3, 25}, Case{30000, 512, 58}}) {
        const QString t = QStringLiteral("s%1").arg(c.rows);
        numbers(t, c.rows);
        // The target table is shared by the cases, so it is created once and emptied each time.
        dst->execute("create table if not exists t (id integer, val integer)");
        dst->execute("delete from t");
        TransferSetup s = setup(t, "t");
        s.reportedRows = qMin(c.rows, 50);  // what a packet-fetching query has at the start
        s.mapping = {map(s, "id", "id"), map(s, "val", "val")};
        Recorded r = run(s);
        ASSERT_TRUE(r.result.ok) << r.result.error.toStdString();
        EXPECT_EQ(count("t"), c.rows);
        // start, one per block, end
        ASSERT_EQ(int(r.progress.size()), c.blocks + 2) << c.rows;
        EXPECT_EQ(r.progress.front().iMax, c.rows) << "a single-table source is counted";
        EXPECT_EQ(r.progress.front().iKrok, c.krok);
        EXPECT_EQ(r.progress.front().barMax, c.rows);
        for (int b = 1; b <= c.blocks; ++b)
            EXPECT_EQ(r.progress[size_t(b)].iPos, b * (c.krok + 1));
        EXPECT_EQ(counters(r.progress.back()), QStringLiteral("%1/%1").arg(c.rows));
        EXPECT_EQ(r.log, (QStringList{kStart, kEnd}));
    }
}

// A join is not counted, so the run starts from the reported 50, giving iKrok 2. iMax grows to 100
// while barMax stays at 50.
TEST_F(SqliteTransfer, UncountedSourceReportsWhatItHasAndGrows)
{
    numbers("s", 100);
    dst->execute("create table t (id integer)");
    TransferSetup s = setup("s", "t");
    s.sourceSql = "select s.id from s join s as s2 on s2.id = s.id";  // not one table: not counted
    s.sourceFields = fieldsOf(*src, s.sourceSql);
    s.reportedRows = 50;
    s.mapping = {map(s, "id", "id")};
    Recorded r = run(s);
    ASSERT_TRUE(r.result.ok) << r.result.error.toStdString();
    EXPECT_EQ(r.progress.front().iMax, 50);
    EXPECT_EQ(r.progress.front().iKrok, 2);
    EXPECT_EQ(counters(r.progress.back()), "100/100");
    EXPECT_EQ(r.progress.back().barMax, 50);
}

// name is a VARCHAR, whose code writes one line per row. The log holds kStart, 1000 row lines and
// kEnd: 1002 lines.
TEST_F(SqliteTransfer, RowLinesArriveOncePerBlock)
{
    src->execute("create table s (id integer, name varchar(10))");
    src->execute("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
                 "insert into s select i, 'n' || i from n");
    dst->execute("create table t (id integer, name varchar(10))");
    TransferSetup s = setup("s", "t");
    s.mapping = {map(s, "id", "id"), map(s, "name", "name")};
    Recorded r = run(s);
    ASSERT_TRUE(r.result.ok);
    EXPECT_EQ(r.log.size(), 1002);
    EXPECT_EQ(r.log[1], "[name]=n1");
    EXPECT_EQ(r.log[1000], "[name]=n1000");
    // iKrok 21: 45 full blocks of 22 rows, the rest at the end, the start and the end line
    EXPECT_EQ(r.logCalls, 1 + 45 + 1 + 1);

    // rowLog false drops only the row lines; all 1000 rows are still stored.
    s.rowLog = false;
    dst->execute("delete from t");
    r = run(s);
    EXPECT_EQ(r.log, (QStringList{kStart, kEnd}));
    EXPECT_EQ(count("t"), 1000);
}

// In per-row mode row 57 (val 570) breaks the check, and the 56 rows before it stay committed.
TEST_F(SqliteTransfer, ErrorInTheMiddleKeepsTheRowsBefore)
{
    numbers("s", 100);
    dst->execute("create table t (id integer, val integer check (val <> 570))");
    TransferSetup s = setup("s", "t");
    s.mapping = {map(s, "id", "id"), map(s, "val", "val")};
    Recorded r = run(s);
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(r.result.rowsStored, 56);
    // The check names no column: the value that fails alone is found.
    EXPECT_TRUE(r.result.error.startsWith("Source row 57, storing it in t, column \"val\" (mapping entry 2 \"val [ftInteger] >> val [ftInteger]\"): "))
        << r.result.error.toStdString();
    EXPECT_TRUE(r.result.error.contains("CHECK constraint failed")) << r.result.error.toStdString();
    EXPECT_TRUE(r.result.error.endsWith("(56 rows stored)"));
    EXPECT_EQ(count("t"), 56);
    // The counters show the last block: rows 1..56 end blocks at 4, 8, ... 56.
    EXPECT_EQ(r.progress.back().iPos, 56);

    // A value the target type cannot take names the entry.
    dst->execute("delete from t");
    // Row 57 now holds text, so it fails in conversion rather than in the target.
    src->execute("update s set val = 'x57' where id = 57");
    dst->execute("create table t2 (id integer, val integer)");
    TransferSetup s2 = setup("s", "t2");
    // The field list is patched so the entry's source type is text, which plans code 0 for the
    // integer target.
    s2.sourceFields[1].type = ftWideString;  // the source column holds text now
    s2.mapping = {map(s2, "id", "id"), map(s2, "val", "val")};
    r = run(s2);
    EXPECT_EQ(r.result.error, "Source row 57, mapping entry 2 \"val [ftWideString] >> val [ftInteger]\": "
                              "'x57' is not a valid integer value (56 rows stored)")
        << r.result.error.toStdString();
}

// 10000 counted rows give iKrok 201, with blocks every 202 rows: 808 is below 1000 and 1010 is the
// first block past it, where the stop is requested.
TEST_F(SqliteTransfer, StopEndsCleanly)
{
    numbers("s", 10000);
    dst->execute("create table t (id integer, val integer)");
    TransferSetup s = setup("s", "t");
    s.mapping = {map(s, "id", "id"), map(s, "val", "val")};
    // Checked with per-row commits and with batches of 1000. In the second case 1000 rows are
    // committed, and the open batch of 10 is committed at the stop.
    for (int batch : {0, 1000}) {
        dst->execute("delete from t");
        s.commitEvery = batch;
        Recorded r = run(s, [](TransferEngine& e, const TransferProgress& p) {
            if (p.iPos >= 1000)
                e.requestStop();
        });
        EXPECT_TRUE(r.result.ok) << batch;
        EXPECT_TRUE(r.result.stopped);
        EXPECT_EQ(r.result.rowsRead, 1010);  // iKrok 201: the block that passed 1,000 ended at row 1,010
        EXPECT_EQ(r.result.rowsStored, 1010) << batch;  // the open batch is committed
        EXPECT_EQ(count("t"), 1010);
        ASSERT_GE(r.log.size(), 3);
        // The stop line precedes kEnd, and the counters keep the 10000 the count gave.
        EXPECT_EQ(r.log[r.log.size() - 2], "Transfer stopped after source row 1010: 1010 rows stored.");
        EXPECT_EQ(r.log.last(), kEnd);
        EXPECT_EQ(counters(r.progress.back()), "1010/10000");
    }
}

// 95 rows in batches of 10: nine full batches, and the last 5 are committed at the end.
TEST_F(SqliteTransfer, CommitBatches)
{
    numbers("s", 95);
    dst->execute("create table t (id integer primary key, val integer)");
    TransferSetup s = setup("s", "t");
    s.mapping = {map(s, "id", "id"), map(s, "val", "val")};
    s.commitEvery = 10;
    Recorded r = run(s);
    ASSERT_TRUE(r.result.ok) << r.result.error.toStdString();
    EXPECT_EQ(r.result.rowsStored, 95);
    EXPECT_EQ(count("t"), 95);

    // An error rolls the open batch back: rows 81..86 are gone, 80 stay.
    dst->execute("delete from t");
    // A row with id 87 already there makes source row 87 break the primary key in the batch
    // 81..90.
    dst->execute("insert into t values (87, 0)");
    r = run(s);
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(r.result.rowsStored, 80);
    // The failing row of the batch is known, and its column.
    EXPECT_TRUE(r.result.error.startsWith("Source row 87, storing it in t, column \"id\" (mapping entry 1 ")) << r.result.error.toStdString();
    EXPECT_TRUE(r.result.error.endsWith("(the open batch was rolled back, 80 rows committed)")) << r.result.error.toStdString();
    EXPECT_EQ(count("t"), 81);  // the 80 and the row that was there
    // The pre-existing row is the 81st, and rows 81..86 of the run are absent, so the highest id
    // below 87 is 80.
    EXPECT_EQ(rows("select max(id) from t where id < 87")[0][0], Value(80));
}

// The file is one file however the target's path is typed: a second connection
// would wait on the source's read lock and fail with "database is locked".
TEST_F(SqliteTransfer, OneSqliteFileForBothSides)
{
    numbers("s", 3000);  // more than the run reads ahead: the read stays open
    src->execute("create table t (id integer, val integer)");
    const QString file = dir.filePath("src.db");
    // A symbolic link gives a third spelling of the same file.
    ASSERT_TRUE(QFile::link(file, dir.filePath("link.db")));
    TransferSetup s;
    s.sourceParams = srcParams;
    s.targetInit = {"PRAGMA synchronous = OFF"};
    s.sourceSql = "select * from s";
    s.targetTable = "t";
    s.sourceFields = fieldsOf(*src, s.sourceSql);
    s.targetFields = fieldsOf(*src, "select * from t");
    s.mapping = {map(s, "id", "id"), map(s, "val", "val")};
    int runs = 0;
    // Absolute, with "/./", through the link, and relative to the working directory; each is run
    // with per-row commits and with batches of 100.
    for (const QString& typed : {file, dir.path() + "/./src.db", dir.filePath("link.db"), QDir::current().relativeFilePath(file)}) {
        s.targetParams = {{"DriverID", "SQLite"}, {"Database", typed}};
        for (int batch : {0, 100}) {
            SCOPED_TRACE(typed.toStdString() + " commit " + std::to_string(batch));
            s.commitEvery = batch;
            Recorded r = run(s);
            EXPECT_TRUE(r.result.ok) << r.result.error.toStdString();
            ++runs;
        }
    }
    auto c = src->query("select count(*), sum(val) from t");
    Row row;
    ASSERT_TRUE(c->fetch(row));
    // Eight runs, each appending 3000 rows whose val sum is 10 × 3000 × 3001 / 2 = 45015000.
    EXPECT_EQ(row[0], Value(runs * 3000));
    EXPECT_EQ(row[1], Value(runs * 45015000));
}

TEST_F(SqliteTransfer, LargeValuesAreReadAheadByBytesAndLoggedByTheirBeginning)
{
    // 20 rows of 2,000,001 characters: 4 MB each in memory.
    src->execute("create table big (id integer, body text)");
    // hex of a 1000000-byte zero blob is 2000000 '0' characters, replaced by 'x' and prefixed with
    // the id, so row 7 holds 2000001 characters.
    src->execute("with recursive n(i) as (select 1 union all select i + 1 from n where i < 20) "
                 "insert into big select i, i || replace(hex(zeroblob(1000000)), '0', 'x') from n");
    // An upper bound on one row in memory: two bytes per character for at most 2000002 characters,
    // plus 64.
    const qint64 rowBytes = 2 * 2000002 + 64;

    auto cursor = src->query("select id, body from big order by id");
    // Operations built by hand drive RowSource directly, without planning.
    std::vector<TransferOp> ops(2);
    ops[0].source = 0, ops[0].slot = 0, ops[0].code = ftInteger, ops[0].targetType = ftInteger;
    ops[1].source = 1, ops[1].slot = 1, ops[1].code = ftMemo, ops[1].targetType = ftMemo, ops[1].entry = 1;
    ops[1].logLine = true, ops[1].logPrefix = "[body]=";
    RowSource source(*cursor, ops, 2, true);
    RowChunk chunk;
    qint64 seen = 0;
    // Each next call fills chunk with the rows read so far; the loop ends on the chunk marked end.
    for (bool first = true;; first = false) {
        source.next(chunk);
        if (first)  // give the reader every chance to run ahead as far as it may
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // A chunk may exceed kChunkBytes by at most the row that crosses it.
        EXPECT_LE(chunk.bytes, RowSource::kChunkBytes + rowBytes);
        for (int i = 0; i < chunk.count; ++i) {
            ++seen;
            EXPECT_EQ(chunk.rows[size_t(i)][0].toInt64(), seen);
            EXPECT_EQ(chunk.rows[size_t(i)][1].toText().size(), 2000000 + QString::number(seen).size());
            // The line keeps the first 200 characters and then gives the full length, e.g. row 7:
            // "[body]=7", 199 'x', then "… (2000001 characters)".
            EXPECT_EQ(chunk.lines[i], QStringLiteral("[body]=%1").arg(seen) + QString(200 - QString::number(seen).size(), 'x')
                                          + QStringLiteral("… (%1 characters)").arg(2000000 + QString::number(seen).size()));
        }
        ASSERT_FALSE(chunk.failure.has_value());
        if (chunk.end)
            break;
    }
    EXPECT_EQ(seen, 20);
    // Reading ahead stops once kReadAheadBytes is passed, so the peak exceeds it by at most one
    // row.
    EXPECT_LE(source.peakBytesAhead(), RowSource::kReadAheadBytes + rowBytes);

    // The whole run stores every value whole.
    dst->execute("create table t (id integer, body text)");
    TransferSetup s = setup("big", "t");
    s.mapping = {map(s, "id", "id"), map(s, "body", "body")};
    // Batches of 7 over 20 rows: 7, 7, then 6 committed at the end.
    s.commitEvery = 7;
    Recorded r = run(s);
    ASSERT_TRUE(r.result.ok) << r.result.error.toStdString();
    // Lengths: 20 × 2000000, plus 9 one-digit ids and 11 two-digit ids (22).
    EXPECT_EQ(rows("select count(*), sum(length(body)) from t")[0], (Row{Value(qint64(20)), Value(qint64(20 * 2000000 + 9 + 22))}));
}

} // namespace

// Each source text is refused before any row is read: the victim table keeps its 3 rows and
// nothing is stored.
TEST_F(SqliteTransfer, SourceStatementOnlyReads)
{
    numbers("victim", 3);
    dst->execute("create table t (id integer, val integer)");
    const TransferSetup base = setup("victim", "t");
    struct Case { QString sql; const char* says; };
    // A second statement is reported with its beginning quoted; a data-changing statement is
    // refused even though it returns rows.
    const Case cases[] = {
        {"select * from victim; delete from victim;",
         "Opening the source statement: the text holds more than one statement (the second begins \"delete from victim;\")"},
        {"delete from victim returning *", "the statement changes data"},
    };
    for (const Case& c : cases) {
        TransferSetup s = base;
        s.sourceSql = c.sql;
        s.mapping = {map(s, "id", "id")};
        Recorded r = run(s);
        EXPECT_FALSE(r.result.ok) << c.sql.toStdString();
        EXPECT_TRUE(r.result.error.contains(QLatin1String(c.says))) << r.result.error.toStdString();
        auto n = src->query("select count(*) from victim");
        Row row;
        ASSERT_TRUE(n->fetch(row));
        EXPECT_EQ(row[0].toInt64(), 3) << c.sql.toStdString();
        EXPECT_EQ(count("t"), 0);
    }
}

// Three bad rows among twenty: one that does not convert (row 7) and two that
// the target refuses (rows 3 and 15). Skipped into the reject file, in per-row
// mode and in batches (a failing batch is stored again row by row).
TEST_F(SqliteTransfer, BadRowsAreSkippedIntoTheRejectFile)
{
    // Row 7's val becomes text, and the check refuses 30 and 150, i.e. rows 3 and 15.
    numbers("s", 20);
    src->execute("update s set val = 'x7' where id = 7");
    dst->execute("create table t (id integer, val integer check (val <> 30 and val <> 150))");
    // Per-row mode and batches of 4 must give the same result and the same reject file.
    for (const int batch : {0, 4}) {
        SCOPED_TRACE(batch);
        dst->execute("delete from t");
        TransferSetup s = setup("s", "t");
        s.sourceFields[1].type = ftWideString;  // the column holds a text in row 7
        s.mapping = {map(s, "id", "id"), map(s, "val", "val")};
        s.commitEvery = batch;
        s.rejectFile = dir.filePath("rejects.csv");
        // %1, %2 and %3 are filled with the rows read, stored and skipped, and the result becomes
        // the last log line.
        s.summaryText = "read %1, stored %2, skipped %3";
        Recorded r = run(s);
        ASSERT_TRUE(r.result.ok) << r.result.error.toStdString();
        EXPECT_EQ(r.result.rowsRead, 20);
        EXPECT_EQ(r.result.rowsStored, 17);
        EXPECT_EQ(r.result.rowsSkipped, 3);
        EXPECT_EQ(count("t"), 17);
        EXPECT_EQ(rows("select count(*) from t where id in (3, 7, 15)")[0][0].toInt64(), 0);
        EXPECT_EQ(r.log.last(), "read 20, stored 17, skipped 3");
        EXPECT_TRUE(r.log.contains("Source row 7 skipped: 'x7' is not a valid integer value")) << r.log.join('\n').toStdString();

        QFile f(s.rejectFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Lines end with CRLF, so splitting leaves an empty string after the last line.
        const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
        ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();  // header, three rows, the last line's end
        // Three fixed columns, then the source field names.
        EXPECT_EQ(lines[0], "source_row,mapping_entry,error,id,val");
        // A row the target refused has an empty mapping entry and carries the database's message.
        EXPECT_TRUE(lines[1].startsWith("3,,")) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].contains("CHECK constraint failed")) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].endsWith(",3,30")) << lines[1].toStdString();
        // The value that did not convert is written as the source had it.
        EXPECT_EQ(lines[2], "7,2 val [ftWideString] >> val [ftInteger],'x7' is not a valid integer value,7,x7");
        EXPECT_TRUE(lines[3].startsWith("15,,")) << lines[3].toStdString();
        EXPECT_TRUE(lines[3].endsWith(",15,150")) << lines[3].toStdString();
        EXPECT_EQ(lines[4], "");
    }
}

// NULL gives an empty field, while an empty string is quoted, so the two stay apart.
TEST(RejectFileFields, NullEmptyQuotedAndBinary)
{
    EXPECT_EQ(RejectFile::field(Value()), "");
    EXPECT_EQ(RejectFile::field(Value(QString())), "\"\"");
    // Commas, quotes and line breaks cause quoting, with inner quotes doubled.
    EXPECT_EQ(RejectFile::field(Value("a,b \"c\"\r\nd")), "\"a,b \"\"c\"\"\r\nd\"");
    // A leading space is quoted too, so it is kept.
    EXPECT_EQ(RejectFile::field(Value(" pad")), "\" pad\"");
    // Bytes are written as \x followed by their hex digits.
    EXPECT_EQ(RejectFile::field(Value(QByteArray("\x00\xff", 2))), "\\x00ff");
    EXPECT_EQ(RejectFile::field(Value(qint64(-5))), "-5");
}
