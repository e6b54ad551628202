#pragma once
// Painting of the grid's cells: the drawing helpers the title header, the
// indicator column and the data cells share, and the delegate of the data cells.
#include "ui/grid/qncolorscheme.h"
#include <QStyledItemDelegate>

namespace movaro {

class TQnSuperGrid;

// Stretches a one-pixel-wide gradient image over `rect`: each band keeps its colour.
void stretchGradient(QPainter* p, const QRect& rect, const QImage& gradient);
// The raised one-pixel edge of a fixed cell: light on the top and left, dark on
// the bottom and right.
void drawRaisedEdge(QPainter* p, const QRect& rect);
// Draws `s` over what is painted in `rect`: inside the rectangle shrunk by 2
// pixels, top aligned, wrapped at words, "&" shown as it is, clipped to the cell.
// Right-to-left layout swaps left and right alignment.
void myDrawText(QPainter* p, const QString& s, const QRect& rect, Qt::Alignment alignment, const QFont& font,
                const QColor& color, Qt::LayoutDirection direction = Qt::LeftToRight);
// The sort arrow in a title cell: at the right end of a left-aligned title, at the
// left end of a right-aligned or centred one; `outline` is the arrow's pen.
void drawTriangleInRect(QPainter* p, const QRect& r, int sortType, Qt::Alignment titleAlignment, const QColor& outline);
// A check box centred in `rect`: ticked, empty, or greyed and empty for NULL.
void drawCheckBox(QPainter* p, const QRect& rect, const QWidget* widget, bool isNull, bool checked);

class TQnCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TQnCellDelegate(TQnSuperGrid* grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    TQnSuperGrid* grid_;
};

} // namespace movaro
