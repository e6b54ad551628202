// The data grid as a user sees it: pixels of its cells in each colour scheme,
// its validated properties, sorting by title clicks and fitting columns.
#include "grid/gridfixture.h"
#include <QPixmap>
#include <gtest/gtest.h>

using namespace movaro;
using movaro::db::Value;

namespace {

using test::GridFixture;

QColor rgb(TColor c) { return toQColor(c); }

// Within `tol` of `want` in every channel.
::testing::AssertionResult near(const QColor& got, const QColor& want, int tol)
{
    if (std::abs(got.red() - want.red()) <= tol && std::abs(got.green() - want.green()) <= tol
        && std::abs(got.blue() - want.blue()) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.name().toStdString() << ", want " << want.name().toStdString()
                                         << " within " << tol;
}

// The colour a continuous three-stop gradient has at `frac` of the height.
QColor ideal(const TQnGradient& g, double frac)
{
    const QColor a = rgb(g.start), b = rgb(g.center), c = rgb(g.finish);
    auto lerp = [](const QColor& x, const QColor& y, double t) {
        return QColor(int(x.red() + (y.red() - x.red()) * t + 0.5), int(x.green() + (y.green() - x.green()) * t + 0.5),
                      int(x.blue() + (y.blue() - x.blue()) * t + 0.5));
    };
    return frac <= 0.5 ? lerp(a, b, frac / 0.5) : lerp(b, c, (frac - 0.5) / 0.5);
}

// Probes one pixel column of a cell just inside its edges and in its middle.
void expectGradientIn(const QImage& img, const QRect& cell, const TQnGradient& g, const char* what)
{
    const int x = cell.center().x();
    const int h = cell.height();
    for (int y : {cell.top() + 1, cell.top() + h / 2, cell.bottom() - 1}) {
        const double frac = double(y - cell.top()) / (h - 1);
        // Bands of 1/50 and rounding: a few levels off the ideal at most.
        EXPECT_TRUE(near(img.pixelColor(x, y), ideal(g, frac), 10)) << what << " at row " << y - cell.top() << " of " << h;
    }
}

} // namespace

TEST(QnSuperGrid, NewGridPaintsSchemeOneWithItsDefaults)
{
    GridFixture f;
    EXPECT_EQ(f.grid.ActiveColorShemeGrid(), 1);
    EXPECT_EQ(f.grid.SortArrowColor(), clBlue);
    EXPECT_TRUE(f.grid.AllowSort());
    EXPECT_EQ(f.grid.AutoWidthMin(), 0);
    EXPECT_EQ(f.grid.AutoWidthMax(), 0);
    EXPECT_EQ(f.grid.TitleColorSteps(), 50);
    EXPECT_EQ(f.grid.AutoWidthAllColor(), clBlue);
    EXPECT_TRUE(f.grid.Options() & dgTitleClick);
    EXPECT_EQ(f.grid.lastSortType(), stNone);
    ASSERT_EQ(f.grid.Columns().Count(), 4);
    EXPECT_EQ(f.grid.Columns()[1]->FieldName, "name");
    EXPECT_EQ(f.grid.Columns()[0]->Alignment, Qt::AlignRight);  // numbers to the right

    const QImage img = f.grid.grab().toImage();
    if (qEnvironmentVariableIsSet("MOVARO_GRID_SHOT"))
        img.save(qEnvironmentVariable("MOVARO_GRID_SHOT"));
    // Title: 0x00008000 at the top and in the middle, 0x00BBFFBB at the bottom.
    const QRect title = f.grid.titleRect(1);
    ASSERT_GT(title.height(), 10);
    expectGradientIn(img, title, colorScheme(1)->title, "title");
    EXPECT_TRUE(near(img.pixelColor(title.center().x(), title.top() + 2), QColor(0, 128, 0), 2));
    EXPECT_TRUE(near(img.pixelColor(title.center().x(), title.center().y()), QColor(0, 128, 0), 2));
    // The current row is active: 0x00FFD7EB -> 0x00FF0080 -> 0x00FFD7EB.
    const QRect active = f.cellRect(0, 3);
    expectGradientIn(img, active, colorScheme(1)->active, "active cell");
    EXPECT_TRUE(near(img.pixelColor(active.center().x(), active.top() + active.height() / 2), QColor(128, 0, 255), 24));
    // Row 2 (an even record number) and row 3 (odd) use the two row gradients.
    expectGradientIn(img, f.cellRect(1, 3), colorScheme(1)->altRow2, "even row");
    expectGradientIn(img, f.cellRect(2, 3), colorScheme(1)->altRow1, "odd row");
    // The grey outline around a data cell.
    const QRect cell = f.cellRect(2, 3);
    EXPECT_EQ(img.pixelColor(cell.center().x(), cell.bottom() + 1), QColor(128, 128, 128));
    // The corner dot in AutoWidthAllColor.
    const QPoint corner(f.grid.verticalHeader()->geometry().left(), f.grid.horizontalHeader()->geometry().top());
    EXPECT_EQ(img.pixelColor(corner + QPoint(5, 5)), QColor(0, 0, 255));
    // The indicator of the current row: the arrow image's black tip.
    const QRect ind = f.grid.verticalHeader()->geometry();
    const int rowTop = f.grid.verticalHeader()->sectionViewportPosition(0) + ind.top();
    const int rowH = f.grid.verticalHeader()->sectionSize(0);
    const QPoint arrow(ind.left() + ind.width() - 6 - 1, rowTop + (2 * rowTop + rowH - 11) / 2 - rowTop + 5);
    EXPECT_EQ(img.pixelColor(arrow), QColor(0, 0, 0));
}

TEST(QnSuperGrid, WithoutAnOpenDataSetItLooksLikeAPlainGrid)
{
    GridFixture f;
    f.q.close();
    GridFixture::settle();
    EXPECT_FALSE(f.grid.checkDBPrerequisites());
    EXPECT_EQ(f.grid.Columns().Count(), 0);
    const QImage img = f.grid.grab().toImage();
    const QPoint corner(f.grid.verticalHeader()->geometry().left(), f.grid.horizontalHeader()->geometry().top());
    EXPECT_NE(img.pixelColor(corner + QPoint(5, 5)), QColor(0, 0, 255));  // no dot
    TQnSuperGrid bare;
    EXPECT_FALSE(bare.checkDBPrerequisites());
    bare.autoFitAll();  // nothing to fit, nothing happens
    EXPECT_TRUE(f.prompter.shown.empty());
}

TEST(QnSuperGrid, EverySchemeSetsItsColoursAndTheTahomaFonts)
{
    GridFixture f;
    for (int i = 0; i < kColorSchemeCount; ++i) {
        SCOPED_TRACE(i);
        f.grid.setGridFont(QFont("DejaVu Serif", 14, QFont::Bold), 0x000000FF);
        f.grid.setTitleFont(QFont("DejaVu Serif", 12, QFont::Bold, true), 0x00FF0000);
        f.grid.setActiveColorShemeIndex(i);
        for (const QFont& font : {f.grid.Font(), f.grid.TitleFont(), f.grid.Columns()[0]->Font, f.grid.Columns()[0]->Title.Font}) {
            EXPECT_EQ(font.family(), "Tahoma");
            EXPECT_EQ(font.pointSize(), 8);
            EXPECT_FALSE(font.bold() || font.italic() || font.underline() || font.strikeOut());
        }
        EXPECT_EQ(f.grid.FontColor(), clWindowText);
        EXPECT_EQ(f.grid.TitleFontColor(), clWindowText);
        const TQnColorScheme& s = *colorScheme(i);
        // The images hold the scheme's colours: start on top, centre in the middle, finish at the bottom.
        const std::pair<const QImage*, const TQnGradient*> images[] = {
            {&f.grid.grBmpTitle(), &s.title}, {&f.grid.grBmpActive(), &s.active}, {&f.grid.grBmpSelected(), &s.selected},
            {&f.grid.grBmpAlt1(), &s.altRow1}, {&f.grid.grBmpAlt2(), &s.altRow2}};
        for (auto [img, g] : images) {
            ASSERT_EQ(img->size(), QSize(1, 50));
            EXPECT_EQ(img->pixelColor(0, 0), rgb(g->start));
            EXPECT_TRUE(near(img->pixelColor(0, 25), rgb(g->center), 6));
            EXPECT_EQ(img->pixelColor(0, 49), rgb(g->finish));
        }
        // And the cells show them.
        const QImage shot = f.grid.grab().toImage();
        expectGradientIn(shot, f.grid.titleRect(2), s.title, "title");
        expectGradientIn(shot, f.cellRect(0, 3), s.active, "active");
    }
    // Spot checks against the table: red in the lowest byte of a TColor.
    EXPECT_EQ(rgb(colorScheme(3)->title.center), QColor(0x86, 0x9C, 0xC5));
    EXPECT_EQ(rgb(colorScheme(5)->altRow2.center), QColor(0xA4, 0xFF, 0x36));
    EXPECT_EQ(rgb(colorScheme(4)->title.finish), QColor(0xFF, 0xFB, 0xF0));
}

TEST(QnSuperGrid, AnIndexOutsideTheSchemesKeepsTheColours)
{
    GridFixture f;
    f.grid.setActiveColorShemeIndex(3);
    const TQnColorScheme before = f.grid.colorParameters();
    for (int bad : {-1, 6, 42}) {
        f.grid.setActiveColorShemeIndex(bad);
        EXPECT_EQ(f.grid.colorParameters().title.start, before.title.start);
        EXPECT_EQ(f.grid.colorParameters().altRow2.center, before.altRow2.center);
        EXPECT_EQ(f.grid.grBmpTitle().pixelColor(0, 0), rgb(before.title.start));
    }
    EXPECT_TRUE(f.prompter.shown.empty());
}

TEST(QnSuperGrid, TitleColorStepsAcceptsOneToFifty)
{
    GridFixture f;
    struct Case { int value; bool accepted; };
    for (Case c : {Case{0, false}, Case{51, false}, Case{-3, false}, Case{50, true}, Case{1, true}}) {
        SCOPED_TRACE(c.value);
        const int before = f.grid.TitleColorSteps();
        f.prompter.shown.clear();
        f.grid.SetTitleColorSteps(c.value);
        if (c.accepted) {
            EXPECT_EQ(f.grid.TitleColorSteps(), c.value);
            EXPECT_EQ(f.grid.grBmpTitle().height(), c.value);
            EXPECT_TRUE(f.prompter.shown.empty());
        } else {
            EXPECT_EQ(f.grid.TitleColorSteps(), before);
            ASSERT_EQ(f.prompter.texts("information"), QStringList{"Value should be between 1 and 50"});
        }
    }
    // One step: the whole title is the start colour, top to bottom.
    GridFixture::settle();
    const QImage img = f.grid.grab().toImage();
    const QRect title = f.grid.titleRect(1);
    for (int y = title.top() + 1; y < title.bottom(); ++y)
        EXPECT_EQ(img.pixelColor(title.center().x(), y), QColor(0, 128, 0));
}

TEST(QnSuperGrid, AutoWidthBoundsRefuseWhatContradicts)
{
    GridFixture f;
    struct Step { const char* which; int value; int wantMin, wantMax; const char* message; };
    const Step steps[] = {
        {"min", -1, 0, 0, "Value should be greater equal to zero."},
        {"max", -5, 0, 0, "Value should be greater equal to zero."},
        {"max", 50, 0, 50, nullptr},
        {"min", 100, 0, 50, "Value should be less than auto with max value."},
        {"min", 50, 50, 50, nullptr},  // equal bounds are fine
        {"max", 40, 50, 50, "Value should be greater than auto with min value."},
        {"max", 0, 50, 0, nullptr},    // 0 is always accepted
        {"min", 0, 0, 0, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.which) + " " + std::to_string(s.value));
        f.prompter.shown.clear();
        if (QLatin1String(s.which) == QLatin1String("min"))
            f.grid.SetAutoWidthMin(s.value);
        else
            f.grid.SetAutoWidthMax(s.value);
        EXPECT_EQ(f.grid.AutoWidthMin(), s.wantMin);
        EXPECT_EQ(f.grid.AutoWidthMax(), s.wantMax);
        EXPECT_EQ(f.prompter.texts("information"), s.message ? QStringList{s.message} : QStringList{});
    }
}

