// The PostgreSQL driver against the real test server.
#include "catalogue/dm1.h"
#include "db/dberror.h"
#include "workbench/workbenchsql.h"
#include "servertest.h"
#include <limits>

using namespace movaro;
using namespace movaro::db;
using namespace movaro::test;

namespace {

// Tests the PostgreSQL driver on the test server. It covers type mapping, value round trips
// through three write paths (execute with parameters, prepared statements and bulk insert),
// parameter marks, transactions, streaming, error texts, catalogue statements, row statements and
// identifier quoting. PgTest opens one connection per test, and recreate drops and creates each
// table a test needs, so the test starts from an empty table. declarations turns TypeCase rows
// into a column list, and expectTypes compares the fields of a select * with the same rows, so one
// declaration both creates a column and names the field expected. roundTripColumns supplies the
// values written and, where they differ, the values expected back.
class PgTest : public ::testing::Test {
protected:
    void SetUp() override { c = connectTo(pgParams()); }
    // CASCADE also drops views and other objects that depend on the table. The name is inserted as
    // given, so a caller may pass a quoted name such as "Order".
    void recreate(const QString& table, const QString& columns)
    {
        c->execute(QStringLiteral("DROP TABLE IF EXISTS %1 CASCADE").arg(table));
        c->execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns));
    }
    std::unique_ptr<DriverConnection> c;
};

// size, precision and scale default to 0. A precision of 0 makes expectTypes skip precision and
// scale, while size is always compared.
struct TypeCase {
    const char* decl;
    int type;
    int size = 0, precision = 0, scale = 0;
};

// Builds a date and time with no zone or offset. ms defaults to 0.
QDateTime naive(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return Value::naiveDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Fields are matched to cases by position, and each field's name has to be its declaration's first
// word, so "c_num numeric(18,4)" gives c_num.
void expectTypes(DriverConnection& c, const QString& table, const std::vector<TypeCase>& cases)
{
    auto cursor = c.query(QStringLiteral("select * from %1").arg(table));
    const FieldDefs& f = cursor->fields();
    ASSERT_EQ(size_t(f.size()), cases.size());
    for (int i = 0; i < f.size(); ++i) {
        const TypeCase& tc = cases[size_t(i)];
        SCOPED_TRACE(tc.decl);
        EXPECT_EQ(f[i].name, QString::fromUtf8(tc.decl).section(QLatin1Char(' '), 0, 0));
        // The server's own type name is printed on failure.
        EXPECT_EQ(fieldTypeName(f[i].type), fieldTypeName(tc.type)) << "native " << f[i].nativeType.toStdString();
        EXPECT_EQ(f[i].size, tc.size);
        if (tc.precision) {
            EXPECT_EQ(f[i].precision, tc.precision);
            EXPECT_EQ(f[i].scale, tc.scale);
        }
    }
}

// Joins the declarations with ", " into a column list for CREATE TABLE.
QString declarations(const std::vector<TypeCase>& cases)
{
    QStringList decls;
    for (const TypeCase& tc : cases)
        decls << QString::fromUtf8(tc.decl);
    return decls.join(QStringLiteral(", "));
}

} // namespace

