// The MariaDB/MySQL driver against the real test server.
#include "workbench/workbenchsql.h"
#include "catalogue/dm1.h"
#include "db/dberror.h"
#include "servertest.h"
#include <limits>

using namespace movaro;
using namespace movaro::db;
using namespace movaro::test;

namespace {

// Each test gets a fresh session in SetUp; recreate drops and creates a table, so every test
// starts from an empty table whatever an earlier run left behind.
class MysqlTest : public ::testing::Test {
protected:
    void SetUp() override { c = connectTo(mysqlParams()); }
    // The table and column text go into the statement as given, so callers pass names that are
    // already quoted where needed, as the `order` test does.
    void recreate(const QString& table, const QString& columns)
    {
        c->execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
        c->execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns));
    }
    std::unique_ptr<DriverConnection> c;
};

// One column declaration with the type code the driver must report for it; size defaults to 0, and
// precision 0 means precision and scale are not checked.
struct TypeCase {
    const char* decl;
    int type;
    int size = 0, precision = 0, scale = 0;
};

} // namespace

// All declarations go into one table, so "select *" returns the fields in declaration order and
// field i lines up with cases[i].
TEST_F(MysqlTest, EachColumnTypeGetsItsTypeCode)
{
    // Worked sizes: precision 20 is the digit count of the largest unsigned bigint,
    // 18446744073709551615; uuid gets 36 for its text form; inet6 gets 39, eight groups of four
    // hex digits plus seven colons; decimal(18,4) stays ftBCD while decimal(30,10) becomes
    // ftFMTBcd.
    const TypeCase cases[] = {
        {"c_tinyint tinyint", ftShortint},
        {"c_tinyint_u tinyint unsigned", ftByte},
        {"c_bool boolean", ftShortint},  // tinyint(1): keeps values such as 2
        {"c_smallint smallint", ftSmallint},
        {"c_smallint_u smallint unsigned", ftWord},
        {"c_mediumint mediumint", ftInteger},
        {"c_mediumint_u mediumint unsigned", ftInteger},
        {"c_int int", ftInteger},
        {"c_int_u int unsigned", ftLongWord},
        {"c_bigint bigint", ftLargeint},
        {"c_bigint_u bigint unsigned", ftFMTBcd, 0, 20, 0},
        {"c_dec decimal(18,4)", ftBCD, 0, 18, 4},
        {"c_dec_u decimal(10,2) unsigned", ftBCD, 0, 10, 2},
        {"c_dec_big decimal(30,10)", ftFMTBcd, 0, 30, 10},
        {"c_float float", ftSingle},
        {"c_double double", ftFloat},
        {"c_bit1 bit(1)", ftBoolean},
        {"c_bit12 bit(12)", ftLargeint},
        {"c_bit64 bit(64)", ftFMTBcd, 0, 20, 0},
        {"c_year year", ftSmallint},
        {"c_date date", ftDate},
        {"c_time time(3)", ftTime},
        {"c_datetime datetime(3)", ftDateTime},
        {"c_timestamp timestamp null", ftTimeStamp},
        {"c_char_latin1 char(5) character set latin1", ftFixedChar, 5},
        {"c_char_utf8 char(5) character set utf8mb4", ftFixedWideChar, 5},
        {"c_varchar_cp1250 varchar(20) character set cp1250", ftString, 20},
        {"c_varchar_utf8 varchar(20) character set utf8mb4", ftWideString, 20},
        {"c_varchar_utf8mb3 varchar(20) character set utf8mb3", ftWideString, 20},
        {"c_varchar_ucs2 varchar(20) character set ucs2", ftWideString, 20},
        {"c_tinytext tinytext character set latin1", ftMemo},
        {"c_text_cp1250 text character set cp1250", ftMemo},
        {"c_text_utf8 text character set utf8mb4", ftWideMemo},
        {"c_longtext longtext character set utf8mb4", ftWideMemo},
        {"c_json json", ftWideMemo},
        {"c_enum_utf8 enum('a','bb') character set utf8mb4", ftWideString, 2},
        {"c_set_latin1 set('x','y') character set latin1", ftString, 3},
        {"c_binary binary(4)", ftBytes, 4},
        {"c_varbinary varbinary(8)", ftVarBytes, 8},
        {"c_blob blob", ftBlob},
        {"c_longblob longblob", ftBlob},
        {"c_uuid uuid", ftGuid, 36},
        {"c_inet6 inet6", ftFixedChar, 39},
        {"c_geometry geometry", ftBlob},
        {"c_autoinc int auto_increment primary key", ftAutoInc},
    };
    QStringList decls;
    for (const TypeCase& tc : cases)
        decls << QString::fromUtf8(tc.decl);
    // The declarations joined with ", " become the column list of a single CREATE TABLE.
    recreate(QStringLiteral("type_codes"), decls.join(QStringLiteral(", ")));
    auto cursor = c->query(QStringLiteral("select * from type_codes"));
    const FieldDefs& f = cursor->fields();
    // A hard stop here keeps the loop below from indexing cases past its end if the server returns
    // more fields than declared.
    ASSERT_EQ(f.size(), int(std::size(cases)));
    for (int i = 0; i < f.size(); ++i) {
        const TypeCase& tc = cases[i];
        SCOPED_TRACE(tc.decl);
        // The expected field name is the first word of the declaration, for example "c_tinyint"
        // from "c_tinyint tinyint".
        EXPECT_EQ(f[i].name, QString::fromUtf8(tc.decl).section(QLatin1Char(' '), 0, 0));
        // Comparing type names instead of codes makes a failure readable, and the message adds the
        // native type the server reported.
        EXPECT_EQ(fieldTypeName(f[i].type), fieldTypeName(tc.type)) << "native " << f[i].nativeType.toStdString();
        EXPECT_EQ(f[i].size, tc.size);
        if (tc.precision) {
            EXPECT_EQ(f[i].precision, tc.precision);
            EXPECT_EQ(f[i].scale, tc.scale);
        }
    }
    // The last case is the auto_increment primary key column, so the driver must mark it both
    // required and part of the key.
    EXPECT_TRUE(f.last().required);
    EXPECT_TRUE(f.last().primaryKey);
    // Counting from the end, the last four cases are uuid, inet6, geometry and autoinc, so this
    // index is c_uuid; it keeps its native name while mapping to ftGuid.
    EXPECT_EQ(f[int(std::size(cases)) - 4].nativeType, QStringLiteral("uuid"));
}

