// Sorting by title clicks, the arrow, double-clicks that fit a column, and the
// columns of a data set that was reopened after a sort.
#include "db/memtable.h"
#include "grid/gridfixture.h"
#include <QProgressDialog>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace movaro;
using test::GridFixture;

namespace {

// Whether the title cell of `column` shows the lime arrow, and where.
enum class Arrow { None, Up, Down };
Arrow arrowIn(GridFixture& f, int column)
{
    const QImage img = f.grid.grab().toImage();
    const QRect r = f.grid.titleRect(column);
    // The arrow sits at the right end of a left-aligned title and at the left end of
    // a right-aligned one; its widest row is at T + 10 (up) or T + 5 (down).
    int lime10 = 0, lime5 = 0;
    for (int x = r.left(); x <= r.right(); ++x) {
        if (img.pixelColor(x, r.top() + 9) == QColor(0, 255, 0))
            ++lime10;
        if (img.pixelColor(x, r.top() + 6) == QColor(0, 255, 0))
            ++lime5;
    }
    if (lime10 == 0 && lime5 == 0)
        return Arrow::None;
    return lime10 > lime5 ? Arrow::Up : Arrow::Down;
}

} // namespace

TEST(QnSuperGridSort, TitleClicksCycleAscendingDescendingAndMoveTheArrow)
{
    GridFixture f(12);
    EXPECT_EQ(arrowIn(f, 1), Arrow::None);
    struct Click { int column; const char* order; Arrow arrow; };
    const Click clicks[] = {
        {1, "name", Arrow::Up}, {1, "name:D", Arrow::Down}, {1, "name", Arrow::Up}, {0, "id", Arrow::Up},
        {0, "id:D", Arrow::Down}, {1, "name", Arrow::Up},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.order);
        f.clickTitle(c.column);
        EXPECT_EQ(f.q.indexFieldNames(), c.order);
        EXPECT_EQ(f.grid.lastSortColumn(), f.grid.Columns()[c.column]);
        EXPECT_EQ(arrowIn(f, c.column), c.arrow);
        EXPECT_EQ(arrowIn(f, c.column == 1 ? 0 : 1), Arrow::None);
    }
    // The rows follow: names ascending with NULLs first.
    const QStringList names = f.column(1);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    EXPECT_TRUE(f.prompter.shown.empty());
}

TEST(QnSuperGridSort, SortingKeepsTheCurrentRecord)
{
    GridFixture f(12);
    f.q.moveTo(4);
    const qint64 id = f.q.value(0).toInt64();
    f.clickTitle(1);
    EXPECT_EQ(f.q.value(0).toInt64(), id);
    EXPECT_EQ(f.grid.currentIndex().row(), f.q.currentIndex());
}

TEST(QnSuperGridSort, AllowSortOffStopsSortingButKeepsTheArrow)
{
    GridFixture f(12);
    f.clickTitle(1);
    f.grid.SetAllowSort(false);
    int titleEvents = 0;
    QObject::connect(&f.grid, &TQnSuperGrid::titleClicked, [&] { ++titleEvents; });
    f.clickTitle(1);
    f.clickTitle(0);
    EXPECT_EQ(titleEvents, 2);  // the title event still reaches its listeners
    EXPECT_EQ(f.q.indexFieldNames(), "name");
    EXPECT_EQ(arrowIn(f, 1), Arrow::Up);
}

TEST(QnSuperGridSort, AMemoryTableIsNotSorted)
{
    test::ScriptedPrompter prompter;
    db::MemTable t;
    t.setFieldDefs({db::FieldDef{QStringLiteral("Name"), db::ftString, 20}});
    t.open();
    for (const char* n : {"b", "a"}) {
        t.append();
        t.setValue(0, db::Value(QString::fromLatin1(n)));
        t.post();
    }
    DataSetModel model;
    model.setDataSet(&t);
    TQnSuperGrid grid;
    grid.setModel(&model);
    grid.resize(300, 200);
    grid.show();
    GridFixture::settle();
    grid.TitleClick(grid.Columns()[0]);
    EXPECT_EQ(t.indexFieldNames(), "");
    EXPECT_EQ(grid.lastSortColumn(), nullptr);
    EXPECT_EQ(grid.lastSortType(), stNone);
}