TEST_F(PgTest, EachColumnTypeGetsItsTypeCode)
{
    // Two statements in one execute. CASCADE removes whatever still uses an older mood type before
    // the type is made again.
    c->execute(QStringLiteral("DROP TYPE IF EXISTS mood CASCADE; CREATE TYPE mood AS ENUM ('sad', 'happy')"));
    // In the test database, text types get the wide codes. serial maps like integer, numeric
    // without precision is ftFMTBcd 38,0, varchar without a length has size 0, and name has size
    // 63. "char" is a one-byte ftFixedChar. bit(1) is boolean while wider bit strings are strings.
    // interval, inet and point are wide strings, and arrays, json, xml and the enum are wide
    // memos.
    const std::vector<TypeCase> cases = {
        {"c_bool boolean", ftBoolean},
        {"c_int2 smallint", ftSmallint},
        {"c_int4 integer", ftInteger},
        {"c_serial serial", ftInteger},
        {"c_int8 bigint", ftLargeint},
        {"c_oid oid", ftLongWord},
        {"c_num numeric(18,4)", ftBCD, 0, 18, 4},
        {"c_num_big numeric(30,10)", ftFMTBcd, 0, 30, 10},
        {"c_num_free numeric", ftFMTBcd, 0, 38, 0},
        {"c_real real", ftSingle},
        {"c_double double precision", ftFloat},
        {"c_money money", ftCurrency},
        {"c_char char(5)", ftFixedWideChar, 5},
        {"c_varchar varchar(20)", ftWideString, 20},
        {"c_varchar_free varchar", ftWideString},
        {"c_text text", ftWideMemo},
        {"c_name name", ftWideString, 63},
        {"c_qchar \"char\"", ftFixedChar, 1},
        {"c_bytea bytea", ftBlob},
        {"c_date date", ftDate},
        {"c_time time(3)", ftTime},
        {"c_timetz timetz", ftTime},
        {"c_ts timestamp", ftTimeStamp},
        {"c_tstz timestamptz", ftTimeStampOffset},
        {"c_interval interval", ftWideString},
        {"c_uuid uuid", ftGuid, 36},
        {"c_bit1 bit(1)", ftBoolean, 1},
        {"c_bit8 bit(8)", ftString, 8},
        {"c_varbit varbit(16)", ftString, 16},
        {"c_json json", ftWideMemo},
        {"c_jsonb jsonb", ftWideMemo},
        {"c_xml xml", ftWideMemo},
        {"c_inet inet", ftWideString},
        {"c_point point", ftWideString},
        {"c_int_array integer[]", ftWideMemo},
        {"c_text_array text[]", ftWideMemo},
        {"c_mood mood", ftWideMemo},
    };
    recreate(QStringLiteral("type_codes"), declarations(cases));
    expectTypes(*c, QStringLiteral("type_codes"), cases);
}

// A database in a single-byte encoding: its text columns get the single-byte
// codes, and text still arrives intact through the UTF8 connection.
TEST_F(PgTest, SingleByteDatabaseHasSingleByteTextTypes)
{
    // The LATIN2 database is created only when it is missing, and it is kept between runs.
    // template0 lets its encoding differ from that of the default template.
    if (scalarInt(*c, QStringLiteral("select count(*) from pg_database where datname = 'movaro_latin2'")) == 0)
        c->execute(QStringLiteral("CREATE DATABASE movaro_latin2 ENCODING 'LATIN2' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0"));
    auto l2 = connectTo(pgParams(QStringLiteral("movaro_latin2")));
    l2->execute(QStringLiteral("DROP TABLE IF EXISTS t"));
    const std::vector<TypeCase> cases = {
        {"c_char char(3)", ftFixedChar, 3},
        {"c_varchar varchar(30)", ftString, 30},
        {"c_text text", ftMemo},
        {"c_int integer", ftInteger},
    };
    l2->execute(QStringLiteral("CREATE TABLE t (%1)").arg(declarations(cases)));
    expectTypes(*l2, QStringLiteral("t"), cases);
    // Every letter of this text exists in LATIN2, so it has to read back unchanged.
    l2->execute(QStringLiteral("INSERT INTO t (c_varchar) VALUES (?)"), {Value(QStringLiteral("ľščťžýáíé ĽŠČŤŽ"))});
    EXPECT_EQ(selectAll(*l2, QStringLiteral("select c_varchar from t"))[0][0].toText(), QStringLiteral("ľščťžýáíé ĽŠČŤŽ"));
    // A character LATIN2 has no byte for is refused, not replaced.
    QString error = errorText([&] { l2->execute(QStringLiteral("INSERT INTO t (c_text) VALUES (?)"), {Value(QStringLiteral("日本"))}); });
    EXPECT_TRUE(error.contains(QStringLiteral("LATIN2"))) << error.toStdString();
    EXPECT_TRUE(error.startsWith(QStringLiteral("PostgreSQL server 127.0.0.1:"))) << error.toStdString();
}

