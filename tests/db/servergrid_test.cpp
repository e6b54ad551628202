// A grid's Query over a table of a million rows on each server engine: editing
// and deleting the rows it shows, and closing it, read no more of the result than
// the grid has fetched; the grid's own later reads see the changes.
#include "db/connection.h"
#include "db/query.h"
#include "servertest.h"
#include <QElapsedTimer>
#include <QThread>

using namespace movaro::db;
using namespace movaro::test;

namespace {

struct Engine {
    const char* name;
    std::function<ParamList()> params;
    // Makes grid_big (id primary key, label) with rows 1 .. 1,000,000 labelled "row <id>".
    QStringList make;
};

void PrintTo(const Engine& e, std::ostream* os) { *os << e.name; }

const Engine kEngines[] = {
    {"MariaDB", [] { return mysqlParams(); },
     {"DROP TABLE IF EXISTS grid_big", "CREATE TABLE grid_big (id int primary key, label varchar(40)) ENGINE=InnoDB",
      "INSERT INTO grid_big SELECT seq, CONCAT('row ', seq) FROM seq_1_to_1000000"}},
    {"PostgreSQL", [] { return pgParams(); },
     {"DROP TABLE IF EXISTS grid_big", "CREATE TABLE grid_big (id int primary key, label varchar(40))",
      "INSERT INTO grid_big SELECT n, 'row ' || n FROM generate_series(1, 1000000) n"}},
    {"Firebird", fbServerParams,
     {"RECREATE TABLE grid_big (id int not null primary key, label varchar(40))",
      "EXECUTE BLOCK AS DECLARE i INT = 1; BEGIN WHILE (i <= 1000000) DO BEGIN "
      "INSERT INTO grid_big VALUES (:i, 'row ' || :i); i = i + 1; END END"}},
};

// The table is made once per server and put back by each test, so that a second
// run of the suite does not wait for a million inserts again.
void ensureBigTable(DriverConnection& s, const Engine& e)
{
    try {
        if (scalarInt(s, "SELECT COUNT(*) FROM grid_big") == 1000000
            && scalarInt(s, "SELECT COUNT(*) FROM grid_big WHERE label NOT LIKE 'row %'") == 0)
            return;
    } catch (const DbError&) {
        // not there yet: made below
    }
    for (const QString& st : e.make)
        s.execute(st);
}

class MillionRowGrid : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        for (const auto& p : GetParam().params())
            connection.setParam(p.first, p.second);
        ensureBigTable(connection.session(), GetParam());
    }
    Connection connection;
};

} // namespace

TEST_P(MillionRowGrid, EditAndDeleteReadOnlyTheRowsShownAndCloseStopsTheRest)
{
    DriverConnection& s = connection.session();
    Query q(&connection);
    q.setSQL(QStringLiteral("select id, label from grid_big"));
    q.open();
    const qint64 packet = q.recordCount();
    ASSERT_GT(packet, 2);
    ASSERT_TRUE(q.canFetchMore());
    const qint64 receivedAtOpen = s.rowsReceived();

    // The next packet comes on the loader's thread meanwhile: the edit waits for
    // it instead of using the session at the same time.
    ASSERT_TRUE(q.fetchMoreInBackground());
    q.first();
    const Value firstId = q.value(0), firstLabel = q.value(1);
    q.edit();
    q.setValue(QStringLiteral("label"), Value(QStringLiteral("edited in the grid")));
    q.post();
    q.next();
    const Value secondId = q.value(0), secondLabel = q.value(1);
    q.deleteRecord();

    // Only a few rows beyond the two packets may have come (a key lookup, a
    // client's read-ahead): never the rest of the million.
    EXPECT_LT(s.rowsReceived() - receivedAtOpen, 1000);
    ASSERT_TRUE(q.canFetchMore());
    q.fetchMore();  // takes the background packet
    EXPECT_EQ(q.recordCount(), 2 * packet - 1);

    // Closing stops the statement: what the server had already put on the way
    // (socket buffers, a few MB) is read and dropped, not the rest of the table.
    const qint64 receivedBeforeClose = s.rowsReceived();
    q.close();
    EXPECT_LT(s.rowsReceived() - receivedBeforeClose, 500000);

    // The grid's own connection reads the changes next.
    q.setSQL(QStringLiteral("select label from grid_big where id = %1").arg(firstId.toInt64()));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.value(0).toText(), QStringLiteral("edited in the grid"));
    q.close();
    EXPECT_EQ(scalarInt(s, "SELECT COUNT(*) FROM grid_big"), 999999);
    auto other = connectTo(GetParam().params());
    EXPECT_EQ(scalarInt(*other, "SELECT COUNT(*) FROM grid_big WHERE id = ?", {secondId}), 0);

    s.execute(QStringLiteral("UPDATE grid_big SET label = ? WHERE id = ?"), {firstLabel, firstId});
    s.execute(QStringLiteral("INSERT INTO grid_big (id, label) VALUES (?, ?)"), {secondId, secondLabel});
}

