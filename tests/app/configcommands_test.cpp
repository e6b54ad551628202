// Save and Open of the configuration, emptying the target table and the code
// export, driven through the main window against real SQLite files.
#include "app/mainform.h"
#include "ui/grid/qnsupergrid.h"
#include "catalogue/dm1.h"
#include "db/connection.h"
#include "lang/langstate.h"
#include "catalogue/programdir.h"
#include "support/programwindow.h"
#include "support/testsupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace movaro;
using namespace movaro::db;

namespace {

using test::items;
using test::pick;

// Thin wrappers that run a script on, or count rows in, an SQLite file outside the window.
void run(const QString& file, const QString& script) { test::runSqlite(file, script); }
qint64 count(const QString& file, const QString& table) { return test::sqliteCount(file, table); }

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    // A missing file reads as "<missing>", so it fails a comparison with empty bytes instead of
    // passing it.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // An assertion here returns only from putFile, not from the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Raw bytes with no encoding or line-end conversion, so each test controls both.
    f.write(bytes);
}

// Two SQLite databases in a catalogue whose source server's name holds "=".
struct Bench {
    Bench()
    {
        src = dir.filePath("shop.db");
        dst = dir.filePath("archive.db");
        // "Ján" puts a non-ASCII letter into the source data.
        run(src, "create table orders(ID integer primary key, NAME varchar(30), PRICE decimal(10,2));"
                 "insert into orders values (1, 'Ján', 1.50), (2, 'Eva', 2.25);");
        // A table name with a space needs quoting wherever it is used.
        run(dst, "create table ORDERS_OLD(ID integer, NAME varchar(30), STATUS integer);"
                 "create table \"order lines\"(id integer, qty integer);");
        // The catalogue begins with a UTF-8 byte order mark and uses CRLF line ends; the first
        // server's name "Shop=Main" holds "=".
        putFile(dir.filePath("RepConn.ini"),
                "\xEF\xBB\xBF" + QStringLiteral("Shop=Main;;SQLITE;;;Utf8;%1;\r\nArchive;;SQLITE;;;Utf8;%2;\r\n").arg(src, dst).toUtf8());
        start();
    }
    void start()
    {
        // Each window works on the same temporary folder, so files saved by one are there for the
        // next.
        program = std::make_unique<test::ProgramWindow>(dir.path(), QByteArray());
        form = program->form();
    }
    void stop()
    {
        // The pointer is cleared before the window it points into is destroyed.
        form = nullptr;
        program.reset();
    }
    // A new window, as after a restart of the program.
    void restart()
    {
        // The old window goes before the new one is built.
        stop();
        start();
    }
    // Picks server, database and table on both sides; the database entries are the file base names
    // shop and archive.
    void openBoth(const QString& dstTable = "ORDERS_OLD")
    {
        pick(form->cmbServerNameSrc, "Shop=Main");
        pick(form->cmbDbNameSrc, "shop");
        pick(form->ComboBox2, "orders");
        pick(form->cmbServerNameDst, "Archive");
        pick(form->cmbDbNameDst, "archive");
        pick(form->ComboBox4, dstTable);
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    QStringList errors() const { return prompts.texts("error"); }

    // Declared first, so it is destroyed last and the files outlive the window.
    QTemporaryDir dir;
    QString src, dst;
    // Declared before `program`, so the prompter exists for the window's whole life, and its
    // record survives restart().
    test::ScriptedPrompter prompts;
    std::unique_ptr<test::ProgramWindow> program;
    TForm1* form = nullptr;
};

} // namespace