namespace {

// written holds one value per row. An empty expected means the values read back equal written;
// otherwise expected gives them row by row.
struct RoundTripColumn {
    const char* decl;
    std::vector<Value> written;
    std::vector<Value> expected = {};
};

const std::vector<RoundTripColumn>& roundTripColumns()
{
    // Each column has three values, giving three rows per write path. Currency{-123456789}, with
    // four implied decimals, reads back from numeric(18,4) as -12345.6789, and Currency{123456700}
    // is 12345.67 in money. The text holds a tab, a newline, backslashes and \N, which is COPY
    // text format's null marker, so the bulk path has to escape it. The varchar holds quotes, ?
    // and $1, which must stay text. The date -44 is a year before year 1.
    static const std::vector<RoundTripColumn> cols = {
        {"c_bool boolean", {Value(true), Value(false), Value()}},
        {"c_int2 smallint", {Value(-32768), Value(32767), Value()}},
        {"c_int4 integer", {Value(std::numeric_limits<qint32>::min()), Value(std::numeric_limits<qint32>::max()), Value()}},
        {"c_int8 bigint", {Value(std::numeric_limits<qint64>::min()), Value(std::numeric_limits<qint64>::max()), Value()}},
        {"c_num numeric(18,4)",
         {Value::fromDecimalText(QStringLiteral("12345678901234.5678")), Value(Currency{-123456789}), Value()},
         {Value::fromDecimalText(QStringLiteral("12345678901234.5678")), Value::fromDecimalText(QStringLiteral("-12345.6789")), Value()}},
        {"c_num_free numeric",
         {Value::fromDecimalText(QStringLiteral("-0.000000000000000000001")),
          Value::fromDecimalText(QStringLiteral("123456789012345678901234567890.5")), Value()}},
        {"c_double double precision",
         {Value(0.1), Value(-1.7976931348623157e308), Value(std::numeric_limits<double>::infinity())}},
        {"c_real real", {Value(1.5), Value(-0.25), Value()}},
        {"c_money money", {Value(Currency{123456700}), Value(Currency{-1234500}), Value()}},
        {"c_date date", {Value(QDate(2023, 7, 5)), Value(QDate(1, 1, 1)), Value(QDate(-44, 3, 15))}},
        {"c_time time(3)", {Value(QTime(13, 45, 30, 123)), Value(QTime(0, 0)), Value()}},
        {"c_ts timestamp(3)", {Value(naive(2023, 7, 5, 13, 45, 30, 123)), Value(naive(2024, 2, 29, 0, 0, 0)), Value()}},
        // Read back in the session's zone: the same instant, and a value written
        // without a zone reads as one at +00:00.
        {"c_tstz timestamptz",
         {Value(QDateTime(QDate(2023, 7, 5), QTime(12, 0), Qt::OffsetFromUTC, 7200)), Value(naive(2023, 1, 1, 0, 0, 0)), Value()},
         {Value(QDateTime(QDate(2023, 7, 5), QTime(12, 0), Qt::OffsetFromUTC, 7200)),
          Value(Timestamp::withOffset(QDate(2023, 1, 1), TimeOfDay{}, 0)), Value()}},
        {"c_text text",
         {Value(QStringLiteral("Žluťoučký kůň úpěl ďábelské ódy")), Value(QStringLiteral("Ω 日本 \U0001F600")),
          Value(QStringLiteral("tab\there\nnew line\r\\back\\N"))}},
        {"c_varchar varchar(40)", {Value(QStringLiteral("a'b\"c?$1")), Value(QString("")), Value()}},
        {"c_bytea bytea", {Value(QByteArray("\x00\xff\\\t\n", 5)), Value(QByteArray()), Value()}},
        {"c_uuid uuid", {Value(QStringLiteral("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11")), Value(), Value()}},
        {"c_jsonb jsonb", {Value(QStringLiteral("{\"a\": [1, 2], \"b\": \"ž\"}")), Value(), Value()}},
        {"c_array integer[]", {Value(QStringLiteral("{1,2,3}")), Value(QStringLiteral("{}")), Value()}},
        {"c_interval interval", {Value(QStringLiteral("1 day 02:00:00")), Value(), Value()}},
        {"c_bit1 bit(1)", {Value(true), Value(false), Value()}},
    };
    return cols;
}

} // namespace