TEST(QnSuperGridSort, APartlyFetchedQueryLoadsEveryRowBeforeSorting)
{
    GridFixture f(3000, 20);
    ASSERT_TRUE(f.q.canFetchMore());
    QTest::mouseClick(f.grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, f.titlePoint(1));
    ASSERT_NE(f.grid.rowLoader(), nullptr);  // loading in steps, the window stays live
    EXPECT_EQ(f.q.indexFieldNames(), "");   // no order over part of the rows
    ASSERT_TRUE(f.waitForSort());
    EXPECT_FALSE(f.q.canFetchMore());
    EXPECT_EQ(f.q.recordCount(), 3000);
    EXPECT_EQ(f.q.indexFieldNames(), "name");
    EXPECT_EQ(arrowIn(f, 1), Arrow::Up);
    EXPECT_EQ(f.model.rowCount(), 3000);
}

TEST(QnSuperGridSort, CancellingTheLoadLeavesTheOrderAsItWas)
{
    GridFixture f(3000, 20);
    f.clickTitle(0);  // fully fetched? not yet: this loads too
    ASSERT_TRUE(f.waitForSort());
    EXPECT_EQ(f.q.indexFieldNames(), "id");
    // A fresh query with rows on the server; cancel as the user would.
    f.q.close();
    f.q.open();
    GridFixture::settle();
    ASSERT_TRUE(f.q.canFetchMore());
    QTest::mouseClick(f.grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, f.titlePoint(1));
    ASSERT_NE(f.grid.rowLoader(), nullptr);
    QProgressDialog* box = f.grid.rowLoader()->progress();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    QPushButton* cancel = box->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Zrušiť");
    cancel->click();
    ASSERT_TRUE(f.waitForSort());
    EXPECT_EQ(f.q.indexFieldNames(), "");
    EXPECT_EQ(f.grid.lastSortType(), stNone);
    EXPECT_EQ(arrowIn(f, 1), Arrow::None);
    EXPECT_LT(f.q.recordCount(), 3000);  // what was fetched stays, nothing more
    EXPECT_TRUE(f.prompter.shown.empty());
}

TEST(QnSuperGridSort, AReopenedDataSetKeepsNoDanglingColumn)
{
    GridFixture f(300, 20);
    f.clickTitle(1);
    ASSERT_TRUE(f.waitForSort());
    ASSERT_EQ(f.q.indexFieldNames(), "name");
    QPointer<TColumn> sorted = f.grid.lastSortColumn();
    // Reopened with the same statement: columns are made afresh.
    f.q.close();
    f.q.open();
    GridFixture::settle();
    EXPECT_TRUE(sorted.isNull());
    EXPECT_EQ(f.grid.lastSortColumn(), nullptr);
    EXPECT_EQ(f.grid.lastSortType(), stNone);
    // The reopened query was not read whole to apply the old order on the window's thread.
    EXPECT_TRUE(f.q.canFetchMore());
    EXPECT_EQ(f.q.indexFieldNames(), "");
    (void)f.grid.grab();  // painting the titles touches no old column
    // Reopened with other fields: the next click sorts the new column, ascending.
    f.q.close();
    f.q.setSQL("select name, id from t");
    f.q.open();
    GridFixture::settle();
    ASSERT_EQ(f.grid.Columns().Count(), 2);
    EXPECT_EQ(f.grid.Columns()[0]->FieldName, "name");
    f.clickTitle(1);
    ASSERT_TRUE(f.waitForSort());
    EXPECT_EQ(f.q.indexFieldNames(), "id");
    EXPECT_EQ(arrowIn(f, 1), Arrow::Up);
}

