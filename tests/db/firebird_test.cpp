// The Firebird driver against database files opened by the embedded engine (no
// server): type codes column by column, value round trips, statements,
// transactions, the bulk path and the workbench's table-list statement.
#include "db/connection.h"
#include "db/driver.h"
#include "db/fieldtype.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace movaro::db;

namespace {

std::unique_ptr<DriverConnection> openFb(const QString& file, bool create, int dialect = 3)
{
    // No Server is given, so the file is opened by the embedded engine. SQLDialect is sent only
    // together with CreateDatabase.
    ParamList p{{"DriverID", "FB"}, {"Database", file}, {"User_Name", "SYSDBA"}};
    if (create) {
        p << qMakePair(QStringLiteral("CreateDatabase"), QStringLiteral("Yes"))
          << qMakePair(QStringLiteral("SQLDialect"), QString::number(dialect));
    }
    return driverFor("FB")->connect(p);
}

class FbEmbedded : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test creates a fresh test.fdb in its own temporary directory. The directory is
        // removed with the fixture.
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath("test.fdb");
        db = openFb(file, true);
    }
    // Collects every row of the query. r is reused for each fetch, and push_back stores a copy.
    std::vector<Row> all(const QString& sql, const Row& params = {})
    {
        auto c = db->query(sql, params);
        std::vector<Row> rows;
        Row r;
        while (c->fetch(r))
            rows.push_back(r);
        return rows;
    }
    qint64 count(const QString& table)
    {
        // at() throws if the query returns no row. It reads the single COUNT(*) value.
        return all("SELECT COUNT(*) FROM " + table).at(0).at(0).toInt64();
    }
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<DriverConnection> db;
};

// Every character is in Windows-1250 and in the BMP. Its QString size is therefore both its
// character count and its byte count in a WIN1250 column.
const QString kSlovak = QStringLiteral("Žluťoučký kôň úpel ďábelské ódy, ľščťžýáíéúäňô");
// Greek, CJK and an emoji: none of them is in Windows-1250, the emoji is outside the BMP.
const QString kBeyond1250 = QStringLiteral("Ωμέγα 日本 \U0001F600");

} // namespace

