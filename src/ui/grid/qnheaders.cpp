/*
 * Draws the grid's two header strips: a horizontal title header and a vertical row-indicator
 * header, both reading their look from the TQnSuperGrid passed in. While the grid's database
 * prerequisites do not hold, each falls back to QHeaderView's own painting. Otherwise each section
 * gets the grid's title gradient and a raised edge. The title header adds the column caption and,
 * on the last sorted column, a sort arrow; the indicator header adds the image the grid picks for
 * that row. Exceptions thrown while painting are caught and logged, and the section keeps what was
 * already drawn.
 */
#include "ui/grid/qnheaders.h"
#include "ui/grid/qncellpainter.h"
#include "ui/grid/qnsupergrid.h"
#include <QDebug>
#include <QPainter>

namespace movaro {

TQnTitleHeader::TQnTitleHeader(TQnSuperGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid)
{
    setObjectName(QStringLiteral("qt_qn_title_header"));
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
}

QSize TQnTitleHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // The height is the title font's line height plus 6 pixels, whatever the base class asked for.
    s.setHeight(QFontMetrics(grid_->TitleFont()).height() + 6);
    return s;
}

void TQnTitleHeader::paintSection(QPainter* p, const QRect& rect, int logicalIndex) const
{
    if (!grid_->checkDBPrerequisites()) {
        QHeaderView::paintSection(p, rect, logicalIndex);
        return;
    }
    // A painting fault must not take the window with it; the cell keeps what was drawn.
    try {
        stretchGradient(p, rect, grid_->grBmpTitle());
        drawRaisedEdge(p, rect);
        const TColumn* c = grid_->Columns().bySection(logicalIndex);
        if (!c)
            return;
        myDrawText(p, c->Title.Caption, rect, c->Title.Alignment, c->Title.Font, toQColor(c->Title.FontColor),
                   grid_->layoutDirection());
        if (c == grid_->lastSortColumn())
            drawTriangleInRect(p, rect, grid_->lastSortType(), c->Title.Alignment, toQColor(grid_->SortArrowColor()));
    } catch (...) {
        qDebug("Error in drawing the title of column %d", logicalIndex);
    }
}

TQnIndicatorHeader::TQnIndicatorHeader(TQnSuperGrid* grid) : QHeaderView(Qt::Vertical, grid), grid_(grid)
{
    setObjectName(QStringLiteral("qt_qn_indicator_header"));
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false);
}

QSize TQnIndicatorHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // The fixed narrow width applies only while the grid has data; otherwise the base hint stands.
    if (grid_->checkDBPrerequisites())
        s.setWidth(kWidth);
    return s;
}

void TQnIndicatorHeader::paintSection(QPainter* p, const QRect& rect, int logicalIndex) const
{
    if (!grid_->checkDBPrerequisites()) {
        QHeaderView::paintSection(p, rect, logicalIndex);
        return;
    }
    try {
        stretchGradient(p, rect, grid_->grBmpTitle());
        drawRaisedEdge(p, rect);
        const int image = grid_->indicatorFor(logicalIndex);
        // A negative index means the row gets no image, only the gradient and edge.
        if (image < 0)
            return;
        const QImage& img = TQnSuperGrid::indicatorImages()[size_t(image)];
        int x = rect.x() + rect.width() - img.width() - 1;
        if (grid_->layoutDirection() == Qt::RightToLeft)
            ++x;
        // This centres the image vertically: top 20, height 18 and image 8 give (20 + 38 − 8) / 2
        // = 25.
        const int y = (rect.top() + rect.top() + rect.height() - img.height()) / 2;
        p->drawImage(x, y, img);
    } catch (...) {
        qDebug("Error in drawing the indicator of row %d", logicalIndex);
    }
}

} // namespace movaro
