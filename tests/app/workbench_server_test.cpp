// The workbench against every engine the tests can start: a server, a database
// and a table on each side, the field lists with their type names, the mapping
// buttons, and the same through "Table From SQL".
#include "app/mainform.h"
#include "ui/grid/qnsupergrid.h"
#include "app/prvyraz.h"
#include "catalogue/dm1.h"
#include "db/connection.h"
#include "lang/langstate.h"
#include "support/programwindow.h"
#include "support/testsupport.h"
#include "workbench/sideworker.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace movaro;
using namespace movaro::db;
using test::testServerSetting;

namespace {

using test::items;
using test::pick;

// Thin wrapper so the mapping steps read as select(list, text); test::selectItem does the
// selecting.
void select(QListWidget* l, const QString& text) { test::selectItem(l, text); }

// Fixture data for one engine. Entries 0 to 3 of srcFields and dstFields line up by position, and
// the mapping checks rely on that: entries 0 to 2 pair by name, and entry 3 is a date on one side
// and a smallint on the other. Each entry is a field name followed by its type name in brackets.
struct Engine {
    const char* label;
    // Window puts this row after both "Source;" and "Target;", so both sides of the form reach the
    // same server. After the host and engine tag come the user, the password, a column holding
    // Utf8 or left empty, and a file column that only the Firebird and SQLite rows fill.
    QString catalogueRow;                  // without the name
    QString database;                      // entry of the database list
    ParamList params;                      // to create the tables
    QString src, dst;                      // table names as listed
    QString createSrc, createDst, dropSrc, dropDst;
    QStringList srcFields, dstFields;      // expected field entries
    // Statement for "Table From SQL" whose result columns must list as typedFields; its where
    // clause matches the one row prepareTables inserts.
    QString typedSelect;
    QStringList typedFields;
};

// The static directory is created on the first call and lives until the program exits, so every
// call returns the same path. The SQLite catalogue row and the SQLite params therefore name the
// same file.
QString sqliteFile()
{
    static QTemporaryDir dir;
    return dir.filePath("wb.db");
}

// Builds the four engine fixtures from the test server settings. Host and port are joined with ":"
// for MariaDB and PostgreSQL but with "/" for Firebird.
std::vector<Engine> engines()
{
    const QString myHost = testServerSetting("MYSQL_HOST") + ":" + testServerSetting("MYSQL_PORT");
    const QString pgHost = testServerSetting("PG_HOST") + ":" + testServerSetting("PG_PORT");
    const QString fbHost = testServerSetting("FB_HOST") + "/" + testServerSetting("FB_PORT");
    const QString fbFile = testServerSetting("FB_DATABASE");
    std::vector<Engine> e;
    e.push_back({"MariaDB",
                 QStringLiteral("%1;MYSQL;%2;%3;Utf8;;").arg(myHost, testServerSetting("MYSQL_USER"), testServerSetting("MYSQL_PASSWORD")),
                 testServerSetting("MYSQL_DATABASE"),
                 {{"DriverID", "MySQL"}, {"Server", myHost}, {"User_Name", testServerSetting("MYSQL_USER")},
                  {"Password", testServerSetting("MYSQL_PASSWORD")}, {"Database", testServerSetting("MYSQL_DATABASE")}},
                 "wb_src", "wb_dst",
                 "create table wb_src (ID int not null primary key, NAME varchar(30) character set utf8mb4, PRICE decimal(10,2), BORN date)",
                 "create table wb_dst (id int, name varchar(30) character set utf8mb4, price decimal(10,2), qty smallint)",
                 "drop table if exists wb_src", "drop table if exists wb_dst",
                 {"ID [ftInteger]", "NAME [ftWideString]", "PRICE [ftBCD]", "BORN [ftDate]"},
                 {"id [ftInteger]", "name [ftWideString]", "price [ftBCD]", "qty [ftSmallint]"},
                 "select ID, NAME from wb_src where ID > 0", {"ID [ftInteger]", "NAME [ftWideString]"}});
    // PostgreSQL folds unquoted names to lower case, so the source fields are expected in lower
    // case here, while the MariaDB fixture expects the case written in its DDL.
    e.push_back({"PostgreSQL",
                 QStringLiteral("%1;POSTGRES;%2;%3;Utf8;;").arg(pgHost, testServerSetting("PG_USER"), testServerSetting("PG_PASSWORD")),
                 testServerSetting("PG_DATABASE"),
                 {{"DriverID", "PG"}, {"Server", pgHost}, {"User_Name", testServerSetting("PG_USER")},
                  {"Password", testServerSetting("PG_PASSWORD")}, {"Database", testServerSetting("PG_DATABASE")}},
                 "wb_src", "wb_dst",
                 "create table wb_src (id int primary key, name varchar(30), price numeric(10,2), born date)",
                 "create table wb_dst (id int, name varchar(30), price numeric(10,2), qty smallint)",
                 "drop table if exists wb_src", "drop table if exists wb_dst",
                 {"id [ftInteger]", "name [ftWideString]", "price [ftBCD]", "born [ftDate]"},
                 {"id [ftInteger]", "name [ftWideString]", "price [ftBCD]", "qty [ftSmallint]"},
                 "select id, name from wb_src where id > 0", {"id [ftInteger]", "name [ftWideString]"}});
    // Firebird stores unquoted names in upper case, so every table and field is expected in upper
    // case. Its database list entry is the file's base name. The drop statements look the table up
    // in rdb$relations inside an execute block and drop it only when it is present.
    e.push_back({"Firebird",
                 QStringLiteral("%1;FIREBIRD;%2;%3;;%4;").arg(fbHost, testServerSetting("FB_USER"), testServerSetting("FB_PASSWORD"), fbFile),
                 QFileInfo(fbFile).completeBaseName(),
                 {{"DriverID", "FB"}, {"Server", fbHost}, {"User_Name", testServerSetting("FB_USER")},
                  {"Password", testServerSetting("FB_PASSWORD")}, {"Database", fbFile}},
                 "WB_SRC", "WB_DST",
                 "create table WB_SRC (ID integer not null primary key, NAME varchar(30) character set UTF8, PRICE numeric(10,2), BORN date)",
                 "create table WB_DST (ID integer, NAME varchar(30) character set UTF8, PRICE numeric(10,2), QTY smallint)",
                 "execute block as begin if (exists(select 1 from rdb$relations where rdb$relation_name = 'WB_SRC')) then execute statement 'drop table WB_SRC'; end",
                 "execute block as begin if (exists(select 1 from rdb$relations where rdb$relation_name = 'WB_DST')) then execute statement 'drop table WB_DST'; end",
                 {"ID [ftInteger]", "NAME [ftWideString]", "PRICE [ftBCD]", "BORN [ftDate]"},
                 {"ID [ftInteger]", "NAME [ftWideString]", "PRICE [ftBCD]", "QTY [ftSmallint]"},
                 "select ID, NAME from WB_SRC where ID > 0", {"ID [ftInteger]", "NAME [ftWideString]"}});
    // The decimal columns are expected as ftFMTBcd here, not ftBCD. The database list entry "wb"
    // is the file name without its extension, and OpenMode Create lets prepareTables make the file
    // on its first run.
    e.push_back({"SQLite",
                 QStringLiteral(";SQLITE;;;;%1;").arg(sqliteFile()),
                 "wb",
                 {{"DriverID", "SQLite"}, {"OpenMode", "Create"}, {"Database", sqliteFile()}},
                 "wb_src", "wb_dst",
                 "create table wb_src (ID integer primary key, NAME varchar(30), PRICE decimal(10,2), BORN date)",
                 "create table wb_dst (id integer, name varchar(30), price decimal(10,2), qty smallint)",
                 "drop table if exists wb_src", "drop table if exists wb_dst",
                 {"ID [ftInteger]", "NAME [ftWideString]", "PRICE [ftFMTBcd]", "BORN [ftDate]"},
                 {"id [ftInteger]", "name [ftWideString]", "price [ftFMTBcd]", "qty [ftSmallint]"},
                 "select ID, NAME from wb_src where ID > 0", {"ID [ftInteger]", "NAME [ftWideString]"}});
    return e;
}

// dir and prompts are declared before program, so both are built before it. dir.path() is
// therefore valid in the initialiser list, and form is read from program only after program
// exists.
struct Window {
    explicit Window(const Engine& e)
        : program(dir.path(), QStringLiteral("Source;%1\r\nTarget;%1\r\n").arg(e.catalogueRow).toUtf8()),
          form(program.form())
    {
    }
    QTemporaryDir dir;
    test::ScriptedPrompter prompts;
    test::ProgramWindow program;
    TForm1* form;
};

// Works through a direct connection, outside the window. Both drops run before the creates, so
// tables left by an earlier run do not make the create fail. The insert cuts each bare field name
// from an expected entry at the first blank, e.g. "ID [ftInteger]" gives "ID", and stores one row
// with a non-ASCII name.
void prepareTables(const Engine& e)
{
    Connection c;
    for (const auto& p : e.params)
        c.setParam(p.first, p.second);
    DriverConnection& s = c.session();
    s.execute(e.dropSrc);
    s.execute(e.dropDst);
    s.execute(e.createSrc);
    s.execute(e.createDst);
    s.insertRow(e.src, {e.srcFields[0].section(' ', 0, 0), e.srcFields[1].section(' ', 0, 0)}, {Value(qint64(1)), Value("Ľudmila")});
}

} // namespace