TEST_F(FbEmbedded, ColumnTypesMapToTypeCodes)
{
    // Sizes are expected only for character and octet columns; precision and scale only for
    // NUMERIC/DECIMAL reported as ftBCD or ftFMTBcd. In the table, NUMERIC(10,0) becomes a BIGINT
    // with no scale, DECIMAL is reported as NUMERIC, and scale 6 gives ftFMTBcd where scale 4
    // gives ftBCD.
    struct Case { const char* decl; int type; int size; int precision; int scale; const char* native; };
    const Case cases[] = {
        {"SMALLINT", ftSmallint, 0, 0, 0, "SMALLINT"},
        {"INTEGER", ftInteger, 0, 0, 0, "INTEGER"},
        {"BIGINT", ftLargeint, 0, 0, 0, "BIGINT"},
        {"NUMERIC(4,2)", ftBCD, 0, 4, 2, "NUMERIC(4,2)"},
        {"DECIMAL(9,3)", ftBCD, 0, 9, 3, "NUMERIC(9,3)"},
        {"NUMERIC(18,4)", ftBCD, 0, 18, 4, "NUMERIC(18,4)"},
        {"NUMERIC(15,2)", ftBCD, 0, 15, 2, "NUMERIC(15,2)"},
        {"DECIMAL(18,6)", ftFMTBcd, 0, 18, 6, "NUMERIC(18,6)"},
        {"NUMERIC(10,0)", ftLargeint, 0, 0, 0, "BIGINT"},
        {"FLOAT", ftSingle, 0, 0, 0, "FLOAT"},
        {"DOUBLE PRECISION", ftFloat, 0, 0, 0, "DOUBLE PRECISION"},
        {"BOOLEAN", ftBoolean, 0, 0, 0, "BOOLEAN"},
        {"DATE", ftDate, 0, 0, 0, "DATE"},
        {"TIME", ftTime, 0, 0, 0, "TIME"},
        {"TIMESTAMP", ftTimeStamp, 0, 0, 0, "TIMESTAMP"},
        {"CHAR(10) CHARACTER SET WIN1250", ftFixedChar, 10, 0, 0, "CHAR(10) CHARACTER SET WIN1250"},
        {"CHAR(10) CHARACTER SET UTF8", ftFixedWideChar, 10, 0, 0, "CHAR(10) CHARACTER SET UTF8"},
        {"CHAR(16) CHARACTER SET OCTETS", ftBytes, 16, 0, 0, "CHAR(16) CHARACTER SET OCTETS"},
        {"VARCHAR(40) CHARACTER SET WIN1250", ftString, 40, 0, 0, "VARCHAR(40) CHARACTER SET WIN1250"},
        {"VARCHAR(40) CHARACTER SET ISO8859_2", ftString, 40, 0, 0, "VARCHAR(40) CHARACTER SET ISO8859_2"},
        {"VARCHAR(40) CHARACTER SET NONE", ftString, 40, 0, 0, "VARCHAR(40)"},
        {"VARCHAR(40) CHARACTER SET UTF8", ftWideString, 40, 0, 0, "VARCHAR(40) CHARACTER SET UTF8"},
        {"VARCHAR(40) CHARACTER SET UNICODE_FSS", ftWideString, 40, 0, 0, "VARCHAR(40) CHARACTER SET UNICODE_FSS"},
        {"VARCHAR(40)", ftWideString, 40, 0, 0, "VARCHAR(40) CHARACTER SET UTF8"},  // the database's default set
        {"VARCHAR(8) CHARACTER SET OCTETS", ftVarBytes, 8, 0, 0, "VARCHAR(8) CHARACTER SET OCTETS"},
        {"BLOB SUB_TYPE TEXT CHARACTER SET WIN1250", ftMemo, 0, 0, 0, "BLOB SUB_TYPE TEXT CHARACTER SET WIN1250"},
        {"BLOB SUB_TYPE TEXT CHARACTER SET UTF8", ftWideMemo, 0, 0, 0, "BLOB SUB_TYPE TEXT CHARACTER SET UTF8"},
        {"BLOB SUB_TYPE BINARY", ftBlob, 0, 0, 0, "BLOB"},
        {"BLOB SUB_TYPE -5", ftBlob, 0, 0, 0, "BLOB SUB_TYPE -5"},
        {"INTEGER[3]", ftArray, 0, 0, 0, "ARRAY"},
    };
    QStringList cols;
    int i = 0;
    // Builds "C0 SMALLINT, C1 INTEGER, ..." so that column i matches cases[i]. CK is appended last
    // as the only NOT NULL primary-key column.
    for (const Case& c : cases)
        cols << QStringLiteral("C%1 %2").arg(i++).arg(QLatin1String(c.decl));
    db->execute("CREATE TABLE TYPES (" + cols.join(", ") + ", CK INTEGER NOT NULL PRIMARY KEY)");
    auto cur = db->query("SELECT * FROM TYPES");
    const FieldDefs& f = cur->fields();
    // One more than the cases, for CK.
    ASSERT_EQ(f.size(), int(std::size(cases)) + 1);
    i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decl);
        // Comparing type names makes a failure print readable names rather than codes.
        EXPECT_EQ(fieldTypeName(f[i].type), fieldTypeName(c.type));
        EXPECT_EQ(f[i].size, c.size);
        EXPECT_EQ(f[i].precision, c.precision);
        EXPECT_EQ(f[i].scale, c.scale);
        EXPECT_EQ(f[i].nativeType, QLatin1String(c.native));
        EXPECT_EQ(f[i].name, QStringLiteral("C%1").arg(i));
        EXPECT_FALSE(f[i].required);
        EXPECT_FALSE(f[i].primaryKey);
        ++i;
    }
    // Only CK may report required and primaryKey, which the loop checks for every other column.
    EXPECT_TRUE(f.last().required);
    EXPECT_TRUE(f.last().primaryKey);
}

