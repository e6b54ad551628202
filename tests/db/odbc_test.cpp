// The ODBC driver without a server: the connection strings it builds for SQL
// Server, Oracle and data sources, its type table for the engines that have no
// server here, and the driver end to end against Debian's SQLite ODBC driver
// (a narrow-character driver, so text goes to it as UTF-8).
#include "db/driver.h"
#include "db/fieldtype.h"
#include "db/odbc/odbcconnectionstring.h"
#include "db/odbc/odbctypes.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlext.h>
#include <sqlucode.h>

using namespace movaro::db;
using namespace movaro::db::odbc;

// Checks the parts of the ODBC driver that need no database server, then drives it end to end
// through the SQLite ODBC driver. The connection-string test feeds catalogue parameters and a list
// of installed driver names to buildOdbcConnectionString and compares both the string and the
// description it returns. The type test feeds column descriptions to mapOdbcType under each
// flavour. The OdbcSqlite fixture gives each test a new database file in its own temporary
// directory. The remaining tests cover round trips, column facts, bulk writes with transactions,
// row statements, primary keys, memory use while streaming and the wording of errors.
TEST(OdbcConnectionString, BuiltFromTheCatalogueParameters)
{
    // installed lists driver names as if present on the system. describe is the short label of the
    // target, the kind of text that appears in errors such as "data source NoSuchDsn" below.
    struct Case {
        ParamList params;
        QStringList installed;
        const char* expected;
        const char* describe;
    };
    // For SQL Server, FreeTDS gets host:port split into Server and Port and also gets
    // ClientCharset=UTF-8. The named Microsoft driver gets "srv01,1433" and no charset. A missing
    // port or password leaves out Port or PWD. A value holding ';' or '}' is braced with each '}'
    // doubled, so a;b}c becomes {a;b}}c}. A bracketed IPv6 host loses its brackets.
    const Case cases[] = {
        {{{"DriverID", "MSSQL"}, {"Server", "srv01:1433"}, {"User_Name", "sa"}, {"Password", "pw"}, {"Database", "Stock"}},
         {},
         "Driver={FreeTDS};Server=srv01;Port=1433;Database=Stock;ClientCharset=UTF-8;UID=sa;PWD=pw",
         "server srv01:1433, database Stock"},
        {{{"DriverID", "MSSQL"}, {"Server", "srv01"}, {"User_Name", "sa"}},
         {},
         "Driver={FreeTDS};Server=srv01;ClientCharset=UTF-8;UID=sa",
         "server srv01"},
        {{{"DriverID", "MSSQL"}, {"Server", "srv01:1433"}, {"ODBCDriver", "ODBC Driver 18 for SQL Server"},
          {"User_Name", "sa"}, {"Password", "a;b}c"}},
         {},
         "Driver={ODBC Driver 18 for SQL Server};Server=srv01,1433;UID=sa;PWD={a;b}}c}",
         "server srv01:1433"},
        {{{"DriverID", "Ora"}, {"Server", "orahost:1521/XEPDB1"}, {"User_Name", "scott"}, {"Password", "tiger"}},
         {"FreeTDS", "Oracle 21 ODBC driver", "SQLite3"},
         "Driver={Oracle 21 ODBC driver};DBQ=orahost:1521/XEPDB1;UID=scott;PWD=tiger",
         "Oracle orahost:1521/XEPDB1"},
        {{{"DriverID", "Ora"}, {"Server", "PROD"}, {"User_Name", "scott"}},
         {"FreeTDS"},
         "Driver={Oracle};DBQ=PROD;UID=scott",
         "Oracle PROD"},
        {{{"DriverID", "MSSQL"}, {"Server", "DSN=Stock"}, {"User_Name", "sa"}, {"Password", "pw"}},
         {},
         "DSN=Stock;UID=sa;PWD=pw",
         "data source Stock"},
        {{{"DriverID", "Ora"}, {"DataSource", "OraProd"}, {"Server", "ignored"}, {"User_Name", "u"}},
         {"Oracle 21 ODBC driver"},
         "DSN=OraProd;UID=u",
         "data source OraProd"},
        {{{"DriverID", "ODBC"}, {"ODBCDriver", "MariaDB Unicode"}, {"Server", "127.0.0.1:3306"}, {"Database", "db"},
          {"ODBCAdvanced", "NO_CACHE=1"}},
         {},
         "Driver={MariaDB Unicode};Server=127.0.0.1;Port=3306;Database=db;NO_CACHE=1",
         "server 127.0.0.1:3306, database db"},
        {{{"DriverID", "MSSQL"}, {"Server", "[::1]:1433"}},
         {},
         "Driver={FreeTDS};Server=::1;Port=1433;ClientCharset=UTF-8",
         "server [::1]:1433"},
    };
    // For Oracle the cases expect "Oracle 21 ODBC driver" when it is in the installed list and
    // plain "Oracle" when it is not, with Server passed whole as DBQ. "DSN=…" in Server, or a
    // DataSource entry, gives a DSN string with no Driver part, and DataSource wins over Server.
    // ODBCAdvanced is appended as written.
    for (const Case& c : cases) {
        OdbcTarget t = buildOdbcConnectionString(c.params, c.installed);
        EXPECT_EQ(t.connectionString, QString::fromUtf8(c.expected));
        EXPECT_EQ(t.describe, QString::fromUtf8(c.describe));
    }
}

