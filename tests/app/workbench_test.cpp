// The workbench against real SQLite files: servers, databases, tables, field
// lists and the mapping buttons, driven through the window's controls.
#include "app/mainform.h"
#include "ui/grid/qnsupergrid.h"
#include "app/prvyraz.h"
#include "catalogue/dm1.h"
#include "db/connection.h"
#include "lang/langstate.h"
#include "support/programwindow.h"
#include "support/testsupport.h"
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QPushButton>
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
using test::runSqlite;

// Thin wrapper so the mapping steps read as select(list, text); test::selectItem does the
// selecting.
void select(QListWidget* l, const QString& text) { test::selectItem(l, text); }

// Each Bench gets its own temporary directory, two SQLite files and a three-row catalogue. Broken
// names missing.db, which is never created. dir and prompts are declared before program, so both
// exist before the window is built.
struct Bench {
    Bench()
    {
        src = dir.filePath("shop.db");
        dst = dir.filePath("archive.db");
        // zeta has a field name with a blank and two rows. NAME puts the second row first when
        // sorted, and BORN and NOTE each hold a null in one row.
        runSqlite(src, "create table zeta(ID integer primary key, NAME varchar(30), PRICE decimal(10,2), "
                       "\"FIRST NAME\" varchar(20), BORN date, NOTE text);"
                       "create table alpha(A int);"
                       "insert into zeta values (1, 'Ján', 1.50, 'J', '2001-02-03', null), (2, 'Eva', 2.25, 'E', null, 'x');");
        // The table name "order lines" holds a blank, and Alpha2's capital letter tests the target
        // list's sort.
        runSqlite(dst, "create table \"order lines\"(id integer, name varchar(30), price decimal(10,2), qty smallint);"
                       "create table beta(B int); create table Alpha2(C int);");
        // Shop and Archive carry Utf8 in the charset column and Broken leaves it empty; each row
        // ends with CRLF.
        program = std::make_unique<test::ProgramWindow>(
            dir.path(), "\xEF\xBB\xBF" + QStringLiteral("Shop;;SQLITE;;;Utf8;%1;\r\nArchive;;SQLITE;;;Utf8;%2;\r\nBroken;;SQLITE;;;;%3;\r\n")
                                          .arg(src, dst, dir.filePath("missing.db")).toUtf8());
        form = program->form();
    }
    // Leaves zeta (six fields) listed on the source side and "order lines" (four fields) on the
    // target side.
    void openBoth()
    {
        pick(form->cmbServerNameSrc, "Shop");
        pick(form->cmbDbNameSrc, "shop");
        pick(form->ComboBox2, "zeta");
        pick(form->cmbServerNameDst, "Archive");
        pick(form->cmbDbNameDst, "archive");
        pick(form->ComboBox4, "order lines");
    }
    QTemporaryDir dir;
    QString src, dst;
    test::ScriptedPrompter prompts;
    std::unique_ptr<test::ProgramWindow> program;
    TForm1* form = nullptr;
};

} // namespace

TEST(Workbench, ServerDatabaseAndTableSelection)
{
    Bench b;
    pick(b.form->cmbServerNameSrc, "Shop");
    // Picking the server alone sets just the driver and the file as connection params.
    EXPECT_EQ(DM->FDConSrc.paramLines(), QStringList({"DriverID=SQLite", QStringLiteral("Database=%1").arg(b.src)}));
    // The database entry is the file's base name, and nothing is preselected.
    EXPECT_EQ(items(b.form->cmbDbNameSrc), QStringList({"shop"}));
    EXPECT_EQ(b.form->cmbDbNameSrc->currentIndex(), -1);
    pick(b.form->cmbDbNameSrc, "shop");
    EXPECT_EQ(items(b.form->ComboBox2), QStringList({"zeta", "alpha"}));  // source: the engine's order
    EXPECT_EQ(b.form->ComboBox2->currentIndex(), -1);
    pick(b.form->ComboBox2, "zeta");
    EXPECT_EQ(items(b.form->ListBox1), QStringList({"ID [ftInteger]", "NAME [ftWideString]", "PRICE [ftFMTBcd]",
                                                    "FIRST NAME [ftWideString]", "BORN [ftDate]", "NOTE [ftWideMemo]"}));
    // Holds the same entries, each followed by CRLF, including the last.
    EXPECT_EQ(sFieldNameS, "ID [ftInteger]\r\nNAME [ftWideString]\r\nPRICE [ftFMTBcd]\r\nFIRST NAME [ftWideString]\r\n"
                           "BORN [ftDate]\r\nNOTE [ftWideMemo]\r\n");
    EXPECT_EQ(DM->quTblSrc.sql(), "select * from zeta");
    // Both rows of zeta.
    EXPECT_EQ(b.form->DBGrid1->model()->rowCount(), 2);

    pick(b.form->cmbServerNameDst, "Archive");
    pick(b.form->cmbDbNameDst, "archive");
    EXPECT_EQ(items(b.form->ComboBox4), QStringList({"Alpha2", "beta", "order lines"}));  // target: sorted
    pick(b.form->ComboBox4, "order lines");
    EXPECT_EQ(DM->quTblDst.sql(), "select * from \"order lines\"");  // quoted: it holds a blank
    EXPECT_EQ(items(b.form->ListBox2).size(), 4);
    // The whole selection raised no prompt.
    EXPECT_TRUE(b.prompts.shown.empty());
}