TEST(QnSuperGrid, BooleanCellsAreCheckBoxesAndNullIsGreyed)
{
    GridFixture f(9);  // flag: true, false, NULL in turn from id 1
    f.grid.setCurrentIndex(f.model.index(8, 0));  // the rows compared are not active
    GridFixture::settle();
    const QImage img = f.grid.grab().toImage();
    auto box = [&](int id) {
        const QPoint c = f.cellRect(id - 1, 2).center();
        return img.copy(QRect(c.x() - 6, c.y() - 6, 13, 13));
    };
    // Odd ids share one row background: 1 and 7 true, 5 false, 3 NULL.
    EXPECT_EQ(box(1), box(7)) << "two ticked boxes look alike";
    EXPECT_NE(box(1), box(5)) << "false is not ticked";
    EXPECT_NE(box(3), box(1)) << "NULL is not ticked";
    EXPECT_NE(box(3), box(5)) << "NULL is greyed, not a plain empty box";
}

TEST(QnSuperGrid, NullTextIsMarkedAndEmptyTextIsNot)
{
    GridFixture f(9);  // name of row 3 is NULL; note is empty text everywhere
    f.grid.setCurrentIndex(f.model.index(8, 0));
    GridFixture::settle();
    const QImage img = f.grid.grab().toImage();
    // Rows 3 and 5 share the odd background; row 5's note is empty, row 3's name NULL.
    auto inner = [&](int row, int section) { return img.copy(f.cellRect(row, section).adjusted(1, 1, -1, -1)); };
    auto blank = [&](int row, int section) {
        const QImage c = inner(row, section);
        const QColor bg = c.pixelColor(c.width() - 2, c.height() / 2);
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x)
                if (std::abs(c.pixelColor(x, y).red() - bg.red()) > 60)
                    return false;
        return true;
    };
    EXPECT_TRUE(blank(4, 3)) << "empty text leaves only the gradient";
    EXPECT_FALSE(blank(2, 1)) << "NULL shows its marker";
    f.grid.setShowNullMarker(false);
    GridFixture::settle();
    const QImage img2 = f.grid.grab().toImage();
    EXPECT_EQ(img2.copy(f.cellRect(2, 1)), img2.copy(f.cellRect(4, 3)));
}