// Save must write the files byte for byte as expected, and a new window must restore the
// selections, lists, statements and CommitEvery from them.
TEST(ConfigCommands, saveThenOpenInANewWindowRestoresEverything)
{
    Bench b;
    TForm1* f = b.form;
    b.openBoth();
    f->SpeedButton1->click();  // pairs ID and NAME by name
    // A constant entry: the literal 1 goes into STATUS.
    f->ListBox3->addItem("\"1\" >> STATUS [ftInteger]");
    f->memSQLTextSrc->setPlainText(QStringLiteral("select * from orders where NAME = 'Ján'"));
    f->memSQLTextDst->setPlainText("select *\nfrom ORDERS_OLD\nwhere STATUS = 1");
    // Set on the form directly; Save must write it as CommitEvery.
    f->commitEvery = 500;
    const QStringList fields1 = items(f->ListBox1), fields2 = items(f->ListBox2), mapping = items(f->ListBox3);
    ASSERT_EQ(mapping, QStringList({"ID [ftInteger] >> ID [ftInteger]", "NAME [ftWideString] >> NAME [ftWideString]",
                                    "\"1\" >> STATUS [ftInteger]"}));

    f->btnSave->click();
    ASSERT_TRUE(b.errors().isEmpty()) << b.errors().join("\n").toStdString();
    EXPECT_EQ(b.prompts.texts("information"),
              QStringList({"The configuration was saved to the file: " + b.dir.path() + "/RepCfg.ini"}));
    // Names appear in their written case with CRLF after each line. There is no RejectFile line
    // since none is set, and the server name keeps the "=" inside it.
    EXPECT_EQ(bytesOf(b.file("RepCfg.ini")),
              "ServerNameSrc=Shop=Main\r\nServerNameDst=Archive\r\nDbNameSrc=shop\r\nDbNameDst=archive\r\n"
              "TblFromSqlSrc=N\r\nTblFromSqlDst=N\r\nTableSrc=orders\r\nTableDst=ORDERS_OLD\r\nCommitEvery=500\r\n");
    // Editor "\n" line breaks come out as CRLF, with one after the last line too.
    EXPECT_EQ(bytesOf(b.file("RepSqlDst.ini")), "select *\r\nfrom ORDERS_OLD\r\nwhere STATUS = 1\r\n");
    // á is written as the single byte E1, not as UTF-8.
    EXPECT_EQ(bytesOf(b.file("RepSqlSrc.ini")), "select * from orders where NAME = 'J\xE1n'\r\n");
    EXPECT_EQ(bytesOf(b.file("RepJoinFldSrc.ini")),
              "ID [ftInteger] >> ID [ftInteger]\r\nNAME [ftWideString] >> NAME [ftWideString]\r\n\"1\" >> STATUS [ftInteger]\r\n");

    b.restart();
    f = b.form;
    // Open goes through the menu action this time rather than the button.
    f->Otvorit1->trigger();
    ASSERT_TRUE(b.errors().isEmpty()) << b.errors().join("\n").toStdString();
    EXPECT_EQ(f->cmbServerNameSrc->currentText(), "Shop=Main");
    EXPECT_EQ(f->cmbServerNameDst->currentText(), "Archive");
    EXPECT_EQ(f->cmbDbNameSrc->currentText(), "shop");
    EXPECT_EQ(f->cmbDbNameDst->currentText(), "archive");
    EXPECT_EQ(f->ComboBox2->currentText(), "orders");
    EXPECT_EQ(f->ComboBox4->currentText(), "ORDERS_OLD");
    EXPECT_FALSE(f->chkTblFromSQLSrc->isChecked());
    EXPECT_FALSE(f->chkTblFromSQLDst->isChecked());
    // With both flags N, the table queries are plain select-all statements on the chosen tables.
    EXPECT_EQ(DM->quTblSrc.sql(), "select * from orders");
    EXPECT_EQ(DM->quTblDst.sql(), "select * from ORDERS_OLD");
    // The source grid shows both rows of orders.
    EXPECT_EQ(f->DBGrid1->model()->rowCount(), 2);
    EXPECT_EQ(items(f->ListBox1), fields1);
    EXPECT_EQ(items(f->ListBox2), fields2);
    EXPECT_EQ(items(f->ListBox3), mapping);
    EXPECT_EQ(f->memSQLTextSrc->toPlainText(), QStringLiteral("select * from orders where NAME = 'Ján'"));
    EXPECT_EQ(f->memSQLTextDst->toPlainText(), "select *\nfrom ORDERS_OLD\nwhere STATUS = 1");
    EXPECT_EQ(f->commitEvery, 500);
    // The complete field lists come from the reopened tables.
    EXPECT_EQ(sFieldNameS, "ID [ftInteger]\r\nNAME [ftWideString]\r\nPRICE [ftFMTBcd]\r\n");
}