// Literals and expressions take their types from the connection. The text literal 'abc' comes back
// as a 3-character UTF8 CHAR. The decimal literal 2.50 comes back as ftBCD.
TEST_F(FbEmbedded, ExpressionColumnsHaveTheConnectionsSet)
{
    auto cur = db->query("SELECT 'abc' AS LIT, CAST('x' AS VARCHAR(5)) AS V, 1 + 1 AS N, CAST(NULL AS INTEGER) AS NI, "
                         "CURRENT_TIMESTAMP AS TS, 2.50 AS D, NULL AS NL FROM RDB$DATABASE");
    const FieldDefs& f = cur->fields();
    ASSERT_EQ(f.size(), 7);
    EXPECT_EQ(f[0].type, ftFixedWideChar);
    EXPECT_EQ(f[0].size, 3);
    EXPECT_EQ(f[1].type, ftWideString);
    EXPECT_EQ(f[1].size, 5);
    EXPECT_EQ(f[2].type, ftLargeint);  // dialect 3 widens integer arithmetic
    EXPECT_EQ(f[3].type, ftInteger);
    EXPECT_EQ(f[4].type, ftTimeStamp);
    EXPECT_EQ(f[5].type, ftBCD);
    Row r;
    ASSERT_TRUE(cur->fetch(r));
    EXPECT_EQ(r[0], Value("abc"));
    EXPECT_EQ(r[2], Value(qint64(2)));
    EXPECT_TRUE(r[3].isNull());
    EXPECT_EQ(r[5], Value::fromDecimalText("2.50"));
    EXPECT_TRUE(r[6].isNull());
    EXPECT_FALSE(cur->fetch(r));
}

TEST_F(FbEmbedded, ValuesRoundTripThroughParameters)
{
    db->execute("CREATE TABLE V (ID INTEGER NOT NULL PRIMARY KEY, SI SMALLINT, I INTEGER, BI BIGINT, "
                "N4 NUMERIC(18,4), N2 NUMERIC(9,2), D DOUBLE PRECISION, F FLOAT, B BOOLEAN, "
                "DT DATE, TM TIME, TS TIMESTAMP, "
                "VU VARCHAR(60) CHARACTER SET UTF8, VW VARCHAR(60) CHARACTER SET WIN1250, "
                "CU CHAR(8) CHARACTER SET UTF8, OC CHAR(4) CHARACTER SET OCTETS, VO VARCHAR(10) CHARACTER SET OCTETS, "
                "MU BLOB SUB_TYPE TEXT CHARACTER SET UTF8, MW BLOB SUB_TYPE TEXT CHARACTER SET WIN1250, "
                "BB BLOB SUB_TYPE BINARY)");
    // A 200000-byte binary pattern covering every byte value. For example, i = 37 gives 259 % 256
    // = 3.
    QByteArray bigBlob(200000, '\0');
    for (int i = 0; i < bigBlob.size(); ++i)
        bigBlob[i] = char(i * 7 % 256);
    // About 94000 characters of Slovak text plus the non-1250 string, for the UTF8 memo.
    QString longText = kSlovak.repeated(2000) + kBeyond1250;
    const QDateTime ts = Value::naiveDateTime(QDate(2023, 7, 5), QTime(13, 45, 30, 123));

    // Columns in table order: ID, SI, I, BI, N4, N2, D, F, B, DT, TM, TS, VU, VW, CU, OC, VO, MU,
    // MW, BB. The NUMERIC(18,4) limits ±922337203685477.580x are the 64-bit integer limits with
    // four decimals.
    const std::vector<Row> rows = {
        // all NULL but the key
        {1, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
        // minimums
        {2, -32768, qint64(INT32_MIN), std::numeric_limits<qint64>::min(),
         Value::fromDecimalText("-922337203685477.5808"), Value::fromDecimalText("-9999999.99"), -1.7976931348623157e308,
         -3.4e38, false, QDate(1, 1, 1), QTime(0, 0), Value::naiveDateTime(QDate(1, 1, 1)), "", "", "",
         QByteArray("\0\0\0\0", 4), QByteArray(), "", "", QByteArray()},
        // maximums and text beyond Windows-1250
        {3, 32767, qint64(INT32_MAX), std::numeric_limits<qint64>::max(),
         Value::fromDecimalText("922337203685477.5807"), Value::fromDecimalText("9999999.99"), 1.7976931348623157e308,
         3.4e38, true, QDate(9999, 12, 31), QTime(23, 59, 59, 999),
         Value::naiveDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)), kBeyond1250, kSlovak.left(60), "ab",
         QByteArray("\x00\xff\x10\x80", 4), QByteArray("\x00\x01\x02", 3), longText, kSlovak, bigBlob},
        // ordinary values
        {4, 12, 123456, qint64(1) << 40, Value::fromDecimalText("1234.5678"), Value::fromDecimalText("-0.01"), 0.1,
         1.1, true, QDate(2023, 7, 5), QTime(13, 45, 30, 123), ts, kSlovak, kSlovak.left(10), "Ľ",
         QByteArray("abcd"), QByteArray("x"), kSlovak, kSlovak, QByteArray("\x01\x02", 2)},
    };
    // The prepared statement is executed once per row. Each execute must report one affected row.
    auto ins = db->prepare("INSERT INTO V VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    ASSERT_EQ(ins->paramCount(), 20);
    for (const Row& r : rows)
        EXPECT_EQ(ins->execute(r), 1);

    auto back = all("SELECT * FROM V ORDER BY ID");
    ASSERT_EQ(back.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t c = 0; c < rows[i].size(); ++c) {
            SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(i + 1).arg(c + 1).toStdString());
            Value want = rows[i][c];
            // Column 7 is F. The expected value is formatted to 7 significant digits and parsed
            // back, so 1.1 is expected as 1.1 and -3.4e38 as -3.4e38, not as the float's exact
            // binary value.
            if (c == 7 && !want.isNull())  // FLOAT keeps a float's digits
                want = Value(double(QString::number(want.toDouble(), 'g', 7).toDouble()));
            // Column 14 is the CHAR(8) CU, whose "ab" is stored padded to 8.
            if (c == 14 && !want.isNull())  // CHAR comes back without its padding
                want = Value(want.toText());
            EXPECT_EQ(back[i][c], want) << back[i][c].toText().left(80).toStdString() << " vs "
                                        << want.toText().left(80).toStdString();
        }
    }
}

