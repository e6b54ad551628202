// The ODBC driver against a real ODBC driver and server: MariaDB's Connector/ODBC
// ("MariaDB Unicode", a wide-character driver) on the test MariaDB server. SQL
// Server and Oracle have no server here; their connection strings and type
// descriptions are covered in odbc_test.cpp.
#include "db/driver.h"
#include "db/fieldtype.h"
#include "support/testsupport.h"
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace movaro::db;
using movaro::test::testServerSetting;

namespace {

// Runs the ODBC driver against MariaDB's Unicode connector, taking host, port, database and login
// from the test server settings. Each OdbcMaria test opens its own connection. It makes its tables
// through table(), which prefixes them with the process id and records them so TearDown drops
// them, and it reads results through all(). The tests cover how column declarations map to field
// types, how values of each kind survive a parameterised insert, bulk inserts inside transactions,
// row statements, primary keys and identifier quoting. The error test uses errorOf to connect with
// one parameter spoiled and checks that the message names what to check.
QString server() { return testServerSetting("MYSQL_HOST") + ":" + testServerSetting("MYSQL_PORT"); }

// The defaults are evaluated on each call, so every list reads the settings afresh. The entries
// keep a fixed order, and index 3 is Database, which the error test overwrites by position.
ParamList params(const QString& srv = server(), const QString& password = testServerSetting("MYSQL_PASSWORD"))
{
    return {{"DriverID", "ODBC"}, {"ODBCDriver", "MariaDB Unicode"}, {"Server", srv},
            {"Database", testServerSetting("MYSQL_DATABASE")}, {"User_Name", testServerSetting("MYSQL_USER")},
            {"Password", password}};
}

// Returns the text of the DbError that connect throws, or an empty string when the connection
// opens. A connection that does open is dropped at once, and any other exception passes on to the
// caller.
QString errorOf(const ParamList& p)
{
    try {
        driverFor("ODBC")->connect(p);
    } catch (const DbError& e) {
        return e.text();
    }
    return {};
}

class OdbcMaria : public ::testing::Test {
protected:
    // There is one connection per test. The prefix holds the process id, so with pid 4321
    // table("types", ...) makes odbc4321_types.
    void SetUp() override
    {
        db = driverFor("ODBC")->connect(params());
        // Tables of this program only, so parallel test programs never meet.
        prefix = QStringLiteral("odbc%1_").arg(::getpid());
    }
    // Drops only the tables that table() recorded, through the same connection.
    void TearDown() override
    {
        for (const QString& t : created)
            db->execute("DROP TABLE IF EXISTS " + t);
    }
    // Any leftover table of the same name is dropped first, so an earlier run's table is replaced.
    // utf8mb4 is needed because kText holds U+1F600, which takes four bytes in UTF-8.
    QString table(const QString& name, const QString& columns)
    {
        QString t = prefix + name;
        db->execute("DROP TABLE IF EXISTS " + t);
        db->execute("CREATE TABLE " + t + " (" + columns + ") CHARACTER SET utf8mb4 ENGINE=InnoDB");
        created << t;
        return t;
    }
    // Reads rows until fetch returns false. r is reused as the fetch target, and a copy of it goes
    // into the vector on each pass.
    std::vector<Row> all(const QString& sql)
    {
        auto c = db->query(sql);
        std::vector<Row> rows;
        Row r;
        while (c->fetch(r))
            rows.push_back(r);
        return rows;
    }
    std::unique_ptr<DriverConnection> db;
    QString prefix;
    QStringList created;
};

// The text mixes letters with diacritics, Greek, CJK and U+1F600, which lies outside the Basic
// Multilingual Plane and so is a surrogate pair in a QString.
const QString kText = QStringLiteral("Žluťoučký kôň ľščťž, Ωμέγα 日本 \U0001F600");

} // namespace

