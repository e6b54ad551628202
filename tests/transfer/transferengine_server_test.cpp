// The transfer engine against the MariaDB, PostgreSQL and Firebird test servers:
// every code family and NULLs through each engine's per-row and bulk paths, copies
// between engines, text dates into time stamps, constants, counters on a counted
// server source, an error in the middle with and without commit batches, and Stop.
#include "../db/servertest.h"
#include "transfer/mappingentry.h"
#include "transfer/transferengine.h"
#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <unistd.h>

using namespace movaro;
using namespace movaro::db;
using namespace movaro::test;

namespace {

// setup passes these as the start and end texts; tests check them as the first and last log lines.
const QString kStart = QStringLiteral("Start Transfer...");
const QString kEnd = QStringLiteral("End of Transfer.");

QString fbServer() { return testServerSetting("FB_HOST") + ":" + testServerSetting("FB_PORT"); }
QString fbDatabase()
{
    // One Firebird file per process, named once; the suite set-up creates it and the tear-down
    // deletes it.
    static const QString path = testServerSetting("FB_DIR") + QStringLiteral("/transfer_test_%1.fdb").arg(::getpid());
    return path;
}
ParamList fbParams()
{
    return {{"DriverID", "FB"}, {"Server", fbServer()}, {"Database", fbDatabase()},
            {"User_Name", testServerSetting("FB_USER")}, {"Password", testServerSetting("FB_PASSWORD")}};
}

// Column types of one engine for the wide test table, in a fixed order.
struct Engine {
    const char* name;
    ParamList (*params)();
    const char* types[12];     // id, sm, big, flag, f, amount, d, t, ts, txt, memo, bin
    // Used only by DateTextIntoTimeStamp. For PostgreSQL it is null, and that test switches to a
    // LATIN2 database instead.
    const char* singleByteText; // a text type the driver reports as ftString; null when none
    const char* timeStamp;      // a type reported as ftTimeStamp
    bool recreate;              // RECREATE TABLE instead of DROP IF EXISTS + CREATE
    // A substring the engine's duplicate-key message must contain, both in error texts and in
    // reject lines.
    const char* duplicateKey;   // the engine's words for a duplicate key
};

// Column names in the order of Engine::types and of the values fullRow builds.
const char* kColumns[12] = {"id", "sm", "big", "flag", "f", "amount", "d", "t", "ts", "txt", "memo", "bin"};

const Engine kMaria{"MariaDB", [] { return mysqlParams(); },
                    {"int", "smallint", "bigint", "boolean", "double", "decimal(12,2)", "date", "time", "datetime",
                     "varchar(40) character set utf8mb4", "text character set utf8mb4", "blob"},
                    "varchar(20) character set latin1", "timestamp null", false, "Duplicate entry"};
const Engine kPg{"PostgreSQL", [] { return pgParams(); },
                 {"integer", "smallint", "bigint", "boolean", "double precision", "numeric(12,2)", "date", "time",
                  "timestamp", "varchar(40)", "text", "bytea"},
                 nullptr, "timestamp", false, "duplicate key value"};
const Engine kFb{"Firebird", fbParams,
                 {"integer", "smallint", "bigint", "boolean", "double precision", "numeric(12,2)", "date", "time",
                  "timestamp", "varchar(40) character set utf8", "blob sub_type text character set utf8", "blob"},
                 "varchar(20) character set win1250", "timestamp", true, "violation of PRIMARY or UNIQUE KEY"};
// The suite's parameters. CopiesIntoTheOtherEngines also loops over this list to reach every other
// engine.
const Engine* const kEngines[] = {&kMaria, &kPg, &kFb};

void createTable(DriverConnection& c, const Engine& e, const QString& table, const QString& columns)
{
    if (e.recreate) {
        c.execute(QStringLiteral("RECREATE TABLE %1 (%2)").arg(table, columns));
    } else {
        c.execute("DROP TABLE IF EXISTS " + table);
        c.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns));
    }
}

// `extra` is appended after the twelfth column as written, so it must begin with ", ".
QString wideColumns(const Engine& e, const QString& extra = {})
{
    QStringList cols;
    for (int i = 0; i < 12; ++i)
        cols << QStringLiteral("%1 %2").arg(QLatin1String(kColumns[i]), QLatin1String(e.types[i]));
    return cols.join(", ") + extra;
}