namespace {

// One column of the round-trip table: the values written (one per row) and what
// reads back (empty: the same values).
struct RoundTripColumn {
    // Every column must hold as many written values as the first column, because the row count is
    // taken from cols[0].
    const char* decl;
    std::vector<Value> written;
    std::vector<Value> expected = {};
};

// Builds a date-time without a zone through Value::naiveDateTime; milliseconds default to 0.
QDateTime naive(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return Value::naiveDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

const std::vector<RoundTripColumn>& roundTripColumns()
{
    // Each column lists three rows; where expected is given it differs from written: true reads
    // back as 1, Currency{-123456789} reads as -12345.6789 (four decimal places), and 12:00 at
    // offset 7200 s reads back as 10:00.
    static const std::vector<RoundTripColumn> cols = {
        {"c_tiny tinyint", {Value(-128), Value(127), Value()}},
        {"c_utiny tinyint unsigned", {Value(0), Value(255), Value()}},
        {"c_bool boolean", {Value(true), Value(2), Value()}, {Value(1), Value(2), Value()}},
        {"c_small smallint", {Value(-32768), Value(32767), Value(0)}},
        {"c_int int", {Value(std::numeric_limits<qint32>::min()), Value(std::numeric_limits<qint32>::max()), Value()}},
        {"c_uint int unsigned", {Value(0), Value(qint64(4294967295LL)), Value()}},
        {"c_big bigint", {Value(std::numeric_limits<qint64>::min()), Value(std::numeric_limits<qint64>::max()), Value()}},
        {"c_ubig bigint unsigned",
         {Value::fromDecimalText(QStringLiteral("0")), Value::fromDecimalText(QStringLiteral("18446744073709551615")), Value()}},
        {"c_dec decimal(18,4)",
         {Value::fromDecimalText(QStringLiteral("12345678901234.5678")), Value(Currency{-123456789}), Value()},
         {Value::fromDecimalText(QStringLiteral("12345678901234.5678")), Value::fromDecimalText(QStringLiteral("-12345.6789")), Value()}},
        {"c_double double", {Value(0.1), Value(-1.7976931348623157e308), Value()}},
        {"c_float float", {Value(1.5), Value(), Value(-0.25)}},
        {"c_bit bit(1)", {Value(true), Value(false), Value()}},
        {"c_date date", {Value(QDate(1000, 1, 1)), Value(QDate(9999, 12, 31)), Value()}},
        {"c_time time(3)", {Value(QTime(13, 45, 30, 123)), Value(QTime(0, 0)), Value()}},
        // MySQL has no zoned type: a zoned value is stored as its UTC time.
        {"c_dt datetime(3)",
         {Value(naive(2023, 7, 5, 13, 45, 30, 123)), Value(QDateTime(QDate(2023, 7, 5), QTime(12, 0), Qt::OffsetFromUTC, 7200)), Value()},
         {Value(naive(2023, 7, 5, 13, 45, 30, 123)), Value(naive(2023, 7, 5, 10, 0, 0)), Value()}},
        {"c_text varchar(100) character set utf8mb4",
         {Value(QStringLiteral("Žluťoučký kůň úpěl ďábelské ódy")), Value(QStringLiteral("Ω 日本 \U0001F600")), Value(QString(""))}},
        {"c_cp1250 varchar(50) character set cp1250",
         {Value(QStringLiteral("ľščťžýáíéúäôň ĽŠČŤŽ")), Value(), Value(QStringLiteral("a'b\"c\\d?"))}},
        {"c_latin1 varchar(10) character set latin1", {Value(QStringLiteral("€uro ÄÖ")), Value(QString("")), Value()}},
        {"c_blob blob",
         {Value(QByteArray("\x00\xff'\\?", 5)), Value(QByteArray()), Value()}},
    };
    return cols;
}

} // namespace

// The same rows go in through the three write paths (statement with parameters,
// prepared statement, bulk writer) and must all read back unchanged.
TEST_F(MysqlTest, ValuesRoundTripThroughEveryWritePath)
{
    const auto& cols = roundTripColumns();
    // The id column comes first, so the statement has one marker for the id plus one per column.
    QStringList decls{QStringLiteral("id int primary key")}, names{QStringLiteral("id")}, marks{QStringLiteral("?")};
    for (const auto& col : cols) {
        decls << QString::fromUtf8(col.decl);
        names << QString::fromUtf8(col.decl).section(QLatin1Char(' '), 0, 0);
        marks << QStringLiteral("?");
    }
    recreate(QStringLiteral("round_trip"), decls.join(QStringLiteral(", ")));
    const QString insert = QStringLiteral("INSERT INTO round_trip (%1) VALUES (%2)")
                               .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    const size_t rows = cols[0].written.size();
    // Builds row r of the table: the id followed by the r-th written value of every column.
    auto rowValues = [&](size_t r, int id) {
        Row v{Value(id)};
        for (const auto& col : cols)
            v.push_back(col.written[r]);
        return v;
    };

    // Ids start at 1 for plain statements, 11 for the prepared statement and 21 for the bulk
    // writer; ordering by id then reads the rows back path by path.
    for (size_t r = 0; r < rows; ++r)
        EXPECT_EQ(c->execute(insert, rowValues(r, int(r) + 1)), 1);
    auto st = c->prepare(insert);
    // names holds the id plus every column, which is the same count as the markers.
    EXPECT_EQ(st->paramCount(), names.size());
    for (size_t r = 0; r < rows; ++r)
        EXPECT_EQ(st->execute(rowValues(r, int(r) + 11)), 1);
    auto bulk = c->bulkInsert(QStringLiteral("round_trip"), names, {});
    for (size_t r = 0; r < rows; ++r)
        bulk->addRow(rowValues(r, int(r) + 21));
    // The bulk rows are only sent by flush, so it must come before the rows are read back.
    bulk->flush();

    auto read = selectAll(*c, QStringLiteral("select * from round_trip order by id"));
    // Three write paths, each writing every row once.
    ASSERT_EQ(read.size(), rows * 3);
    for (size_t i = 0; i < read.size(); ++i) {
        // Every path writes rows in the same order, so i % rows recovers the written row: i = 4 is
        // id 12, the second row, r = 1.
        const size_t r = i % rows;
        SCOPED_TRACE(QStringLiteral("row id %1").arg(read[i][0].toInt64()).toStdString());
        for (size_t k = 0; k < cols.size(); ++k) {
            // An expected list, when present, wins over the written values.
            const Value& want = cols[k].expected.empty() ? cols[k].written[r] : cols[k].expected[r];
            // Value's own == is used, and the message prints the kind next to the text, since two
            // values can show the same text while having different kinds.
            EXPECT_TRUE(read[i][k + 1] == want) << cols[k].decl << ": read '" << read[i][k + 1].toText().toStdString()
                                                << "' kind " << int(read[i][k + 1].kind()) << ", want '"
                                                << want.toText().toStdString() << "' kind " << int(want.kind());
        }
    }
}

// The zero dates and a date with month 00 must come back as null, and a time past 24 hours must
// come back as text.
TEST_F(MysqlTest, ZeroDatesReadAsNullAndLongTimesAsText)
{
    recreate(QStringLiteral("zero_dates"), QStringLiteral("d date, dt datetime, ts timestamp null, part date, t time"));
    c->execute(QStringLiteral("INSERT INTO zero_dates VALUES ('0000-00-00', '0000-00-00 00:00:00', '0000-00-00 00:00:00', "
                              "'2023-00-10', '100:30:00')"));
    auto rows = selectAll(*c, QStringLiteral("select * from zero_dates"));
    ASSERT_EQ(rows.size(), 1u);
    // The first four columns are d, dt, ts and part; column 4 is the long time.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(rows[0][size_t(i)].isNull()) << i;
    EXPECT_TRUE(rows[0][4] == Value(QStringLiteral("100:30:00")));
}

TEST_F(MysqlTest, AnotherStatementWhileStreamingKeepsTheRestOfTheRows)
{
    recreate(QStringLiteral("stream_src"), QStringLiteral("n int"));
    recreate(QStringLiteral("stream_dst"), QStringLiteral("n int"));
    // The recursive query fills stream_src with 1 to 100.
    c->execute(QStringLiteral("INSERT INTO stream_src WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 100) SELECT n FROM s"));
    auto cursor = c->query(QStringLiteral("select n from stream_src order by n"));
    Row row;
    qint64 expected = 1;
    // After this loop rows 1 to 10 have been read and expected is 11.
    for (; expected <= 10; ++expected) {
        ASSERT_TRUE(cursor->fetch(row));
        EXPECT_EQ(row[0].toInt64(), expected);
    }
    // The session is busy with the stream: these must still run, and the stream go on.
    EXPECT_EQ(c->execute(QStringLiteral("INSERT INTO stream_dst VALUES (?)"), {Value(7)}), 1);
    // The count is 1 because only the first insert has run so far.
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select count(*) from stream_dst")), 1);
    auto st = c->prepare(QStringLiteral("INSERT INTO stream_dst VALUES (?)"));
    st->execute({Value(8)});
    while (cursor->fetch(row))
        EXPECT_EQ(row[0].toInt64(), expected++);
    // 101 shows that rows 11 to 100 all arrived, in order, after the statements that ran in
    // between.
    EXPECT_EQ(expected, 101);
}

// A cursor dropped half-way over a long result: the statement is stopped on the
// server, and the session (and its transaction) goes on.
TEST_F(MysqlTest, DroppingAStreamLeavesTheSessionUsable)
{
    recreate(QStringLiteral("after_drop"), QStringLiteral("n int"));
    // The transaction is opened before the dropped cursors, so the final count also shows that the
    // transaction survived them.
    c->beginTransaction();
    c->execute(QStringLiteral("INSERT INTO after_drop VALUES (1)"));
    // The seq_1_to_N tables yield the numbers 1 to N; the first source joins 1000 by 10000 rows,
    // ten million in all, and the second has 100. Each cursor reads one row and is destroyed at
    // the end of the loop body.
    for (const char* rows : {"seq_1_to_1000 a, seq_1_to_10000 b", "seq_1_to_100 a"}) {
        auto cursor = c->query(QStringLiteral("select a.seq from %1").arg(QLatin1String(rows)));
        Row row;
        ASSERT_TRUE(cursor->fetch(row));
    }
    c->execute(QStringLiteral("INSERT INTO after_drop VALUES (2)"));
    c->commit();
    // A count of 2 means both inserts around the dropped cursors were committed.
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select count(*) from after_drop")), 2);
}

TEST_F(MysqlTest, RollbackKeepsNothingCommitKeepsAll)
{
    recreate(QStringLiteral("tx"), QStringLiteral("n int"));
    c->beginTransaction();
    c->execute(QStringLiteral("INSERT INTO tx VALUES (1), (2)"));
    auto st = c->prepare(QStringLiteral("INSERT INTO tx VALUES (?)"));
    st->execute({Value(3)});
    auto bulk = c->bulkInsert(QStringLiteral("tx"), {QStringLiteral("n")}, {});
    bulk->addRow({Value(4)});
    bulk->flush();
    // The rollback must undo the plain, prepared and bulk writes alike, leaving 0 rows.
    c->rollback();
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select count(*) from tx")), 0);
    c->beginTransaction();
    c->execute(QStringLiteral("INSERT INTO tx VALUES (1)"));
    c->commit();
    // A second session sees the committed row, so the commit reached the server and not just this
    // session's view.
    auto other = connectTo(mysqlParams());
    EXPECT_EQ(scalarInt(*other, QStringLiteral("select count(*) from tx")), 1);
}

TEST_F(MysqlTest, BulkInsertSendsManyBatchesAndNamesTheTableOnError)
{
    recreate(QStringLiteral("bulk"), QStringLiteral("id int primary key, name varchar(40), amount decimal(12,2), at datetime"));
    // Explicit field types for the four columns; only type is set, and the other fields keep their
    // defaults.
    FieldDefs types(4);
    types[0].type = ftInteger;
    types[1].type = ftWideString;
    types[2].type = ftBCD;
    types[3].type = ftDateTime;
    auto bulk = c->bulkInsert(QStringLiteral("bulk"), {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("amount"), QStringLiteral("at")}, types);
    const int n = 2500;
    // Every seventh id gets a null name, so id 7 is null; seconds are i % 60, so id 2500 gets
    // 23:59:40, since 2500 = 41 × 60 + 40. The date 2024-02-29 is a real leap day.
    for (int i = 1; i <= n; ++i)
        bulk->addRow({Value(i), i % 7 ? Value(QStringLiteral("riadok č. %1").arg(i)) : Value(),
                      Value::fromDecimalText(QStringLiteral("%1.25").arg(i)), Value(naive(2024, 2, 29, 23, 59, i % 60))});
    bulk->flush();
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select count(*) from bulk")), n);
    auto rows = selectAll(*c, QStringLiteral("select name, amount, at from bulk where id in (7, 2500) order by id"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0][0].isNull());
    EXPECT_EQ(rows[1][0].toText(), QStringLiteral("riadok č. 2500"));
    EXPECT_EQ(rows[1][1].toText(), QStringLiteral("2500.25"));
    EXPECT_TRUE(rows[1][2] == Value(naive(2024, 2, 29, 23, 59, 40)));

    // A second writer adds new id 2501 and then id 5, which already exists; flush must fail with
    // the server's duplicate-key message and name the table.
    auto again = c->bulkInsert(QStringLiteral("bulk"), {QStringLiteral("id"), QStringLiteral("name")}, {});
    again->addRow({Value(n + 1), Value(QStringLiteral("new"))});
    again->addRow({Value(5), Value(QStringLiteral("duplicate"))});
    QString error = errorText([&] { again->flush(); });
    EXPECT_TRUE(error.contains(QStringLiteral("Duplicate entry"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("bulk"))) << error.toStdString();
}

TEST_F(MysqlTest, ErrorsNameTheServerAndSayWhatFailed)
{
    const QString port = testServerSetting(QStringLiteral("MYSQL_PORT"));
    // Errors must name the server as host:port; the port comes from the test server settings.
    const QString server = QStringLiteral("MySQL server 127.0.0.1:") + port;
    struct Case { ParamList params; const char* says; QString server; };
    // The cases are a wrong password, a missing database, a port with nothing listening, and a
    // port that is not a number, where only the text as given can be named.
    const Case cases[] = {
        {withParam(mysqlParams(), QStringLiteral("Password"), QStringLiteral("wrong")), "Access denied", server},
        {withParam(mysqlParams(), QStringLiteral("Database"), QStringLiteral("no_such_db")), "no_such_db", server},
        {withParam(mysqlParams(), QStringLiteral("Server"), QStringLiteral("127.0.0.1:1")), "Can't connect", QStringLiteral("MySQL server 127.0.0.1:1")},
        {withParam(mysqlParams(), QStringLiteral("Server"), QStringLiteral("127.0.0.1:port")), "port", QStringLiteral("127.0.0.1:port")},
    };
    for (const Case& tc : cases) {
        QString text = errorText([&] { connectTo(tc.params); });
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains(tc.server));
        EXPECT_TRUE(text.contains(QString::fromUtf8(tc.says)));
    }
    QString text = errorText([&] { c->query(QStringLiteral("select * from no_such_table")); });
    // A failed statement's message starts with the server name and names the table it could not
    // find.
    EXPECT_TRUE(text.startsWith(server)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("no_such_table"))) << text.toStdString();
    // The session survives a failed statement.
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select 42")), 42);
    // One marker with two values must be refused with the counts in the message.
    text = errorText([&] { c->execute(QStringLiteral("select ?"), {Value(1), Value(2)}); });
    EXPECT_TRUE(text.contains(QStringLiteral("1 parameter marks but 2 values"))) << text.toStdString();
}