TEST(ConfigCommands, handWrittenFilesNamesWithoutCaseAndAMappingOfVanishedFields)
{
    Bench b;
    // LF line ends and names in any case. "serversrc" is not a full setting name and is ignored,
    // "shop=main" finds the catalogue's "Shop=Main", "A" turns the source flag on, and lower-case
    // "a" leaves the target flag off.
    putFile(b.file("RepCfg.ini"), "serversrc=ignored\nSERVERNAMESRC=shop=main\nservernamedst=ARCHIVE\ndbnamesrc=SHOP\n"
                                  "DbNameDst=archive\ntblfromsqlsrc=A\nTblFromSqlDst=a\nTableSrc=orders\nTableDst=order lines\n");
    putFile(b.file("RepSqlSrc.ini"), "select ID, NAME\r\nfrom orders\r\nwhere ID > 1\r\n");
    putFile(b.file("RepSqlDst.ini"), "");
    putFile(b.file("RepFldSrc.ini"), "");
    putFile(b.file("RepFldDst.ini"), "qty [ftInteger]\r\n");
    putFile(b.file("RepJoinFldSrc.ini"), "GONE [ftInteger] >> id [ftInteger]\r\n");

    TForm1* f = b.form;
    f->btnOpen->click();
    ASSERT_TRUE(b.errors().isEmpty()) << b.errors().join("\n").toStdString();
    EXPECT_EQ(f->cmbServerNameSrc->currentText(), "Shop=Main");
    EXPECT_TRUE(f->chkTblFromSQLSrc->isChecked());
    // A checked source shows its statement box and disables the table list.
    EXPECT_TRUE(f->grpSqlTextSrc->isVisibleTo(f));
    EXPECT_FALSE(f->ComboBox2->isEnabled());
    EXPECT_FALSE(f->chkTblFromSQLDst->isChecked());
    EXPECT_EQ(f->memSQLTextSrc->toPlainText(), "select ID, NAME\nfrom orders\nwhere ID > 1");
    EXPECT_EQ(DM->quTblSrc.sql(), "select ID, NAME\nfrom orders\nwhere ID > 1");
    // The statement from the file runs, and only ID 2 passes "where ID > 1".
    EXPECT_EQ(DM->quTblSrc.recordCount(), 1);
    EXPECT_EQ(f->ComboBox4->currentText(), "order lines");
    // Put back as saved, although the reopened source has no field GONE.
    EXPECT_EQ(items(f->ListBox1), QStringList());
    EXPECT_EQ(items(f->ListBox2), QStringList({"qty [ftInteger]"}));
    EXPECT_EQ(items(f->ListBox3), QStringList({"GONE [ftInteger] >> id [ftInteger]"}));
}

TEST(ConfigCommands, openStopsAtTheFailingStepAndNamesTheFile)
{
    Bench b;
    TForm1* f = b.form;
    f->btnOpen->click();  // no configuration saved yet: nothing changes
    ASSERT_EQ(b.errors().size(), 1);
    EXPECT_TRUE(b.errors()[0].contains(b.file("RepCfg.ini"))) << b.errors()[0].toStdString();
    // Index -1 means nothing was selected.
    EXPECT_EQ(f->cmbServerNameSrc->currentIndex(), -1);

    b.openBoth();
    f->SpeedButton1->click();
    f->btnSave->click();
    // Removing one file makes Open fail at the source-statement step.
    QFile::remove(b.file("RepSqlSrc.ini"));
    b.restart();
    f = b.form;
    f->ListBox3->addItem("kept");
    f->btnOpen->click();
    // The prompter outlives restart(), so the first error from above is still counted and the new
    // one is at index 1.
    ASSERT_EQ(b.errors().size(), 2);
    EXPECT_TRUE(b.errors()[1].contains(b.file("RepSqlSrc.ini"))) << b.errors()[1].toStdString();
    // The steps before it took effect, the later ones did not run.
    EXPECT_EQ(f->cmbDbNameSrc->currentText(), "shop");
    EXPECT_EQ(f->ComboBox2->currentIndex(), -1);
    EXPECT_FALSE(DM->quTblSrc.active());
}