TEST_F(PgTest, ValuesRoundTripThroughEveryWritePath)
{
    const auto& cols = roundTripColumns();
    QStringList decls{QStringLiteral("id int primary key")}, names{QStringLiteral("id")}, marks{QStringLiteral("?")};
    for (const auto& col : cols) {
        decls << QString::fromUtf8(col.decl);
        // Column names are the first word of each declaration, with one ? per column.
        names << QString::fromUtf8(col.decl).section(QLatin1Char(' '), 0, 0);
        marks << QStringLiteral("?");
    }
    recreate(QStringLiteral("round_trip"), decls.join(QStringLiteral(", ")));
    const QString insert = QStringLiteral("INSERT INTO round_trip (%1) VALUES (%2)")
                               .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // rows is 3: ids 1 to 3 go through execute, 11 to 13 through a prepared statement and 21 to 23
    // through bulk insert.
    const size_t rows = cols[0].written.size();
    auto rowValues = [&](size_t r, int id) {
        Row v{Value(id)};
        for (const auto& col : cols)
            v.push_back(col.written[r]);
        return v;
    };
    for (size_t r = 0; r < rows; ++r)
        EXPECT_EQ(c->execute(insert, rowValues(r, int(r) + 1)), 1);
    auto st = c->prepare(insert);
    // The count is 22, id plus 21 columns.
    EXPECT_EQ(st->paramCount(), names.size());
    for (size_t r = 0; r < rows; ++r)
        EXPECT_EQ(st->execute(rowValues(r, int(r) + 11)), 1);
    auto bulk = c->bulkInsert(QStringLiteral("round_trip"), names, {});
    for (size_t r = 0; r < rows; ++r)
        bulk->addRow(rowValues(r, int(r) + 21));
    bulk->flush();

    auto read = selectAll(*c, QStringLiteral("select * from round_trip order by id"));
    // Three rows per write path.
    ASSERT_EQ(read.size(), rows * 3);
    for (size_t i = 0; i < read.size(); ++i) {
        // Ordered by id, read holds ids 1, 2, 3, 11, 12, 13, 21, 22, 23, so i % rows is the row's
        // place within its group. Column k of cols is read column k + 1, after id.
        const size_t r = i % rows;
        SCOPED_TRACE(QStringLiteral("row id %1").arg(read[i][0].toInt64()).toStdString());
        for (size_t k = 0; k < cols.size(); ++k) {
            const Value& want = cols[k].expected.empty() ? cols[k].written[r] : cols[k].expected[r];
            EXPECT_TRUE(read[i][k + 1] == want) << cols[k].decl << ": read '" << read[i][k + 1].toText().toStdString()
                                                << "' kind " << int(read[i][k + 1].kind()) << ", want '"
                                                << want.toText().toStdString() << "' kind " << int(want.kind());
        }
    }
    // A zoned time stamp reads with the offset of the session's zone.
    c->execute(QStringLiteral("SET TimeZone = 'Europe/Bratislava'"));
    const QDateTime tstz = selectAll(*c, QStringLiteral("select c_tstz from round_trip where id = 1"))[0][0].toDateTime();
    EXPECT_EQ(tstz.timeSpec(), Qt::OffsetFromUTC);
    EXPECT_EQ(tstz.offsetFromUtc(), 7200);
    EXPECT_EQ(tstz.time(), QTime(12, 0));
}

TEST_F(PgTest, ParameterMarksInsideQuotesStayText)
{
    // Only the bare ? before from is a parameter. The others sit in a string, a dollar-quoted
    // string, a quoted identifier and a comment. "?".x is the subquery's column x, so c reads 1.
    auto rows = selectAll(*c, QStringLiteral("select '?' as a, $$?$$ as b, \"?\".x as c, ? as d from (select 1 as x) \"?\" -- ?"),
                          {Value(QStringLiteral("p"))});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toText(), QStringLiteral("?"));
    EXPECT_EQ(rows[0][1].toText(), QStringLiteral("?"));
    EXPECT_EQ(rows[0][2].toInt64(), 1);
    EXPECT_EQ(rows[0][3].toText(), QStringLiteral("p"));
}