TEST(Workbench, MappingButtons)
{
    Bench b;
    b.openBoth();
    b.form->SpeedButton1->click();  // by name, types not compared
    // The names pair although their case differs, e.g. "ID" with "id"; the unpaired fields stay in
    // their lists in their old order.
    EXPECT_EQ(items(b.form->ListBox3), QStringList({"ID [ftInteger] >> id [ftInteger]", "NAME [ftWideString] >> name [ftWideString]",
                                                    "PRICE [ftFMTBcd] >> price [ftFMTBcd]"}));
    EXPECT_EQ(items(b.form->ListBox1), QStringList({"FIRST NAME [ftWideString]", "BORN [ftDate]", "NOTE [ftWideMemo]"}));
    EXPECT_EQ(items(b.form->ListBox2), QStringList({"qty [ftSmallint]"}));

    select(b.form->ListBox1, "BORN [ftDate]");
    select(b.form->ListBox2, "qty [ftSmallint]");
    b.form->SpeedButton2->click();  // types differ: message, nothing changes
    ASSERT_EQ(b.prompts.texts("information"), QStringList({"These items are not the same type!!!"}));
    EXPECT_EQ(b.form->ListBox3->count(), 3);
    b.form->SpeedButton3->click();  // any types
    EXPECT_EQ(items(b.form->ListBox3).last(), "BORN [ftDate] >> qty [ftSmallint]");
    // qty was the last target entry left.
    EXPECT_EQ(b.form->ListBox2->count(), 0);

    b.form->ListBox3->setCurrentRow(0);
    // Row 0 is the ID pair.
    b.form->SpeedButton5->click();  // take back: to the ends of the lists
    EXPECT_EQ(items(b.form->ListBox1).last(), "ID [ftInteger]");
    EXPECT_EQ(items(b.form->ListBox2), QStringList({"id [ftInteger]"}));
    // The mapping shrank from four pairs to three.
    EXPECT_EQ(b.form->ListBox3->count(), 3);

    b.form->ListBox3->clearSelection();
    b.form->ListBox3->setCurrentRow(-1);
    // Both clearSelection and setCurrentRow(-1) are needed to leave no current row.
    b.form->SpeedButton5->click();  // no selection: nothing
    EXPECT_EQ(b.form->ListBox3->count(), 3);
}

TEST(Workbench, AddExpressionDialog)
{
    Bench b;
    b.openBoth();
    b.prompts.onExec = [&](QDialog* d) {
        auto* f = qobject_cast<TForm3*>(d);
        f->show();
        // ComboBox1 holds "<None>" and the six source fields, and ComboBox2 holds five entries for
        // the four target fields.
        EXPECT_EQ(f->windowTitle(), "Add New Expresion");
        EXPECT_EQ(f->ComboBox1->itemText(0), "<None>");
        EXPECT_EQ(f->ComboBox1->count(), 7);
        EXPECT_EQ(f->ComboBox2->count(), 5);
        f->BitBtn1->click();  // nothing chosen: stays open
        EXPECT_EQ(f->result(), 0);
        // Constant mode swaps ComboBox1 for Edit1.
        f->RadioButton2->click();
        EXPECT_TRUE(f->Edit1->isVisibleTo(f));
        EXPECT_FALSE(f->ComboBox1->isVisibleTo(f));
        f->Edit1->setText("a > \"b\"");
        f->ComboBox2->setCurrentIndex(2);
        f->BitBtn1->click();
        return f->result();
    };
    b.form->SpeedButton6->click();
    // The text is put between double quotes as typed, and the inner quotes stay as they are.
    // ComboBox2 index 2 gave the second target field.
    EXPECT_EQ(items(b.form->ListBox3), QStringList({"\"a > \"b\"\" >> name [ftWideString]"}));
    EXPECT_EQ(b.form->ListBox1->count(), 6);  // field lists untouched

    // BitBtn2 closes the dialog without adding anything, even with both combos set.
    b.prompts.onExec = [&](QDialog* d) {
        auto* f = qobject_cast<TForm3*>(d);
        f->show();
        f->ComboBox1->setCurrentIndex(1);
        f->ComboBox2->setCurrentIndex(1);
        f->BitBtn2->click();  // Storno
        return f->result();
    };
    b.form->SpeedButton6->click();
    EXPECT_EQ(b.form->ListBox3->count(), 1);
}

