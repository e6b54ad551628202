// One side's set-up without a window: the steps the window's handlers and
// movaro-transfer share.
#include "workbench/sidesetup.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace movaro;
using namespace movaro::db;

TEST(SideSetup, ServerRowGivesTheParametersInOrder)
{
    // The row's fields are positional. In these cases the second feeds Server, the third DriverID,
    // the fourth User_Name, the fifth Password and the seventh Database; the sixth is empty in
    // every case.
    struct Case { ServerEntry row; QStringList lines; };
    // "ORACLE" maps to Ora and "FIREBIRD" to FB. "Firebird" is kept as written, so the mapping
    // depends on letter case. Empty fields produce no parameter line.
    const Case cases[] = {
        {{"Ora1", "ora:1521/x", "ORACLE", "hr", "pw", "", ""}, {"DriverID=Ora", "Server=ora:1521/x", "User_Name=hr", "Password=pw"}},
        {{"Local", "", "FIREBIRD", "SYSDBA", "", "", "/d/a.fdb"}, {"DriverID=FB", "User_Name=SYSDBA", "Database=/d/a.fdb"}},
        {{"Odd", "h", "Firebird", "", "", "", ""}, {"DriverID=Firebird", "Server=h"}},
    };
    for (const Case& c : cases) {
        Connection con;
        con.setParam("Database", "previous");
        con.setParam("OpenMode", "Create");  // a parameter the row does not name stays where it was
        applyServer(con, c.row);
        // The earlier "Database=previous" is gone even when the row's Database is empty, and the
        // row's lines come after OpenMode. So the parameters the row owns are removed, then
        // appended again in a fixed order.
        EXPECT_EQ(con.paramLines(), QStringList{"OpenMode=Create"} + c.lines) << c.row.serverName.toStdString();
    }
}

TEST(SideSetup, DatabaseParameterAndStartStatementsFollowTheEngine)
{
    struct Case { const char* id; const char* chosen; const char* database; bool asksFile; QStringList init; };
    // Oracle gets no Database parameter; the chosen schema becomes an ALTER SESSION start
    // statement instead. File engines (FB, IB, SQLite) take the callback's path whatever name was
    // chosen. Server engines use the chosen name as Database.
    const Case cases[] = {
        {"Ora", "HR", "", false, {"ALTER SESSION SET current_schema =HR"}},
        {"FB", "a", "/files/a.fdb", true, {}},
        {"IB", "a", "/files/a.fdb", true, {}},
        {"SQLite", "demo", "/files/a.fdb", true, {}},
        {"MySQL", "stock", "stock", false, {}},
        {"PG", "stock", "stock", false, {}},
        {"MSSQL", "stock", "stock", false, {}},
        {"Firebird", "x", "x", false, {}},  // no engine declares it: taken as a server engine
    };
    for (const Case& c : cases) {
        bool asked = false;
        // The callback only records that it ran, so asked tells whether the engine counted as a
        // file engine.
        const QString db = databaseParameter(c.id, c.chosen, [&] { asked = true; return QStringLiteral("/files/a.fdb"); });
        EXPECT_EQ(db, c.database) << c.id;
        EXPECT_EQ(asked, c.asksFile) << c.id << ": the catalogue is looked up for file engines only";
        EXPECT_EQ(sideInitStatements(c.id, c.chosen), c.init) << c.id;
    }
    EXPECT_TRUE(sideInitStatements("Ora", "").isEmpty()) << "no schema chosen: nothing to switch";
}

TEST(SideSetup, OpenSideGivesTheRunItsStatementFieldsAndTable)
{
    QTemporaryDir dir;
    Connection con;
    con.setParam("DriverID", "SQLite");
    con.setParam("Database", dir.filePath("side.db"));
    con.setParam("OpenMode", "Create");
    // The table name contains a space, so sideStatement must put it in double quotes to give a
    // runnable select.
    con.session().execute("create table \"order lines\" (ID integer, NAME varchar(10))");
    con.session().execute("insert into \"order lines\" values (1, 'a'), (2, 'b')");

    // With a typed statement (true), the typed text is returned as is and the table name is
    // ignored.
    EXPECT_EQ(sideStatement(con.session(), true, "ignored", "select 1"), "select 1");
    const QString sql = sideStatement(con.session(), false, "order lines", {});
    EXPECT_EQ(sql, "select * from \"order lines\"");

    Query q(&con);
    TransferSetup s;
    setTransferSource(s, con.params(), {"init"}, q);  // closed: parameters only
    EXPECT_EQ(s.sourceParams, con.params());
    EXPECT_EQ(s.sourceInit, QStringList{"init"});
    EXPECT_TRUE(s.sourceFields.isEmpty());
    EXPECT_TRUE(s.sourceSql.isEmpty());

    q.setSQL(sql);
    q.open();
    setTransferSource(s, con.params(), {}, q);
    // setTransferTarget gets no table name, yet targetTable comes out unquoted as "order lines",
    // so it is taken from the open query.
    setTransferTarget(s, con.params(), {}, q);
    EXPECT_EQ(s.sourceSql, sql);
    ASSERT_EQ(s.sourceFields.size(), 2);
    EXPECT_EQ(s.sourceFields[1].name, "NAME");
    // reportedRows is whatever recordCount gave at that moment, not a count of its own.
    EXPECT_EQ(s.reportedRows, q.recordCount());
    EXPECT_EQ(s.targetTable, "order lines");
    EXPECT_EQ(s.targetFields.size(), 2);
}