TEST(ConfigCommands, saveWithNothingSelectedAndIntoAFolderThatCannotBeWritten)
{
    Bench b;
    b.form->memSQLTextSrc->clear();
    b.form->memSQLTextDst->clear();
    b.form->btnSave->click();
    // With nothing selected, only the two flags are written; the empty lists and cleared editors
    // give empty files, not missing ones.
    EXPECT_EQ(bytesOf(b.file("RepCfg.ini")), "TblFromSqlSrc=N\r\nTblFromSqlDst=N\r\n");
    for (const char* name : {"RepFldSrc.ini", "RepFldDst.ini", "RepJoinFldSrc.ini", "RepSqlSrc.ini", "RepSqlDst.ini"})
        EXPECT_EQ(bytesOf(b.file(name)), "") << name;

    // Save now targets the folder MOVARO_HOME names, which does not exist, so writing the first
    // file fails.
    qputenv("MOVARO_HOME", b.file("no/such/folder").toUtf8());
    // Cleared so that only prompts of the failing Save are counted.
    b.prompts.shown.clear();
    b.form->Ulozit1->trigger();
    ASSERT_EQ(b.errors().size(), 1);
    EXPECT_TRUE(b.errors()[0].contains("RepCfg.ini")) << b.errors()[0].toStdString();
    // No success message follows the failure.
    EXPECT_TRUE(b.prompts.texts("information").isEmpty());
}

TEST(ConfigCommands, deleting500RowsOfTheTargetTable)
{
    Bench b;
    // A recursive CTE inserts IDs 1 to 500 with STATUS i % 3.
    run(b.dst, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 500) "
               "insert into ORDERS_OLD select i, 'row', i % 3 from n");
    TForm1* f = b.form;
    f->btnDelete->click();  // no target table open: nothing at all
    EXPECT_TRUE(b.prompts.shown.empty());

    b.openBoth();
    f->SpeedButton1->click();
    const QStringList mapping = items(f->ListBox3);
    // The confirmation is answered no, so all 500 rows stay.
    b.prompts.confirmAnswers = {false};
    f->btnDelete->click();
    EXPECT_EQ(count(b.dst, "ORDERS_OLD"), 500);

    b.prompts.shown.clear();
    f->btnDelete->click();
    // One confirmation, then one information message, and nothing else.
    ASSERT_EQ(b.prompts.shown.size(), 2u);
    EXPECT_EQ(b.prompts.shown[0].kind, "confirm");
    EXPECT_EQ(b.prompts.shown[0].title, "Výstraha");
    EXPECT_EQ(b.prompts.shown[0].text, "Do you really want to delete the target table \"ORDERS_OLD\" !!!");
    EXPECT_EQ(b.prompts.shown[1].kind, "information");
    EXPECT_EQ(b.prompts.shown[1].text, "The table has been deleted!!!");
    EXPECT_EQ(count(b.dst, "ORDERS_OLD"), 0);
    EXPECT_EQ(f->Label8->text(), "420/500");
    EXPECT_EQ(f->PBar2->maximum(), 500);
    EXPECT_EQ(f->PBar2->value(), 420);
    EXPECT_EQ(f->lblPriebeh->text(), "0 / 0");
    // The target query stays open, now showing no rows, and the mapping is left as it was.
    EXPECT_TRUE(DM->quTblDst.active());
    EXPECT_EQ(f->DBGrid2->model()->rowCount(), 0);
    EXPECT_EQ(items(f->ListBox3), mapping);

    // Now empty: the loop does not run, the counters keep their texts.
    b.prompts.shown.clear();
    f->btnDelete->click();
    EXPECT_EQ(b.prompts.texts("information"), QStringList({"The table has been deleted!!!"}));
    EXPECT_EQ(f->Label8->text(), "420/500");
    EXPECT_EQ(f->lblPriebeh->text(), "0 / 0");
}

