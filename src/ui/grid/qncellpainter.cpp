/*
 * Paints the grid's cells. TQnCellDelegate::paint hands each data cell to paintCell, which first
 * lays a stretched gradient image chosen from the grid by the cell's state. It then draws the
 * bound field's value as wrapped text, as a check box for a boolean field, or as a dimmed NULL
 * marker, and ends with a gray frame. The gradient, edge, text and triangle helpers save and
 * restore the painter's state, so callers can mix them in any order.
 */
#include "ui/grid/qncellpainter.h"
#include "db/dataset.h"
#include "ui/grid/datasetmodel.h"
#include "ui/grid/qnsupergrid.h"
#include <QApplication>
#include <QDebug>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace movaro {

void stretchGradient(QPainter* p, const QRect& rect, const QImage& gradient)
{
    // Nothing is drawn for a null image or an empty rect, so the cell keeps whatever lies beneath.
    if (gradient.isNull() || rect.isEmpty())
        return;
    p->save();
    // With smooth scaling off, stretching the one-pixel-wide image repeats each row as a solid
    // band instead of blending neighbouring rows.
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->drawImage(rect, gradient);
    p->restore();
}

void drawRaisedEdge(QPainter* p, const QRect& rect)
{
    p->save();
    p->setPen(QColor(0xE3, 0xE3, 0xE3));
    p->drawLine(rect.topLeft(), rect.topRight());
    p->drawLine(rect.topLeft(), rect.bottomLeft());
    p->setPen(QColor(0x69, 0x69, 0x69));
    p->drawLine(rect.bottomLeft(), rect.bottomRight());
    p->drawLine(rect.topRight(), rect.bottomRight());
    p->restore();
}

void myDrawText(QPainter* p, const QString& s, const QRect& rect, Qt::Alignment alignment, const QFont& font,
                const QColor& color, Qt::LayoutDirection direction)
{
    if (s.isEmpty())
        return;
    Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
    // In right-to-left layout a left alignment becomes right and a right one becomes left; centre
    // is unchanged. Vertical flags are dropped here, because the text is always placed at the top.
    if (direction == Qt::RightToLeft) {
        if (h & Qt::AlignLeft)
            h = Qt::AlignRight;
        else if (h & Qt::AlignRight)
            h = Qt::AlignLeft;
    }
    // Anything else, such as justify alone or no horizontal flag at all, falls back to left.
    if (!(h & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter)))
        h = Qt::AlignLeft;
    p->save();
    p->setClipRect(rect, Qt::IntersectClip);
    p->setFont(font);
    p->setPen(color);
    p->setLayoutDirection(direction);
    // The text sits 2 pixels inside the cell on every side, and the clip stops wrapped lines that
    // overflow from painting into neighbouring cells.
    p->drawText(rect.adjusted(2, 2, -2, -2), int(h | Qt::AlignTop | Qt::TextWordWrap), s);
    p->restore();
}

void drawTriangleInRect(QPainter* p, const QRect& r, int sortType, Qt::Alignment titleAlignment, const QColor& outline)
{
    // Any sort type other than ascending or descending draws nothing.
    if (sortType != stAsc && sortType != stDesc)
        return;
    const int right = r.x() + r.width();
    // Example with r.x 100 and width 80, so right is 180. A left-aligned or unaligned title gives
    // goLeft 0 and X 180, so the triangle spans x 169..179 at the right end. A right-aligned or
    // centred title gives goLeft 63 and X 117, so it spans x 106..116 at the left end.
    const int goLeft = (titleAlignment & Qt::AlignLeft) || !(titleAlignment & (Qt::AlignRight | Qt::AlignHCenter))
                           ? 0 : r.width() - 17;
    const int X = right - goLeft, T = r.top();
    // Ascending points up (apex at T+4) and descending points down (apex at T+9); the triangle is
    // 10 pixels wide and 5 tall before the offset.
    auto triangle = [&](int dx, int dy) {
        if (sortType == stAsc)
            return QPolygon({QPoint(X - 1 + dx, T + 9 + dy), QPoint(X - 6 + dx, T + 4 + dy), QPoint(X - 11 + dx, T + 9 + dy)});
        return QPolygon({QPoint(X - 1 + dx, T + 4 + dy), QPoint(X - 6 + dx, T + 9 + dy), QPoint(X - 11 + dx, T + 4 + dy)});
    };
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setBrush(toQColor(clSilver));
    p->setPen(toQColor(clSilver));
    // A silver copy goes down first, then the lime one over it, shifted one pixel left and one
    // down, so silver shows along the top and right edges.
    p->drawPolygon(triangle(0, 0));
    p->setBrush(toQColor(clLime));
    p->setPen(outline);
    p->drawPolygon(triangle(-1, 1));
    p->restore();
}

