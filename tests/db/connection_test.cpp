/*
 * Checks the connection's parameter list and how it opens and closes with its queries. Parameters
 * keep their order, match names without regard to case, and an empty value drops them. Any
 * setParam closes the connection and its open queries, and opening a query reopens it. Open
 * failures raise DbError naming the missing or bad piece.
 */
#include "db/connection.h"
#include "db/query.h"
#include <QTemporaryDir>
#include <memory>
#include <gtest/gtest.h>

using namespace movaro::db;

TEST(Connection, ParameterRules)
{
    Connection c;
    c.setParam("DriverID", "MySQL");
    c.setParam("Server", "srv01");
    c.setParam("User_Name", "admin");
    c.setParam("Password", "");       // empty: not stored
    c.setParam("Database", "stock");
    // paramLines gives "Name=value" in the order the parameters were set; the empty Password is
    // absent.
    EXPECT_EQ(c.paramLines(), QStringList({"DriverID=MySQL", "Server=srv01", "User_Name=admin", "Database=stock"}));
    c.setParam("server", "srv02");    // names compare without regard to case; position kept
    EXPECT_EQ(c.paramLines()[1], "Server=srv02");
    c.setParam("Database", "");       // empty removes
    EXPECT_EQ(c.paramLines(), QStringList({"DriverID=MySQL", "Server=srv02", "User_Name=admin"}));
    EXPECT_EQ(c.param("SERVER"), "srv02");
    EXPECT_EQ(c.driverId(), "MySQL");
}

TEST(Connection, ChangingAParameterClosesItAndItsQueries)
{
    QTemporaryDir dir;
    Connection c;
    c.setParam("DriverID", "SQLite");
    c.setParam("OpenMode", "Create");
    c.setParam("Database", dir.filePath("a.db"));
    c.session().execute("create table t(a integer); insert into t values (1)");
    Query q(&c);
    q.setSQL("select * from t");
    q.open();
    ASSERT_TRUE(c.isOpen());
    ASSERT_TRUE(q.active());
    c.setParam("Database", dir.filePath("a.db"));  // same value, still a change request
    EXPECT_FALSE(c.isOpen());
    EXPECT_FALSE(q.active());
    // A closed connection opens by itself when one of its queries opens.
    q.open();
    EXPECT_TRUE(c.isOpen());
    EXPECT_EQ(q.value(0).toInt32(), 1);
}

TEST(Connection, ErrorsNameWhatFailed)
{
    Connection c;
    try {
        // With no DriverID set, the error names that parameter.
        c.open();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("DriverID")) << e.text().toStdString();
    }
    c.setParam("DriverID", "NoSuchEngine");
    try {
        c.open();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("NoSuchEngine")) << e.text().toStdString();
    }
    c.setParam("DriverID", "SQLite");
    c.setParam("Database", "/nonexistent/dir/stock.db");
    try {
        c.open();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("/nonexistent/dir/stock.db")) << e.text().toStdString();
    }
}

TEST(Connection, AQueryMayOutliveItsConnection)
{
    QTemporaryDir dir;
    auto q = std::make_unique<Query>();
    {
        Connection c;
        c.setParam("DriverID", "SQLite");
        c.setParam("OpenMode", "Create");
        c.setParam("Database", dir.filePath("b.db"));
        q->setConnection(&c);
        q->setSQL("select 1");
        q->open();
    }
    // Destroying the connection closed the query and cleared its pointer, so a later open throws
    // DbError.
    EXPECT_FALSE(q->active());
    EXPECT_EQ(q->connection(), nullptr);
    EXPECT_THROW(q->open(), DbError);
    q.reset();  // no access to the destroyed connection
}
