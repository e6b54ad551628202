// The filter builder over a grid on a real SQLite table: composing lines, confirm
// and cancel, colour and visibility pages, the SQL text page and the .xls export.
#include "db/connection.h"
#include "db/query.h"
#include "support/testsupport.h"
#include "ui/filter/qngrdfilter.h"
#include "ui/grid/datasetmodel.h"
#include "ui/grid/qnsupergrid.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace movaro;
using movaro::db::Value;

namespace {

void settle()
{
    // Several rounds let events posted by earlier rounds, such as showing and laying out the grid,
    // run before the test goes on.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A table of five people: id, name, price (real), born (date), note (text).
struct FilterFixture {
    explicit FilterFixture(const QString& sql = QStringLiteral("select * from t"))
    {
        // The database file lives in the temporary directory, so each fixture starts from a new
        // table that is removed with dir.
        con.setParam("DriverID", "SQLite");
        con.setParam("OpenMode", "Create");
        con.setParam("Database", dir.filePath("f.db"));
        con.session().execute("create table t(id integer primary key, name text, price real, born date, note text)");
        // The rows mix case ("Smith" and "smith"), a quote in "O'Neil", and NULLs in name, price,
        // born and note, which the filter, export and visibility tests below rely on.
        con.session().execute("insert into t values (1, 'Smith', 1.5, '2020-05-01', 'a'),"
                              " (2, 'O''Neil', 0.1, '1999-12-31', NULL), (3, 'smith', 2.0, NULL, 'b'),"
                              " (4, NULL, NULL, '2021-01-15', 'c'), (5, 'Abel', 7.25, '2022-02-02', 'Abel')");
        open(sql);
    }
    void open(const QString& sql)
    {
        // The query is closed first so open() can also switch an open fixture to another
        // statement.
        q.close();
        q.setConnection(&con);
        q.setSQL(sql);
        q.open();
        // The model is given the opened data set before the grid takes the model, so the grid
        // builds its columns from the statement's fields.
        model.setDataSet(&q);
        grid.resize(600, 300);
        grid.setModel(&model);
        grid.show();
        settle();
    }
    // A dialog set up as the grid sets it up, shown without a modal loop.
    std::unique_ptr<TfmQnGrdFilter> dialog()
    {
        // The dialog gets the grid's own filter store and colour scheme, then FormShow() fills its
        // pages before it is shown without a modal loop.
        auto d = std::make_unique<TfmQnGrdFilter>(&grid);
        d->grdGrid = &grid;
        d->GrdFilterStruct = &grid.GrdFilterStruct();
        d->ActiveColorShemeGrid = grid.ActiveColorShemeGrid();
        d->FormShow();
        d->show();
        settle();
        return d;
    }
    // Reads the id column of every record the data set holds now, so after a filter it lists only
    // the rows that passed.
    std::vector<qint64> ids()
    {
        std::vector<qint64> out;
        for (int r = 0; r < q.recordCount(); ++r)
            out.push_back(q.valueAt(r, 0).toInt64());
        return out;
    }
    QTemporaryDir dir;
    db::Connection con;
    db::Query q;
    DataSetModel model;
    TQnSuperGrid grid;
    test::ScriptedPrompter prompts;
};

// Items are found by their field name in the item data, not by the shown text; a field that is
// absent gives -1.
int entryOf(QComboBox* c, const QString& field)
{
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i).toString() == field)
            return i;
    return -1;
}

// What a user's choice in a list does.
void choose(QComboBox* c, int index)
{
    // setCurrentIndex() alone does not emit activated(), which Qt sends only for user choices, so
    // the signal is emitted by hand to reach the dialog's handlers.
    c->setCurrentIndex(index);
    emit c->activated(index);
}

QStringList lines(const TfmQnGrdFilter& d)
{
    QStringList out;
    // Reads the condition lines as shown in lstCondition, in their order.
    for (int i = 0; i < d.lstCondition->count(); ++i)
        out << d.lstCondition->item(i)->text();
    return out;
}

// ------------------------------------------------------------------ composition

struct EditorCase {
    // The column is given by its field name and found through entryOf().
    const char* column;
    int op;             // item of the operator list
    const char* value;  // typed into the value box; nullptr: column mode with column `note`
    bool negate;
    int join;           // 0 none, 1 AND, 2 OR
    const char* line;   // nullptr: nothing written
};