TEST_F(FbEmbedded, TextOutsideAColumnsCharacterSetIsRefusedNotMangled)
{
    // Ω has no Windows-1250 code. The error must name the transliteration problem and the database
    // file, and the autocommitted insert must leave no row.
    db->execute("CREATE TABLE W (S VARCHAR(20) CHARACTER SET WIN1250, M BLOB SUB_TYPE TEXT CHARACTER SET WIN1250)");
    try {
        db->execute("INSERT INTO W (S) VALUES (?)", {QStringLiteral("Ω")});
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("transliterate", Qt::CaseInsensitive)) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(file)) << e.text().toStdString();
    }
    EXPECT_EQ(count("W"), 0);
}

TEST_F(FbEmbedded, TooLongTextAndBadNumbersNameTheProblem)
{
    // Three failures in turn: a 4-character value into VARCHAR(3), text that is not a number, and
    // a value too large for the column. None of them may leave a row.
    db->execute("CREATE TABLE L (S VARCHAR(3), N NUMERIC(4,2))");
    try {
        db->execute("INSERT INTO L (S) VALUES (?)", {"abcd"});
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("truncation", Qt::CaseInsensitive)) << e.text().toStdString();
    }
    try {
        // "12x" cannot be read as a number. The message must name parameter 1 and the offending
        // text.
        db->execute("INSERT INTO L (N) VALUES (?)", {"12x"});
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("parameter 1")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("12x")) << e.text().toStdString();
    }
    try {
        // NUMERIC(4,2) is kept in a SMALLINT: the engine takes up to 327.67
        db->execute("INSERT INTO L (N) VALUES (?)", {Value::fromDecimalText("1234.56")});
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("overflow", Qt::CaseInsensitive)
                    || e.text().contains("does not fit", Qt::CaseInsensitive))
            << e.text().toStdString();
    }
    // A longer text as a comparison value is fine.
    EXPECT_TRUE(all("SELECT * FROM L WHERE S = ?", {"abcdefgh"}).empty());
    EXPECT_EQ(count("L"), 0);
}

TEST_F(FbEmbedded, DecimalsRoundToTheColumnsScale)
{
    db->execute("CREATE TABLE D (N NUMERIC(18,4))");
    struct Case { Value in; const char* out; };
    // Rounding is half away from zero: 1.23456 becomes 1.2346, and -1.23455 becomes -1.2346.
    // Currency{-15000} expects -1.5000, so its units are ten-thousandths. The text "1e3" is read
    // with its exponent.
    const Case cases[] = {
        {Value::fromDecimalText("1.23456"), "1.2346"},
        {Value::fromDecimalText("-1.23455"), "-1.2346"},
        {Value(2.5), "2.5000"},
        {Value(qint64(7)), "7.0000"},
        {Value("3.1"), "3.1000"},
        {Value(Currency{-15000}), "-1.5000"},
        {Value("1e3"), "1000.0000"},
    };
    for (const Case& c : cases) {
        // Emptied for every case, so the single selected row belongs to the current case.
        db->execute("DELETE FROM D");
        db->execute("INSERT INTO D VALUES (?)", {c.in});
        EXPECT_EQ(all("SELECT N FROM D").at(0).at(0), Value::fromDecimalText(c.out)) << c.in.toText().toStdString();
    }
}

