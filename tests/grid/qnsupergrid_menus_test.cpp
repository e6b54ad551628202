// The grid's context menus as a user meets them: the corner cell's title menu,
// the data cell's menu and its quick filters, the clipboard keys and the row count.
#include "db/filtercondition.h"
#include "grid/gridfixture.h"
#include "ui/filter/qngrdfilter.h"
#include "ui/grid/qngrdfind.h"
#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <gtest/gtest.h>

using namespace movaro;
using movaro::db::Value;

namespace {

using test::GridFixture;

QString u(const char* s) { return QString::fromUtf8(s); }

// Returns the first action with that object name, or nullptr. Callers dereference the result
// directly, so a missing item crashes the test instead of failing it.
QAction* item(QMenu* m, const char* name)
{
    for (QAction* a : m->actions())
        if (a->objectName() == QLatin1String(name))
            return a;
    return nullptr;
}

// Right-clicks data cell (row, section) as a user would; returns the menu it opened.
QMenu* rightClick(GridFixture& f, int row, int section)
{
    const QRect r = f.grid.visualRect(f.model.index(row, section));
    QTest::mouseClick(f.grid.viewport(), Qt::RightButton, {}, r.center());
    GridFixture::settle();
    // This is the grid's stored pointer: if the click opened no menu, it is the earlier one, which
    // the closed-data-set test relies on.
    return f.grid.pmCellPopupMenu();
}

QMenu* cornerClick(GridFixture& f)
{
    // The first QAbstractButton child is taken to be the corner cell. nullptr means no corner, and
    // callers then fail on their ASSERT_TRUE(m).
    QWidget* corner = f.grid.findChild<QAbstractButton*>();
    if (!corner)
        return nullptr;
    // (3, 3) is just inside the button's top-left corner, so the click lands on it whatever its
    // size.
    QTest::mouseClick(corner, Qt::LeftButton, {}, QPoint(3, 3));
    GridFixture::settle();
    return f.grid.pmTitlePopupMenu();
}

QStringList ids(const GridFixture& f) { return f.column(0); }

} // namespace

TEST(QnSuperGridMenus, TitleMenuHasTheItemsInOrderAndOneCheckedItemPerColumn)
{
    GridFixture f;
    // Hiding column 2 (flag) is what makes its item below the one unchecked column entry.
    f.grid.Columns()[2]->setVisible(false);
    QMenu* m = cornerClick(f);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->isVisible());
    // tag and groupIndex are dynamic properties read back by name: command items carry 1 and 1,
    // column items 7 and 7.
    struct Want { QString caption; const char* name; int tag; int group; bool checkable; bool checked; };
    const Want want[] = {
        {u("Hľadať Podľa...") + QString(15, ' ') + "CTRL+F", "mnuMenuItem_Find", 1, 1, false, false},
        {u("Nastaviť Filter..."), "mnuMenuItem_FilterSetting", 1, 1, false, false},
        {u("Zrušiť Filter"), "mnuMenuItem_RemoveFilter", 1, 1, false, false},
        {u("Nastaviť Farebnú Schému"), "mnuMenuItem_ColorSetting", 1, 1, false, false},
        {u("Nastaviť Viditeľnosť Stĺpcov"), "mnuMenuItem_SetLengthColumns", 1, 1, false, false},
        {u("Export do Excelu"), "mnuExportToExcel", 1, 1, false, false},
        {u("Automatická Dĺžka Stĺpcov"), "mnuMenuItem_AutoLengthColumns", 1, 1, false, false},
        {u("Počet riadkov"), "mnuMenuItem_ViewRecordsCount", 1, 1, false, false},
        {QString(), "mnuMenuItem_Separator", 1, 1, false, false},
        {"id", "mnuMenuItem_id", 7, 7, true, true},
        {"name", "mnuMenuItem_name", 7, 7, true, true},
        {"flag", "mnuMenuItem_flag", 7, 7, true, false},
        {"note", "mnuMenuItem_note", 7, 7, true, true},
    };
    const QList<QAction*> actions = m->actions();
    ASSERT_EQ(actions.size(), int(std::size(want)));
    for (int i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actions[i]->text(), want[i].caption);
        EXPECT_EQ(actions[i]->objectName(), want[i].name);
        EXPECT_EQ(actions[i]->property("tag").toInt(), want[i].tag);
        EXPECT_EQ(actions[i]->property("groupIndex").toInt(), want[i].group);
        EXPECT_EQ(actions[i]->isCheckable(), want[i].checkable);
        EXPECT_EQ(actions[i]->isChecked(), want[i].checked);
        EXPECT_TRUE(actions[i]->shortcut().isEmpty());
    }
    EXPECT_TRUE(actions[8]->isSeparator());
    // The menu is parented to the grid's parent widget when there is one, otherwise to the grid
    // itself.
    EXPECT_EQ(m->parent(), f.grid.parentWidget() ? static_cast<QObject*>(f.grid.parentWidget()) : &f.grid);
    m->close();

    // Each opening builds the menu anew; the earlier one goes.
    QPointer<QMenu> first = m;
    QMenu* again = cornerClick(f);
    EXPECT_NE(again, first.data());
    QTest::qWait(20);
    EXPECT_TRUE(first.isNull());
    again->close();
}