// Runs the whole path for each engine in turn. SCOPED_TRACE tags each failure with the engine's
// label, and a failed prepareTables ends the test at that engine.
TEST(WorkbenchOnServers, EverySideEveryButton)
{
    for (const Engine& e : engines()) {
        SCOPED_TRACE(e.label);
        ASSERT_NO_THROW(prepareTables(e));
        Window w(e);
        TForm1& f = *w.form;

        pick(f.cmbServerNameSrc, "Source");
        // On failure, the message prints the whole database list.
        EXPECT_TRUE(items(f.cmbDbNameSrc).contains(e.database)) << items(f.cmbDbNameSrc).join(", ").toStdString();
        pick(f.cmbDbNameSrc, e.database);
        pick(f.ComboBox2, e.src);
        EXPECT_EQ(items(f.ListBox1), e.srcFields);
        // The one row inserted by prepareTables.
        EXPECT_EQ(f.DBGrid1->model()->rowCount(), 1);

        pick(f.cmbServerNameDst, "Target");
        pick(f.cmbDbNameDst, e.database);
        pick(f.ComboBox4, e.dst);
        EXPECT_EQ(items(f.ListBox2), e.dstFields);
        // Any error prompt stops the test here, before the mapping steps that need both field
        // lists.
        ASSERT_TRUE(w.prompts.texts("error").isEmpty()) << w.prompts.texts("error").join("\n").toStdString();

        // Pair by name: ID, NAME and PRICE; BORN and QTY stay.
        f.SpeedButton1->click();
        // Three pairs in source order, each written as source entry, " >> ", target entry.
        EXPECT_EQ(items(f.ListBox3), QStringList({e.srcFields[0] + " >> " + e.dstFields[0], e.srcFields[1] + " >> " + e.dstFields[1],
                                                  e.srcFields[2] + " >> " + e.dstFields[2]}));
        // Take NAME back, pair it again with the type check, then BORN with QTY without it.
        f.ListBox3->setCurrentRow(1);
        // SpeedButton5 takes back the pair at row 1 (NAME), returning its entries to both field
        // lists.
        f.SpeedButton5->click();
        select(f.ListBox1, e.srcFields[1]);
        select(f.ListBox2, e.dstFields[1]);
        // With the type check on, NAME and its target pair at once because both are ftWideString;
        // the pair is added at the end.
        f.SpeedButton2->click();
        select(f.ListBox1, e.srcFields[3]);
        select(f.ListBox2, e.dstFields[3]);
        f.SpeedButton2->click();  // date and smallint: the message, nothing changes
        // Exactly one information prompt so far, from the date and smallint attempt.
        EXPECT_EQ(w.prompts.texts("information"), QStringList({"These items are not the same type!!!"}));
        // SpeedButton3 pairs without the type check, so the date field and the smallint field are
        // added.
        f.SpeedButton3->click();
        // onExec stands in for running the modal dialog: constant mode, text 7, ComboBox2 index 4
        // (the fourth target field, as the expected entry shows), then OK. The dialog's result is
        // what exec returns.
        w.prompts.onExec = [&](QDialog* d) {
            auto* dlg = qobject_cast<TForm3*>(d);
            dlg->show();
            dlg->RadioButton2->click();
            dlg->Edit1->setText("7");
            dlg->ComboBox2->setCurrentIndex(4);
            dlg->BitBtn1->click();
            return dlg->result();
        };
        f.SpeedButton6->click();
        // The untouched ID and PRICE pairs come first, then the re-added NAME pair, the date pair
        // and the quoted constant. The constant names the same target field as the date pair.
        EXPECT_EQ(items(f.ListBox3), QStringList({e.srcFields[0] + " >> " + e.dstFields[0], e.srcFields[2] + " >> " + e.dstFields[2],
                                                  e.srcFields[1] + " >> " + e.dstFields[1], e.srcFields[3] + " >> " + e.dstFields[3],
                                                  "\"7\" >> " + e.dstFields[3]}));
        // Every source and target field is now mapped.
        EXPECT_TRUE(f.ListBox1->count() == 0 && f.ListBox2->count() == 0);

        // The same source through a typed statement.
        f.chkTblFromSQLSrc->click();
        f.memSQLTextSrc->setPlainText(e.typedSelect);
        // The field lists are read only after test::waitIdle returns.
        f.btnSQLTextSrc->click();
        test::waitIdle(&f);
        EXPECT_EQ(items(f.ListBox1), e.typedFields);
        EXPECT_EQ(f.ListBox3->count(), 0);         // the mapping is cleared
        EXPECT_EQ(items(f.ListBox2), e.dstFields);  // and the target's fields are back
        // One record, because "> 0" matches the single inserted row.
        EXPECT_EQ(DM->quTblSrc.recordCount(), 1);
        EXPECT_TRUE(w.prompts.texts("error").isEmpty()) << w.prompts.texts("error").join("\n").toStdString();
    }
}