TEST(QnSuperGridSort, ADoubleClickOnATitleSortsOnceAndFits)
{
    GridFixture f(12);
    TColumn* name = f.grid.Columns()[1];
    name->setWidth(300);
    GridFixture::doubleClick(f.grid.horizontalHeader()->viewport(), f.titlePoint(1));
    // The first click of the pair sorted, the second was swallowed.
    EXPECT_EQ(f.q.indexFieldNames(), "name");
    EXPECT_LT(name->Width(), 300);
    // The next real click sorts again.
    f.clickTitle(1);
    EXPECT_EQ(f.q.indexFieldNames(), "name:D");
    // On the edge between two titles, the column left of it fits.
    TColumn* id = f.grid.Columns()[0];
    id->setWidth(250);
    name->setWidth(300);
    QHeaderView* h = f.grid.horizontalHeader();
    GridFixture::doubleClick(h->viewport(), QPoint(h->sectionViewportPosition(name->section()) + 1, h->height() / 2));
    EXPECT_LT(id->Width(), 250);
    EXPECT_EQ(name->Width(), 300);
}

TEST(QnSuperGridSort, ADoubleClickOnADataRowFitsWithoutSwallowingTheNextTitleClick)
{
    GridFixture f(12);
    f.grid.setOptions(dgRowSelect | dgTitleClick);  // no editor in the way
    TColumn* name = f.grid.Columns()[1];
    name->setWidth(300);
    const QRect cell = f.grid.visualRect(f.model.index(2, 1));
    GridFixture::doubleClick(f.grid.viewport(), cell.center());
    EXPECT_LT(name->Width(), 300);
    f.clickTitle(1);
    EXPECT_EQ(f.q.indexFieldNames(), "name");
}

TEST(QnSuperGridAutoFit, WidthsFollowContentsCaptionAndBounds)
{
    GridFixture f(12);
    const QFontMetrics title(f.grid.TitleFont());
    const QFontMetrics cells(f.grid.Font());
    TColumn* name = f.grid.Columns()[1];
    const int caption = title.horizontalAdvance(name->Title.Caption);
    f.grid.autoFitColumn(1);
    const int widest = cells.horizontalAdvance("n0011");
    EXPECT_EQ(name->Width(), std::max(caption + 11, widest) + 5);

    // A long value: the maximum caps it; a short column meets the minimum.
    f.q.moveTo(0);
    f.q.edit();
    f.q.setValue(1, db::Value(QString(80, QLatin1Char('W'))));
    f.q.post();
    f.grid.SetAutoWidthMax(100);
    f.grid.autoFitColumn(1);
    EXPECT_EQ(name->Width(), 100);
    f.grid.SetAutoWidthMax(0);
    f.grid.SetAutoWidthMin(80);
    TColumn* id = f.grid.Columns()[0];
    f.grid.autoFitColumn(0);
    EXPECT_EQ(id->Width(), 80);

    // autoFitAll leaves hidden columns alone.
    f.grid.SetAutoWidthMin(0);
    TColumn* note = f.grid.Columns()[3];
    note->setWidth(222);
    note->setVisible(false);
    id->setWidth(333);
    f.grid.autoFitAll();
    EXPECT_LT(id->Width(), 333);
    note->setVisible(true);
    EXPECT_EQ(note->Width(), 222);
}

TEST(QnSuperGridAutoFit, AnEmptyDataSetFitsTheCaption)
{
    GridFixture f(0);
    TColumn* name = f.grid.Columns()[1];
    name->setWidth(300);
    f.grid.autoFitColumn(1);
    EXPECT_EQ(name->Width(), QFontMetrics(name->Title.Font).horizontalAdvance("name") + 16);
}

TEST(QnSuperGridAutoFit, OnlyRowsInMemoryAreMeasured)
{
    GridFixture f(3000, 20);
    // The grid reads a packet ahead on its own thread; let that settle so
    // only what fitting itself would read is counted.
    for (int quiet = 0, last = -1; quiet < 10;) {
        QApplication::processEvents();
        QTest::qWait(20);
        const int now = f.q.recordCount();
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
    const int fetched = f.q.recordCount();
    f.grid.autoFitAll();
    // Fitting repaints between columns, so the view may take in the packet
    // already read ahead, but it must never read the rest of the table.
    EXPECT_LE(f.q.recordCount(), fetched + 20);
    EXPECT_TRUE(f.q.canFetchMore());
}