Row fullRow(int id)
{
    // The values cover a negative smallint, a bigint beyond 32 bits, 29 February, and text with
    // Slovak letters, the euro sign and a character outside the Basic Multilingual Plane. The
    // bytes include 0x00 and 0xFF.
    return {Value(id), Value(-7), Value(qint64(9000000000)), Value(true), Value(2.5), Value::fromDecimalText("1234.56"),
            Value(QDate(2023, 7, 5)), Value(QTime(13, 45, 30)),
            Value(Value::naiveDateTime(QDate(2024, 2, 29), QTime(0, 0, 1))), Value(QStringLiteral("Žltý kôň")),
            Value(QStringLiteral("memo ľščťž € 𝄞")), Value(QByteArray("\x00\xff\x10", 3))};
}

Row nullRow(int id)
{
    // Twelve Values with only the id set, so the typed columns carry no value.
    Row r(12);
    r[0] = Value(id);
    return r;
}

void insertRows(DriverConnection& c, const QString& table, const std::vector<Row>& rows)
{
    QStringList marks;
    // Placeholder count is taken from the first row, so every row must have that width.
    for (size_t i = 0; i < rows.front().size(); ++i)
        marks << "?";
    auto st = c.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(", ")));
    for (const Row& r : rows)
        st->execute(r);
}

// Values of two engines agree when they mean the same: Booleans as truth, binary
// as bytes, everything else as its text.
bool same(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // If either side is Boolean, only the truth values are compared, whatever type the other
    // engine returned.
    if (a.kind() == Value::Kind::Bool || b.kind() == Value::Kind::Bool)
        return a.toBool() == b.toBool();
    if (a.kind() == Value::Kind::Binary || b.kind() == Value::Kind::Binary)
        return a.toBytes() == b.toBytes();
    // Everything else is compared as text, so a decimal or date matches whenever both engines
    // print it the same way.
    return a.toText() == b.toText();
}

struct Outcome {
    QStringList log;
    std::vector<TransferProgress> progress;
    TransferResult result;
};

// Collects every log line and progress report. `onProgress` gets the engine itself, so a caller
// can call requestStop from inside the run. The sinks capture `r` and `engine` by reference; both
// live until run() returns.
Outcome run(const TransferSetup& s, std::function<void(TransferEngine&, const TransferProgress&)> onProgress = {})
{
    Outcome r;
    TransferEngine engine(s);
    engine.setLogSink([&](const QStringList& l) { r.log << l; });
    engine.setProgressSink([&](const TransferProgress& p) {
        r.progress.push_back(p);
        if (onProgress)
            onProgress(engine, p);
    });
    r.result = engine.run();
    return r;
}

// Set-up for copying `from` (on engine a) into `to` (on engine b), field i onto field i.
TransferSetup setup(const Engine& a, const QString& from, const Engine& b, const QString& to, int pairs = -1)
{
    TransferSetup s;
    s.sourceParams = a.params();
    s.targetParams = b.params();
    s.sourceSql = "select * from " + from;
    // Firebird keeps unquoted names in upper case, and its table list shows them so.
    s.targetTable = b.recreate ? to.toUpper() : to;
    // Source and target fields come from two fresh connections. The target query uses `to` as
    // given.
    s.sourceFields = connectTo(s.sourceParams)->query(s.sourceSql)->fields();
    s.targetFields = connectTo(s.targetParams)->query("select * from " + to)->fields();
    // A negative `pairs` maps every source field. Otherwise only the first `pairs` fields are
    // mapped, each field i onto target field i.
    const int n = pairs < 0 ? int(s.sourceFields.size()) : pairs;
    for (int i = 0; i < n; ++i)
        s.mapping << fieldEntry(s.sourceFields[i].name, s.sourceFields[i].type) + kMapSeparator
                         + fieldEntry(s.targetFields[i].name, s.targetFields[i].type);
    s.startText = kStart;
    s.endText = kEnd;
    return s;
}

std::vector<Row> tableRows(const Engine& e, const QString& table)
{
    auto c = connectTo(e.params());
    return selectAll(*c, "select * from " + table + " order by id");
}