TEST_F(MysqlTest, DatabaseListAndTableListStatements)
{
    auto server = connectTo(mysqlParams(QString()));  // no database chosen yet
    // The database list has a single column named "Database".
    auto cursor = server->query(databaseListStatement(QStringLiteral("MYSQL")));
    ASSERT_EQ(cursor->fields().size(), 1);
    EXPECT_EQ(cursor->fields()[0].name, QStringLiteral("Database"));
    QStringList names;
    for (const Row& r : fetchAll(*cursor))
        names << r[0].toText();
    EXPECT_TRUE(names.contains(testServerSetting(QStringLiteral("MYSQL_DATABASE"))));
    EXPECT_TRUE(names.contains(testServerSetting(QStringLiteral("MYSQL_DATABASE2"))));

    // The database name goes in as a LIKE pattern: a_b also lists axb's tables;
    // a quote in the name is doubled.
    for (const char* db : {"a_b", "axb", "o'db"}) {
        // forceQuoteIdentifier quotes even plain names; "o'db" carries a quote into both the
        // database and the table name.
        const QString q = server->forceQuoteIdentifier(QString::fromUtf8(db));
        server->execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(q));
        server->execute(QStringLiteral("CREATE DATABASE %1").arg(q));
        // Each database gets a table named t_ plus the database name, so the table list shows
        // which database it came from.
        server->execute(QStringLiteral("CREATE TABLE %1.%2 (n int)").arg(q, server->forceQuoteIdentifier(QStringLiteral("t_") + QString::fromUtf8(db))));
    }
    // The workbench's table list of a MySQL side: the database goes in as a
    // LIKE pattern (source side: server order, target side: sorted).
    auto list = [&](const QString& database, bool source) {
        // The arguments select the MySQL statement, whether this is the source side, and the
        // database to list.
        auto cur = server->query(tableListStatement(QStringLiteral("MySQL"), false, source, database));
        EXPECT_EQ(cur->fields()[0].name.compare(QStringLiteral("Table_name"), Qt::CaseInsensitive), 0);
        QStringList tables;
        for (const Row& r : fetchAll(*cur))
            tables << r[0].toText();
        // Sorting makes the comparison independent of which side's order the statement used.
        tables.sort();  // the target's order is the server's collation (t_axb before t_a_b)
        return tables;
    };
    for (bool source : {true, false}) {
        EXPECT_EQ(list(QStringLiteral("a_b"), source), QStringList({QStringLiteral("t_a_b"), QStringLiteral("t_axb")}));
        // The quote in o'db must not break the pattern, and only that database's table is listed.
        EXPECT_EQ(list(QStringLiteral("o'db"), source), QStringList({QStringLiteral("t_o'db")}));
    }
}