void drawCheckBox(QPainter* p, const QRect& rect, const QWidget* widget, bool isNull, bool checked)
{
    QStyleOptionButton opt;
    // The box is at most 13 pixels, leaves a pixel on each side in small cells, and is never under
    // 1 pixel. For example, a 30x10 cell gives side 8, placed at offset (11, 1) to centre it.
    const int side = std::max(std::min({13, rect.width() - 2, rect.height() - 2}), 1);
    opt.rect = QRect(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
    // A NULL shows greyed and empty: neither ticked nor cleared.
    opt.state = isNull ? QStyle::State_Off : (checked ? QStyle::State_On : QStyle::State_Off) | QStyle::State_Enabled;
    if (widget)
        opt.palette = widget->palette();
    if (isNull)
        opt.palette.setCurrentColorGroup(QPalette::Disabled);
    // Without a widget the palette stays default and the application style draws the box.
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, p, widget);
}

TQnCellDelegate::TQnCellDelegate(TQnSuperGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

void TQnCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Until the grid's database prerequisites hold, the default delegate paints the cell from the
    // model.
    if (!grid_->checkDBPrerequisites()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // An exception from painting one cell is caught and logged with the cell's top and left, so it
    // never leaves paint; that cell may stay half drawn.
    try {
        paintCell(painter, option, index);
    } catch (...) {
        qDebug("Error in DCC : %d %d", option.rect.top(), option.rect.left());
    }
}

void TQnCellDelegate::paintCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect& rect = option.rect;
    // Columns are found by model section, so a column dragged elsewhere still paints its own
    // field. A cell with no column uses the grid's font and colour and gets only background and
    // frame.
    const TColumn* col = grid_->Columns().bySection(index.column());
    QFont font = col ? col->Font : grid_->Font();
    TColor fontColor = col ? col->FontColor : grid_->FontColor();
    const int row = index.row();

    const QModelIndex cur = grid_->currentIndex();
    // With dgRowSelect every cell of the current row counts as current; otherwise only the cell in
    // the current column does.
    const bool current = cur.isValid() && cur.row() == row
                         && ((grid_->Options() & dgRowSelect) || cur.column() == index.column());
    // Background precedence is current, then multi-selected row, then alternating rows; only the
    // first two change the font colour.
    if (current) {
        stretchGradient(p, rect, grid_->grBmpActive());
        fontColor = grid_->ActiveCellFontColor();
    } else if (grid_->isMultiSelectedRow(row)) {
        stretchGradient(p, rect, grid_->grBmpSelected());
        fontColor = grid_->SelectedCellFontColor();
    } else if ((row + 1) % 2 == 1) {
        stretchGradient(p, rect, grid_->grBmpAlt1());
    } else {
        stretchGradient(p, rect, grid_->grBmpAlt2());
    }

    db::DataSet* ds = grid_->dataSet();
    const int field = col ? col->Field() : -1;
    if (field >= 0 && field < ds->fieldCount()) {
        // The row being edited shows its edit buffer, as the model does.
        const bool editing = ds->state() != db::DataSet::State::Browse && row == ds->currentIndex();
        const db::Value v = editing ? ds->value(field) : ds->valueAt(row, field);
        const Qt::Alignment align = col->Alignment;
        // Boolean fields always draw a check box, even for NULL, so the NULL marker below applies
        // only to other types.
        if (ds->fields()[field].type == db::ftBoolean) {
            drawCheckBox(p, rect, grid_, v.isNull(), !v.isNull() && v.toBool());
        } else if (v.isNull()) {
            if (grid_->showNullMarker()) {
                // Dimmed, so that NULL never reads as a text "NULL" or as empty text.
                QFont f = font;
                f.setItalic(true);
                QColor c = toQColor(fontColor);
                c.setAlpha(110);
                myDrawText(p, QStringLiteral("NULL"), rect, align, f, c, grid_->layoutDirection());
            }
        } else {
            // The text comes from the model's display role rather than from v.
            myDrawText(p, index.data(Qt::DisplayRole).toString(), rect, align, font, toQColor(fontColor),
                       grid_->layoutDirection());
        }
    }

    p->save();
    p->setBrush(Qt::NoBrush);
    p->setPen(toQColor(clGray));
    // This frame has no fill and reaches one pixel above and left of the cell; it draws the grid
    // lines between cells.
    p->drawRect(rect.adjusted(-1, -1, 0, 0));
    p->restore();
}

} // namespace movaro