// The Firebird database is created once for the whole suite, whatever the parameter, because the
// cross-engine copies write into Firebird too.
class TransferServer : public ::testing::TestWithParam<const Engine*> {
protected:
    static void SetUpTestSuite()
    {
        QFile::remove(fbDatabase());
        ParamList p = fbParams();
        p << qMakePair(QStringLiteral("CreateDatabase"), QStringLiteral("Yes"));
        connectTo(p);
    }
    static void TearDownTestSuite() { QFile::remove(fbDatabase()); }
    const Engine& e() const { return *GetParam(); }
};

// gtest calls this to print the parameter as the engine's name in failure messages.
void PrintTo(const Engine* e, std::ostream* os) { *os << e->name; }

} // namespace

TEST_P(TransferServer, EveryCodeFamilyAndNullsThroughBothWritePaths)
{
    auto c = connectTo(e().params());
    createTable(*c, e(), "xfer_src", wideColumns(e()));
    createTable(*c, e(), "xfer_dst", wideColumns(e()));
    // Rows 1 and 3 are full, and row 2 is NULL in every column but id.
    insertRows(*c, "xfer_src", {fullRow(1), nullRow(2), fullRow(3)});
    // The copy is compared with what this engine read back from the source table.
    const std::vector<Row> source = tableRows(e(), "xfer_src");
    // With 3 rows and batches of 2, the bulk path commits one full batch and then a short one.
    for (int batch : {0, 2}) {
        c->execute("DELETE FROM xfer_dst");
        TransferSetup s = setup(e(), "xfer_src", e(), "xfer_dst");
        s.commitEvery = batch;
        Outcome r = run(s);
        ASSERT_TRUE(r.result.ok) << r.result.error.toStdString();
        EXPECT_EQ(r.result.rowsStored, 3);
        // Same types on both sides: each entry's code is its type code.
        for (int i = 0; i < s.sourceFields.size(); ++i)
            EXPECT_EQ(r.result.plan.ops[size_t(i)].code, conversionCode(s.sourceFields[i].type, s.sourceFields[i].type));
        const std::vector<Row> copied = tableRows(e(), "xfer_dst");
        ASSERT_EQ(copied.size(), 3u);
        for (size_t row = 0; row < 3; ++row)
            for (size_t col = 0; col < 12; ++col)
                EXPECT_EQ(copied[row][col], source[row][col])
                    << e().name << " batch " << batch << " row " << row << " column " << kColumns[col] << ": "
                    << copied[row][col].toText().toStdString() << " vs " << source[row][col].toText().toStdString();
        // The NULL row keeps NULL in every typed column (no 0, false or 30 December 1899).
        for (size_t col = 1; col < 12; ++col)
            EXPECT_TRUE(copied[1][col].isNull()) << kColumns[col];
        EXPECT_EQ(r.log.first(), kStart);
        EXPECT_EQ(r.log.last(), kEnd);
    }
}

TEST_P(TransferServer, ErrorInTheMiddleWithAndWithoutBatches)
{
    auto c = connectTo(e().params());
    // Only xfer_keyed has a key. The row with id 57 inserted below makes source row 57 fail.
    createTable(*c, e(), "xfer_nums", "id integer, val integer");
    createTable(*c, e(), "xfer_keyed", "id integer not null primary key, val integer");
    std::vector<Row> rows;
    for (int i = 1; i <= 100; ++i)
        rows.push_back({Value(i), Value(i * 10)});
    insertRows(*c, "xfer_nums", rows);

    // In a batch, PostgreSQL (COPY's line) and Firebird (rows of a short batch go
    // one by one) tell the failing row; a MariaDB array insert does not for a
    // duplicate key, so the batch's rows are named.
    const char* batchWhere = e().params == kMaria.params ? "Storing source rows 51 to 60 in " : "Source row 57, storing it in ";
    struct Case { int batch; qint64 stored; const char* where; const char* tail; };
    const Case cases[] = {
        {0, 56, "Source row 57, storing it in ", "(56 rows stored)"},
        {10, 50, batchWhere, "(the open batch was rolled back, 50 rows committed)"},
    };
    for (const Case& k : cases) {
        c->execute("DELETE FROM xfer_keyed");
        c->execute("INSERT INTO xfer_keyed VALUES (57, 0)");
        TransferSetup s = setup(e(), "xfer_nums", e(), "xfer_keyed");
        s.commitEvery = k.batch;
        Outcome r = run(s);
        EXPECT_FALSE(r.result.ok);
        EXPECT_EQ(r.result.rowsStored, k.stored) << e().name << " batch " << k.batch;
        EXPECT_TRUE(r.result.error.startsWith(QLatin1String(k.where))) << r.result.error.toStdString();
        EXPECT_TRUE(r.result.error.endsWith(QLatin1String(k.tail))) << r.result.error.toStdString();
        EXPECT_TRUE(r.result.error.contains(QLatin1String(e().duplicateKey))) << r.result.error.toStdString();
        // Plus one for the pre-inserted row 57.
        EXPECT_EQ(scalarInt(*c, "SELECT COUNT(*) FROM xfer_keyed"), k.stored + 1) << e().name << " batch " << k.batch;
        // The stored rows run without gaps from 1 up to the stored count.
        EXPECT_EQ(scalarInt(*c, "SELECT MAX(id) FROM xfer_keyed WHERE id <> 57"), k.stored);
        // A failed run never logs the end text.
        EXPECT_FALSE(r.log.contains(kEnd));
    }
}