TEST_F(OdbcMaria, ColumnTypesMapToTypeCodes)
{
    // size, precision and scale are the field values expected, and 0 means the field reports none.
    struct Case { const char* decl; int type; int size; int precision; int scale; };
    const Case cases[] = {
        {"TINYINT", ftShortint, 0, 0, 0},
        {"TINYINT UNSIGNED", ftByte, 0, 0, 0},
        {"SMALLINT", ftSmallint, 0, 0, 0},
        {"SMALLINT UNSIGNED", ftWord, 0, 0, 0},
        {"INT", ftInteger, 0, 0, 0},
        {"INT UNSIGNED", ftLongWord, 0, 0, 0},
        {"BIGINT", ftLargeint, 0, 0, 0},
        {"BIGINT UNSIGNED", ftLargeint, 0, 0, 0},
        {"DECIMAL(18,4)", ftBCD, 0, 18, 4},
        {"DECIMAL(30,10)", ftFMTBcd, 0, 30, 10},
        {"FLOAT", ftSingle, 0, 0, 0},
        {"DOUBLE", ftFloat, 0, 0, 0},
        {"BIT(1)", ftBoolean, 0, 0, 0},
        {"DATE", ftDate, 0, 0, 0},
        {"TIME", ftTime, 0, 0, 0},
        {"DATETIME(3)", ftTimeStamp, 0, 0, 0},
        {"CHAR(10)", ftFixedWideChar, 10, 0, 0},
        {"VARCHAR(40)", ftWideString, 40, 0, 0},
        {"TEXT", ftWideMemo, 0, 0, 0},
        {"LONGTEXT", ftWideMemo, 0, 0, 0},
        {"BINARY(4)", ftBytes, 4, 0, 0},
        {"VARBINARY(8)", ftVarBytes, 8, 0, 0},
        {"BLOB", ftBlob, 0, 0, 0},
        {"LONGBLOB", ftBlob, 0, 0, 0},
    };
    // Columns are named c0, c1, … in case order, so a field's index equals its case's index. id
    // goes last, so f.last() is the one auto-increment column.
    QStringList cols;
    int i = 0;
    for (const Case& c : cases)
        cols << QStringLiteral("c%1 %2").arg(i++).arg(QLatin1String(c.decl));
    cols << "id INT AUTO_INCREMENT PRIMARY KEY";
    QString t = table("types", cols.join(", "));
    // The table is empty, and only the cursor's field descriptions are checked.
    auto cur = db->query("SELECT * FROM " + t);
    const FieldDefs& f = cur->fields();
    ASSERT_EQ(f.size(), int(std::size(cases)) + 1);
    i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decl);
        // Type codes are compared by name so that a failure prints readable names. BIGINT UNSIGNED
        // is expected as ftLargeint like BIGINT. DECIMAL gives ftBCD at precision 18 but ftFMTBcd
        // at 30.
        EXPECT_EQ(fieldTypeName(f[i].type), fieldTypeName(c.type));
        EXPECT_EQ(f[i].size, c.size);
        EXPECT_EQ(f[i].precision, c.precision);
        EXPECT_EQ(f[i].scale, c.scale);
        EXPECT_EQ(f[i].name, QStringLiteral("c%1").arg(i));
        ++i;
    }
    EXPECT_EQ(f.last().type, ftAutoInc);
}