TEST_F(FbEmbedded, TableListStatementGivesTrimmedNames)
{
    db->execute("CREATE TABLE CUSTOMERS (ID INTEGER)");
    db->execute("CREATE TABLE \"Mixed Case\" (ID INTEGER)");
    // RDB$RELATION_NAME is a fixed-width UTF8 column. The fetched names must still come back
    // without trailing padding. "Mixed Case" keeps its case and inner space.
    auto cur = db->query("SELECT RDB$RELATION_NAME as TABLE_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0");
    ASSERT_EQ(cur->fields().size(), 1);
    EXPECT_EQ(cur->fields()[0].name, "TABLE_NAME");
    EXPECT_EQ(cur->fields()[0].type, ftFixedWideChar);
    QStringList names;
    Row r;
    while (cur->fetch(r))
        names << r[0].toText();
    names.sort();
    EXPECT_EQ(names, QStringList({"CUSTOMERS", "Mixed Case"}));
    // and "select * from " plus a listed name opens the table
    EXPECT_EQ(db->query("select * from CUSTOMERS")->fields().size(), 1);
}

TEST_F(FbEmbedded, AutocommitAndExplicitTransactions)
{
    db->execute("CREATE TABLE T (ID INTEGER)");
    // A second attachment to the same file shows what other transactions can see.
    auto other = openFb(file, false);
    auto otherCount = [&] {
        auto c = other->query("SELECT COUNT(*) FROM T");
        Row r;
        c->fetch(r);
        return r[0].toInt64();
    };
    // Outside an explicit transaction, each execute is committed at once.
    db->execute("INSERT INTO T VALUES (1)");
    EXPECT_EQ(otherCount(), 1);  // committed at once

    db->beginTransaction();
    db->execute("INSERT INTO T VALUES (2)");
    EXPECT_EQ(count("T"), 2);    // the transaction sees its own row
    EXPECT_EQ(otherCount(), 1);  // nobody else does yet
    db->rollback();
    EXPECT_EQ(count("T"), 1);

    db->beginTransaction();
    auto ins = db->prepare("INSERT INTO T VALUES (?)");
    for (int i = 10; i < 20; ++i)
        ins->execute({i});
    db->commit();
    EXPECT_EQ(otherCount(), 11);

    // Commit with no open transaction, and a second beginTransaction while one is open, are both
    // errors.
    EXPECT_THROW(db->commit(), DbError);
    db->beginTransaction();
    EXPECT_THROW(db->beginTransaction(), DbError);
    db->rollback();
}

TEST_F(FbEmbedded, CursorKeepsReadingAcrossCommit)
{
    db->execute("CREATE TABLE T (ID INTEGER)");
    // Outside a transaction, the bulk writer commits its own rows, so the 2000 rows are committed
    // before the explicit transaction begins.
    auto bulk = db->bulkInsert("T", {"ID"}, {});
    for (int i = 0; i < 2000; ++i)
        bulk->addRow({i});
    bulk->flush();
    db->beginTransaction();
    auto cur = db->query("SELECT ID FROM T ORDER BY ID");
    Row r;
    ASSERT_TRUE(cur->fetch(r));
    db->execute("INSERT INTO T VALUES (5000)");
    db->commit();
    // n starts at 1 for the row fetched before the commit. All 2000 original rows are read after
    // it, without the row inserted in the transaction.
    int n = 1;
    while (cur->fetch(r))
        ++n;
    EXPECT_EQ(n, 2000);
    EXPECT_EQ(count("T"), 2001);
}

