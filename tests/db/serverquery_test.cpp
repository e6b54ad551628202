// A Query of the data-access layer over each server engine: open a table, walk
// it, and insert, edit and delete rows through it.
#include "db/connection.h"
#include "db/query.h"
#include "servertest.h"

using namespace movaro::db;
using namespace movaro::test;

namespace {

// Pairs an engine's display name with the function that builds its connection parameters; every
// use in this file passes "$default", so the configured test database is chosen.
struct Engine {
    const char* name;
    ParamList (*params)(const QString&);
};

// Lets gtest show a parameter by its name in failure messages instead of dumping the struct's
// bytes.
void PrintTo(const Engine& e, std::ostream* os) { *os << e.name; }

// Each entry runs every ServerQuery test once against that engine.
const Engine kEngines[] = {{"MySQL", mysqlParams}, {"PG", pgParams}};

class ServerQuery : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // Copies each name/value pair of the engine's parameter list into the Connection before
        // every test, so each test starts pointed at the configured server and database.
        for (const auto& p : GetParam().params(QStringLiteral("$default")))
            connection.setParam(p.first, p.second);
    }
    Connection connection;
};

} // namespace

TEST_P(ServerQuery, OpenWalkAndEditATable)
{
    DriverConnection& s = connection.session();
    // Dropping first lets the test run again after an earlier run left the table behind.
    s.execute(QStringLiteral("DROP TABLE IF EXISTS query_t"));
    s.execute(QStringLiteral("CREATE TABLE query_t (id int primary key, name varchar(40), amount decimal(10,2))"));
    // Ids run 1..120; each name carries a non-ASCII character and each amount is decimal text,
    // e.g. "7.50" for i = 7.
    for (int i = 1; i <= 120; ++i)
        s.execute(QStringLiteral("INSERT INTO query_t VALUES (?, ?, ?)"),
                  {Value(i), Value(QStringLiteral("meno %1 ď").arg(i)), Value::fromDecimalText(QStringLiteral("%1.50").arg(i))});

    Query q(&connection);
    q.setSQL(QStringLiteral("select * from query_t order by id"));
    q.open();
    ASSERT_EQ(q.fieldCount(), 3);
    qint64 expected = 1;
    // The walk must see ids 1..120 in order, so expected ends one past the last id, at 121.
    for (q.first(); !q.eof(); q.next())
        EXPECT_EQ(q.value(0).toInt64(), expected++);
    EXPECT_EQ(expected, 121);

    // The appended row gets id 500 and a name with a character outside the Basic Multilingual
    // Plane; amount is left unset.
    q.append();
    q.setValue(QStringLiteral("id"), Value(500));
    q.setValue(QStringLiteral("name"), Value(QStringLiteral("Ďalší \U0001F600")));
    q.post();

    // Moves the query onto the row whose id is 2; the test stops here if no row matches.
    ASSERT_TRUE(q.locate(QStringLiteral("id"), Value(2)));
    q.edit();
    q.setValue(QStringLiteral("name"), Value(QStringLiteral("zmenený")));
    q.post();

    ASSERT_TRUE(q.locate(QStringLiteral("id"), Value(3)));
    q.deleteRecord();

    // A separate connection reads the table, so the checks see what reached the server rather than
    // the query's own rows.
    auto other = connectTo(GetParam().params(QStringLiteral("$default")));
    // 120 inserted, plus 1 appended, minus 1 deleted, gives 120.
    EXPECT_EQ(scalarInt(*other, QStringLiteral("select count(*) from query_t")), 120);
    // Of ids 2, 3 and 500, only 2 and 500 remain; ordered by id, rows[0] is id 2 and rows[1] is id
    // 500.
    auto rows = selectAll(*other, QStringLiteral("select id, name from query_t where id in (2, 3, 500) order by id"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1].toText(), QStringLiteral("zmenený"));
    EXPECT_EQ(rows[1][1].toText(), QStringLiteral("Ďalší \U0001F600"));
}

// Editing while the query still streams its rows: the driver runs the edit's
// statements on the same session and the remaining rows still arrive.
TEST_P(ServerQuery, EditBeforeAllRowsAreFetched)
{
    DriverConnection& s = connection.session();
    s.execute(QStringLiteral("DROP TABLE IF EXISTS query_big"));
    s.execute(QStringLiteral("CREATE TABLE query_big (n int, t varchar(10))"));
    // Loads 1000 rows through the session's bulk path into columns n and t.
    auto bulk = s.bulkInsert(QStringLiteral("query_big"), {QStringLiteral("n"), QStringLiteral("t")}, {});
    for (int i = 1; i <= 1000; ++i)
        bulk->addRow({Value(i), Value(QStringLiteral("x"))});
    bulk->flush();

    Query q(&connection);
    q.setSQL(QStringLiteral("select * from query_big order by n"));
    q.open();
    // The open must stop before all 1000 rows are read, which is the case this test covers.
    ASSERT_TRUE(q.canFetchMore());
    // The query sits on its first row after open, so the edit changes the row with n = 1.
    q.edit();
    q.setValue(QStringLiteral("t"), Value(QStringLiteral("first")));
    q.post();
    // last has to fetch the rest of the stream after the edit's statements ran on the same
    // session.
    q.last();
    EXPECT_EQ(q.recordCount(), 1000);
    EXPECT_EQ(q.value(0).toInt64(), 1000);
    // Exactly one row holds 'first', read back through the same session.
    EXPECT_EQ(scalarInt(s, QStringLiteral("select n from query_big where t = 'first'")), 1);
}

// The lambda names each instance after Engine::name, e.g.
// ServerEngines/ServerQuery.OpenWalkAndEditATable/MySQL.
INSTANTIATE_TEST_SUITE_P(ServerEngines, ServerQuery, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return std::string(info.param.name); });