TEST_F(OdbcMaria, ValuesRoundTripThroughParameters)
{
    QString t = table("vals", "id INT PRIMARY KEY, ti TINYINT, si SMALLINT, i INT, bi BIGINT, ubi BIGINT UNSIGNED, "
                              "d DECIMAL(18,4), dbl DOUBLE, f FLOAT, b BIT(1), dt DATE, tm TIME(3), ts DATETIME(3), "
                              "vc VARCHAR(100), tx LONGTEXT, vb VARBINARY(16), bl LONGBLOB");
    // Byte k is k*13 mod 256, so k = 20 gives 260 mod 256 = 4. Because 13 is odd, each run of 256
    // bytes holds every byte value once.
    QByteArray blob(300000, '\0');
    for (int k = 0; k < blob.size(); ++k)
        blob[k] = char(k * 13 % 256);
    // Row 1 is all NULL except id. Row 2 holds each column's lower limit or an empty value, row 3
    // its upper limit, and row 4 ordinary values. 18446744073709551615 does not fit a qint64, so
    // it goes as decimal text.
    const std::vector<Row> rows = {
        {1, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
        {2, -128, -32768, qint64(INT32_MIN), std::numeric_limits<qint64>::min(), qint64(0),
         Value::fromDecimalText("-99999999999999.9999"), -1.7976931348623157e308, -3.4e38, false, QDate(1000, 1, 1),
         QTime(0, 0), Value::naiveDateTime(QDate(1000, 1, 1)), "", "", QByteArray(), QByteArray()},
        {3, 127, 32767, qint64(INT32_MAX), std::numeric_limits<qint64>::max(),
         Value::fromDecimalText("18446744073709551615"), Value::fromDecimalText("99999999999999.9999"),
         1.7976931348623157e308, 3.4e38, true, QDate(9999, 12, 31), QTime(23, 59, 59, 999),
         Value::naiveDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)), kText, kText.repeated(5000),
         QByteArray("\x00\xff\x80\x01", 4), blob},
        {4, 5, 6, 7, qint64(1) << 40, qint64(42), Value::fromDecimalText("1234.5678"), 0.1, 1.1, true,
         QDate(2023, 7, 5), QTime(13, 45, 30, 123), Value::naiveDateTime(QDate(2023, 7, 5), QTime(13, 45, 30, 123)),
         "ľ", "ď", QByteArray("x"), QByteArray("yz")},
    };
    // There is one mark per column, 17 in all, in table order, and each row vector follows that
    // order.
    auto ins = db->prepare("INSERT INTO " + t + " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    ASSERT_EQ(ins->paramCount(), 17);
    for (const Row& r : rows)
        EXPECT_EQ(ins->execute(r), 1);
    // Ordered by id, so back[r] pairs with rows[r].
    auto back = all("SELECT * FROM " + t + " ORDER BY id");
    ASSERT_EQ(back.size(), rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(r + 1).arg(c + 1).toStdString());
            Value want = rows[r][c];
            // Column 8 is f FLOAT. The expected double is cut to 7 significant digits: 1.1 prints
            // as "1.1" and stays 1.1, and 3.4e38 stays 3.4e38.
            if (c == 8 && !want.isNull())  // FLOAT keeps a float's digits
                want = Value(QString::number(want.toDouble(), 'g', 7).toDouble());
            // ti, si and i come back as 64-bit integers, so the written int values are widened
            // before the comparison.
            if (!want.isNull() && (c == 1 || c == 2 || c == 3))
                want = Value(want.toInt64());
            EXPECT_EQ(back[r][c], want) << back[r][c].toText().left(60).toStdString() << " vs "
                                        << want.toText().left(60).toStdString();
        }
}