TEST_F(FbEmbedded, BulkInsertInBatchesWithRemainder)
{
    db->execute("CREATE TABLE B (ID INTEGER NOT NULL, NAME VARCHAR(30), AMOUNT NUMERIC(18,4), NOTE BLOB SUB_TYPE TEXT)");
    // Every seventh row has a NULL NAME. Amounts come back with four decimals. NOTE has no
    // explicit character set, so the database default must keep kBeyond1250 intact.
    auto check = [&](int n) {
        auto rows = all("SELECT ID, NAME, AMOUNT, NOTE FROM B ORDER BY ID");
        ASSERT_EQ(int(rows.size()), n);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(rows[size_t(i)][0], Value(qint64(i)));
            if (i % 7 == 0) {
                EXPECT_TRUE(rows[size_t(i)][1].isNull());
            } else {
                EXPECT_EQ(rows[size_t(i)][1], Value(QStringLiteral("ľudia %1").arg(i)));
            }
            EXPECT_EQ(rows[size_t(i)][2], Value::fromDecimalText(QStringLiteral("%1.5000").arg(i)));
            EXPECT_EQ(rows[size_t(i)][3], Value(kBeyond1250));
        }
    };
    auto fill = [&](int n) {
        auto w = db->bulkInsert("B", {"ID", "NAME", "AMOUNT", "NOTE"}, {});
        for (int i = 0; i < n; ++i)
            w->addRow({i, i % 7 == 0 ? Value() : Value(QStringLiteral("ľudia %1").arg(i)),
                       Value::fromDecimalText(QStringLiteral("%1.5").arg(i)), kBeyond1250});
        w->flush();
    };
    fill(1003);  // several full batches and a remainder, each committed as it goes
    check(1003);

    db->execute("DELETE FROM B");
    // Inside an explicit transaction the writer's rows belong to that transaction, so rollback
    // removes all 450.
    db->beginTransaction();
    fill(450);
    db->rollback();
    EXPECT_EQ(count("B"), 0);

    // A failing row stops the writer with the engine's message.
    auto w = db->bulkInsert("B", {"ID", "NAME"}, {});
    EXPECT_THROW({
        for (int i = 0; i < 500; ++i)
            w->addRow({i == 300 ? Value() : Value(i), "x"});
        w->flush();
    }, DbError);
}

TEST_F(FbEmbedded, RowStatementsChangeOneOfTwoIdenticalRows)
{
    db->execute("CREATE TABLE DUP (A INTEGER, B VARCHAR(10))");
    db->execute("INSERT INTO DUP VALUES (1, NULL)");
    db->execute("INSERT INTO DUP VALUES (1, NULL)");
    // Both rows match the key values, including NULL for B. The return of 1 and the single 'x'
    // show that one row was changed.
    EXPECT_EQ(db->updateRow("DUP", {"B"}, {"x"}, {"A", "B"}, {1, {}}), 1);
    EXPECT_EQ(all("SELECT COUNT(*) FROM DUP WHERE B = 'x'").at(0).at(0).toInt64(), 1);
    EXPECT_EQ(db->deleteRow("DUP", {"A", "B"}, {1, {}}), 1);
    EXPECT_EQ(count("DUP"), 1);
    EXPECT_EQ(db->insertRow("DUP", {"A", "B"}, {2, "ž"}), 1);
    EXPECT_EQ(count("DUP"), 2);
}

TEST_F(FbEmbedded, PrimaryKeyAndQuoting)
{
    db->execute("CREATE TABLE ORDERS (YEAR_NO INTEGER NOT NULL, NUM INTEGER NOT NULL, \"value\" INTEGER, "
                "PRIMARY KEY (NUM, YEAR_NO))");
    // Key columns come back in constraint order (NUM, YEAR_NO), not table order. A lower-case
    // table name finds the same key, and an unknown table gives an empty list.
    EXPECT_EQ(db->primaryKey("ORDERS"), QStringList({"NUM", "YEAR_NO"}));
    EXPECT_EQ(db->primaryKey("orders"), QStringList({"NUM", "YEAR_NO"}));
    EXPECT_TRUE(db->primaryKey("NO_SUCH").isEmpty());
    // Upper-case plain names stay bare. Lower case, the reserved word DATE and a name with a space
    // are quoted.
    EXPECT_EQ(db->quoteIdentifier("NUM"), "NUM");
    EXPECT_EQ(db->quoteIdentifier("value"), "\"value\"");
    EXPECT_EQ(db->quoteIdentifier("DATE"), "\"DATE\"");
    EXPECT_EQ(db->quoteIdentifier("FIRST NAME"), "\"FIRST NAME\"");
    EXPECT_EQ(db->insertRow("ORDERS", {"YEAR_NO", "NUM", "value"}, {2024, 1, 10}), 1);
    EXPECT_EQ(all("SELECT \"value\" FROM ORDERS").at(0).at(0), Value(qint64(10)));
}