// Three rows the target refuses (duplicate keys at 3, 57 and 99) skipped into the
// reject file through each engine's per-row and bulk paths: a failed batch is
// rolled back and stored again row by row, and the next batch goes the bulk way.
TEST_P(TransferServer, BadRowsAreSkippedIntoTheRejectFile)
{
    auto c = connectTo(e().params());
    createTable(*c, e(), "xfer_nums", "id integer, val integer");
    createTable(*c, e(), "xfer_keyed", "id integer not null primary key, val integer");
    std::vector<Row> rows;
    for (int i = 1; i <= 100; ++i)
        rows.push_back({Value(i), Value(i * 10)});
    insertRows(*c, "xfer_nums", rows);
    QTemporaryDir dir;
    for (const int batch : {0, 10}) {
        SCOPED_TRACE(batch);
        c->execute("DELETE FROM xfer_keyed");
        c->execute("INSERT INTO xfer_keyed VALUES (3, 0)");
        c->execute("INSERT INTO xfer_keyed VALUES (57, 0)");
        // The three pre-inserted keys collide with source rows 3, 57 and 99.
        c->execute("INSERT INTO xfer_keyed VALUES (99, 0)");
        TransferSetup s = setup(e(), "xfer_nums", e(), "xfer_keyed");
        s.commitEvery = batch;
        s.rejectFile = dir.filePath("rejects.csv");
        Outcome r = run(s);
        ASSERT_TRUE(r.result.ok) << r.result.error.toStdString();
        EXPECT_EQ(r.result.rowsStored, 97);
        EXPECT_EQ(r.result.rowsSkipped, 3);
        EXPECT_EQ(scalarInt(*c, "SELECT COUNT(*) FROM xfer_keyed"), 100);
        // The source sum of i * 10 over 1 to 100 is 50500. The three refused rows' values are
        // missing, and the pre-inserted rows add 0. The count of 100 is 97 stored rows plus the 3
        // pre-inserted ones.
        EXPECT_EQ(scalarInt(*c, "SELECT SUM(val) FROM xfer_keyed"), 50500 - 30 - 570 - 990);
        QFile f(s.rejectFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Rows end in CRLF. There is one line before the three rejected rows, which appear in
        // source order.
        const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
        // Each reject line starts with the source row number and ends with the row's values. The
        // engine's message sits in between, checked for row 57 below.
        EXPECT_TRUE(lines[1].startsWith("3,") && lines[1].endsWith(",3,30")) << lines[1].toStdString();
        EXPECT_TRUE(lines[2].startsWith("57,") && lines[2].endsWith(",57,570")) << lines[2].toStdString();
        EXPECT_TRUE(lines[3].startsWith("99,") && lines[3].endsWith(",99,990")) << lines[3].toStdString();
        EXPECT_TRUE(lines[2].contains(QLatin1String(e().duplicateKey))) << lines[2].toStdString();
    }
}

TEST_P(TransferServer, CountedSourceStopAndBatchCommit)
{
    auto c = connectTo(e().params());
    createTable(*c, e(), "xfer_many", "id integer, val integer");
    createTable(*c, e(), "xfer_many_dst", "id integer, val integer");
    // 30,000 rows made on the server
    if (e().params == kPg.params)
        c->execute("INSERT INTO xfer_many SELECT n, n * 2 FROM generate_series(1, 30000) n");
    else if (e().params == kFb.params)
        c->execute("EXECUTE BLOCK AS DECLARE n INTEGER = 1; BEGIN WHILE (n <= 30000) DO BEGIN "
                   "INSERT INTO xfer_many VALUES (:n, :n * 2); n = n + 1; END END");
    else
        c->execute("INSERT INTO xfer_many SELECT seq, seq * 2 FROM seq_1_to_30000");
    ASSERT_EQ(scalarInt(*c, "SELECT COUNT(*) FROM xfer_many"), 30000);

    TransferSetup s = setup(e(), "xfer_many", e(), "xfer_many_dst");
    // The deliberately wrong count of 50 must not be used, because the run counts the rows on the
    // server.
    s.reportedRows = 50;
    s.commitEvery = 5000;
    Outcome r = run(s);
    ASSERT_TRUE(r.result.ok) << r.result.error.toStdString();
    EXPECT_EQ(r.progress.front().iMax, 30000);  // counted on the server, not the 50 reported
    EXPECT_EQ(r.progress.front().iKrok, 512);
    // 30000 rows hold 58 full steps of 512 (29696 rows), plus two more reports.
    EXPECT_EQ(r.progress.size(), 58u + 2u);
    EXPECT_EQ(std::pair(r.progress.back().iPos, r.progress.back().iMax), std::pair(30000, 30000));
    // The values are n * 2 for n from 1 to 30000, so the sum is 30000 * 30001.
    EXPECT_EQ(scalarInt(*c, "SELECT SUM(val) FROM xfer_many_dst"), 30000LL * 30001);

    // Stop: the open batch is committed, the rows copied so far are all there.
    c->execute("DELETE FROM xfer_many_dst");
    // Stop is requested once a report reaches 7000. The run ends after source row 7182, which is
    // 513 * 14. All 7182 rows are stored, the 2182 after the commit at 5000 included, because the
    // open batch is committed.
    r = run(s, [](TransferEngine& engine, const TransferProgress& p) {
        if (p.iPos >= 7000)
            engine.requestStop();
    });
    EXPECT_TRUE(r.result.ok);
    EXPECT_TRUE(r.result.stopped);
    EXPECT_EQ(r.result.rowsStored, 513 * 14);
    EXPECT_EQ(scalarInt(*c, "SELECT COUNT(*) FROM xfer_many_dst"), 513 * 14);
    EXPECT_EQ(r.log[r.log.size() - 2], "Transfer stopped after source row 7182: 7182 rows stored.");
}

TEST_P(TransferServer, CopiesIntoTheOtherEngines)
{
    auto c = connectTo(e().params());
    createTable(*c, e(), "xfer_src", wideColumns(e()));
    insertRows(*c, "xfer_src", {fullRow(1), nullRow(2)});
    const std::vector<Row> source = tableRows(e(), "xfer_src");
    for (const Engine* other : kEngines) {
        if (other == GetParam())
            continue;
        auto o = connectTo(other->params());
        // Adds note and k, the targets of the two constants below.
        createTable(*o, *other, "xfer_dst", wideColumns(*other, ", note varchar(20), k numeric(8,2)"));
        // Only the first 12 fields are mapped by position. The two constants become entries 13 and
        // 14.
        TransferSetup s = setup(e(), "xfer_src", *other, "xfer_dst", 12);
        s.mapping << QStringLiteral("\"constant ok\" >> %1 [ftString]").arg(s.targetFields[12].name)
                  << QStringLiteral("\"12.50\" >> %1 [ftBCD]").arg(s.targetFields[13].name);
        for (int batch : {0, 100}) {
            o->execute("DELETE FROM xfer_dst");
            s.commitEvery = batch;
            Outcome r = run(s);
            ASSERT_TRUE(r.result.ok) << e().name << " -> " << other->name << ": " << r.result.error.toStdString();
            const std::vector<Row> copied = tableRows(*other, "xfer_dst");
            ASSERT_EQ(copied.size(), 2u);
            for (size_t row = 0; row < 2; ++row)
                for (size_t col = 0; col < 12; ++col)
                    EXPECT_TRUE(same(copied[row][col], source[row][col]))
                        << e().name << " -> " << other->name << " row " << row << " column " << kColumns[col] << ": "
                        << copied[row][col].toText().toStdString() << " vs " << source[row][col].toText().toStdString();
            EXPECT_EQ(copied[1][12].toText(), "constant ok");
            // The NULL row gets the constants too, and "12.50" keeps numeric(8,2)'s two decimals.
            EXPECT_EQ(copied[1][13].toText(), "12.50");
        }
    }
}

ParamList pgLatin2Params() { return pgParams(QStringLiteral("movaro_xfer_latin2")); }

TEST_P(TransferServer, DateTextIntoTimeStamp)
{
    // PostgreSQL text is single-byte (ftString) only in a single-byte database.
    Engine source = e();
    // Only PostgreSQL has no single-byte text type here. Its database is made once and reused on
    // later runs; template0 lets it take an encoding of its own.
    if (!source.singleByteText) {
        auto admin = connectTo(e().params());
        if (scalarInt(*admin, "select count(*) from pg_database where datname = 'movaro_xfer_latin2'") == 0)
            admin->execute("CREATE DATABASE movaro_xfer_latin2 ENCODING 'LATIN2' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0");
        // Changes only this local copy of the Engine; kPg keeps the normal database.
        source.params = pgLatin2Params;
        source.singleByteText = "varchar(20)";
    }
    auto c = connectTo(source.params());
    createTable(*c, source, "xfer_dates", QStringLiteral("id integer, txt %1").arg(QLatin1String(source.singleByteText)));
    // The rows are a compact date, a compact date and time, a NULL, a dashed date that must fail,
    // and a row after it that must never arrive.
    insertRows(*c, "xfer_dates", {{Value(1), Value("20230705")}, {Value(2), Value("20230705134500")}, {Value(3), Value()},
                                  {Value(4), Value("2023-07-05")}, {Value(5), Value("20230706")}});
    // Into the same engine and into PostgreSQL.
    for (const Engine* target : {GetParam(), &kPg}) {
        auto t = connectTo(target->params());
        createTable(*t, *target, "xfer_stamps", QStringLiteral("id integer, ts %1").arg(QLatin1String(target->timeStamp)));
        TransferSetup s = setup(source, "xfer_dates", *target, "xfer_stamps");
        ASSERT_EQ(s.sourceFields[1].type, ftString);
        ASSERT_EQ(s.targetFields[1].type, ftTimeStamp);
        Outcome r = run(s);
        // A single-byte string into a timestamp takes the date-text conversion.
        EXPECT_EQ(r.result.plan.ops[1].code, kCodeDateText);
        EXPECT_FALSE(r.result.ok);
        EXPECT_TRUE(r.result.error.startsWith("Source row 4, mapping entry 2 ")) << r.result.error.toStdString();
        EXPECT_TRUE(r.result.error.contains("'2023-07-05' is not a date")) << r.result.error.toStdString();
        const std::vector<Row> got = tableRows(*target, "xfer_stamps");
        // Rows 1 to 3 are stored before row 4 fails. Row 2's time digits are not in the stored
        // value, which equals midnight of the date.
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0][1].toDateTime(), Value::naiveDateTime(QDate(2023, 7, 5)));
        EXPECT_EQ(got[1][1].toDateTime(), Value::naiveDateTime(QDate(2023, 7, 5)));
        EXPECT_TRUE(got[2][1].isNull());
    }
}