TEST(OdbcTypes, EnginesWithoutAServerHereMapByTheirOdbcDescriptions)
{
    // Each case holds one column as an ODBC driver reports it: SQL type, column size, decimal
    // digits, signedness, auto-increment and the driver's type name. These are followed by the
    // expected field type, size, precision and scale.
    struct Case {
        OdbcFlavour flavour;
        SQLSMALLINT sqlType;
        SQLULEN size;
        SQLSMALLINT digits;
        bool isUnsigned, autoInc;
        const char* typeName;
        int type, fieldSize, precision, scale;
    };
    // The flavour changes how one description maps. SQL_DECIMAL 19,4 named "money" is ftCurrency
    // for SqlServer but ftFMTBcd for Generic. SQL_TINYINT is ftByte when unsigned and ftShortint
    // when signed.
    const OdbcFlavour ss = OdbcFlavour::SqlServer, ora = OdbcFlavour::Oracle, gen = OdbcFlavour::Generic;
    // Size chooses between short and long kinds: nvarchar at 4000 is ftWideString, at 1073741823
    // ftWideMemo, and varchar or varbinary of size 0 is a memo or blob. Precision chooses the
    // decimal kind: 18,4 and Oracle NUMBER 10,2 give ftBCD, while 38,10 and 38,0 give ftFMTBcd. A
    // GUID of size 36 gets field size 38, and the unknown SQL type 9999 gives ftUnknown.
    const Case cases[] = {
        // SQL Server as FreeTDS describes it
        {ss, SQL_INTEGER, 10, 0, false, true, "int identity", ftAutoInc, 0, 0, 0},
        {ss, SQL_INTEGER, 10, 0, false, false, "int", ftInteger, 0, 0, 0},
        {ss, SQL_TINYINT, 3, 0, true, false, "tinyint", ftByte, 0, 0, 0},
        {ss, SQL_SMALLINT, 5, 0, false, false, "smallint", ftSmallint, 0, 0, 0},
        {ss, SQL_BIGINT, 19, 0, false, false, "bigint", ftLargeint, 0, 0, 0},
        {ss, SQL_BIT, 1, 0, false, false, "bit", ftBoolean, 0, 0, 0},
        {ss, SQL_DECIMAL, 19, 4, false, false, "money", ftCurrency, 0, 19, 4},
        {ss, SQL_DECIMAL, 10, 4, false, false, "smallmoney", ftCurrency, 0, 10, 4},
        {ss, SQL_DECIMAL, 18, 4, false, false, "decimal", ftBCD, 0, 18, 4},
        {ss, SQL_NUMERIC, 38, 10, false, false, "numeric", ftFMTBcd, 0, 38, 10},
        {ss, SQL_REAL, 24, 0, false, false, "real", ftSingle, 0, 0, 0},
        {ss, SQL_FLOAT, 53, 0, false, false, "float", ftFloat, 0, 0, 0},
        {ss, SQL_TYPE_DATE, 10, 0, false, false, "date", ftDate, 0, 0, 0},
        {ss, kSqlSsTime2, 16, 7, false, false, "time", ftTime, 0, 0, 0},
        {ss, SQL_TYPE_TIMESTAMP, 23, 3, false, false, "datetime", ftTimeStamp, 0, 0, 0},
        {ss, SQL_TYPE_TIMESTAMP, 27, 7, false, false, "datetime2", ftTimeStamp, 0, 0, 0},
        {ss, kSqlSsTimestampOffset, 34, 7, false, false, "datetimeoffset", ftTimeStampOffset, 0, 0, 0},
        {ss, SQL_CHAR, 10, 0, false, false, "char", ftFixedChar, 10, 0, 0},
        {ss, SQL_VARCHAR, 50, 0, false, false, "varchar", ftString, 50, 0, 0},
        {ss, SQL_VARCHAR, 0, 0, false, false, "varchar(max)", ftMemo, 0, 0, 0},
        {ss, SQL_LONGVARCHAR, 2147483647, 0, false, false, "text", ftMemo, 0, 0, 0},
        {ss, SQL_WCHAR, 10, 0, false, false, "nchar", ftFixedWideChar, 10, 0, 0},
        {ss, SQL_WVARCHAR, 4000, 0, false, false, "nvarchar", ftWideString, 4000, 0, 0},
        {ss, SQL_WVARCHAR, 1073741823, 0, false, false, "nvarchar(max)", ftWideMemo, 0, 0, 0},
        {ss, SQL_WLONGVARCHAR, 1073741823, 0, false, false, "ntext", ftWideMemo, 0, 0, 0},
        {ss, SQL_BINARY, 16, 0, false, false, "binary", ftBytes, 16, 0, 0},
        {ss, SQL_VARBINARY, 100, 0, false, false, "varbinary", ftVarBytes, 100, 0, 0},
        {ss, SQL_VARBINARY, 0, 0, false, false, "varbinary(max)", ftBlob, 0, 0, 0},
        {ss, SQL_LONGVARBINARY, 2147483647, 0, false, false, "image", ftBlob, 0, 0, 0},
        {ss, SQL_GUID, 36, 0, false, false, "uniqueidentifier", ftGuid, 38, 0, 0},
        {ss, kSqlSsXml, 0, 0, false, false, "xml", ftWideMemo, 0, 0, 0},
        {ss, kSqlSsVariant, 8000, 0, false, false, "sql_variant", ftVariant, 0, 0, 0},
        // Oracle as its ODBC driver describes it
        {ora, SQL_DECIMAL, 38, 0, false, false, "NUMBER", ftFMTBcd, 0, 38, 0},
        {ora, SQL_DECIMAL, 10, 2, false, false, "NUMBER", ftBCD, 0, 10, 2},
        {ora, SQL_DOUBLE, 15, 0, false, false, "BINARY_DOUBLE", ftFloat, 0, 0, 0},
        {ora, SQL_TYPE_TIMESTAMP, 19, 0, false, false, "DATE", ftDateTime, 0, 0, 0},
        {ora, SQL_TYPE_TIMESTAMP, 29, 6, false, false, "TIMESTAMP(6)", ftOraTimeStamp, 0, 0, 0},
        {ora, SQL_WVARCHAR, 100, 0, false, false, "VARCHAR2", ftWideString, 100, 0, 0},
        {ora, SQL_WCHAR, 1, 0, false, false, "CHAR", ftFixedWideChar, 1, 0, 0},
        {ora, SQL_WLONGVARCHAR, 2147483647, 0, false, false, "CLOB", ftOraClob, 0, 0, 0},
        {ora, SQL_LONGVARBINARY, 2147483647, 0, false, false, "BLOB", ftOraBlob, 0, 0, 0},
        {ora, SQL_VARBINARY, 2000, 0, false, false, "RAW", ftVarBytes, 2000, 0, 0},
        {ora, SQL_INTERVAL_DAY_TO_SECOND, 0, 6, false, false, "INTERVAL DAY TO SECOND", ftOraInterval, 0, 0, 0},
        // the rest
        {gen, SQL_INTERVAL_YEAR_TO_MONTH, 0, 0, false, false, "interval", ftString, 0, 0, 0},
        {gen, SQL_SMALLINT, 5, 0, true, false, "smallint unsigned", ftWord, 0, 0, 0},
        {gen, SQL_INTEGER, 10, 0, true, false, "int unsigned", ftLongWord, 0, 0, 0},
        {gen, SQL_TINYINT, 3, 0, false, false, "tinyint", ftShortint, 0, 0, 0},
        {gen, SQL_DECIMAL, 19, 4, false, false, "money", ftFMTBcd, 0, 19, 4},
        {gen, 9999, 0, 0, false, false, "geometry", ftUnknown, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        // Only these six members are filled from the case, and the rest keep their default values.
        OdbcColumnInfo info;
        info.sqlType = c.sqlType;
        info.size = c.size;
        info.digits = c.digits;
        info.isUnsigned = c.isUnsigned;
        info.autoIncrement = c.autoInc;
        info.typeName = QString::fromLatin1(c.typeName);
        OdbcTypeMapping m = mapOdbcType(info, c.flavour);
        EXPECT_EQ(fieldTypeName(m.fieldType), fieldTypeName(c.type));
        EXPECT_EQ(m.size, c.fieldSize);
        EXPECT_EQ(m.precision, c.precision);
        EXPECT_EQ(m.scale, c.scale);
    }
}

namespace {

class OdbcSqlite : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ASSERT ends the test before connecting if no temporary directory could be made.
        ASSERT_TRUE(dir.isValid());
        // For the SQLite ODBC driver, Database is the file path inside the fixture's directory.
        db = driverFor("ODBC")->connect({{"DriverID", "ODBC"}, {"ODBCDriver", "SQLite3"},
                                         {"Database", dir.filePath("odbc.db")}});
    }
    // Reads rows until fetch returns false, copying the reused row r into the vector each time.
    std::vector<Row> all(const QString& sql)
    {
        auto c = db->query(sql);
        std::vector<Row> rows;
        Row r;
        while (c->fetch(r))
            rows.push_back(r);
        return rows;
    }
    // db is declared after dir, so it is destroyed first, and the connection closes before the
    // directory and its database file are removed.
    QTemporaryDir dir;
    std::unique_ptr<DriverConnection> db;
};