TEST(QnSuperGridMenus, ColumnItemTogglesItsColumnAndTheMenuStaysOpenWhileCommandsCloseIt)
{
    GridFixture f;
    QMenu* m = cornerClick(f);
    ASSERT_TRUE(m && m->isVisible());
    QAction* name = item(m, "mnuMenuItem_name");
    ASSERT_TRUE(name);
    // Clicking at the item's geometry goes through the menu's own mouse handling, unlike
    // trigger().
    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(name).center());
    GridFixture::settle();
    EXPECT_TRUE(m->isVisible());
    EXPECT_FALSE(f.grid.Columns()[1]->Visible());
    EXPECT_FALSE(name->isChecked());
    // Again: shown again, still open; the keyboard does the same.
    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(name).center());
    GridFixture::settle();
    EXPECT_TRUE(m->isVisible());
    EXPECT_TRUE(f.grid.Columns()[1]->Visible());
    EXPECT_TRUE(name->isChecked());
    // The keyboard path uses Return on the active item and must keep the menu open just as a click
    // does.
    m->setActiveAction(item(m, "mnuMenuItem_flag"));
    QTest::keyClick(m, Qt::Key_Return);
    GridFixture::settle();
    EXPECT_TRUE(m->isVisible());
    EXPECT_FALSE(f.grid.Columns()[2]->Visible());

    // A command item closes the menu and runs.
    f.q.setFilterText("id > 2");
    f.q.setFiltered(true);
    QAction* remove = item(m, "mnuMenuItem_RemoveFilter");
    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(remove).center());
    GridFixture::settle();
    EXPECT_FALSE(m->isVisible());
    EXPECT_EQ(f.q.filterText(), QString());
    EXPECT_EQ(f.q.recordCount(), 5);
}