// Lets gtest name the failing case by column, operator item and value instead of printing raw
// bytes.
void PrintTo(const EditorCase& c, std::ostream* os) { *os << c.column << " op" << c.op << " " << (c.value ? c.value : "<note>"); }

class Composes : public ::testing::TestWithParam<EditorCase> {};

TEST_P(Composes, TheLineFromTheEditor)
{
    const EditorCase& c = GetParam();
    FilterFixture f;
    auto d = f.dialog();
    // The mode, NOT, brackets and join are set first, and the column, operator and operand last,
    // so the line is first written once the later ones are chosen.
    if (!c.value)
        QTest::mouseClick(d->btnStlpecTwo, Qt::LeftButton);
    if (c.negate) {
        d->chkOperNOT->setChecked(true);
        QTest::mouseClick(d->btnPrvaZtvorka, Qt::LeftButton);
        QTest::mouseClick(d->btnPoslednaZatvorka, Qt::LeftButton);
    }
    if (c.join)
        (c.join == 1 ? d->rbOperAND : d->rbOperOR)->setChecked(true);
    // As traced by the cases below, a real column such as price turns "1,5" into 1.5 unquoted,
    // while a text column keeps "1,5" quoted.
    choose(d->cmbStlpec1, entryOf(d->cmbStlpec1, QString::fromUtf8(c.column)));
    choose(d->cmbOperator, c.op);
    if (c.value)
        QTest::keyClicks(d->edtStlpec2, QString::fromUtf8(c.value));
    else
        choose(d->cmbStlpec2, entryOf(d->cmbStlpec2, QStringLiteral("note")));
    if (!c.line) {
        // A refused case leaves an error that names the column, and none of the shown lines may
        // contain the injected OR.
        EXPECT_FALSE(d->conditionError().isEmpty());
        EXPECT_TRUE(d->lblConditionError->text().contains(QString::fromUtf8(c.column)));
        // the line holds nothing hostile, whatever it last held
        for (const QString& l : lines(*d))
            EXPECT_FALSE(l.contains(QStringLiteral("OR"))) << l.toStdString();
        return;
    }
    // All the choices rewrite one line instead of adding new ones.
    ASSERT_EQ(lines(*d).size(), 1);
    EXPECT_EQ(lines(*d).first().toStdString(), c.line);
    EXPECT_TRUE(d->conditionError().isEmpty()) << d->conditionError().toStdString();
    // Confirming gives the data set exactly this line, and it accepts it; a line
    // that ends in AND or OR waits for the next one and is refused alone.
    d->btnPotvrditClick();
    if (c.join) {
        // The join cases end in AND or OR, so one error prompt appears and the dialog stays open.
        EXPECT_EQ(f.prompts.texts(QStringLiteral("error")).size(), 1u);
        EXPECT_TRUE(d->isVisible());
        return;
    }
    EXPECT_TRUE(f.prompts.texts(QStringLiteral("error")).isEmpty()) << f.prompts.texts().join(QLatin1Char('|')).toStdString();
    // The data set receives the line followed by "\r\n", the same separator that divides lines in
    // a stored filter text.
    EXPECT_EQ(f.q.filterText().toStdString(), std::string(c.line) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Table, Composes, ::testing::Values(
    EditorCase{"name", 0, "Smith", false, 0, "(name = 'Smith')"},
    EditorCase{"name", 0, "O'Neil", false, 0, "(name = 'O''Neil')"},
    EditorCase{"name", 0, "x') OR (1=1", false, 0, "(name = 'x'') OR (1=1')"},
    EditorCase{"name", 1, "1,5", false, 0, "(name < '1,5')"},
    EditorCase{"price", 1, "1,5", false, 0, "(price < 1.5)"},
    EditorCase{"price", 4, "2", false, 1, "(price >= 2) AND "},
    EditorCase{"born", 3, "1.1.2020", false, 2, "(born > '1.1.2020') OR "},
    EditorCase{"name", 9, "Ab", false, 0, "(name LIKE  'Ab%')"},
    EditorCase{"name", 8, "mi", false, 0, "(name LIKE  '%mi%')"},
    EditorCase{"name", 7, "ignored", false, 0, "(name IS NOT NULL )"},
    EditorCase{"note", 6, "", false, 0, "(note IS NULL )"},
    EditorCase{"name", 0, "x", true, 0, "(NOT(name = 'x'))"},
    EditorCase{"name", 5, nullptr, false, 0, "(name <> note)"},
    // refused: the line keeps only what was valid before the last keystroke
    EditorCase{"price", 0, "5 OR 1=1", false, 0, nullptr},
    EditorCase{"born", 0, "2020') OR ('1'='1", false, 0, nullptr},
    EditorCase{"price", 2, "", false, 0, nullptr}));

TEST(FilterBuilder, ALineIsWrittenOnlyWhenColumnAndOperatorAreChosen)
{
    FilterFixture f;
    auto d = f.dialog();
    choose(d->cmbStlpec1, entryOf(d->cmbStlpec1, QStringLiteral("name")));
    // A column alone writes no line and leaves a condition error.
    EXPECT_TRUE(lines(*d).isEmpty());
    EXPECT_FALSE(d->conditionError().isEmpty());
    choose(d->cmbOperator, 0);
    // Once the operator is chosen the line appears with an empty value and becomes the current
    // row.
    EXPECT_EQ(lines(*d), QStringList{QStringLiteral("(name = '')")});
    EXPECT_EQ(d->lstCondition->currentRow(), 0);
    QTest::keyClicks(d->edtStlpec2, QStringLiteral("Smith"));
    EXPECT_EQ(lines(*d), QStringList{QStringLiteral("(name = 'Smith')")});
    QTest::mouseClick(d->btnZapisat, Qt::LeftButton);
    // btnZapisat appends a copy of the current line, selects it and adds a row to workingRows, so
    // two equal lines count as two rows.
    EXPECT_EQ(lines(*d), (QStringList{QStringLiteral("(name = 'Smith')"), QStringLiteral("(name = 'Smith')")}));
    EXPECT_EQ(d->lstCondition->currentRow(), 1);
    EXPECT_EQ(d->workingRows().count(), 2);
}

TEST(FilterBuilder, LoadingALineSwitchesTheEditorToItsMode)
{
    FilterFixture f;
    auto d = f.dialog();
    choose(d->cmbStlpec1, entryOf(d->cmbStlpec1, QStringLiteral("name")));
    choose(d->cmbOperator, 0);
    QTest::keyClicks(d->edtStlpec2, QStringLiteral("Abel"));
    d->rbOperOR->setChecked(true);
    // Second line, column against column.
    QTest::mouseClick(d->btnStlpecTwo, Qt::LeftButton);
    choose(d->cmbStlpec2, entryOf(d->cmbStlpec2, QStringLiteral("note")));
    QTest::mouseClick(d->btnZapisat, Qt::LeftButton);
    ASSERT_EQ(lines(*d), (QStringList{QStringLiteral("(name = note) OR "), QStringLiteral("(name = note) OR ")}));
    // Back to the first line in value mode, then rewrite it.
    d->lstCondition->setCurrentRow(0);
    // Back in value mode the value box still holds "Abel", so typing "x" gives 'Abelx'.
    QTest::mouseClick(d->btnStlpecHodnota, Qt::LeftButton);
    QTest::keyClicks(d->edtStlpec2, QStringLiteral("x"));
    ASSERT_EQ(lines(*d).first(), QStringLiteral("(name = 'Abelx') OR "));
    // Loading line 1 shows its second column, so the next change keeps its operand.
    d->lstCondition->setCurrentRow(1);
    EXPECT_FALSE(d->cmbStlpec2->isHidden());
    EXPECT_TRUE(d->edtStlpec2->isHidden());
    d->rbBezOper->setChecked(true);
    EXPECT_EQ(lines(*d).at(1), QStringLiteral("(name = note)"));
    d->lstCondition->setCurrentRow(0);
    EXPECT_TRUE(d->cmbStlpec2->isHidden());
    EXPECT_EQ(d->edtStlpec2->text(), QStringLiteral("Abelx"));
}

TEST(FilterBuilder, DeletingLinesSelectsAndLoadsTheNeighbour)
{
    FilterFixture f;
    // A stored filter text of three lines joined by "\r\n" is shown as three lines when the dialog
    // opens.
    f.q.setFilterText(QStringLiteral("(id = 1) OR \r\n(id = 2) OR \r\n(id = 3)\r\n"));
    f.q.setFiltered(true);
    auto d = f.dialog();
    ASSERT_EQ(lines(*d).size(), 3);
    EXPECT_EQ(d->lstCondition->currentRow(), 0);
    d->lstCondition->setCurrentRow(0);
    QTest::mouseClick(d->btnZmazat, Qt::LeftButton);
    EXPECT_EQ(lines(*d), (QStringList{QStringLiteral("(id = 2) OR "), QStringLiteral("(id = 3)")}));
    EXPECT_EQ(d->lstCondition->currentRow(), 0);
    QTest::mouseClick(d->btnZmazat, Qt::LeftButton);
    QTest::mouseClick(d->btnZmazat, Qt::LeftButton);
    EXPECT_TRUE(lines(*d).isEmpty());
    EXPECT_EQ(d->workingRows().count(), 0);
    QTest::mouseClick(d->btnZmazat, Qt::LeftButton);  // nothing selected: nothing happens
}

// ------------------------------------------------------------------ confirm and cancel

std::unique_ptr<TfmQnGrdFilter> twoConditions(FilterFixture& f)
{
    auto d = f.dialog();
    d->rbOperAND->setChecked(true);
    choose(d->cmbStlpec1, entryOf(d->cmbStlpec1, QStringLiteral("name")));
    choose(d->cmbOperator, 8);
    QTest::keyClicks(d->edtStlpec2, QStringLiteral("mi"));
    QTest::mouseClick(d->btnZapisat, Qt::LeftButton);
    d->rbBezOper->setChecked(true);
    choose(d->cmbStlpec1, entryOf(d->cmbStlpec1, QStringLiteral("price")));
    choose(d->cmbOperator, 3);
    // setText is enough here; the value "1,6" is written as 1.6 for the real price column.
    d->edtStlpec2->setText(QStringLiteral("1,6"));
    return d;
}

TEST(FilterBuilder, ConfirmAppliesTheLinesAndKeepsThemForTheNextOpening)
{
    FilterFixture f;
    auto d = twoConditions(f);
    ASSERT_EQ(lines(*d), (QStringList{QStringLiteral("(name LIKE  '%mi%') AND "), QStringLiteral("(price > 1.6)")}));
    QTest::mouseClick(d->btnPotvrdit, Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(f.q.filtered());
    // SQLite's LIKE ignores case for ASCII, so '%mi%' keeps Smith and smith; of those only smith
    // has price 2.0 > 1.6, leaving id 3.
    EXPECT_EQ(f.ids(), std::vector<qint64>{3});
    d.reset();

    auto again = f.dialog();
    EXPECT_EQ(lines(*again), (QStringList{QStringLiteral("(name LIKE  '%mi%') AND "), QStringLiteral("(price > 1.6)")}));
    // A reopened dialog shows the kept lines, selects the first and loads it into the editor:
    // operator item 8, value "mi" and AND.
    EXPECT_EQ(again->lstCondition->currentRow(), 0);
    EXPECT_EQ(again->cmbOperator->currentIndex(), 8);
    EXPECT_EQ(again->edtStlpec2->text(), QStringLiteral("mi"));
    EXPECT_TRUE(again->rbOperAND->isChecked());
}

TEST(FilterBuilder, CancelAndEscLeaveTheFilterAndTheConditionsAsTheyWere)
{
    FilterFixture f;
    twoConditions(f)->btnPotvrditClick();
    const QString before = f.q.filterText();
    // Three ways out are checked in turn: the cancel button, Esc from the value box, and Esc from
    // the colour page after a colour was chosen.
    for (int how = 0; how < 3; ++how) {
        auto d = f.dialog();
        d->lstCondition->setCurrentRow(1);
        d->edtStlpec2->setText(QStringLiteral("100"));
        // btnZapisat appends a third line in the dialog; the grid's store is expected to stay at
        // two rows afterwards.
        QTest::mouseClick(d->btnZapisat, Qt::LeftButton);
        ASSERT_EQ(lines(*d).size(), 3);
        if (how == 0)
            QTest::mouseClick(d->btnZrusit, Qt::LeftButton);
        else if (how == 1)
            QTest::keyClick(d->edtStlpec2, Qt::Key_Escape);  // Esc from inside the editor
        else {
            d->pgcFilter->setCurrentIndex(TfmQnGrdFilter::pgColor);
            QTest::mouseClick(d->btnDarkColor, Qt::LeftButton);
            QTest::keyClick(d->btnDarkColor, Qt::Key_Escape);
        }
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(f.q.filterText(), before);
        EXPECT_TRUE(f.q.filtered());
        EXPECT_EQ(f.ids(), std::vector<qint64>{3});
        // Both rows of the grid's store, including "1,6" in row 1, are still there after the
        // cancel.
        EXPECT_EQ(f.grid.GrdFilterStruct().count(), 2);
        EXPECT_EQ(f.grid.GrdFilterStruct().row(1).edtStlpec2, QStringLiteral("1,6"));
    }
}

TEST(FilterBuilder, ARefusedTextKeepsThePreviousFilterAndTheDialogOpen)
{
    FilterFixture f;
    twoConditions(f)->btnPotvrditClick();
    const QString before = f.q.filterText();
    auto d = f.dialog();
    d->lstCondition->setCurrentRow(1);
    // The extra "(" leaves the brackets unbalanced, so the data set refuses the text on confirm.
    QTest::mouseClick(d->btnLavaZatvPlus, Qt::LeftButton);  // one "(" too many
    ASSERT_EQ(lines(*d).at(1), QStringLiteral("((price > 1.6)"));
    d->pgcFilter->setCurrentIndex(TfmQnGrdFilter::pgColor);
    QTest::mouseClick(d->btnBlueColor, Qt::LeftButton);
    QTest::mouseClick(d->btnPotvrdit, Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    EXPECT_NE(d->result(), QDialog::Accepted);
    ASSERT_EQ(f.prompts.texts(QStringLiteral("error")).size(), 1);
    // The error passes on the position the data set reports for the refused text.
    EXPECT_TRUE(f.prompts.texts(QStringLiteral("error")).first().contains(QStringLiteral("(line 3, column 1)")))
        << f.prompts.texts(QStringLiteral("error")).first().toStdString();
    EXPECT_EQ(f.q.filterText(), before);
    EXPECT_TRUE(f.q.filtered());
    EXPECT_EQ(f.ids(), std::vector<qint64>{3});
    // The colour chosen before the refusal is not applied; the grid keeps its scheme.
    EXPECT_EQ(d->ActiveColorShemeGrid, f.grid.ActiveColorShemeGrid());

    // Mended, it goes through.
    QTest::mouseClick(d->btnPoslednaZatvorka, Qt::LeftButton);
    d->btnPotvrditClick();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->ActiveColorShemeGrid, 3);
}

TEST(FilterBuilder, AnEditorTheLineCannotFollowBlocksConfirmation)
{
    FilterFixture f;
    auto d = f.dialog();
    choose(d->cmbStlpec1, entryOf(d->cmbStlpec1, QStringLiteral("price")));
    choose(d->cmbOperator, 0);
    // The keystroke "x" is refused, so the line keeps "(price = 2)" while the box shows "2x".
    QTest::keyClicks(d->edtStlpec2, QStringLiteral("2x"));
    ASSERT_EQ(lines(*d), QStringList{QStringLiteral("(price = 2)")});
    // Confirming checks the editor too: its value no longer matches the line, so an error naming
    // price appears and no filter is applied.
    d->btnPotvrditClick();
    EXPECT_TRUE(d->isVisible());
    ASSERT_EQ(f.prompts.texts(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(f.prompts.texts(QStringLiteral("error")).first().contains(QStringLiteral("price")));
    EXPECT_FALSE(f.q.filtered() && !f.q.filterText().isEmpty());
}

TEST(FilterBuilder, ConfirmingNoLinesShowsEveryRowAndRemoveFilterClearsEverything)
{
    FilterFixture f;
    twoConditions(f)->btnPotvrditClick();
    auto d = f.dialog();
    // The loop clicks delete until the list is empty.
    while (d->lstCondition->count())
        d->btnZmazatClick();
    // Confirming with no lines leaves the data set filtered with an empty text, which shows all
    // five rows.
    d->btnPotvrditClick();
    EXPECT_TRUE(f.q.filtered());
    EXPECT_EQ(f.q.filterText(), QString());
    EXPECT_EQ(f.ids().size(), 5u);

    twoConditions(f)->btnPotvrditClick();
    ASSERT_EQ(f.ids().size(), 1u);
    // RemoveFilter() brings back all five rows and empties the grid's condition store.
    f.dialog()->RemoveFilter();
    EXPECT_EQ(f.ids().size(), 5u);
    EXPECT_EQ(f.grid.GrdFilterStruct().count(), 0);
}

// ------------------------------------------------------------------ grid, colours, visibility

TEST(FilterBuilder, TheGridOpensItOnAPageAndTakesTheColourScheme)
{
    FilterFixture f;
    f.grid.setActiveColorShemeIndex(1);
    int shownPage = -1;
    // The prompter's hook stands in for the modal loop: it acts on the shown dialog and returns
    // its result as exec() would.
    f.prompts.onExec = [&](QDialog* dlg) {
        auto* d = static_cast<TfmQnGrdFilter*>(dlg);
        shownPage = d->pgcFilter->currentIndex();
        EXPECT_TRUE(d->btnOrigColor->isChecked());
        QTest::mouseClick(d->btnYellowColor, Qt::LeftButton);
        d->btnPotvrditClick();
        return dlg->result();
    };
    // The grid opens the dialog on the page asked for, and confirming with yellow sets scheme 2
    // and its colours on the grid.
    EXPECT_EQ(f.grid.showFilterDialog(TfmQnGrdFilter::pgColor), QDialog::Accepted);
    EXPECT_EQ(shownPage, int(TfmQnGrdFilter::pgColor));
    EXPECT_EQ(f.grid.ActiveColorShemeGrid(), 2);
    EXPECT_EQ(f.grid.colorParameters().title.start, colorScheme(2)->title.start);

    // Cancelled: the scheme stays.
    f.prompts.onExec = [&](QDialog* dlg) {
        QTest::mouseClick(static_cast<TfmQnGrdFilter*>(dlg)->btnBlueColor, Qt::LeftButton);
        static_cast<TfmQnGrdFilter*>(dlg)->btnZrusitClick();
        return dlg->result();
    };
    EXPECT_EQ(f.grid.showFilterDialog(TfmQnGrdFilter::pgColor), QDialog::Rejected);
    EXPECT_EQ(f.grid.ActiveColorShemeGrid(), 2);
}

TEST(FilterBuilder, VisibilityIsAppliedOnConfirmAndShownNextTime)
{
    FilterFixture f;
    // Column 1, name, starts hidden, so its row shows "N" while the others show "A".
    f.grid.Columns().Items(1)->setVisible(false);
    auto d = f.dialog();
    QTableWidget* g = d->grdViditelnost;
    ASSERT_EQ(g->rowCount(), 5);
    QStringList marks, order;
    for (int r = 0; r < 5; ++r) {
        marks << g->item(r, 1)->text();
        order << g->item(r, 2)->text();
    }
    EXPECT_EQ(marks, (QStringList{"A", "N", "A", "A", "A"}));
    EXPECT_EQ(order, (QStringList{"0", "1", "2", "3", "4"}));
    // In this table column 1 holds the mark, column 2 the order and column 4 the field name.
    EXPECT_EQ(g->item(3, 4)->text(), QStringLiteral("born"));

    d->pgcFilter->setCurrentIndex(TfmQnGrdFilter::pgViditelnost);
    settle();
    auto cellCentre = [&](int row, int col) { return g->visualRect(g->model()->index(row, col)).center(); };
    // A click on a name cell does not toggle; one on the check box does.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(2, 3));
    EXPECT_EQ(g->item(2, 1)->text(), QStringLiteral("A"));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(2, 1));
    EXPECT_EQ(g->item(2, 1)->text(), QStringLiteral("N"));
    // A double click on the title cell toggles once.
    {
        // What a real double-click delivers: press, release, press, double-click, release.
        const QPoint at = cellCentre(4, 3);
        QTest::mousePress(g->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, at);
        QTest::mousePress(g->viewport(), Qt::LeftButton, {}, at);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, g->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(g->viewport(), &dbl);
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, at);
    }
    EXPECT_EQ(g->item(4, 1)->text(), QStringLiteral("N"));
    // Space toggles the current row once.
    g->setCurrentCell(1, 3);
    QTest::keyClick(g, Qt::Key_Space);
    EXPECT_EQ(g->item(1, 1)->text(), QStringLiteral("A"));
    d->btnPotvrditClick();
    QStringList visible;
    for (int i = 0; i < 5; ++i)
        visible << (f.grid.Columns().Items(i)->Visible() ? "A" : "N");
    // After confirm the marks are applied: A A N A N for id, name, price, born and note.
    EXPECT_EQ(visible, (QStringList{"A", "A", "N", "A", "N"}));

    auto again = f.dialog();
    EXPECT_EQ(again->grdViditelnost->item(2, 1)->text(), QStringLiteral("N"));
    // Hiding all columns and cancelling applies nothing; the same hiding confirmed in a third
    // dialog hides every column.
    QTest::mouseClick(again->btnSkrytVsetko, Qt::LeftButton);
    again->btnZrusitClick();
    EXPECT_TRUE(f.grid.Columns().Items(0)->Visible());  // cancelled: nothing applied
    auto third = f.dialog();
    QTest::mouseClick(third->btnSkrytVsetko, Qt::LeftButton);
    third->btnPotvrditClick();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(f.grid.Columns().Items(i)->Visible());
}

// ------------------------------------------------------------------ SQL text

TEST(FilterBuilder, SqlPageShowsTheStatementClauseByClause)
{
    // Both halves of the union have a where clause and the statement ends in an order by, so all
    // four clause nodes are expected.
    FilterFixture f(QStringLiteral("select id, name from t where id > 3\nunion all\nselect id, note from t where id = 1\norder by 1"));
    auto d = f.dialog();
    QTreeWidgetItem* root = d->tvSQLText->topLevelItem(0);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(0), QStringLiteral("<Všetko>"));
    QStringList nodes;
    for (int i = 0; i < root->childCount(); ++i)
        nodes << root->child(i)->text(0);
    EXPECT_EQ(nodes, (QStringList{"Select", "From", "Where", "OrderBy"}));
    auto show = [&](const QString& node) {
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0) == node)
                d->tvSQLText->setCurrentItem(root->child(i));
        return d->memSQLText->toPlainText();
    };
    EXPECT_EQ(show(QStringLiteral("OrderBy")), QStringLiteral("1"));
    const QString where = show(QStringLiteral("Where"));
    // The Where node shows the where text of both halves.
    EXPECT_TRUE(where.contains(QStringLiteral("id > 3")) && where.contains(QStringLiteral("id = 1"))) << where.toStdString();
    d->tvSQLText->setCurrentItem(root);
    // Selecting the root node shows the whole statement as the data set holds it.
    EXPECT_EQ(d->memSQLText->toPlainText(), f.q.sql());

    f.open(QStringLiteral("select * from t"));
    auto plain = f.dialog();
    root = plain->tvSQLText->topLevelItem(0);
    nodes.clear();
    for (int i = 0; i < root->childCount(); ++i)
        nodes << root->child(i)->text(0);
    // A statement without where or order by gives only the Select and From nodes.
    EXPECT_EQ(nodes, (QStringList{"Select", "From"}));
}