// The table holds two identical (1, 'x') rows and two identical (NULL, 'y') rows; each row
// statement must touch only one of a pair.
TEST_F(MysqlTest, RowStatementsChangeExactlyOneOfIdenticalRows)
{
    recreate(QStringLiteral("dups"), QStringLiteral("a int, b varchar(10)"));
    c->execute(QStringLiteral("INSERT INTO dups VALUES (1, 'x'), (1, 'x'), (NULL, 'y'), (NULL, 'y')"));
    const QStringList cols{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(c->updateRow(QStringLiteral("dups"), {QStringLiteral("b")}, {Value(QStringLiteral("z"))}, cols, {Value(1), Value(QStringLiteral("x"))}), 1);
    // In SQL, a = NULL matches no row, so a result of 1 shows that the null key value still found
    // its row.
    EXPECT_EQ(c->deleteRow(QStringLiteral("dups"), cols, {Value(), Value(QStringLiteral("y"))}), 1);
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select count(*) from dups where b = 'x'")), 1);
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select count(*) from dups where b = 'z'")), 1);
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select count(*) from dups where b = 'y'")), 1);
    // An unchanged row still counts as the one row stored.
    EXPECT_EQ(c->updateRow(QStringLiteral("dups"), {QStringLiteral("b")}, {Value(QStringLiteral("z"))}, cols, {Value(1), Value(QStringLiteral("z"))}), 1);
    // With no columns and no values, the insert writes one row of defaults and reports 1.
    EXPECT_EQ(c->insertRow(QStringLiteral("dups"), {}, {}), 1);
}

TEST_F(MysqlTest, PrimaryKeyAndIdentifierQuoting)
{
    // order is a reserved word, so recreate receives it already quoted; the key lists k2 before
    // k1, which is the reverse of the column order.
    recreate(QStringLiteral("`order`"), QStringLiteral("k1 int, k2 varchar(5), `first name` int, PRIMARY KEY (k2, k1)"));
    // The primary key comes back in key order, not column order.
    EXPECT_EQ(c->primaryKey(QStringLiteral("order")), QStringList({QStringLiteral("k2"), QStringLiteral("k1")}));
    // A name qualified with the database must give the same key.
    EXPECT_EQ(c->primaryKey(testServerSetting(QStringLiteral("MYSQL_DATABASE")) + QStringLiteral(".order")),
              QStringList({QStringLiteral("k2"), QStringLiteral("k1")}));
    // An unknown table gives an empty list instead of an error.
    EXPECT_TRUE(c->primaryKey(QStringLiteral("no_such_table")).isEmpty());
    EXPECT_EQ(c->quoteIdentifier(QStringLiteral("order")), QStringLiteral("`order`"));
    EXPECT_EQ(c->quoteIdentifier(QStringLiteral("first name")), QStringLiteral("`first name`"));
    // A plain name stays unquoted; a backtick inside a name is doubled within the quotes.
    EXPECT_EQ(c->quoteIdentifier(QStringLiteral("Plain_1")), QStringLiteral("Plain_1"));
    EXPECT_EQ(c->quoteIdentifier(QStringLiteral("a`b")), QStringLiteral("`a``b`"));
    c->insertRow(QStringLiteral("order"), {QStringLiteral("k1"), QStringLiteral("k2"), QStringLiteral("first name")},
                 {Value(1), Value(QStringLiteral("a")), Value(5)});
    // Reading the value back through the quoted names shows that insertRow quoted both the
    // reserved table name and the column with a space.
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select `first name` from `order`")), 5);
}