// The Database param is left out, so the session is on the server and can create databases. "if
// not exists" lets the test run again on the same server.
TEST(WorkbenchOnServers, MySqlDatabaseNamesAreLikePatterns)
{
    // A database named a_b also lists the tables of axb: the name is a LIKE pattern.
    Engine e = engines()[0];
    Connection c;
    for (const auto& p : e.params)
        if (p.first != "Database")
            c.setParam(p.first, p.second);
    DriverConnection& s = c.session();
    // In a LIKE pattern "_" matches any single character, so wb_a_b also matches wb_axb.
    s.execute("create database if not exists `wb_a_b`");
    s.execute("create database if not exists `wb_axb`");
    s.execute("create table if not exists `wb_a_b`.t_in_ab (a int)");
    s.execute("create table if not exists `wb_axb`.t_in_axb (a int)");
    Window w(e);
    pick(w.form->cmbServerNameSrc, "Source");
    pick(w.form->cmbDbNameSrc, "wb_a_b");
    const QStringList tables = items(w.form->ComboBox2);
    EXPECT_TRUE(tables.contains("t_in_ab"));
    EXPECT_TRUE(tables.contains("t_in_axb"));
}

TEST(WorkbenchOnServers, WrongPasswordIsShownAndListsStayEmpty)
{
    Engine e = engines()[0];
    // Only the copy's row changes; the password is swapped inside the catalogue row text.
    e.catalogueRow.replace(testServerSetting("MYSQL_PASSWORD"), "wrong-password");
    Window w(e);
    pick(w.form->cmbServerNameSrc, "Source");
    // Exactly one error: no second prompt comes from the database or table lists.
    ASSERT_EQ(w.prompts.texts("error").size(), 1);
    EXPECT_TRUE(w.prompts.texts("error")[0].contains("Access denied")) << w.prompts.texts("error")[0].toStdString();
    EXPECT_EQ(w.form->cmbDbNameSrc->count(), 0);
    EXPECT_EQ(w.form->ComboBox2->count(), 0);
    // bNevolajMaDvaKrat must be false after the failed connect.
    EXPECT_FALSE(bNevolajMaDvaKrat);
}

