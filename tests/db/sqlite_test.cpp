// The SQLite driver and the query data set against real database files.
#include "db/connection.h"
#include "db/query.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace movaro::db;

namespace {

// Each test gets a fresh temporary directory, removed when the fixture is destroyed, and a
// Connection set up to create test.db inside it.
class SqliteFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before any parameters are set if the directory could
        // not be made.
        ASSERT_TRUE(dir.isValid());
        con.setParam("DriverID", "SQLite");
        // The database file does not exist yet in the fresh directory.
        con.setParam("OpenMode", "Create");
        con.setParam("Database", dir.filePath("test.db"));
    }
    QTemporaryDir dir;
    Connection con;
};

} // namespace

TEST_F(SqliteFixture, DeclaredTypesMapToTypeCodes)
{
    // Each case is a declared column type with the type code, size, precision and scale the query
    // should report for a column declared that way.
    struct Case { const char* decl; int type; int size; int precision; int scale; };
    // Besides the exact names, the list covers names that merely contain INT, TEXT, BLOB or FLOA,
    // and one unknown name; GUID alone reports a size, 38.
    const Case cases[] = {
        {"TINYINT", ftShortint, 0, 0, 0},
        {"SMALLINT", ftSmallint, 0, 0, 0},
        {"INT2", ftSmallint, 0, 0, 0},
        {"INTEGER", ftInteger, 0, 0, 0},
        {"int", ftInteger, 0, 0, 0},
        {"MEDIUMINT", ftInteger, 0, 0, 0},
        {"BIGINT", ftLargeint, 0, 0, 0},
        {"UNSIGNED BIG INT", ftLargeint, 0, 0, 0},
        {"BOOLEAN", ftBoolean, 0, 0, 0},
        {"BIT", ftBoolean, 0, 0, 0},
        {"REAL", ftFloat, 0, 0, 0},
        {"DOUBLE PRECISION", ftFloat, 0, 0, 0},
        {"FLOAT", ftFloat, 0, 0, 0},
        {"MONEY", ftCurrency, 0, 0, 0},
        {"DECIMAL(12,2)", ftFMTBcd, 0, 12, 2},
        {"NUMERIC(18, 4)", ftFMTBcd, 0, 18, 4},
        {"DATE", ftDate, 0, 0, 0},
        {"TIME", ftTime, 0, 0, 0},
        {"DATETIME", ftDateTime, 0, 0, 0},
        {"TIMESTAMP", ftTimeStamp, 0, 0, 0},
        {"VARCHAR(40)", ftWideString, 40, 0, 0},
        {"NVARCHAR(10)", ftWideString, 10, 0, 0},
        {"CHARACTER(20)", ftWideString, 20, 0, 0},
        {"VARYING CHARACTER(5)", ftWideString, 5, 0, 0},
        {"TEXT", ftWideMemo, 0, 0, 0},
        {"CLOB", ftWideMemo, 0, 0, 0},
        {"BLOB", ftBlob, 0, 0, 0},
        {"VARBINARY(16)", ftBlob, 0, 0, 0},
        {"GUID", ftGuid, 38, 0, 0},
        {"INTEGRAL", ftLargeint, 0, 0, 0},     // affinity: contains INT
        {"SHORTTEXT", ftWideMemo, 0, 0, 0},    // affinity: contains TEXT
        {"BLOBBY", ftBlob, 0, 0, 0},           // affinity: contains BLOB
        {"FLOATING", ftFloat, 0, 0, 0},        // affinity: contains FLOA
        {"WHATEVER", ftWideMemo, 0, 0, 0},     // unknown: text, nothing lost
    };
    QStringList cols;
    // Builds "c0 TINYINT, c1 SMALLINT, ..." so that column i belongs to case i.
    for (size_t i = 0; i < std::size(cases); ++i)
        cols << QStringLiteral("c%1 %2").arg(i).arg(cases[i].decl);
    con.session().execute(QStringLiteral("create table types(%1)").arg(cols.join(", ")));
    Query q(&con);
    q.setSQL("select * from types");
    q.open();
    ASSERT_EQ(q.fieldCount(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const FieldDef& f = q.fields()[int(i)];
        // Adds the declaration to any failure reported in this iteration.
        SCOPED_TRACE(cases[i].decl);
        // Compares type names rather than numeric codes, so a failure shows readable names.
        EXPECT_EQ(fieldTypeName(f.type), fieldTypeName(cases[i].type));
        EXPECT_EQ(f.size, cases[i].size);
        EXPECT_EQ(f.precision, cases[i].precision);
        EXPECT_EQ(f.scale, cases[i].scale);
    }
}

// With no declared type, each column's type comes from the value stored in the first row: integer
// gives ftLargeint, real gives ftFloat, text gives ftWideMemo, blob gives ftBlob, and NULL falls
// back to ftWideMemo.
TEST_F(SqliteFixture, ExpressionColumnsTakeTheFirstRowsStorage)
{
    Query q(&con);
    q.setSQL("select 1 as i, 2.5 as f, 'x' as t, x'00' as b, null as n");
    q.open();
    EXPECT_EQ(q.fields()[0].type, ftLargeint);
    EXPECT_EQ(q.fields()[1].type, ftFloat);
    EXPECT_EQ(q.fields()[2].type, ftWideMemo);
    EXPECT_EQ(q.fields()[3].type, ftBlob);
    EXPECT_EQ(q.fields()[4].type, ftWideMemo);
}

// SQLite keeps at most 15 significant digits of a decimal column (NUMERIC affinity
// turns the text into a REAL); the README says so.
TEST_F(SqliteFixture, ValuesRoundTrip)
{
    con.session().execute("create table v(i integer, b bigint, d decimal(18,4), m money, f double, "
                          "ok boolean, dt date, tm time, ts datetime, s varchar(50), blob blob)");
    // The values sit at edges: the smallest 32-bit and largest 64-bit integers, a decimal of 14
    // significant digits (within the 15 SQLite keeps), Currency with scaled -12345 (that is
    // -1.2345), a date-time with milliseconds, and non-ASCII text.
    const Row row = {Value(qint64(-2147483647 - 1)), Value(qint64(9223372036854775807LL)), Value::fromDecimalText("1234567890.1234"),
                     Value(Currency{-12345}), Value(1.0 / 3.0), Value(true), Value(QDate(2023, 7, 5)), Value(QTime(23, 59, 58)),
                     Value(Value::naiveDateTime(QDate(1999, 12, 31), QTime(12, 30, 15, 250))), Value("Ľúbostný kôň 😀 ŽŠČ"),
                     Value(QByteArray("\x00\xff\x10", 3))};
    con.session().insertRow("v", {"i", "b", "d", "m", "f", "ok", "dt", "tm", "ts", "s", "blob"}, row);
    // The second row names only i and sets it to NULL, leaving every other column NULL too.
    con.session().insertRow("v", {"i"}, {Value()});
    Query q(&con);
    q.setSQL("select * from v");
    q.open();
    for (int i = 0; i < q.fieldCount(); ++i)
        EXPECT_EQ(q.value(i).toText(), row[size_t(i)].toText()) << q.fields()[i].name.toStdString();
    // The blob is compared as raw bytes, leading zero byte and 0xff included.
    EXPECT_EQ(q.value("blob").toBytes(), QByteArray("\x00\xff\x10", 3));
    q.next();
    for (int i = 0; i < q.fieldCount(); ++i)
        EXPECT_TRUE(q.value(i).isNull()) << q.fields()[i].name.toStdString();
}

TEST_F(SqliteFixture, CursorWalksAndFetchesInPackets)
{
    con.session().execute("create table n(id integer primary key, name text)");
    auto ins = con.session().prepare("insert into n values (?, ?)");
    // One transaction wraps all 125 inserts.
    con.session().beginTransaction();
    for (int i = 1; i <= 125; ++i)
        ins->execute({Value(qint64(i)), Value(QStringLiteral("row %1").arg(i))});
    con.session().commit();

    Query q(&con);
    // With packets of 50, the query fetches rows in groups of 50 as the cursor moves.
    q.setPacketSize(50);
    q.setSQL("select * from n order by id");
    q.open();
    // Only the first packet has been read right after open.
    EXPECT_EQ(q.recordCount(), 50);  // rows fetched so far
    EXPECT_TRUE(q.bof());
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.recNo(), 1);
    // prior on the first row does not move: recNo stays 1 and bof stays set.
    q.prior();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.recNo(), 1);
    // Fifty next calls move from row 1 to row 51, crossing into the second packet, so 100 rows are
    // now fetched.
    for (int i = 0; i < 50; ++i)
        q.next();
    EXPECT_EQ(q.recNo(), 51);
    EXPECT_EQ(q.recordCount(), 100);
    EXPECT_EQ(q.value("id").toInt32(), 51);
    // last fetches the remaining 25 rows, 125 in all, and leaves eof set while the current row is
    // still row 125.
    q.last();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.recordCount(), 125);
    EXPECT_EQ(q.value("name").toText(), "row 125");
    // next at eof does not move; recNo stays 125, and prior then steps back to 124.
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.recNo(), 125);
    q.prior();
    EXPECT_EQ(q.recNo(), 124);
    q.first();
    // A full walk from first visits all 125 rows exactly once.
    int n = 0;
    while (!q.eof()) {
        ++n;
        q.next();
    }
    EXPECT_EQ(n, 125);
}