// Without a source table, ComboBox1 has a single entry, so OK in field mode does not close the
// dialog. Constant mode with an empty Edit1 does close it and adds "" for the first target field.
TEST(Workbench, DialogBeforeAnyTableOnlyTakesAValue)
{
    Bench b;
    pick(b.form->cmbServerNameDst, "Archive");
    pick(b.form->cmbDbNameDst, "archive");
    pick(b.form->ComboBox4, "beta");
    b.prompts.onExec = [&](QDialog* d) {
        auto* f = qobject_cast<TForm3*>(d);
        f->show();
        EXPECT_EQ(f->ComboBox1->count(), 1);
        f->ComboBox2->setCurrentIndex(1);
        f->BitBtn1->click();
        EXPECT_EQ(f->result(), 0);
        f->RadioButton2->click();
        f->BitBtn1->click();  // an empty constant is allowed
        return f->result();
    };
    b.form->SpeedButton6->click();
    EXPECT_EQ(items(b.form->ListBox3), QStringList({"\"\" >> B [ftInteger]"}));
}

// Even reopening the same source table clears the mapping and refills both field lists in full.
TEST(Workbench, ChangingOneSideClearsTheMappingAndRestoresTheOtherSide)
{
    Bench b;
    b.openBoth();
    b.form->SpeedButton1->click();
    ASSERT_GT(b.form->ListBox3->count(), 0);
    pick(b.form->ComboBox2, "zeta");  // reopen the source table
    EXPECT_EQ(b.form->ListBox3->count(), 0);
    EXPECT_EQ(b.form->ListBox2->count(), 4);  // target fields back
    EXPECT_EQ(b.form->ListBox1->count(), 6);
    EXPECT_FALSE(bNevolajMaDvaKrat);
}

TEST(Workbench, TableFromSql)
{
    Bench b;
    pick(b.form->cmbServerNameSrc, "Shop");
    b.form->chkTblFromSQLSrc->click();  // before the database: "From SQL" only
    EXPECT_FALSE(b.form->ComboBox2->isEnabled());
    EXPECT_TRUE(b.form->grpSqlTextSrc->isVisible());
    pick(b.form->cmbDbNameSrc, "shop");
    EXPECT_EQ(items(b.form->ComboBox2), QStringList({"From SQL"}));
    EXPECT_EQ(b.form->ComboBox2->currentIndex(), -1);
    // Both lists are filled, so the empty field list comes from this click.
    b.form->btnSQLTextSrc->click();  // no entry selected: only empties the field list
    test::waitIdle(b.form);
    EXPECT_EQ(b.form->ListBox1->count(), 0);
    EXPECT_TRUE(b.prompts.shown.empty());

    // Index 0 is the "From SQL" entry; a statement over several lines runs as written.
    b.form->ComboBox2->setCurrentIndex(0);
    b.form->memSQLTextSrc->setPlainText("select ID,\n NAME\nfrom zeta where ID = 2");
    b.form->btnSQLTextSrc->click();
    test::waitIdle(b.form);
    EXPECT_EQ(items(b.form->ListBox1), QStringList({"ID [ftInteger]", "NAME [ftWideString]"}));
    // Only the row with ID 2 matches.
    EXPECT_EQ(DM->quTblSrc.recordCount(), 1);

    b.form->memSQLTextSrc->setPlainText("selec broken");
    b.form->btnSQLTextSrc->click();  // the engine's error, the field list kept
    test::waitIdle(b.form);
    // Exactly one error prompt, carrying the engine's text.
    ASSERT_EQ(b.prompts.texts("error").size(), 1);
    EXPECT_TRUE(b.prompts.texts("error")[0].contains("syntax error")) << b.prompts.texts("error")[0].toStdString();
    EXPECT_EQ(b.form->ListBox1->count(), 2);
    EXPECT_FALSE(bNevolajMaDvaKrat);

    b.form->chkTblFromSQLSrc->click();  // unchecked: the list is not refilled
    EXPECT_TRUE(b.form->ComboBox2->isEnabled());
    EXPECT_FALSE(b.form->grpSqlTextSrc->isVisible());
    EXPECT_EQ(items(b.form->ComboBox2), QStringList({"From SQL"}));
}