TEST(ConfigCommands, aRowThatCannotBeDeletedStopsTheDeletion)
{
    Bench b;
    // The trigger aborts the deletion of ID 250 only; all 300 rows carry STATUS 0.
    run(b.dst, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
               "insert into ORDERS_OLD select i, 'row', 0 from n;"
               "create trigger keep250 before delete on ORDERS_OLD when old.ID = 250 "
               "begin select raise(abort, 'row 250 is kept'); end;");
    b.openBoth();
    b.form->btnDelete->click();
    ASSERT_EQ(b.errors().size(), 1);
    EXPECT_TRUE(b.errors()[0].contains("row 250 is kept")) << b.errors()[0].toStdString();
    EXPECT_TRUE(b.prompts.texts("information").isEmpty());
    EXPECT_EQ(b.form->lblPriebeh->text(), "210 / 300");
    // 51 rows remain: 249 went before the trigger stopped the deletion, and they stay deleted.
    EXPECT_EQ(count(b.dst, "ORDERS_OLD"), 300 - 249);
}

TEST(ConfigCommands, deletingFromTheProgressTabRestoresTheSavedConfigurationFirst)
{
    Bench b;
    // Two of the three rows are identical.
    run(b.dst, "insert into \"order lines\" values (1, 1), (1, 1), (2, 5)");
    TForm1* f = b.form;
    b.openBoth("order lines");
    f->btnSave->click();
    // Changed after Save and not saved: the delete must act on the saved "order lines", not on
    // ORDERS_OLD.
    pick(f->ComboBox4, "ORDERS_OLD");
    b.prompts.shown.clear();

    f->pgcMain->setCurrentWidget(f->tsPriebeh);
    f->btnDelPriebeh->click();
    ASSERT_TRUE(b.errors().isEmpty()) << b.errors().join("\n").toStdString();
    // The progress label and bar are children of pnlBottom; the layout is activated so that y()
    // reflects its placement.
    EXPECT_EQ(f->lblPriebeh->parentWidget(), f->pnlBottom);
    EXPECT_EQ(f->PBar2->parentWidget(), f->pnlBottom);
    f->pnlBottom->layout()->activate();
    EXPECT_EQ(f->lblPriebeh->y(), 2);
    EXPECT_EQ(b.prompts.texts("confirm"), QStringList({"Do you really want to delete the target table \"order lines\" !!!"}));
    EXPECT_EQ(count(b.dst, "\"order lines\""), 0);
    // The progress log names the file the configuration was restored from.
    EXPECT_EQ(f->memPriebeh->toPlainText(),
              QStringLiteral("The saved configuration was restored from \"%1\".").arg(programDir() + "RepCfg.ini"));
}

TEST(ConfigCommands, codeExportOfTheWorkedExample)
{
    Bench b;
    TForm1* f = b.form;
    f->btnExportToDlpCode->click();  // no mapping: no file
    EXPECT_FALSE(QFile::exists(b.file("DlpCo.txt")));

    b.openBoth();
    f->ListBox3->addItem("ID [ftInteger] >> ID [ftInteger]");
    f->ListBox3->addItem("\"1\" >> STATUS [ftInteger]");
    f->btnExportToDlpCode->click();
    ASSERT_TRUE(b.errors().isEmpty()) << b.errors().join("\n").toStdString();
    EXPECT_TRUE(b.prompts.shown.empty());
    // Each statement becomes a quoted literal followed by blank lines. A mapped field copies
    // AsVariant by name, while the constant "1" is assigned as it stands.
    const QByteArray expected =
        "procedure TForm1.AddConvert(Sender: TObject);\r\nbegin\r\n  quSource.Close;\r\n  quDest.Close;\r\n"
        "  quSource.SQL.Text:=\r\n'select * from orders';\r\n\r\n\r\n\r\n\r\n\r\n  quSource.Open;\r\n \r\n"
        "  quDest.SQL.Text:=\r\n'select * from ORDERS_OLD';\r\n\r\n\r\n\r\n\r\n\r\n  quDest.Open;\r\n \r\n"
        "  quSource.First;\r\n  while not quSource.Eof do begin\r\n    quDest.Insert;\r\n"
        "    quDest.FieldByName('ID').AsVariant:= quSource.FieldByName('ID').AsVariant;\r\n"
        "    quDest.FieldByName('STATUS').AsVariant:= 1;\r\n    quDest.Post;\r\n    quSource.Next;\r\n  end;\r\nend;\r\n";
    EXPECT_EQ(bytesOf(b.file("DlpCo.txt")), expected);
}
