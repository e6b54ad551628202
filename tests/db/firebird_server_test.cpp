// The Firebird driver over TCP against the test server (tools/test-servers.sh):
// address forms, login and network errors a user can act on, streaming a million
// rows in bounded memory, text round trips and the query data set on top.
#include "db/connection.h"
#include "db/driver.h"
#include "db/query.h"
#include "support/testsupport.h"
#include <QCoreApplication>
#include <QFile>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace movaro::db;
using movaro::test::testServerSetting;

namespace {

QString server() { return testServerSetting("FB_HOST") + ":" + testServerSetting("FB_PORT"); }

// A database of this program's own on the test server, so that parallel test
// programs never see each other's tables.
QString testDatabase()
{
    // The path is built once per process and reused by the suite setup, every test and the
    // teardown, so they all name the same file. The process id keeps parallel test programs apart.
    static QString path = testServerSetting("FB_DIR") + QStringLiteral("/server_test_%1.fdb").arg(::getpid());
    return path;
}

// The order of the pairs is relied on: the tests change p[2] (Database) and p[4] (Password) by
// index. The default argument is evaluated at each call, so the server settings are read every
// time.
ParamList params(const QString& srv = server())
{
    return {{"DriverID", "FB"}, {"Server", srv}, {"Database", testDatabase()},
            {"User_Name", testServerSetting("FB_USER")}, {"Password", testServerSetting("FB_PASSWORD")}};
}

class FbServer : public ::testing::Test {
protected:
    // Removes any file left at that path, then creates the database once for the whole suite. The
    // connection that creates it is discarded at the end of the statement. Tables created by one
    // test therefore stay for the tests that follow.
    static void SetUpTestSuite()
    {
        QFile::remove(testDatabase());
        ParamList p = params();
        p << qMakePair(QStringLiteral("CreateDatabase"), QStringLiteral("Yes"));
        driverFor("FB")->connect(p);
    }
    static void TearDownTestSuite() { QFile::remove(testDatabase()); }
    // Each test gets its own connection, which ends when the fixture is destroyed.
    void SetUp() override { db = driverFor("FB")->connect(params()); }