TEST_P(TransferServer, MissingFieldStopsBeforeAnyRow)
{
    auto c = connectTo(e().params());
    createTable(*c, e(), "xfer_nums", "id integer, val integer");
    createTable(*c, e(), "xfer_nums_dst", "id integer, val integer");
    insertRows(*c, "xfer_nums", {{Value(1), Value(2)}});
    TransferSetup s = setup(e(), "xfer_nums", e(), "xfer_nums_dst");
    // Entry 3 names a source field the query does not have, so the run must stop before any row is
    // written.
    s.mapping << "gone [ftInteger] >> " + fieldEntry(s.targetFields[1].name, ftInteger);
    Outcome r = run(s);
    EXPECT_TRUE(r.result.error.startsWith("Mapping entry 3 \"gone [ftInteger] >> ")) << r.result.error.toStdString();
    EXPECT_EQ(scalarInt(*c, "SELECT COUNT(*) FROM xfer_nums_dst"), 0);
}

// One instance per engine in kEngines, named after the engine.
INSTANTIATE_TEST_SUITE_P(Engines, TransferServer, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return std::string(info.param->name); });

// A value the target column cannot take names the source row, the column and its
// mapping entry, stored one by one or in batches, whether or not the engine's own
// message names the column or knows the row within the batch.
TEST_P(TransferServer, StoreErrorsNameTheSourceRowAndTheColumn)
{
    auto c = connectTo(e().params());
    const bool fb = e().params == kFb.params;
    const QString text = fb ? "varchar(40) character set utf8" : "varchar(40)";
    const QString shortText = fb ? "varchar(5) character set utf8" : "varchar(5)";
    createTable(*c, e(), "xfer_wide", "id integer, txt " + text + ", amount numeric(12,2)");
    createTable(*c, e(), "xfer_narrow", "id integer, txt " + shortText + ", amount numeric(4,2)");  // Firebird stores (4,2) in 16 bits, (5,2) in 32
    struct Case { const char* column; Row bad; };
    // Row 8 is the bad one: its text is too long for varchar(5), or its amount is too wide for
    // numeric(4,2).
    const Case cases[] = {
        {"txt", {Value(8), Value("much too long"), Value::fromDecimalText("1.00")}},
        {"amount", {Value(8), Value("short"), Value::fromDecimalText("123456.78")}},
    };
    for (const Case& k : cases) {
        c->execute("DELETE FROM xfer_wide");
        std::vector<Row> rows;
        for (int i = 1; i <= 7; ++i)
            rows.push_back({Value(i), Value("ok"), Value::fromDecimalText("9.99")});
        rows.push_back(k.bad);
        insertRows(*c, "xfer_wide", rows);
        for (int batch : {0, 3}) {
            c->execute("DELETE FROM xfer_narrow");
            // The order clause rides in the table name, so it ends up in the source SQL.
            TransferSetup s = setup(e(), "xfer_wide order by id", e(), "xfer_narrow");
            s.commitEvery = batch;
            Outcome r = run(s);
            const std::string where = std::string(e().name) + " " + k.column + (batch ? " batch" : " row by row") + ": "
                                      + r.result.error.toStdString();
            EXPECT_FALSE(r.result.ok) << where;
            EXPECT_TRUE(r.result.error.startsWith("Source row 8, storing it in ")) << where;
            EXPECT_TRUE(r.result.error.contains(QStringLiteral("column \"%1\"").arg(QLatin1String(k.column)), Qt::CaseInsensitive))
                << where;
            // txt is mapping entry 2 and amount is entry 3.
            EXPECT_TRUE(r.result.error.contains(QStringLiteral("(mapping entry %1 ").arg(k.column == QLatin1String("txt") ? 2 : 3)))
                << where;
            // The engine's context text may appear at most once.
            EXPECT_LE(r.result.error.count("Context:"), 1) << where;
            // With batches of 3, row 8 sits in the third batch with row 7; that batch is rolled
            // back, so 6 rows remain.
            EXPECT_EQ(r.result.rowsStored, batch ? 6 : 7) << where;
        }
    }
}