// Code points far beyond Latin-1, including U+1F600 outside the BMP, check the UTF-8 conversion in
// both directions for a driver that takes narrow strings.
const QString kText = QStringLiteral("Žluťoučký kôň ľščťž, Ωμέγα 日本 \U0001F600");

} // namespace

TEST_F(OdbcSqlite, TextAndValuesRoundTripThroughANarrowDriver)
{
    db->execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, S VARCHAR(100), M TEXT, D DOUBLE, DT DATE, "
                "TS TIMESTAMP, B BLOB, F BOOLEAN)");
    // The explicit length 6 keeps the leading NUL. Without it, QByteArray would stop at the first
    // NUL and hold nothing.
    QByteArray bytes("\x00\x01\xff\x80zz", 6);
    auto ins = db->prepare("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    ASSERT_EQ(ins->paramCount(), 8);
    // Row 1 fills every column, with kText repeated 3000 times in M for a long text.
    EXPECT_EQ(ins->execute({1, kText, kText.repeated(3000), 2.5, QDate(2023, 7, 5),
                            Value::naiveDateTime(QDate(2023, 7, 5), QTime(13, 45, 30, 123)), bytes, true}),
              1);
    // Row 2 is all NULL except ID.
    EXPECT_EQ(ins->execute({2, {}, {}, {}, {}, {}, {}, {}}), 1);
    auto rows = all("SELECT ID, S, M, D, DT, TS, B, F FROM T ORDER BY ID");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], Value(kText));
    EXPECT_EQ(rows[0][2], Value(kText.repeated(3000)));
    EXPECT_EQ(rows[0][3], Value(2.5));
    EXPECT_EQ(rows[0][4], Value(QDate(2023, 7, 5)));
    EXPECT_EQ(rows[0][5], Value(Value::naiveDateTime(QDate(2023, 7, 5), QTime(13, 45, 30, 123))));
    EXPECT_EQ(rows[0][6].toBytes(), bytes);
    EXPECT_EQ(rows[0][7], Value(true));
    // Starts at 1 to skip ID, the one column that row 2 fills.
    for (size_t c = 1; c < rows[1].size(); ++c)
        EXPECT_TRUE(rows[1][c].isNull()) << c;
    // the column names come back as well
    auto cur = db->query("SELECT S AS \"ľudia\" FROM T");
    EXPECT_EQ(cur->fields()[0].name, QStringLiteral("ľudia"));
}