TEST_F(SqliteFixture, EmptyResult)
{
    con.session().execute("create table e(a int)");
    Query q(&con);
    q.setSQL("select * from e");
    q.open();
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.bof());
    // With no rows, recNo is 0, reading a value gives NULL, and edit throws.
    EXPECT_EQ(q.recNo(), 0);
    EXPECT_TRUE(q.value(0).isNull());
    EXPECT_THROW(q.edit(), DbError);
}

TEST_F(SqliteFixture, InsertPostEditDeleteThroughTheQuery)
{
    con.session().execute("create table p(id integer primary key, name varchar(20), qty int)");
    Query q(&con);
    q.setSQL("select * from p");
    q.open();
    q.append();
    q.setValue("id", Value(qint64(1)));
    q.setValue("name", Value("Ján"));
    // The text "7" is converted to the integer field's type when it is set.
    q.setValue("qty", Value("7"));  // converted to the field's type
    q.post();
    q.append();
    q.setValue("id", Value(qint64(2)));
    q.setValue("name", Value("Eva"));
    q.post();
    // After posting, the query stays on the appended row, so its current name is Eva.
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.value("name").toText(), "Eva");

    q.first();
    q.edit();
    q.setValue("qty", Value(qint64(9)));
    q.post();
    // Moves to the second row, Eva, which is then deleted; the check below finds only Ján, with
    // qty 9.
    q.next();
    q.deleteRecord();

    Query check(&con);
    check.setSQL("select id, name, qty from p order by id");
    check.open();
    EXPECT_EQ(check.recordCount(), 1);
    EXPECT_EQ(check.value("name").toText(), "Ján");
    EXPECT_EQ(check.value("qty").toInt32(), 9);
}

