// Save, Open and emptying the target table through the main window on MariaDB,
// PostgreSQL and Firebird: the saved selections come back from a new window,
// and 500 target rows without a key, most of them duplicates, go one by one.
#include "app/mainform.h"
#include "catalogue/dm1.h"
#include "db/connection.h"
#include "lang/langstate.h"
#include "support/programwindow.h"
#include "support/testsupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace movaro;
using namespace movaro::db;
using test::testServerSetting;

namespace {

// One server under test: its catalogue row without the name, the database entry the window lists,
// the parameters for a direct connection, and the two tables as the engine lists them, with their
// drop statements.
struct Engine {
    const char* label;
    QString catalogueRow;  // without the name
    QString database;      // entry of the database list
    ParamList params;
    QString src, dst;      // table names as listed
    QString dropSrc, dropDst;
};

QString dropFirebird(const QString& t)
{
    // Drops the table only when rdb$relations holds exactly that name, so the name passed must be
    // in its stored upper case.
    return QStringLiteral("execute block as begin if (exists(select 1 from rdb$relations where rdb$relation_name = '%1')) "
                          "then execute statement 'drop table %1'; end").arg(t);
}

std::vector<Engine> engines()
{
    const QString myHost = testServerSetting("MYSQL_HOST") + ":" + testServerSetting("MYSQL_PORT");
    const QString pgHost = testServerSetting("PG_HOST") + ":" + testServerSetting("PG_PORT");
    // The Firebird server text joins host and port with "/", the other two with ":".
    const QString fbHost = testServerSetting("FB_HOST") + "/" + testServerSetting("FB_PORT");
    const QString fbFile = testServerSetting("FB_DATABASE");
    // Firebird's database entry is the base name of its file, while its connection parameters take
    // the full path.
    return {
        {"MariaDB",
         QStringLiteral("%1;MYSQL;%2;%3;Utf8;;").arg(myHost, testServerSetting("MYSQL_USER"), testServerSetting("MYSQL_PASSWORD")),
         testServerSetting("MYSQL_DATABASE"),
         {{"DriverID", "MySQL"}, {"Server", myHost}, {"User_Name", testServerSetting("MYSQL_USER")},
          {"Password", testServerSetting("MYSQL_PASSWORD")}, {"Database", testServerSetting("MYSQL_DATABASE")}},
         "cfg_src", "cfg_dst", "drop table if exists cfg_src", "drop table if exists cfg_dst"},
        {"PostgreSQL",
         QStringLiteral("%1;POSTGRES;%2;%3;Utf8;;").arg(pgHost, testServerSetting("PG_USER"), testServerSetting("PG_PASSWORD")),
         testServerSetting("PG_DATABASE"),
         {{"DriverID", "PG"}, {"Server", pgHost}, {"User_Name", testServerSetting("PG_USER")},
          {"Password", testServerSetting("PG_PASSWORD")}, {"Database", testServerSetting("PG_DATABASE")}},
         "cfg_src", "cfg_dst", "drop table if exists cfg_src", "drop table if exists cfg_dst"},
        {"Firebird",
         QStringLiteral("%1;FIREBIRD;%2;%3;;%4;").arg(fbHost, testServerSetting("FB_USER"), testServerSetting("FB_PASSWORD"), fbFile),
         QFileInfo(fbFile).completeBaseName(),
         {{"DriverID", "FB"}, {"Server", fbHost}, {"User_Name", testServerSetting("FB_USER")},
          {"Password", testServerSetting("FB_PASSWORD")}, {"Database", fbFile}},
         "CFG_SRC", "CFG_DST", dropFirebird("CFG_SRC"), dropFirebird("CFG_DST")},
    };
}

// Source: two keyed rows. Target: 500 rows without a key, only 7 distinct.
void prepareTables(const Engine& e)
{
    // A connection of its own, outside the window, built from the engine's parameters.
    Connection c;
    for (const auto& p : e.params)
        c.setParam(p.first, p.second);
    DriverConnection& s = c.session();
    // Dropping first lets a rerun start from empty tables.
    s.execute(e.dropSrc);
    s.execute(e.dropDst);
    s.execute("create table " + e.src + " (ID integer not null primary key, NAME varchar(30))");
    s.execute("create table " + e.dst + " (ID integer, NAME varchar(30), QTY integer)");
    s.execute("insert into " + e.src + " (ID, NAME) values (1, 'one')");
    s.execute("insert into " + e.src + " (ID, NAME) values (2, 'two')");
    auto ins = s.prepare("insert into " + e.dst + " (ID, NAME, QTY) values (?, ?, ?)");
    // All 500 inserts share one transaction.
    s.beginTransaction();
    for (int i = 0; i < 500; ++i)
        ins->execute({Value(i % 7), Value("same"), i % 7 == 0 ? Value() : Value(i % 7)});
    s.commit();
}

qint64 rowsIn(const Engine& e, const QString& table)
{
    Connection c;
    for (const auto& p : e.params)
        c.setParam(p.first, p.second);
    auto cur = c.session().query("select count(*) from " + table);
    Row r;
    // -1 when no row comes back, which no expected count matches.
    return cur->fetch(r) ? r[0].toInt64() : -1;
}

using test::items;
using test::pick;

struct Window {
    explicit Window(const QString& home, const Engine& e)
        : program(home, QStringLiteral("Src=1;%1\r\nDst=2;%1\r\n").arg(e.catalogueRow).toUtf8()), form(program.form())
    {
    }
    QStringList errors() const { return prompts.texts("error"); }
    test::ScriptedPrompter prompts;
    test::ProgramWindow program;
    // Set from `program`, which is declared, and so constructed, before it.
    TForm1* form;
};

} // namespace