TEST_P(TransferServer, SourceStatementOnlyReads)
{
    auto c = connectTo(e().params());
    createTable(*c, e(), "xfer_victim", "id integer, val integer");
    createTable(*c, e(), "xfer_victim_dst", "id integer, val integer");
    insertRows(*c, "xfer_victim", {{Value(1), Value(10)}, {Value(2), Value(20)}, {Value(3), Value(30)}});
    const TransferSetup base = setup(e(), "xfer_victim", e(), "xfer_victim_dst");
    // A second statement is refused before anything runs; a single statement that
    // writes fails in the read-only transaction.
    const QString cases[] = {"select * from xfer_victim; delete from xfer_victim;",
                             "select * from xfer_victim;\ndelete from xfer_victim",
                             "delete from xfer_victim"};
    for (const QString& sql : cases) {
        TransferSetup s = base;
        s.sourceSql = sql;
        Outcome r = run(s);
        EXPECT_FALSE(r.result.ok) << e().name << ": " << sql.toStdString();
        EXPECT_TRUE(r.result.error.startsWith("Opening the source statement: ")) << r.result.error.toStdString();
        // The two texts with a ";" are refused before they run. The plain delete fails inside the
        // read-only transaction.
        if (sql.contains(';'))
            EXPECT_TRUE(r.result.error.contains("the text holds more than one statement (the second begins \"delete from xfer_victim")) << r.result.error.toStdString();
        else
            EXPECT_TRUE(r.result.error.contains(QRegularExpression("read.only", QRegularExpression::CaseInsensitiveOption)))
                << r.result.error.toStdString();
        // No case may have deleted a source row or stored a target row.
        EXPECT_EQ(scalarInt(*c, "SELECT COUNT(*) FROM xfer_victim"), 3) << e().name << ": " << sql.toStdString();
        EXPECT_EQ(scalarInt(*c, "SELECT COUNT(*) FROM xfer_victim_dst"), 0);
    }
    // The source session's read-only transaction ends with the run: a plain source
    // still copies.
    Outcome r = run(base);
    ASSERT_TRUE(r.result.ok) << r.result.error.toStdString();
    EXPECT_EQ(scalarInt(*c, "SELECT COUNT(*) FROM xfer_victim_dst"), 3);
}