TEST_F(SqliteFixture, FailedPostKeepsTheEditAndTheRowIsNotStored)
{
    con.session().execute("create table k(id integer primary key, name text not null)");
    Query q(&con);
    q.setSQL("select * from k");
    q.open();
    q.append();
    q.setValue("id", Value(qint64(1)));
    // The row has no name, so post must fail on the NOT NULL rule; FAIL is reached only if it does
    // not throw.
    try {
        q.post();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("NOT NULL")) << e.text().toStdString();
    }
    // The failed post leaves the query in Insert state with the typed values still held; cancel
    // discards them, leaving no rows in the query and none in the table.
    EXPECT_EQ(q.state(), DataSet::State::Insert);
    q.cancel();
    EXPECT_EQ(q.recordCount(), 0);
    Query check(&con);
    check.setSQL("select count(*) from k");
    check.open();
    EXPECT_EQ(check.value(0).toInt32(), 0);
}

// Table d has no key, so deleting or editing must pick the row by its column values; three
// identical rows with NULL in c test that exactly one goes.
TEST_F(SqliteFixture, DeleteWithoutKeyRemovesExactlyOneOfDuplicateRows)
{
    con.session().execute("create table d(a int, b text, c int); "
                          "insert into d values (1, 'x', null), (1, 'x', null), (1, 'x', null), (2, 'y', 5)");
    Query q(&con);
    q.setSQL("select * from d");
    q.open();
    // After open, the query sits on the first row, one of the three duplicates.
    q.deleteRecord();  // one of the three duplicates, NULL compared safely
    // The last row is (2, 'y', 5); its c becomes 6.
    q.last();
    q.edit();
    q.setValue("c", Value(qint64(6)));
    q.post();
    Query check(&con);
    check.setSQL("select a, count(*) from d group by a order by a");
    check.open();
    // Group a = 1 keeps 2 of its 3 rows; group a = 2 still has 1.
    EXPECT_EQ(check.value(1).toInt32(), 2);
    check.next();
    EXPECT_EQ(check.value(1).toInt32(), 1);
    Query c2(&con);
    c2.setSQL("select c from d where a = 2");
    c2.open();
    EXPECT_EQ(c2.value(0).toInt32(), 6);
}