TEST(ConfigCommandsOnServers, saveOpenAndDeleteTheTargetRows)
{
    // SCOPED_TRACE adds the engine label to every failure in this pass.
    for (const Engine& e : engines()) {
        SCOPED_TRACE(e.label);
        ASSERT_NO_THROW(prepareTables(e));
        QTemporaryDir home;
        QStringList mapping, targetFields;
        {
            Window w(home.path(), e);
            TForm1& f = *w.form;
            pick(f.cmbServerNameSrc, "Src=1");
            pick(f.cmbDbNameSrc, e.database);
            pick(f.ComboBox2, e.src);
            pick(f.cmbServerNameDst, "Dst=2");
            pick(f.cmbDbNameDst, e.database);
            pick(f.ComboBox4, e.dst);
            f.SpeedButton1->click();
            mapping = items(f.ListBox3);
            targetFields = items(f.ListBox2);
            // The source has two fields, ID and NAME, and both must be paired.
            ASSERT_EQ(mapping.size(), 2);
            f.memSQLTextSrc->setPlainText("select ID, NAME\nfrom " + e.src + "\nwhere ID > 1");
            f.btnSave->click();
            ASSERT_TRUE(w.errors().isEmpty()) << w.errors().join("\n").toStdString();
        }

        Window w(home.path(), e);
        TForm1& f = *w.form;
        // Open reads the six files that the first window saved in home.
        f.btnOpen->click();
        ASSERT_TRUE(w.errors().isEmpty()) << w.errors().join("\n").toStdString();
        EXPECT_EQ(f.cmbServerNameSrc->currentText(), "Src=1");
        EXPECT_EQ(f.cmbDbNameDst->currentText(), e.database);
        EXPECT_EQ(f.ComboBox2->currentText(), e.src);
        EXPECT_EQ(f.ComboBox4->currentText(), e.dst);
        EXPECT_EQ(items(f.ListBox3), mapping);
        EXPECT_EQ(items(f.ListBox2), targetFields);
        EXPECT_EQ(f.memSQLTextSrc->toPlainText(), "select ID, NAME\nfrom " + e.src + "\nwhere ID > 1");
        // The target query is open with its three columns ID, NAME and QTY.
        EXPECT_EQ(DM->quTblDst.fieldCount(), 3);

        f.btnDelete->click();
        ASSERT_TRUE(w.errors().isEmpty()) << w.errors().join("\n").toStdString();
        // The confirmation names the table as the engine lists it, which is upper case on
        // Firebird.
        EXPECT_EQ(w.prompts.texts("confirm"), QStringList({"Do you really want to delete the target table \"" + e.dst + "\" !!!"}));
        EXPECT_EQ(w.prompts.texts("information"), QStringList({"The table has been deleted!!!"}));
        // These are the same counter texts as on SQLite, although all 500 rows go, as checked
        // below.
        EXPECT_EQ(f.Label8->text(), "420/500");
        EXPECT_EQ(f.PBar2->value(), 420);
        EXPECT_EQ(f.lblPriebeh->text(), "0 / 0");
        EXPECT_EQ(rowsIn(e, e.dst), 0);
        // The source table is untouched.
        EXPECT_EQ(rowsIn(e, e.src), 2);
    }
}