// A server that answers after the user has chosen another one: its session is
// closed, not taken, and its list never reaches the window.
TEST(WorkbenchOnServers, ALateAnswerFromAServerNoLongerChosenIsDropped)
{
    const Engine maria = engines()[0];
    QTemporaryDir dir;
    const QString file = dir.filePath("late.db");
    test::runSqlite(file, "create table kept(A int);");
    test::ScriptedPrompter prompts;
    // Two catalogue rows: Maria connects over the network, and Lite points at the SQLite file
    // holding the table kept.
    test::ProgramWindow program(dir.path(), QStringLiteral("Maria;%1\r\nLite;;SQLITE;;;;%2;\r\n").arg(maria.catalogueRow, file).toUtf8());
    TForm1& f = *program.form();
    const int i = f.cmbServerNameSrc->findText("Maria");
    f.cmbServerNameSrc->setCurrentIndex(i);
    // QComboBox emits activated only for a user choice, not for setCurrentIndex, so it is emitted
    // here to start the connect.
    emit f.cmbServerNameSrc->activated(i);  // connecting; not waited for
    // The true argument selects the source side, the side whose combo was used.
    ASSERT_TRUE(f.sideBusy(true));
    pick(f.cmbServerNameSrc, "Lite");       // a file engine: listed at once
    const QStringList liteList = items(f.cmbDbNameSrc);
    EXPECT_EQ(liteList, QStringList({"late"}));
    // Waits up to 60 seconds for the source worker's jobs, handling events in 50 ms slices so the
    // late answer is delivered. The final processEvents runs any handler it queued.
    QDeadlineTimer deadline(std::chrono::seconds{60});
    while (f.sideWorker(true)->jobsRunning() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
    // No prompt at all, not even an error from the dropped answer.
    EXPECT_TRUE(prompts.shown.empty()) << prompts.texts().join("\n").toStdString();
    EXPECT_EQ(items(f.cmbDbNameSrc), liteList);
    EXPECT_EQ(DM->FDConSrc.driverId(), "SQLite");
    EXPECT_FALSE(DM->FDConSrc.isOpen());  // the late MariaDB session was not taken
    // The Lite side still works end to end after the late answer.
    pick(f.cmbDbNameSrc, "late");
    pick(f.ComboBox2, "kept");
    EXPECT_EQ(items(f.ListBox1), QStringList({"A [ftInteger]"}));
}