TEST_F(PgTest, TextWithANulCharacterIsRefused)
{
    recreate(QStringLiteral("nul"), QStringLiteral("t text"));
    // A QString with U+0000 between a and b.
    const Value bad(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    // Path 0 runs execute, path 1 a prepared statement, and path 2 bulk addRow with no flush, so
    // the bulk writer has to refuse the value when the row is added.
    for (int path = 0; path < 3; ++path) {
        SCOPED_TRACE(path);
        QString error = errorText([&] {
            if (path == 0)
                c->execute(QStringLiteral("INSERT INTO nul VALUES (?)"), {bad});
            else if (path == 1)
                c->prepare(QStringLiteral("INSERT INTO nul VALUES (?)"))->execute({bad});
            else
                c->bulkInsert(QStringLiteral("nul"), {QStringLiteral("t")}, {})->addRow({bad});
        });
        EXPECT_TRUE(error.contains(QStringLiteral("U+0000"))) << error.toStdString();
    }
    // None of the three attempts stored a row.
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select count(*) from nul")), 0);
}

TEST_F(PgTest, AnotherStatementWhileStreamingKeepsTheRestOfTheRows)
{
    recreate(QStringLiteral("stream_dst"), QStringLiteral("n int"));
    // The query yields 100 rows, and ten are read before the other statements run on the same
    // connection.
    auto cursor = c->query(QStringLiteral("select n from generate_series(1, 100) n"));
    Row row;
    qint64 expected = 1;
    for (; expected <= 10; ++expected) {
        ASSERT_TRUE(cursor->fetch(row));
        EXPECT_EQ(row[0].toInt64(), expected);
    }
    // The three write paths store 7, 8 and 9 in turn.
    EXPECT_EQ(c->execute(QStringLiteral("INSERT INTO stream_dst VALUES (?)"), {Value(7)}), 1);
    c->prepare(QStringLiteral("INSERT INTO stream_dst VALUES (?)"))->execute({Value(8)});
    auto bulk = c->bulkInsert(QStringLiteral("stream_dst"), {QStringLiteral("n")}, {});
    bulk->addRow({Value(9)});
    bulk->flush();
    // The stream goes on from 11, and expected ends at 101 once all 100 rows have come back.
    while (cursor->fetch(row))
        EXPECT_EQ(row[0].toInt64(), expected++);
    EXPECT_EQ(expected, 101);
    // 7 + 8 + 9 = 24.
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select sum(n) from stream_dst")), 24);
}

// A cursor dropped half-way: outside a transaction the query is cancelled;
// inside one the rest is read, so that the transaction stays usable.
TEST_F(PgTest, DroppingAStreamLeavesTheSessionUsable)
{
    recreate(QStringLiteral("after_drop"), QStringLiteral("n int"));
    {
        // 50 million rows, dropped after the first. The next query on the same session has to
        // work.
        auto cursor = c->query(QStringLiteral("select generate_series(1, 50000000) as n"));
        Row row;
        ASSERT_TRUE(cursor->fetch(row));
    }
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select 5")), 5);
    c->beginTransaction();
    c->execute(QStringLiteral("INSERT INTO after_drop VALUES (1)"));
    {
        // Inside the transaction the dropped cursor's 20000 rows are read to the end, so the
        // insert after it and the commit succeed, and both rows count.
        auto cursor = c->query(QStringLiteral("select n from generate_series(1, 20000) n"));
        Row row;
        ASSERT_TRUE(cursor->fetch(row));
    }
    c->execute(QStringLiteral("INSERT INTO after_drop VALUES (2)"));
    c->commit();
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select count(*) from after_drop")), 2);
}

TEST_F(PgTest, RollbackKeepsNothingCommitKeepsAll)
{
    recreate(QStringLiteral("tx"), QStringLiteral("n int"));
    c->beginTransaction();
    c->execute(QStringLiteral("INSERT INTO tx VALUES (1), (2)"));
    c->prepare(QStringLiteral("INSERT INTO tx VALUES (?)"))->execute({Value(3)});
    auto bulk = c->bulkInsert(QStringLiteral("tx"), {QStringLiteral("n")}, {});
    bulk->addRow({Value(4)});
    bulk->flush();
    // The rollback removes the rows from all three write paths.
    c->rollback();
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select count(*) from tx")), 0);
    c->beginTransaction();
    c->execute(QStringLiteral("INSERT INTO tx VALUES (1)"));
    c->commit();
    // A second connection sees only committed rows, so a count of 1 shows that the commit took
    // effect.
    auto other = connectTo(pgParams());
    EXPECT_EQ(scalarInt(*other, QStringLiteral("select count(*) from tx")), 1);
}

TEST_F(PgTest, BulkCopySendsManyBatchesAndNamesTheRowOnError)
{
    recreate(QStringLiteral("bulk"), QStringLiteral("id int primary key, name text, amount numeric(12,2), at timestamp"));
    auto bulk = c->bulkInsert(QStringLiteral("bulk"), {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("amount"), QStringLiteral("at")}, {});
    const int n = 12000;
    // name is NULL when i % 7 == 0, so id 7 has none. Seconds are i % 60, so id 12000 gets
    // 23:59:00 on the leap day 2024-02-29. Names hold a tab and a backslash, which COPY text
    // escapes.
    for (int i = 1; i <= n; ++i)
        bulk->addRow({Value(i), i % 7 ? Value(QStringLiteral("riadok č. %1\t\\").arg(i)) : Value(),
                      Value::fromDecimalText(QStringLiteral("%1.25").arg(i)), Value(naive(2024, 2, 29, 23, 59, i % 60))});
    bulk->flush();
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select count(*) from bulk")), n);
    auto rows = selectAll(*c, QStringLiteral("select name, amount, at from bulk where id in (7, 12000) order by id"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0][0].isNull());
    EXPECT_EQ(rows[1][0].toText(), QStringLiteral("riadok č. 12000\t\\"));
    EXPECT_EQ(rows[1][1].toText(), QStringLiteral("12000.25"));
    EXPECT_TRUE(rows[1][2] == Value(naive(2024, 2, 29, 23, 59, 0)));

    // A second writer on the same table, given only id and amount.
    auto again = c->bulkInsert(QStringLiteral("bulk"), {QStringLiteral("id"), QStringLiteral("amount")}, {});
    again->addRow({Value(n + 1), Value(1)});
    // The second row's amount is not a number.
    again->addRow({Value(n + 2), Value(QStringLiteral("not a number"))});
    // COPY's "line 2, column amount" becomes the error's row and column.
    try {
        again->flush();
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("not a number"))) << e.text().toStdString();
        EXPECT_FALSE(e.text().contains(QStringLiteral("line 2"))) << e.text().toStdString();
        EXPECT_EQ(e.site().row, 2);
        EXPECT_EQ(e.site().column, QStringLiteral("amount"));
    }
    // The failed batch added nothing, not even its valid first row, so the count stays 12000.
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select count(*) from bulk")), n);
}