// A cursor and a prepared statement outliving their connection object: where the
// session is shared with them (Firebird) they go on; otherwise they say that the
// session is closed. Neither crashes.
TEST_P(MillionRowGrid, CursorAndStatementOutliveTheirConnection)
{
    auto c = connectTo(GetParam().params());
    auto st = c->prepare(QStringLiteral("SELECT label FROM grid_big WHERE id = ?"));
    auto cursor = c->query(QStringLiteral("SELECT id FROM grid_big ORDER BY id"));
    Row row;
    ASSERT_TRUE(cursor->fetch(row));
    EXPECT_EQ(row[0].toInt64(), 1);
    c.reset();
    const bool shared = QLatin1String(GetParam().name) == QLatin1String("Firebird");
    if (shared) {
        ASSERT_TRUE(cursor->fetch(row));
        EXPECT_EQ(row[0].toInt64(), 2);
        EXPECT_EQ(st->execute({Value(3)}), 0);  // a SELECT changes no rows
    } else {
        EXPECT_TRUE(errorText([&] { cursor->fetch(row); }).contains(QLatin1String("closed")));
        EXPECT_TRUE(errorText([&] { st->execute({Value(3)}); }).contains(QLatin1String("closed")));
    }
    cursor.reset();
    st.reset();
}

namespace {

struct SlowEngine {
    const char* name;
    std::function<ParamList()> params;
    // 1,000-character rows; from row 150 on each takes ten minutes to compute.
    const char* slowAfter150;
};

void PrintTo(const SlowEngine& e, std::ostream* os) { *os << e.name; }

const SlowEngine kSlowEngines[] = {
    {"MariaDB", [] { return mysqlParams(); },
     "SELECT seq, REPEAT('x', 1000) AS pad, SLEEP(IF(seq >= 150, 600, 0)) AS z FROM seq_1_to_1000"},
    {"PostgreSQL", [] { return pgParams(); },
     "SELECT g, repeat('x', 1000) AS pad, CASE WHEN g >= 150 THEN pg_sleep(600) END AS z "
     "FROM generate_series(1, 1000) g"},
};

class SlowGrid : public ::testing::TestWithParam<SlowEngine> {};

} // namespace

// A grid closed while its next packet waits on the server stops the statement
// instead of waiting for it.
TEST_P(SlowGrid, ClosingInterruptsAFetchThatWaitsOnTheServer)
{
    Connection connection;
    for (const auto& p : GetParam().params())
        connection.setParam(p.first, p.second);
    Query q(&connection);
    q.setPacketSize(100);
    q.setSQL(QString::fromLatin1(GetParam().slowAfter150));
    q.open();
    ASSERT_EQ(q.recordCount(), 100);
    ASSERT_TRUE(q.fetchMoreInBackground());
    QThread::msleep(1000);  // the loader waits for row 150 by now
    EXPECT_TRUE(q.fetchingInBackground());
    QElapsedTimer clock;
    clock.start();
    q.close();
    // Far below the ten minutes the statement would take.
    EXPECT_LT(clock.elapsed(), 60000);
    EXPECT_FALSE(q.active());
    // The connection goes on.
    EXPECT_EQ(scalarInt(connection.session(), "SELECT 7"), 7);
}

INSTANTIATE_TEST_SUITE_P(ServerEngines, SlowGrid, ::testing::ValuesIn(kSlowEngines),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(ServerEngines, MillionRowGrid, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return std::string(info.param.name); });

// A table without transactions stays locked while a result from it streams: the
// change cannot be made beside the read, so it is made after the rest is read,
// and neither waits for the other.
TEST(MillionRowGridMariaDb, EditBesideTheOpenReadOfATableWithoutTransactions)
{
    Connection connection;
    for (const auto& p : mysqlParams())
        connection.setParam(p.first, p.second);
    DriverConnection& s = connection.session();
    s.execute(QStringLiteral("DROP TABLE IF EXISTS grid_myisam"));
    // Rows enough that the server cannot hand them all to the socket and end the
    // statement before the grid has read them.
    s.execute(QStringLiteral("CREATE TABLE grid_myisam (id int primary key, label varchar(80)) ENGINE=MyISAM"));
    s.execute(QStringLiteral("INSERT INTO grid_myisam SELECT seq, CONCAT('row ', seq, REPEAT(' padding', 8)) "
                             "FROM seq_1_to_400000"));
    Query q(&connection);
    q.setSQL(QStringLiteral("select * from grid_myisam"));
    q.open();
    ASSERT_TRUE(q.canFetchMore());
    const qint64 id = q.value(0).toInt64();
    q.edit();
    q.setValue(QStringLiteral("label"), Value(QStringLiteral("edited")));
    q.post();
    q.last();
    EXPECT_EQ(q.recordCount(), 400000);
    EXPECT_EQ(scalarInt(s, "SELECT COUNT(*) FROM grid_myisam WHERE label = 'edited' AND id = ?", {Value(id)}), 1);
    q.close();
    s.execute(QStringLiteral("DROP TABLE grid_myisam"));
}
