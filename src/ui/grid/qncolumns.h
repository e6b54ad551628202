#pragma once
// The columns of a TQnSuperGrid: one per field of its data set, made afresh when
// the data set opens with other fields. The filter builder, find and export read
// and change columns through this collection; width, visibility and position live
// in the grid's title header, so dragging a title or resizing it is seen here.
#include "ui/grid/qncolorscheme.h"
#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QHeaderView;

namespace movaro {

class TQnColumns;

struct TColumnTitle {
    QString Caption;
    Qt::Alignment Alignment = Qt::AlignLeft;
    QFont Font;
    TColor FontColor = clWindowText;
};

// A column lives until its collection is rebuilt; hold it by QPointer to learn
// that it is gone.
class TColumn : public QObject {
    Q_OBJECT
public:
    QString FieldName;
    TColumnTitle Title;
    Qt::Alignment Alignment = Qt::AlignLeft;
    QFont Font;
    TColor FontColor = clWindowText;

    // Index of the bound field in the data set; -1 when the column has none.
    int Field() const { return field_; }
    // Position in the collection (the order the user sees).
    int Index() const;
    int Width() const;
    void setWidth(int w);
    bool Visible() const;
    void setVisible(bool on);
    void setIndex(int position);
    // The section of the grid's model this column shows.
    int section() const { return section_; }

private:
    friend class TQnColumns;
    TColumn(TQnColumns* owner, int section, int field);
    TQnColumns* owner_;
    int section_;
    int field_;
};

class TQnColumns : public QObject {
    Q_OBJECT
public:
    explicit TQnColumns(QHeaderView* header, QObject* parent = nullptr);

    int Count() const { return int(bySection_.size()); }
    // The column at position `i` (0 = leftmost); nullptr outside the collection.
    TColumn* Items(int i) const;
    TColumn* operator[](int i) const { return Items(i); }
    // The column showing model section `section`; nullptr when there is none.
    TColumn* bySection(int section) const;
    // The first column bound to `fieldName` (letter case ignored).
    TColumn* byFieldName(const QString& fieldName) const;

    // Replaces every column by one per field: names, titles, alignments (numbers to
    // the right), fonts. Earlier columns are deleted, so QPointers to them clear.
    struct FieldInfo { QString name; QString title; bool rightAligned; };
    void rebuild(const QList<FieldInfo>& fields, const QFont& font, const QFont& titleFont);
    void clear();

    QHeaderView* header() const { return header_; }

signals:
    // Every column was replaced (or removed).
    void rebuilt();

private:
    QHeaderView* header_;
    QList<TColumn*> bySection_;
};

} // namespace movaro