TEST_F(PgTest, ErrorsNameTheServerAndSayWhatFailed)
{
    // The label every error text starts with, using the configured port.
    const QString server = QStringLiteral("PostgreSQL server 127.0.0.1:") + testServerSetting(QStringLiteral("PG_PORT"));
    struct Case { ParamList params; const char* says; QString server; };
    // The cases are a wrong password, a missing database and the closed port 1. The last case
    // names its own server.
    const Case cases[] = {
        {withParam(pgParams(), QStringLiteral("Password"), QStringLiteral("wrong")), "password authentication failed", server},
        {withParam(pgParams(), QStringLiteral("Database"), QStringLiteral("no_such_db")), "no_such_db", server},
        {withParam(pgParams(), QStringLiteral("Server"), QStringLiteral("127.0.0.1:1")), "Connection refused", QStringLiteral("PostgreSQL server 127.0.0.1:1")},
    };
    for (const Case& tc : cases) {
        QString text = errorText([&] { connectTo(tc.params); });
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.startsWith(tc.server));
        EXPECT_TRUE(text.contains(QString::fromUtf8(tc.says)));
    }
    QString text = errorText([&] { c->query(QStringLiteral("select * from no_such_table")); });
    EXPECT_TRUE(text.startsWith(server)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("no_such_table"))) << text.toStdString();
    // Division by zero happens at n = 3, after the rows for n = 1 and 2, so the error comes while
    // fetchAll is reading. The select 42 below then checks that the session still works.
    text = errorText([&] { fetchAll(*c->query(QStringLiteral("select 1 / (3 - n) from generate_series(1, 5) n"))); });
    EXPECT_TRUE(text.contains(QStringLiteral("division by zero"))) << text.toStdString();
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select 42")), 42);
}

