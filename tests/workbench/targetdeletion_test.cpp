// Deleting the target table's rows through the query on SQLite: counts and
// reports, duplicates without a key, a filtering statement, a row that cannot go.
#include "deletioncases.h"
#include <QTemporaryDir>

using namespace movaro;
using namespace movaro::db;

namespace {

class SqliteDeletion : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        con.setParam("DriverID", "SQLite");
        con.setParam("OpenMode", "Create");
        con.setParam("Database", dir.filePath("target.db"));
        // Every deletion is its own transaction; the test needs no flush to disk.
        con.session().execute("PRAGMA synchronous = OFF");
    }
    QTemporaryDir dir;
    Connection con;
};

} // namespace

TEST_F(SqliteDeletion, countsReportsAndDuplicates) { test::checkDeletionCounts(con, "target_rows"); }

TEST_F(SqliteDeletion, onlyTheRowsOfAFilteringStatement) { test::checkFilteredStatement(con, "target_rows"); }

TEST_F(SqliteDeletion, aRowThatCannotGoStopsTheDeletionAndKeepsEarlierDeletions)
{
    con.session().execute("PRAGMA foreign_keys = ON");
    test::checkReferencedRowStops(con, "parent", "child");
}

TEST_F(SqliteDeletion, aStatementOverSeveralTablesIsRefusedBeforeAnyRowGoes)
{
    test::fillTable(con, "a", true, 5);
    test::fillTable(con, "b", true, 5);
    Query q(&con);
    q.setSQL("select a.* from a join b on a.id = b.id");
    q.open();
    TargetDeletion del(q);
    EXPECT_THROW(del.run(), DbError);
    EXPECT_EQ(del.iPocDel, 0);
    EXPECT_EQ(test::rowsIn(con, "a"), 5);
    EXPECT_EQ(test::rowsIn(con, "b"), 5);
}