    // Returns the first row of the query. If there is none, it records a non-fatal failure naming
    // the SQL and returns the empty Row.
    Row one(const QString& sql, const Row& p = {})
    {
        auto c = db->query(sql, p);
        Row r;
        EXPECT_TRUE(c->fetch(r)) << sql.toStdString();
        return r;
    }
    void dropIfExists(const QString& table)
    {
        // RDB$RELATION_NAME holds names as stored, so callers pass upper-case table names. The
        // check is needed because the database lives for the whole suite.
        if (one("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?", {table})[0].toInt64())
            db->execute("DROP TABLE " + table);
    }
    std::unique_ptr<DriverConnection> db;
};

// Reads the resident set size in kB from /proc. For "VmRSS:\t  123456 kB", mid(6) and trimmed give
// "123456 kB", and the first space-separated piece is 123456. It returns -1 when no such line is
// read.
long residentKb()
{
    QFile f("/proc/self/status");
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

int closedPort()
{
    // Binding with sin_port left at zero lets the kernel choose a free loopback port. getsockname
    // reads the number back, and closing the socket leaves that port refusing connections.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);  // nothing listens there now
    return ntohs(a.sin_port);
}

// Gives the DbError text of a failed connect, or an empty string if the connect succeeds. A
// successful connection is dropped at once.
QString errorOf(const ParamList& p)
{
    try {
        driverFor("FB")->connect(p);
    } catch (const DbError& e) {
        return e.text();
    }
    return {};
}

} // namespace

// Tries host:port and host/port. MON$REMOTE_PROTOCOL reads "TCPv4" only for an attachment that
// came over the network.
TEST_F(FbServer, BothAddressFormsReachTheServerOverTcp)
{
    for (const QString& srv : {server(), testServerSetting("FB_HOST") + "/" + testServerSetting("FB_PORT")}) {
        SCOPED_TRACE(srv.toStdString());
        auto c = driverFor("FB")->connect(params(srv));
        auto cur = c->query("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
        Row r;
        ASSERT_TRUE(cur->fetch(r));
        EXPECT_EQ(r[0].toText(), "TCPv4");
    }
}

TEST_F(FbServer, LoginNetworkAndFileErrorsSayWhatToCheck)
{
    ParamList p = params();
    p[4].second = "wrong-password";
    QString e = errorOf(p);
    EXPECT_TRUE(e.contains(server())) << e.toStdString();
    EXPECT_TRUE(e.contains("user name and password", Qt::CaseInsensitive)) << e.toStdString();
    EXPECT_TRUE(e.contains("check User_Name and Password")) << e.toStdString();

    // A port freed by closedPort, so the connect is refused rather than timing out.
    QString closed = QStringLiteral("127.0.0.1:%1").arg(closedPort());
    e = errorOf(params(closed));
    EXPECT_TRUE(e.contains(closed)) << e.toStdString();
    EXPECT_TRUE(e.contains("check the Server address and port")) << e.toStdString();

    p = params();
    p[2].second = testServerSetting("FB_DIR") + "/no-such-database.fdb";
    e = errorOf(p);
    EXPECT_TRUE(e.contains(p[2].second)) << e.toStdString();
    EXPECT_TRUE(e.contains("No such file", Qt::CaseInsensitive)) << e.toStdString();
    EXPECT_TRUE(e.contains("check the database file path")) << e.toStdString();

    // A port that is not a number must still appear in the message.
    e = errorOf(params("127.0.0.1:notaport"));
    EXPECT_TRUE(e.contains("notaport")) << e.toStdString();
}

TEST_F(FbServer, MillionRowsStreamInBoundedMemory)
{
    // The procedure makes the rows on the server, so the client's memory reflects only how the
    // cursor holds fetched rows.
    db->execute("CREATE OR ALTER PROCEDURE GEN_ROWS (N INTEGER) RETURNS (I INTEGER, S VARCHAR(40), D TIMESTAMP) AS "
                "BEGIN I = 0; WHILE (I < N) DO BEGIN I = I + 1; S = 'riadok ' || I || ' ľščťž'; "
                "D = DATEADD(I SECOND TO TIMESTAMP '2020-01-01 00:00:00'); SUSPEND; END END");
    auto cur = db->query("SELECT I, S, D FROM GEN_ROWS(?)", {1000000});
    Row r;
    qint64 n = 0, sum = 0;
    long baseline = 0, peak = 0;
    while (cur->fetch(r)) {
        ++n;
        sum += r[0].toInt64();
        // The baseline is taken after 20000 rows, once buffers have settled. After that, the peak
        // is sampled every 100000 rows, and 20 * 1024 kB allows 20 MB of growth.
        if (n == 20000)
            baseline = residentKb();
        if (n % 100000 == 0)
            peak = std::max(peak, residentKb());
    }
    EXPECT_EQ(n, 1000000);
    // 1 + ... + 1000000 = 1000000 * 1000001 / 2 = 500000500000.
    EXPECT_EQ(sum, qint64(1000000) * 1000001 / 2);
    // This relies on the final, failing fetch leaving r with the millionth row.
    EXPECT_EQ(r[1], Value(QStringLiteral("riadok 1000000 ľščťž")));
    ASSERT_GT(baseline, 0);
    // A cursor that kept its rows would need well over 100 MB here.
    EXPECT_LT(peak - baseline, 20 * 1024) << "baseline " << baseline << " kB, peak " << peak << " kB";
}

TEST_F(FbServer, TextRoundTripsOverTheWire)
{
    dropIfExists("TXT");
    db->execute("CREATE TABLE TXT (ID INTEGER, U VARCHAR(100) CHARACTER SET UTF8, W VARCHAR(100) CHARACTER SET WIN1250, "
                "M BLOB SUB_TYPE TEXT CHARACTER SET UTF8, MW BLOB SUB_TYPE TEXT CHARACTER SET WIN1250)");
    const QString slovak = QStringLiteral("Žluťoučký kôň úpel ďábelské ódy, ľščťžýáíéúäňô");
    const QString beyond = QStringLiteral("Ωμέγα 日本 \U0001F600");
    // The UTF8 columns get text beyond Windows-1250, and the WIN1250 columns get Slovak text. The
    // memo gets 5000 copies of the 10-character, 22-byte string: 110000 UTF-8 bytes.
    db->execute("INSERT INTO TXT VALUES (1, ?, ?, ?, ?)", {beyond, slovak, beyond.repeated(5000), slovak});
    Row r = one("SELECT U, W, M, MW, OCTET_LENGTH(W), CHAR_LENGTH(U) FROM TXT");
    EXPECT_EQ(r[0], Value(beyond));
    EXPECT_EQ(r[1], Value(slovak));
    EXPECT_EQ(r[2], Value(beyond.repeated(5000)));
    EXPECT_EQ(r[3], Value(slovak));
    EXPECT_EQ(r[4].toInt64(), slovak.size());  // stored one byte per character in Windows-1250
    EXPECT_EQ(r[5].toInt64(), 10);             // the emoji is one character
}

TEST_F(FbServer, BulkInsertOverTcp)
{
    dropIfExists("BULK");
    db->execute("CREATE TABLE BULK (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), AMOUNT NUMERIC(18,4))");
    db->beginTransaction();
    // All 20011 rows go in inside one explicit transaction. The flush call sends any rows the
    // writer still holds before the commit.
    auto w = db->bulkInsert("BULK", {"ID", "NAME", "AMOUNT"}, {});
    for (int i = 1; i <= 20011; ++i)
        w->addRow({i, QStringLiteral("meno %1").arg(i), Value::fromDecimalText(QStringLiteral("%1.25").arg(i))});
    w->flush();
    db->commit();
    Row r = one("SELECT COUNT(*), SUM(ID), MAX(NAME), SUM(AMOUNT) FROM BULK");
    EXPECT_EQ(r[0].toInt64(), 20011);
    // 20011 * 20012 / 2 = 200230066.
    EXPECT_EQ(r[1].toInt64(), qint64(20011) * 20012 / 2);
    // 200230066 + 20011 * 0.25 = 200230066 + 5002.75 = 200235068.75.
    EXPECT_EQ(r[3], Value::fromDecimalText("200235068.7500"));  // sum of 1..20011 plus 20011 quarters
}

TEST_F(FbServer, QueryDataSetWalksAndEditsATable)
{
    dropIfExists("CUSTOMER");
    db->execute("CREATE TABLE CUSTOMER (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(30), CITY VARCHAR(30))");
    for (int i = 1; i <= 120; ++i)
        db->execute("INSERT INTO CUSTOMER VALUES (?, ?, ?)", {i, QStringLiteral("Zákazník %1").arg(i), "Košice"});
    // The fixture connection is closed here. The rest of the test goes through Connection and
    // Query, then a separate check connection.
    db.reset();

    Connection con;
    for (const auto& p : params())
        con.setParam(p.first, p.second);
    Query q(&con);
    q.setSQL("select * from CUSTOMER");
    q.open();
    ASSERT_EQ(q.fieldCount(), 3);
    EXPECT_EQ(q.fields()[0].type, ftInteger);
    // NAME has no explicit character set, so it takes the database default and is reported as a
    // wide string.
    EXPECT_EQ(q.fields()[1].type, ftWideString);
    int n = 0;
    for (q.first(); !q.eof(); q.next())
        ++n;
    EXPECT_EQ(n, 120);

    q.append();
    q.setValue("ID", 500);
    q.setValue("NAME", QStringLiteral("Ďurovič"));
    q.setValue("CITY", QStringLiteral("Žilina"));
    // The append and post insert ID 500. The edit changes ID 7, and deleteRecord removes ID 8, so
    // the total stays 120 + 1 - 1 = 120.
    q.post();

    ASSERT_TRUE(q.locate("ID", 7));
    q.edit();
    q.setValue("CITY", QStringLiteral("Prešov"));
    q.post();

    ASSERT_TRUE(q.locate("ID", 8));
    q.deleteRecord();
    q.close();

    // A new connection shows that post and deleteRecord reached the database, not just the data
    // set's rows.
    auto check = driverFor("FB")->connect(params());
    auto c = check->query("SELECT (SELECT COUNT(*) FROM CUSTOMER), (SELECT NAME FROM CUSTOMER WHERE ID = 500), "
                          "(SELECT CITY FROM CUSTOMER WHERE ID = 7), (SELECT COUNT(*) FROM CUSTOMER WHERE ID = 8) "
                          "FROM RDB$DATABASE");
    Row r;
    ASSERT_TRUE(c->fetch(r));
    EXPECT_EQ(r[0].toInt64(), 120);
    EXPECT_EQ(r[1], Value(QStringLiteral("Ďurovič")));
    EXPECT_EQ(r[2], Value(QStringLiteral("Prešov")));
    EXPECT_EQ(r[3].toInt64(), 0);
}