// The mapping check's facts of a table from the driver's column catalogue.
TEST_F(OdbcSqlite, TableFieldsSayNotNullAndDefaults)
{
    // CODE is NOT NULL with no default, NOTE may be NULL, and QTY is NOT NULL with default 5, so
    // required and hasDefault differ from column to column.
    db->execute("CREATE TABLE N (CODE VARCHAR(12) NOT NULL, NOTE VARCHAR(30), QTY INTEGER DEFAULT 5 NOT NULL)");
    const FieldDefs f = db->tableFields("N");
    ASSERT_EQ(f.size(), 3);
    EXPECT_TRUE(f[0].required);
    EXPECT_FALSE(f[0].hasDefault);
    EXPECT_FALSE(f[1].required);
    EXPECT_TRUE(f[2].required);
    EXPECT_TRUE(f[2].hasDefault);
}

TEST_F(OdbcSqlite, BulkTransactionsAndRowStatements)
{
    db->execute("CREATE TABLE B (ID INTEGER, NAME VARCHAR(30), AMOUNT NUMERIC(18,4))");
    db->beginTransaction();
    auto w = db->bulkInsert("B", {"ID", "NAME", "AMOUNT"}, {});
    // The loop writes 1203 rows. NAME is NULL when i % 5 == 0, which is 0 to 1200 in steps of 5,
    // so 241 rows. SUM(ID) is 1203 * 1202 / 2 = 723003.
    for (int i = 0; i < 1203; ++i)
        w->addRow({i, i % 5 ? Value(QStringLiteral("ľ%1").arg(i)) : Value(), Value(i * 0.5)});
    w->flush();
    db->commit();
    auto r = all("SELECT COUNT(*), COUNT(NAME), SUM(ID), MAX(NAME) FROM B");
    EXPECT_EQ(r[0][0].toInt64(), 1203);
    EXPECT_EQ(r[0][1].toInt64(), 1203 - 241);
    EXPECT_EQ(r[0][2].toInt64(), 1203 * 1202 / 2);

    db->beginTransaction();
    db->execute("DELETE FROM B");
    // The rollback restores the deleted rows.
    db->rollback();
    EXPECT_EQ(all("SELECT COUNT(*) FROM B")[0][0].toInt64(), 1203);

    db->execute("CREATE TABLE DUP (A INTEGER, S VARCHAR(5))");
    db->execute("INSERT INTO DUP VALUES (1, NULL)");
    db->execute("INSERT INTO DUP VALUES (1, NULL)");
    // (1, NULL) matches two identical rows, and only one is updated to 'x'. The delete then
    // matches only the other row.
    EXPECT_EQ(db->updateRow("DUP", {"S"}, {"x"}, {"A", "S"}, {1, {}}), 1);
    EXPECT_EQ(db->deleteRow("DUP", {"A", "S"}, {1, {}}), 1);
    EXPECT_EQ(all("SELECT S FROM DUP").at(0).at(0), Value("x"));

    // (SQLite's ODBC driver numbers key columns in table order, so the key is
    // declared in that order here; the key order itself is checked on MariaDB.)
    db->execute("CREATE TABLE K (A INTEGER, B VARCHAR(5), C INTEGER, PRIMARY KEY (A, B))");
    EXPECT_EQ(db->primaryKey("K"), QStringList({"A", "B"}));
    // A table with no declared key gives an empty list.
    EXPECT_TRUE(db->primaryKey("DUP").isEmpty());
}