// tableOfSelect gives the single table a select reads from, without its quotes and ignoring an
// alias, keeping a schema prefix; it gives empty text for joins, comma lists, subqueries, unions
// and selects without FROM.
TEST_F(SqliteFixture, TableOfATypedSelect)
{
    struct Case { const char* sql; const char* table; };
    const Case cases[] = {
        {"select * from person", "person"},
        {"SELECT a, b FROM person WHERE a > 1 ORDER BY b;", "person"},
        {"select * from \"my table\"", "my table"},
        {"select * from `odd name` where x=1", "odd name"},
        {"select p.* from person p where p.id = 1", "person"},
        {"select * from sales.orders", "sales.orders"},
        {"select * from a, b", ""},
        {"select * from a join b on a.id = b.id", ""},
        {"select * from (select * from a) x", ""},
        {"select * from a union select * from b", ""},
        {"select 1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Query::tableOfSelect(c.sql), QString::fromUtf8(c.table)) << c.sql;
}

TEST_F(SqliteFixture, QuotedTableNamesWork)
{
    // Both table and column names need quoting here; order and key are also SQL keywords.
    con.session().execute("create table \"Order Lines\"(\"order\" int, \"key\" text)");
    Query q(&con);
    q.setSQL("select * from \"Order Lines\"");
    q.open();
    q.append();
    // Fields are set by index rather than by name.
    q.setValue(0, Value(qint64(3)));
    q.setValue(1, Value("k"));
    q.post();
    // Deletes the row just posted, so the count must come back 0.
    q.deleteRecord();
    Query c(&con);
    c.setSQL("select count(*) from \"Order Lines\"");
    c.open();
    EXPECT_EQ(c.value(0).toInt32(), 0);
}

TEST_F(SqliteFixture, StatementErrorsCarryTheEngineText)
{
    Query q(&con);
    q.setSQL("selec * from nowhere");
    try {
        q.open();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("syntax error")) << e.text().toStdString();
        // The error text carries the engine's message and the database file's name; the failed
        // open leaves the query inactive.
        EXPECT_TRUE(e.text().contains("test.db")) << e.text().toStdString();
    }
    EXPECT_FALSE(q.active());
}
