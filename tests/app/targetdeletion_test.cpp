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
    test::fillTable(con, "parent", true, 400);
    con.session().execute("PRAGMA foreign_keys = ON");
    con.session().execute("CREATE TABLE child (pid INTEGER REFERENCES parent(id))");
    con.session().execute("INSERT INTO child VALUES (250)");
    Query q(&con);
    q.setSQL("select * from parent order by id");
    q.open();
    TargetDeletion del(q);
    std::vector<qint32> updates;
    del.onUpdate = [&](const TargetDeletion& d) { updates.push_back(d.iPocDel); };
    EXPECT_THROW(del.run(), DbError);
    EXPECT_EQ(del.iPocDel, 249);
    EXPECT_EQ(updates, std::vector<qint32>{210});
    EXPECT_EQ(test::rowsIn(con, "parent"), 151);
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