TEST(OdbcStreaming, MillionRowsInBoundedMemory)
{
    // SQLite's ODBC driver reads ahead the whole result unless told to step
    // (StepAPI=1); with it, what remains is this driver's cursor.
    QTemporaryDir dir;
    auto db = driverFor("ODBC")->connect({{"DriverID", "ODBC"}, {"ODBCDriver", "SQLite3"},
                                          {"Database", dir.filePath("s.db")}, {"ODBCAdvanced", "StepAPI=1"}});
    // Resident memory in kB, from /proc/self/status: "VmRSS:   12345 kB" yields 12345. It returns
    // −1 when the line is missing.
    auto residentKb = [] {
        QFile f("/proc/self/status");
        f.open(QIODevice::ReadOnly);
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLong();
        return -1L;
    };
    // A recursive CTE yields a million rows with a text column, so the whole result would be large
    // if it were held at once.
    auto c = db->query("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 1000000) "
                       "SELECT n, 'riadok ' || n || ' ľščťž' FROM s");
    Row r;
    qint64 n = 0, sum = 0;
    long baseline = 0, peak = 0;
    while (c->fetch(r)) {
        ++n;
        sum += r[0].toInt64();
        // The baseline is taken after 20000 rows, so the memory the cursor has in use from its
        // start is already counted in it. The peak is sampled every 100000 rows.
        if (n == 20000)
            baseline = residentKb();
        if (n % 100000 == 0)
            peak = std::max(peak, residentKb());
    }
    EXPECT_EQ(n, 1000000);
    // 1000000 * 1000001 / 2 = 500000500000.
    EXPECT_EQ(sum, qint64(1000000) * 1000001 / 2);
    // r still holds the last row after fetch returns false, which is the row for n = 1000000.
    EXPECT_EQ(r[1], Value(QStringLiteral("riadok 1000000 ľščťž")));
    // The growth from baseline to peak has to stay under 20 * 1024 kB.
    EXPECT_LT(peak - baseline, 20 * 1024) << "baseline " << baseline << " kB, peak " << peak << " kB";
}

TEST(OdbcErrors, UnknownDriverAndBadStatementSayWhatFailed)
{
    try {
        // For an unknown driver name, the message has to name it and point to the ODBC driver
        // setting.
        driverFor("ODBC")->connect({{"DriverID", "ODBC"}, {"ODBCDriver", "No Such Driver"}, {"Database", "x"}});
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("check the ODBC driver")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("No Such Driver")) << e.text().toStdString();
    }
    try {
        // The DSN does not exist, and IM002 is the ODBC state for a data source that is not found.
        driverFor("ODBC")->connect({{"DriverID", "MSSQL"}, {"Server", "DSN=NoSuchDsn"}});
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("data source NoSuchDsn")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("IM002")) << e.text().toStdString();
    }
    QTemporaryDir dir;
    // A query error names both the missing table and the database file.
    auto db = driverFor("ODBC")->connect({{"DriverID", "ODBC"}, {"ODBCDriver", "SQLite3"}, {"Database", dir.filePath("e.db")}});
    try {
        db->query("SELECT * FROM NO_SUCH_TABLE");
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("NO_SUCH_TABLE")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(dir.filePath("e.db"))) << e.text().toStdString();
    }
}