TEST(QnSuperGridMenus, CellMenuCarriesColumnAndTextAndItsQuickFiltersReplaceEachOther)
{
    // An 8-row fixture. Grid row index 2 is id 3, whose name is NULL.
    GridFixture f(8);
    // Third visible row, grid column 2 (the name): row 3 of the table has no name.
    QMenu* m = rightClick(f, 2, 1);
    ASSERT_TRUE(m && m->isVisible());
    EXPECT_EQ(f.q.currentIndex(), 2);  // the click made the row current
    const char* names[] = {"mnuMenuItem_FiltrujRovnaSa", "mnuMenuItem_FiltrujMensiAko",
                           "mnuMenuItem_FiltrujMensiAleboRovnyAko", "mnuMenuItem_FiltrujVacsiAko",
                           "mnuMenuItem_FiltrujVacsiAleboRovnyAko", "mnuMenuItem_FiltrujNeRovnaSa",
                           "mnuMenuItem_FiltrujIsNull", "mnuMenuItem_FiltrujIsNotNull", "mnuMenuItem_Separator",
                           "mnuMenuItem_FilterSetting", "mnuMenuItem_RemoveFilter", "mnuMenuItem_Separator2",
                           "mnuMenuItem_AutoLengthColumns", "mnuMenuItem_ViewRecordsCount", "mnuMenuItem_Separator3",
                           "mnuMenuItem_CopyCell"};
    const QList<QAction*> actions = m->actions();
    ASSERT_EQ(actions.size(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(actions[i]->objectName(), names[i]) << i;
    EXPECT_EQ(actions[0]->text(), u("Filtruj: rovná sa ="));
    EXPECT_EQ(actions[9]->text(), u("Zložitý Filter..."));
    EXPECT_EQ(actions[15]->text(), u("Kopírovať bunku") + QString(19, ' ') + "Ctrl+C");
    // Each of the eight filter items carries a "column|text" hint in its status tip. The column is
    // counted from 1, and a NULL cell gives an empty text after the bar.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(actions[i]->statusTip(), "2|") << i;
    m->close();

    // A cell with text: the hint is the column number and the text.
    m = rightClick(f, 1, 1);
    EXPECT_EQ(item(m, "mnuMenuItem_FiltrujRovnaSa")->statusTip(), "2|n0006");
    // The copy item's hint is the bare cell text, without a column part.
    EXPECT_EQ(item(m, "mnuMenuItem_CopyCell")->statusTip(), "n0006");
    f.q.setFilterText("id > 6");  // an earlier filter the quick filter replaces
    f.q.setFiltered(true);
    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(item(m, "mnuMenuItem_FiltrujRovnaSa")).center());
    GridFixture::settle();
    EXPECT_FALSE(m->isVisible());
    EXPECT_EQ(f.q.filterText(), "(name = 'n0006')\r\n");
    EXPECT_EQ(ids(f), QStringList{"2"});

    // A second quick filter, on the id column, replaces the first.
    m = rightClick(f, 0, 0);
    // After the name filter only id 2 is left, so row 0 is id 2 and ">=" gives ids 2 to 8.
    item(m, "mnuMenuItem_FiltrujVacsiAleboRovnyAko")->trigger();
    GridFixture::settle();
    EXPECT_EQ(f.q.filterText(), "(id >= 2)\r\n");
    EXPECT_EQ(ids(f), (QStringList{"2", "3", "4", "5", "6", "7", "8"}));

    // Removing it from the cell menu shows every row and empties the store.
    m = rightClick(f, 0, 0);
    item(m, "mnuMenuItem_RemoveFilter")->trigger();
    EXPECT_EQ(f.q.filterText(), QString());
    // Removal empties the text but leaves filtered() true, and the grid's filter store holds
    // nothing afterwards.
    EXPECT_TRUE(f.q.filtered());
    EXPECT_EQ(f.q.recordCount(), 8);
    EXPECT_EQ(f.grid.GrdFilterStruct().count(), 0);
    // No prompter message may appear at any step of this test.
    EXPECT_TRUE(f.prompter.shown.empty());
}

TEST(QnSuperGridMenus, QuickFilterOnANullCellFiltersByIsNullAndRefusesToCompare)
{
    // A 10-row fixture whose name column is NULL in ids 3 and 10.
    GridFixture f(10);  // rows 3 and 10 have no name
    struct Case { const char* item; QString filter; QStringList ids; };
    const Case cases[] = {
        {"mnuMenuItem_FiltrujRovnaSa", "(name IS NULL )\r\n", {"3", "10"}},
        {"mnuMenuItem_FiltrujIsNull", "(name IS NULL )\r\n", {"3", "10"}},
        {"mnuMenuItem_FiltrujNeRovnaSa", "(name IS NOT NULL )\r\n", {"1", "2", "4", "5", "6", "7", "8", "9"}},
        {"mnuMenuItem_FiltrujIsNotNull", "(name IS NOT NULL )\r\n", {"1", "2", "4", "5", "6", "7", "8", "9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Each case starts from no filter, so a case cannot pass by inheriting the previous one's
        // result.
        f.grid.removeFilterAll();
        GridFixture::settle();
        // Row index 2 is id 3, a NULL name. "=" and its negation turn into IS NULL and IS NOT
        // NULL, the same text the dedicated items produce.
        QMenu* m = rightClick(f, 2, 1);
        ASSERT_TRUE(m);
        item(m, c.item)->trigger();
        GridFixture::settle();
        EXPECT_EQ(f.q.filterText(), c.filter);
        EXPECT_EQ(ids(f), c.ids);
        m->close();
    }
    // Ordering against NULL: a message, and the filter there was stays.
    for (const char* name : {"mnuMenuItem_FiltrujMensiAko", "mnuMenuItem_FiltrujVacsiAleboRovnyAko"}) {
        f.grid.removeFilterAll();
        // The filter is set straight on the query after clearing. The refused ordering must leave
        // this exact text in place.
        f.q.setFilterText("id < 5");
        GridFixture::settle();
        QMenu* m = rightClick(f, 2, 1);
        // Cleared after the right-click, so only messages from triggering the item are counted.
        f.prompter.shown.clear();
        item(m, name)->trigger();
        ASSERT_EQ(f.prompter.shown.size(), 1u) << name;
        EXPECT_TRUE(f.prompter.shown[0].text.contains("NULL")) << f.prompter.shown[0].text.toStdString();
        // The message names the column as well as NULL.
        EXPECT_TRUE(f.prompter.shown[0].text.contains("name"));
        EXPECT_EQ(f.q.filterText(), "id < 5");
        m->close();
    }
    // An empty text is a value, not NULL: it selects the empty notes only.
    f.grid.removeFilterAll();
    QMenu* m = rightClick(f, 0, 3);
    item(m, "mnuMenuItem_FiltrujRovnaSa")->trigger();
    EXPECT_EQ(f.q.filterText(), "(note = '')\r\n");
    // All ten rows have an empty note, so "=" on an empty text keeps every row, where a NULL cell
    // would have given IS NULL.
    EXPECT_EQ(f.q.recordCount(), 10);
}

// Cell values written to trip the filter's structure stay values.
TEST(QnSuperGridMenus, HostileCellValuesNeverChangeTheFilter)
{
    // The fixture starts with no rows. Its query is closed and reopened on table h, created on the
    // same connection.
    GridFixture f(0);
    f.q.close();
    f.con.session().execute("create table h(id integer primary key, txt text, num numeric, d date)");
    f.con.session().execute("insert into h values (1, 'x'') OR (1=1', 1, '2026-01-02')");
    f.con.session().execute("insert into h values (2, '5 OR 1=1', 5, '2026-03-04')");
    f.con.session().execute("insert into h values (3, 'it''s', 7, '2026-05-06')");
    // Row 4 has NULL num and date, which the ordering filters below must leave out.
    f.con.session().execute("insert into h values (4, 'plain', null, null)");
    f.q.setSQL("select * from h");
    f.q.open();
    GridFixture::settle();
    // Each text cell, filtered by "=": exactly its own row.
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        QMenu* m = rightClick(f, row, 1);
        item(m, "mnuMenuItem_FiltrujRovnaSa")->trigger();
        GridFixture::settle();
        EXPECT_EQ(ids(f), QStringList{QString::number(row + 1)}) << f.q.filterText().toStdString();
        f.grid.removeFilterAll();
        GridFixture::settle();
        m->close();
    }
    // A date cell filters in the form the filter reads.
    QMenu* m = rightClick(f, 1, 3);
    item(m, "mnuMenuItem_FiltrujMensiAleboRovnyAko")->trigger();
    EXPECT_EQ(ids(f), (QStringList{"1", "2"})) << f.q.filterText().toStdString();
    f.grid.removeFilterAll();
    m->close();

    // Through the hint (text only): a number column refuses a text that is no number.
    f.prompter.shown.clear();
    // Hint column 3 is num, and the text is no number: one message quoting it, and no filter.
    f.grid.setFilter("=", "3|5 OR 1=1");
    ASSERT_EQ(f.prompter.shown.size(), 1u);
    EXPECT_TRUE(f.prompter.shown[0].text.contains("5 OR 1=1"));
    EXPECT_EQ(f.q.filterText(), QString());
    // Column 2 is txt, and the quote-and-paren text matches only id 1.
    f.grid.setFilter("=", "2|x') OR (1=1");
    EXPECT_EQ(ids(f), QStringList{"1"});
    // A value holding "|" keeps it: only the first bar splits.
    f.grid.setFilter("<>", "2|a|b");
    EXPECT_EQ(f.q.filterText(), "(txt <> 'a|b')\r\n");
    EXPECT_EQ(f.q.recordCount(), 4);
}

TEST(QnSuperGridMenus, CtrlKeysCopyTheCellAndOpenTheFindDialog)
{
    GridFixture f;
    f.grid.setFocus();
    // Row 1, column 1 is n0003. Ctrl+C copies the current cell.
    f.grid.setCurrentIndex(f.model.index(1, 1));
    GridFixture::settle();
    QGuiApplication::clipboard()->setText("before");
    QTest::keyClick(&f.grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "n0003");
    // The copy item of the cell menu takes the clicked cell.
    QMenu* m = rightClick(f, 0, 0);
    // The menu copy takes the right-clicked cell (row 0, id), not the current one, so the
    // clipboard gets "1".
    item(m, "mnuMenuItem_CopyCell")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1");

    int opened = 0;
    // onExec stands in for running the dialog. It checks the find dialog is bound to this grid and
    // returns Rejected, so nothing modal blocks the test.
    f.prompter.onExec = [&](QDialog* d) {
        EXPECT_TRUE(qobject_cast<TfmQnGrdFind*>(d));
        EXPECT_EQ(static_cast<TfmQnGrdFind*>(d)->grdGrid, &f.grid);
        ++opened;
        return int(QDialog::Rejected);
    };
    // Ctrl+F with Shift or with Alt added opens the find dialog too, so opened reaches 3.
    QTest::keyClick(&f.grid, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(&f.grid, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&f.grid, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(opened, 3);
    // The title menu's find item opens it too.
    m = cornerClick(f);
    item(m, "mnuMenuItem_Find")->trigger();
    EXPECT_EQ(opened, 4);
    // Plain F goes to the grid (no dialog).
    QTest::keyClick(&f.grid, Qt::Key_F);
    EXPECT_EQ(opened, 4);
}

TEST(QnSuperGridMenus, WithTheDataSetClosedTheTitleMenuOpensButDoesNothing)
{
    GridFixture f;
    f.q.setFilterText("id > 2");
    f.q.setFiltered(true);
    // The filter is set before closing, so the test can show the title commands leave it unchanged
    // on a closed data set.
    f.q.close();
    GridFixture::settle();
    int opened = 0;
    f.prompter.onExec = [&](QDialog*) { ++opened; return int(QDialog::Rejected); };
    QMenu* m = cornerClick(f);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->isVisible());
    // Every title item is triggered, column toggles and separator included. The wait lets anything
    // they queue run.
    for (QAction* a : m->actions())
        a->trigger();
    QTest::qWait(20);
    EXPECT_EQ(f.q.filterText(), "id > 2");
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(f.prompter.shown.empty());
    QMenu* before = f.grid.pmCellPopupMenu();
    QTest::mouseClick(f.grid.viewport(), Qt::RightButton, {}, QPoint(30, 10));
    // With the data set closed, a right-click opens no new cell menu, so the stored pointer stays
    // the same.
    EXPECT_EQ(f.grid.pmCellPopupMenu(), before);
    QGuiApplication::clipboard()->setText("kept");
    QTest::keyClick(&f.grid, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&f.grid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    EXPECT_EQ(opened, 0);
}

// "Počet riadkov" on a query that has fetched one packet of 500 rows.
TEST(QnSuperGridMenus, RowCountReportsEveryRowAndKeepsTheCurrentOne)
{
    struct Case { const char* sql; bool fetchesAll; };
    const Case cases[] = {
        {"select * from t", false},                          // one table: the engine counts
        {"select t.* from t join t u on u.id = t.id", true}, // a join: fetched to count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // 500 rows read in packets of 50, so after open only part is in memory.
        GridFixture f(500, 50);
        f.q.close();
        f.q.setSQL(c.sql);
        f.q.open();
        GridFixture::settle();
        f.q.moveTo(7);
        GridFixture::settle();
        ASSERT_TRUE(f.q.canFetchMore());
        f.grid.viewRecordCount();
        QElapsedTimer t;
        t.start();
        // The count may answer asynchronously. Polling every 20 ms for up to a minute waits for
        // its message.
        while (f.prompter.shown.empty() && t.elapsed() < 60000)
            QTest::qWait(20);
        ASSERT_EQ(f.prompter.shown.size(), 1u);
        EXPECT_EQ(f.prompter.shown[0].text, u("Počet riadkov v tabuľke je 500"));
        EXPECT_EQ(f.q.currentIndex(), 7);
        EXPECT_EQ(f.grid.currentIndex().row(), 7);
        // A single-table statement is counted by the engine and leaves rows unfetched, while the
        // join is fetched whole to count it.
        if (c.fetchesAll)
            EXPECT_EQ(f.q.recordCount(), 500);
        else
            EXPECT_LT(f.q.recordCount(), 500);
    }
    // Everything here: the rows in memory, with a filter the visible ones.
    GridFixture f(20);
    // Hint column 1 is id, and "<= 4" keeps 4 of the 20 in-memory rows. The count is answered at
    // once and gives the visible rows.
    f.grid.setFilter("<=", "1|4");
    f.grid.viewRecordCount();
    ASSERT_EQ(f.prompter.shown.size(), 1u);
    EXPECT_EQ(f.prompter.shown[0].text, u("Počet riadkov v tabuľke je 4"));
}

TEST(QnSuperGridMenus, BuilderItemsOpenTheFilterBuilderOnTheirPage)
{
    GridFixture f;
    QList<int> pages;
    f.prompter.onExec = [&](QDialog* d) {
        auto* b = qobject_cast<TfmQnGrdFilter*>(d);
        // Records the filter dialog's page for each opening, or -1 if another kind of dialog was
        // opened.
        pages << (b ? b->pgcFilter->currentIndex() : -1);
        return int(QDialog::Rejected);
    };
    QMenu* m = cornerClick(f);
    for (const char* name : {"mnuMenuItem_FilterSetting", "mnuMenuItem_SetLengthColumns", "mnuMenuItem_ColorSetting",
                             "mnuExportToExcel"})
        item(m, name)->trigger();
    m->close();
    m = rightClick(f, 0, 1);
    item(m, "mnuMenuItem_FilterSetting")->trigger();
    // The four title items open pages 0 to 3 in order, and the cell menu's builder item opens page
    // 0.
    EXPECT_EQ(pages, (QList<int>{0, 1, 2, 3, 0}));
}