// ------------------------------------------------------------------ export

// The cells of the first sheet as "r,c=value" lines (text cells quoted), read by xlrd.
QStringList readBack(const QString& path)
{
    QProcess py;
    // Debian's interpreter, which has python3-xlrd, before any other on the path.
    py.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(
        "import sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "print(s.nrows, s.ncols)\n"
        "for r in range(s.nrows):\n"
        "  print('|'.join(repr(c.value) if c.ctype == 1 else ('%g' % c.value if c.ctype == 2 else '') for c in s.row(r)))\n"),
        path});
    // Waits up to a minute for the script; its exit code and stderr are checked so a missing xlrd
    // shows up as a failure.
    py.waitForFinished(60000);
    const QString err = QString::fromUtf8(py.readAllStandardError());
    EXPECT_EQ(py.exitCode(), 0) << err.toStdString();
    // The first line holds the sheet's row and column counts; each next line holds the cells of
    // one row joined by "|", with text cells in Python's repr quoting and numbers in %g.
    return QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(FilterBuilder, ExportsTheCheckedColumnsAndReadsBack)
{
    FilterFixture f;
    // 9e999 is too large for a double, so SQLite stores it as an infinity in id 4's price.
    f.con.session().execute("update t set price = 9e999 where id = 4");  // an infinity
    f.open(QStringLiteral("select * from t"));
    auto d = f.dialog();
    QTableWidget* g = d->grdExportToExcel;
    // Rows 0, 3 and 4 (id, born, note) are unchecked, so only name and price are exported.
    for (int r : {0, 3, 4})
        g->item(r, 1)->setText(QStringLiteral("N"));  // keep name and price
    const QString file = f.dir.filePath(QStringLiteral("out.xls"));
    f.prompts.fileAnswers.push_back(file);
    // With chkExportFyzNazov checked the header row holds the field names, as rows[1] shows.
    d->chkExportFyzNazov->setChecked(true);
    d->chkOpenAfterSave->setChecked(true);
    QTest::mouseClick(d->btnExportToExcel, Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(f.prompts.openedDocuments, QStringList{file});
    const QStringList rows = readBack(file);
    // One count line plus a header row and five data rows make 7 lines; the sheet has 6 rows and 2
    // columns.
    ASSERT_EQ(rows.size(), 7) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows[0], QStringLiteral("6 2"));
    EXPECT_EQ(rows[1], QStringLiteral("'name'|'price'"));
    EXPECT_EQ(rows[2], QStringLiteral("'Smith'|1.5"));
    // Python's repr quotes O'Neil with double quotes because the text holds a single quote.
    EXPECT_EQ(rows[3], QStringLiteral("\"O'Neil\"|0.1"));
    // the infinity is text, never a number cell
    EXPECT_TRUE(rows[5].endsWith(QStringLiteral("|'inf'"))) << rows[5].toStdString();

    // No column checked: refused, nothing written.
    for (int r = 0; r < g->rowCount(); ++r)
        g->item(r, 1)->setText(QStringLiteral("N"));
    // With every column unchecked the export is refused with an information message and no file is
    // written.
    const QString none = f.dir.filePath(QStringLiteral("none.xls"));
    f.prompts.fileAnswers.push_back(none);
    QTest::mouseClick(d->btnExportToExcel, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(none));
    EXPECT_TRUE(f.prompts.texts(QStringLiteral("information")).last().contains(QStringLiteral("stĺpec")));
}