TEST_F(OdbcMaria, BulkInsertTransactionsAndRowStatements)
{
    QString t = table("bulk", "id INT NOT NULL, name VARCHAR(30), amount DECIMAL(18,4), day DATE, flag BIT(1)");
    db->beginTransaction();
    auto w = db->bulkInsert(t, {"id", "name", "amount", "day", "flag"}, {});
    // The loop writes 2345 rows. name is NULL when i % 9 == 0, that is for 0, 9, …, 2340, which is
    // 261 rows. amount is i + 0.25, and flag is true for the 1173 even values of i.
    for (int i = 0; i < 2345; ++i)
        w->addRow({i, i % 9 ? Value(QStringLiteral("ľudia %1 \U0001F600").arg(i)) : Value(),
                   Value::fromDecimalText(QStringLiteral("%1.2500").arg(i)), QDate(2020, 1, 1).addDays(i), i % 2 == 0});
    // Sends the rows the writer still holds before commit ends the transaction.
    w->flush();
    db->commit();
    auto r = all("SELECT COUNT(*), COUNT(name), SUM(id), SUM(amount), SUM(flag), MAX(day) FROM " + t);
    EXPECT_EQ(r[0][0].toInt64(), 2345);
    EXPECT_EQ(r[0][1].toInt64(), 2345 - 261);
    // The sum of 0 to 2344 is 2345 * 2344 / 2 = 2748340.
    EXPECT_EQ(r[0][2].toInt64(), 2345 * 2344 / 2);
    // 2748340 + 2345 * 0.25 = 2748926.25, shown with the column's scale of 4.
    EXPECT_EQ(r[0][3].toText(), QStringLiteral("2748926.2500"));
    EXPECT_EQ(r[0][4].toInt64(), 1173);
    EXPECT_EQ(all("SELECT name FROM " + t + " WHERE id = 10")[0][0], Value(QStringLiteral("ľudia 10 \U0001F600")));

    db->beginTransaction();
    db->execute("DELETE FROM " + t);
    // The rollback undoes the delete, so all 2345 rows remain.
    db->rollback();
    EXPECT_EQ(all("SELECT COUNT(*) FROM " + t)[0][0].toInt64(), 2345);

    // A failing row names its place in the batch.
    QString k = table("keyed", "id INT PRIMARY KEY, s VARCHAR(5)");
    // There is no transaction here. Row i == 50 repeats id 7. addRow stays inside the try as well
    // as flush, so the error is caught whichever of them raises it.
    auto w2 = db->bulkInsert(k, {"id", "s"}, {});
    try {
        for (int i = 0; i < 100; ++i)
            w2->addRow({i == 50 ? 7 : i, "x"});
        w2->flush();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("Duplicate", Qt::CaseInsensitive)) << e.text().toStdString();
    }

    QString d = table("dup", "a INT, s VARCHAR(5)");
    // Two identical rows with NULL in s. The key value NULL has to match them, and exactly one row
    // may change.
    db->execute("INSERT INTO " + d + " VALUES (1, NULL), (1, NULL)");
    EXPECT_EQ(db->updateRow(d, {"s"}, {"x"}, {"a", "s"}, {1, {}}), 1);
    // The update gave one row s = 'x', so (1, NULL) now matches only the other row, which is
    // deleted. That leaves the single row read below.
    EXPECT_EQ(db->deleteRow(d, {"a", "s"}, {1, {}}), 1);
    EXPECT_EQ(all("SELECT s FROM " + d).at(0).at(0), Value("x"));

    QString pk = table("pk", "a INT, b VARCHAR(5), c INT, PRIMARY KEY (b, a)");
    // Connector/ODBC 3.1 numbers key columns in table order (KEY_SEQ), which is
    // all the driver can go by; the columns themselves are right.
    QStringList key = db->primaryKey(pk);
    // Sorted, because only the set of key columns is checked here.
    key.sort();
    EXPECT_EQ(key, QStringList({"a", "b"}));
    // Backquotes are used both for a reserved word and for a name with a space.
    EXPECT_EQ(db->quoteIdentifier("order"), "`order`");
    EXPECT_EQ(db->quoteIdentifier("FIRST NAME"), "`FIRST NAME`");
}

TEST(OdbcMariaErrors, LoginNetworkAndDatabaseErrorsSayWhatToCheck)
{
    // With a wrong password, the message names the server and points to the login fields.
    QString e = errorOf(params(server(), "wrong-password"));
    EXPECT_TRUE(e.contains(server())) << e.toStdString();
    EXPECT_TRUE(e.contains("check User_Name and Password")) << e.toStdString();

    // Binding to loopback with the zeroed port 0 makes the system pick a free port. getsockname
    // reads it back, and the socket is closed, so nothing listens there and the connection attempt
    // fails.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    QString closed = QStringLiteral("127.0.0.1:%1").arg(ntohs(a.sin_port));
    e = errorOf(params(closed));
    EXPECT_TRUE(e.contains(closed)) << e.toStdString();
    EXPECT_TRUE(e.contains("check the Server address and port")) << e.toStdString();

    // p[3] is the Database entry of params().
    ParamList p = params();
    p[3].second = "no_such_database";
    e = errorOf(p);
    EXPECT_TRUE(e.contains("no_such_database")) << e.toStdString();
    EXPECT_TRUE(e.contains("check the Database name")) << e.toStdString();
}