// A lenient MariaDB server (sql_mode '') stores a value too long for its column cut,
// with a warning only: the run's target session works in strict mode instead.
TEST(TransferStrictTarget, ValueTooLongStopsTheRunOnALenientServer)
{
    auto c = connectTo(mysqlParams());
    // The global mode is saved so that Restore can put it back even when an assertion returns
    // early. An error while restoring becomes a test failure instead of leaving the destructor.
    const QString oldMode = selectAll(*c, "SELECT @@GLOBAL.sql_mode")[0][0].toText();
    c->execute("SET GLOBAL sql_mode = ''");
    struct Restore {
        DriverConnection& c;
        QString mode;
        ~Restore()
        {
            try {
                c.execute("SET GLOBAL sql_mode = ?", {Value(mode)});
            } catch (const DbError& e) {
                ADD_FAILURE() << e.text().toStdString();
            }
        }
    } restore{*c, oldMode};
    // This connection is opened after the global change, so it takes the lenient mode, as the next
    // line asserts.
    auto lenient = connectTo(mysqlParams());
    ASSERT_EQ(selectAll(*lenient, "SELECT @@SESSION.sql_mode")[0][0].toText(), "");

    lenient->execute("DROP TABLE IF EXISTS xfer_long");
    lenient->execute("DROP TABLE IF EXISTS xfer_short");
    lenient->execute("CREATE TABLE xfer_long (id integer, txt varchar(40))");
    lenient->execute("CREATE TABLE xfer_short (id integer, txt varchar(10))");
    // Row 2 holds 20 characters, more than varchar(10) takes.
    insertRows(*lenient, "xfer_long", {{Value(1), Value("ten chars!")}, {Value(2), Value("twenty characters!!!")},
                                       {Value(3), Value("short")}});
    struct Case { int batch; qint64 stored; const char* where; };
    // The engine names the column, and the row within the batch.
    for (const Case& k : {Case{0, 1, "Source row 2, storing it in xfer_short, column \"txt\" (mapping entry 2 "},
                          Case{10, 0, "Source row 2, storing it in xfer_short, column \"txt\" (mapping entry 2 "}}) {
        lenient->execute("DELETE FROM xfer_short");
        TransferSetup s = setup(kMaria, "xfer_long", kMaria, "xfer_short");
        s.commitEvery = k.batch;
        Outcome r = run(s);
        EXPECT_FALSE(r.result.ok) << "batch " << k.batch;
        EXPECT_TRUE(r.result.error.startsWith(QLatin1String(k.where))) << r.result.error.toStdString();
        EXPECT_TRUE(r.result.error.contains("Data too long for column 'txt'")) << r.result.error.toStdString();
        EXPECT_EQ(r.result.rowsStored, k.stored);
        EXPECT_EQ(scalarInt(*lenient, "SELECT COUNT(*) FROM xfer_short"), k.stored);
        // No cut-down copy of row 2 may be in the table.
        EXPECT_EQ(scalarInt(*lenient, "SELECT COUNT(*) FROM xfer_short WHERE txt = 'twenty cha'"), 0);
    }
}