TEST_F(FbEmbedded, ProceduresAndReturning)
{
    db->execute("CREATE TABLE G (ID INTEGER GENERATED BY DEFAULT AS IDENTITY, S VARCHAR(10))");
    // A RETURNING insert is run as a query and gives one row. The identity column starts at 1.
    auto c = db->query("INSERT INTO G (S) VALUES (?) RETURNING ID", {"a"});
    Row r;
    ASSERT_TRUE(c->fetch(r));
    EXPECT_EQ(r[0], Value(qint64(1)));
    EXPECT_FALSE(c->fetch(r));
    db->execute("CREATE PROCEDURE P (N INTEGER) RETURNS (I INTEGER) AS BEGIN I = 0; "
                "WHILE (I < N) DO BEGIN I = I + 1; SUSPEND; END END");
    EXPECT_EQ(all("SELECT I FROM P(?)", {5}).size(), 5u);
    // Transaction control through execute is refused.
    EXPECT_THROW(db->execute("COMMIT"), DbError);
}

TEST_F(FbEmbedded, DialectOneDatesAndNumerics)
{
    QString f1 = dir.filePath("dialect1.fdb");
    // Dialect 1 is set only when the file is created.
    auto d1 = openFb(f1, true, 1);
    d1->execute("CREATE TABLE OLD (D DATE, N NUMERIC(15,2), S VARCHAR(10))");
    d1->execute("INSERT INTO OLD VALUES ('5-JUL-2023 13:45:30', 12.345, \"text\")");
    auto cur = d1->query("SELECT D, N, S FROM OLD");
    // In dialect 1, DATE holds a time as well, so it maps to ftDateTime. The inserted 12.345 comes
    // back as 12.35 in NUMERIC(15,2), and the double-quoted "text" is a string literal.
    EXPECT_EQ(cur->fields()[0].type, ftDateTime);
    EXPECT_EQ(cur->fields()[0].nativeType, "DATE");
    EXPECT_EQ(cur->fields()[1].type, ftBCD);
    EXPECT_EQ(cur->fields()[1].precision, 15);
    EXPECT_EQ(cur->fields()[1].scale, 2);
    Row r;
    ASSERT_TRUE(cur->fetch(r));
    EXPECT_EQ(r[0], Value(Value::naiveDateTime(QDate(2023, 7, 5), QTime(13, 45, 30))));
    EXPECT_EQ(r[1], Value::fromDecimalText("12.35"));
    EXPECT_EQ(r[2], Value("text"));
    EXPECT_EQ(d1->quoteIdentifier("lower"), "lower");  // dialect 1 has no quoted names
    d1->execute("INSERT INTO OLD (D, N) VALUES (?, ?)",
                {Value::naiveDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), Value::fromDecimalText("-7.5")});
    // This checks only that a comparison against the parameter-written date and decimal prepares
    // and yields one column.
    EXPECT_EQ(d1->query("SELECT COUNT(*) FROM OLD WHERE D = '2001-02-03 04:05:06' AND N = -7.5")->fields().size(), 1);
}

TEST(FbErrors, MissingFileAndBadStatementNameTheFile)
{
    QTemporaryDir dir;
    QString missing = dir.filePath("nothing-here.fdb");
    // Opening a missing file without CreateDatabase must fail. The message names the path, the
    // embedded engine and the operating-system error.
    try {
        openFb(missing, false);
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(missing)) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("embedded")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("No such file", Qt::CaseInsensitive)) << e.text().toStdString();
    }
    auto db = openFb(dir.filePath("x.fdb"), true);
    try {
        db->query("SELECT * FROM NO_SUCH_TABLE");
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("NO_SUCH_TABLE")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(dir.filePath("x.fdb"))) << e.text().toStdString();
    }
    // Port 99999 is outside the TCP range. This connect has no DriverID pair.
    EXPECT_THROW(driverFor("FB")->connect({{"Database", dir.filePath("x.fdb")}, {"Server", "host:99999"}}), DbError);
}