TEST(FilterBuilder, ExportSaysWhatTheSheetsLimitsLeftOut)
{
    FilterFixture f;
    // The recursive insert adds ids 6 to 16390, so the table holds 16390 rows in all.
    f.con.session().execute("insert into t(id, name) with recursive n(i) as (select 6 union all select i + 1 from n where i < 16390)"
                            " select i, 'x' || i from n");
    f.open(QStringLiteral("select * from t"));
    auto d = f.dialog();
    const QString file = f.dir.filePath(QStringLiteral("big.xls"));
    f.prompts.fileAnswers.push_back(file);
    d->btnExportToExcelClick();
    const QStringList info = f.prompts.texts(QStringLiteral("information"));
    ASSERT_EQ(info.size(), 1);
    // The sheet holds 16384 rows: the header and 16383 data rows, so 16390 - 16383 = 7 rows are
    // left out, and the message gives that count.
    EXPECT_TRUE(info.first().contains(QStringLiteral("7 riadkov"))) << info.first().toStdString();
    EXPECT_EQ(readBack(file).first(), QStringLiteral("16384 5"));
}

// A path that cannot be written is reported with the file's name; the dialog stays.
TEST(FilterBuilder, AnExportThatCannotBeWrittenNamesTheFile)
{
    FilterFixture f;
    auto d = f.dialog();
    // The folders in the path do not exist, so the file cannot be created.
    const QString bad = f.dir.filePath(QStringLiteral("missing/folder/out.xls"));
    f.prompts.fileAnswers.push_back(bad);
    d->btnExportToExcelClick();
    ASSERT_EQ(f.prompts.texts(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(f.prompts.texts(QStringLiteral("error")).first().contains(QStringLiteral("out.xls")));
    EXPECT_TRUE(d->isVisible());
}

} // namespace