TEST_F(PgTest, DatabaseListAndTableListStatements)
{
    // An empty database name connects to the server with no database chosen.
    auto server = connectTo(pgParams(QString()));  // no database chosen yet
    auto cursor = server->query(databaseListStatement(QStringLiteral("POSTGRES")));
    ASSERT_EQ(cursor->fields().size(), 1);
    EXPECT_EQ(cursor->fields()[0].name, QStringLiteral("name"));
    QStringList names;
    for (const Row& r : fetchAll(*cursor))
        names << r[0].toText();
    EXPECT_TRUE(names.contains(testServerSetting(QStringLiteral("PG_DATABASE"))));
    EXPECT_TRUE(names.contains(QStringLiteral("postgres")));
    // Template databases are left out of the list.
    EXPECT_FALSE(names.contains(QStringLiteral("template0")));
    EXPECT_FALSE(names.contains(QStringLiteral("template1")));

    recreate(QStringLiteral("listed_a"), QStringLiteral("n int"));
    c->execute(QStringLiteral("CREATE SCHEMA IF NOT EXISTS sales; DROP TABLE IF EXISTS sales.orders; CREATE TABLE sales.orders (n int)"));
    c->execute(QStringLiteral("CREATE OR REPLACE VIEW listed_view AS SELECT 1 AS n"));
    // The workbench's table list of a PostgreSQL side (source: server order,
    // target: sorted).
    QStringList tables;
    // Each pass replaces tables, so only the last pass, the target list, is checked below. The
    // source pass is checked only for its column name.
    for (bool source : {true, false}) {
        auto list = c->query(tableListStatement(QStringLiteral("PG"), false, source, testServerSetting(QStringLiteral("PG_DATABASE"))));
        EXPECT_EQ(list->fields()[0].name.compare(QStringLiteral("Table_name"), Qt::CaseInsensitive), 0);
        tables.clear();
        for (const Row& r : fetchAll(*list))
            tables << r[0].toText();
    }
    QStringList sorted = tables;
    sorted.sort();
    EXPECT_EQ(tables, sorted);
    EXPECT_TRUE(tables.contains(QStringLiteral("listed_a")));
    // A table outside the current schema comes back qualified by its schema.
    EXPECT_TRUE(tables.contains(QStringLiteral("sales.orders")));
    // Views, system catalogues and information_schema are left out.
    EXPECT_FALSE(tables.contains(QStringLiteral("listed_view")));
    EXPECT_FALSE(tables.contains(QStringLiteral("pg_class")));
    EXPECT_FALSE(tables.contains(QStringLiteral("sql_features")));  // information_schema
    // A listed name opens as listed, also outside the current schema. (Only this
    // test's tables: the other tests create and drop theirs meanwhile.)
    for (const QString& t : {QStringLiteral("listed_a"), QStringLiteral("sales.orders")})
        EXPECT_NO_THROW(selectAll(*c, QStringLiteral("select * from ") + t)) << t.toStdString();
}