TEST(Workbench, ConnectionErrorsAreShownAndTheWindowGoesOn)
{
    Bench b;
    pick(b.form->cmbServerNameSrc, "Broken");
    EXPECT_EQ(items(b.form->cmbDbNameSrc), QStringList({"missing"}));  // listed without connecting
    // The connection is made only when the database is picked, and the error names the missing
    // file.
    pick(b.form->cmbDbNameSrc, "missing");
    ASSERT_EQ(b.prompts.texts("error").size(), 1);
    EXPECT_TRUE(b.prompts.texts("error")[0].contains("missing.db")) << b.prompts.texts("error")[0].toStdString();
    EXPECT_EQ(b.form->ComboBox2->count(), 0);
    EXPECT_FALSE(bNevolajMaDvaKrat);
    // The window still works.
    pick(b.form->cmbServerNameSrc, "Shop");
    pick(b.form->cmbDbNameSrc, "shop");
    // Shop's database lists its two tables.
    EXPECT_EQ(b.form->ComboBox2->count(), 2);
}

// Renames the first catalogue row through quServers, so the combo still shows "Shop" but the
// catalogue has no such name. Picking it then only clears the mapping; the database and field
// lists stay as they were.
TEST(Workbench, UnknownServerOnlyRefreshes)
{
    Bench b;
    b.openBoth();
    b.form->SpeedButton1->click();
    DM->quServers.first();
    DM->quServers.edit();
    DM->quServers.setValue(fServerName, Value("Renamed"));
    DM->quServers.post();
    pick(b.form->cmbServerNameSrc, "Shop");  // no longer in the catalogue
    EXPECT_EQ(b.form->ListBox3->count(), 0);
    EXPECT_EQ(items(b.form->cmbDbNameSrc), QStringList({"shop"}));  // lists as they were
    EXPECT_EQ(b.form->ListBox1->count(), 6);
}

// The grid's model refuses text in the integer ID column, and setData returns false. After event
// processing there is one error prompt naming the field in quotes and the value, with the form's
// title.
TEST(Workbench, AGridEditTheFieldRefusesShowsInTheMessageBox)
{
    Bench b;
    b.openBoth();
    QAbstractItemModel* m = b.form->DBGrid1->model();
    EXPECT_FALSE(m->setData(m->index(0, 0), "not a number"));
    QCoreApplication::processEvents();
    const QStringList errors = b.prompts.texts("error");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("'ID'")) << qPrintable(errors[0]);
    EXPECT_TRUE(errors[0].contains("not a number")) << qPrintable(errors[0]);
    EXPECT_EQ(b.prompts.shown[0].title, b.form->windowTitle());
}

TEST(Workbench, TheTableGridsSortFitAndCountTheirRows)
{
    Bench b;
    b.openBoth();
    TQnSuperGrid* grid = b.form->DBGrid1;
    ASSERT_EQ(grid->Columns().Count(), 6);
    // zeta has two rows, and "order lines" is empty.
    EXPECT_EQ(grid->rowCountText(), "2");
    EXPECT_EQ(b.form->DBGrid2->rowCountText(), "0");
    // The title click orders the query by NAME through indexFieldNames, bringing the second row to
    // the top.
    grid->TitleClick(grid->Columns().byFieldName("NAME"));
    EXPECT_EQ(DM->quTblSrc.indexFieldNames(), "NAME");
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 1)).toString(), "Eva");
    // A second click on the same title puts the first row back on top.
    grid->TitleClick(grid->Columns().byFieldName("NAME"));
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 1)).toString(), QStringLiteral("Ján"));
    grid->Columns().byFieldName("NOTE")->setWidth(400);
    // autoFitAll narrows the 400 wide NOTE column to fit its content.
    grid->autoFitAll();
    EXPECT_LT(grid->Columns().byFieldName("NOTE")->Width(), 400);
    // Another table: new columns, no arrow, no order carried over.
    pick(b.form->ComboBox2, "alpha");
    // No column of the new table keeps a sort arrow.
    EXPECT_EQ(grid->lastSortColumn(), nullptr);
    EXPECT_EQ(DM->quTblSrc.indexFieldNames(), "");
    ASSERT_EQ(grid->Columns().Count(), 1);
    EXPECT_EQ(grid->Columns()[0]->FieldName, "A");
    EXPECT_TRUE(b.prompts.shown.empty());
}
