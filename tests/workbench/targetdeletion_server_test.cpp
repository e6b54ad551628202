// Deleting the target table's rows through the query on MariaDB, PostgreSQL and
// Firebird: each engine narrows the deletion of a row without a key to that one
// row (LIMIT 1, ctid, ROWS 1), so duplicates go one at a time.
#include "db/servertest.h"
#include "deletioncases.h"

using namespace movaro;
using namespace movaro::db;
using test::testServerSetting;

namespace {

struct Engine {
    const char* label;
    ParamList params;
};

std::vector<Engine> engines()
{
    const QString fbHost = testServerSetting("FB_HOST") + "/" + testServerSetting("FB_PORT");
    return {
        {"MariaDB", test::mysqlParams()},
        {"PostgreSQL", test::pgParams()},
        {"Firebird",
         {{"DriverID", "FB"}, {"Server", fbHost}, {"User_Name", testServerSetting("FB_USER")},
          {"Password", testServerSetting("FB_PASSWORD")}, {"Database", testServerSetting("FB_DATABASE")}}},
    };
}

void connect(Connection& con, const Engine& e)
{
    for (const auto& p : e.params)
        con.setParam(p.first, p.second);
}

} // namespace

TEST(TargetDeletionOnServers, countsReportsAndDuplicates)
{
    for (const Engine& e : engines()) {
        SCOPED_TRACE(e.label);
        Connection con;
        connect(con, e);
        test::checkDeletionCounts(con, "del_rows");
    }
}

TEST(TargetDeletionOnServers, onlyTheRowsOfAFilteringStatement)
{
    for (const Engine& e : engines()) {
        SCOPED_TRACE(e.label);
        Connection con;
        connect(con, e);
        test::checkFilteredStatement(con, "del_filtered");
    }
}

TEST(TargetDeletionOnServers, aRowThatCannotGoStopsTheDeletion)
{
    for (const Engine& e : engines()) {
        SCOPED_TRACE(e.label);
        Connection con;
        connect(con, e);
        test::checkReferencedRowStops(con, "del_parent", "del_child");
    }
}