TEST_F(PgTest, RowStatementsChangeExactlyOneOfIdenticalRows)
{
    recreate(QStringLiteral("dups"), QStringLiteral("a int, b varchar(10)"));
    // Two identical (1, 'x') rows and two identical (NULL, 'y') rows.
    c->execute(QStringLiteral("INSERT INTO dups VALUES (1, 'x'), (1, 'x'), (NULL, 'y'), (NULL, 'y')"));
    const QStringList cols{QStringLiteral("a"), QStringLiteral("b")};
    // Only one of the two (1, 'x') rows changes to 'z'.
    EXPECT_EQ(c->updateRow(QStringLiteral("dups"), {QStringLiteral("b")}, {Value(QStringLiteral("z"))}, cols, {Value(1), Value(QStringLiteral("x"))}), 1);
    // A NULL key value matches the NULL rows, and just one of them is deleted.
    EXPECT_EQ(c->deleteRow(QStringLiteral("dups"), cols, {Value(), Value(QStringLiteral("y"))}), 1);
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select count(*) from dups where b = 'x'")), 1);
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select count(*) from dups where b = 'z'")), 1);
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select count(*) from dups where b = 'y'")), 1);

    // In a partitioned table every partition has its own row numbering: the first
    // row of each partition has the same ctid, and only the located one may go.
    c->execute(QStringLiteral("DROP TABLE IF EXISTS parts; CREATE TABLE parts (k int, v text) PARTITION BY LIST (k);"
                              "CREATE TABLE parts_1 PARTITION OF parts FOR VALUES IN (1);"
                              "CREATE TABLE parts_2 PARTITION OF parts FOR VALUES IN (2);"
                              "INSERT INTO parts VALUES (1, 'a'), (2, 'b')"));
    // Deletes only the (1, 'a') row in parts_1, though the first row of parts_2 has the same ctid.
    EXPECT_EQ(c->deleteRow(QStringLiteral("parts"), {QStringLiteral("k"), QStringLiteral("v")}, {Value(1), Value(QStringLiteral("a"))}), 1);
    // Matching on k alone finds the single row with k = 2 and sets v to 'c'.
    EXPECT_EQ(c->updateRow(QStringLiteral("parts"), {QStringLiteral("v")}, {Value(QStringLiteral("c"))}, {QStringLiteral("k")}, {Value(2)}), 1);
    auto rows = selectAll(*c, QStringLiteral("select k, v from parts"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1].toText(), QStringLiteral("c"));
}

TEST_F(PgTest, PrimaryKeyAndIdentifierQuoting)
{
    // The quoted "Order" keeps its capital letter, and the key is declared as (K2, k1).
    recreate(QStringLiteral("\"Order\""), QStringLiteral("k1 int, \"K2\" varchar(5), \"first name\" int, PRIMARY KEY (\"K2\", k1)"));
    // Key columns come in key order, K2 before k1. The table is named without quotes here, and as
    // public.Order on the next line.
    EXPECT_EQ(c->primaryKey(QStringLiteral("Order")), QStringList({QStringLiteral("K2"), QStringLiteral("k1")}));
    EXPECT_EQ(c->primaryKey(QStringLiteral("public.Order")), QStringList({QStringLiteral("K2"), QStringLiteral("k1")}));
    // An unknown table gives an empty list, not an error.
    EXPECT_TRUE(c->primaryKey(QStringLiteral("no_such_table")).isEmpty());
    // order is a reserved word. Order and first name need quotes for their case and their space.
    // plain_1 stays bare, and in sales.Orders only the name part is quoted.
    EXPECT_EQ(c->quoteIdentifier(QStringLiteral("order")), QStringLiteral("\"order\""));
    EXPECT_EQ(c->quoteIdentifier(QStringLiteral("Order")), QStringLiteral("\"Order\""));
    EXPECT_EQ(c->quoteIdentifier(QStringLiteral("first name")), QStringLiteral("\"first name\""));
    EXPECT_EQ(c->quoteIdentifier(QStringLiteral("plain_1")), QStringLiteral("plain_1"));
    EXPECT_EQ(c->quoteIdentifier(QStringLiteral("sales.Orders")), QStringLiteral("sales.\"Orders\""));
    // The column names go in as written, mixed case and space included, and the stored 5 is read
    // back below.
    c->insertRow(QStringLiteral("Order"), {QStringLiteral("k1"), QStringLiteral("K2"), QStringLiteral("first name")},
                 {Value(1), Value(QStringLiteral("a")), Value(5)});
    EXPECT_EQ(scalarInt(*c, QStringLiteral("select \"first name\" from \"Order\"")), 5);
}
