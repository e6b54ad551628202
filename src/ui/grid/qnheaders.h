#pragma once
// The grid's fixed cells: the title row (gradient, raised edge, caption, sort
// arrow) and the indicator column (gradient, raised edge, the indicator image of
// the current, edited, inserted or multi-selected row).
#include <QHeaderView>

namespace movaro {

class TQnSuperGrid;

class TQnTitleHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TQnTitleHeader(TQnSuperGrid* grid);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    TQnSuperGrid* grid_;
};

class TQnIndicatorHeader : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kWidth = 12;
    explicit TQnIndicatorHeader(TQnSuperGrid* grid);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    TQnSuperGrid* grid_;
};

} // namespace movaro