TEST(QnSuperGrid, IndicatorsFollowTheCurrentRowSelectionAndEditState)
{
    GridFixture f(6);
    EXPECT_EQ(f.grid.indicatorFor(0), 0);  // the current record
    EXPECT_EQ(f.grid.indicatorFor(1), -1);
    f.grid.setOptions(dgMultiSelect | dgRowSelect | dgTitleClick);
    f.grid.setCurrentIndex(f.model.index(1, 0));  // a plain click: current, not a multi-selection
    EXPECT_EQ(f.grid.indicatorFor(1), 0);
    f.grid.selectionModel()->select(f.model.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    struct Case { int row; int image; };
    for (Case c : {Case{1, 4}, Case{3, 3}, Case{2, -1}})
        EXPECT_EQ(f.grid.indicatorFor(c.row), c.image) << "row " << c.row;
    f.q.edit();
    for (Case c : {Case{1, 1}, Case{3, 1}, Case{2, -1}})
        EXPECT_EQ(f.grid.indicatorFor(c.row), c.image) << "editing, row " << c.row;
    f.q.cancel();
    f.q.append();
    EXPECT_EQ(f.grid.indicatorFor(f.q.currentIndex()), 2);
    f.q.cancel();
    // The images are the ones drawn: image 0 is a right-pointing arrow, black on clear.
    const QImage& arrow = TQnSuperGrid::indicatorImages()[0];
    ASSERT_EQ(arrow.size(), QSize(6, 11));
    EXPECT_EQ(arrow.pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(arrow.pixelColor(5, 5), QColor(0, 0, 0));
    EXPECT_EQ(arrow.pixelColor(5, 0).alpha(), 0);
}
