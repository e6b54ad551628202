/*
 * Keeps the grid's columns, stored by model section. Width, visibility and position are not stored
 * in a column; they are read from and written to the shared title header. rebuild deletes every
 * column, creates one per field and then emits rebuilt. Lookups by position go through the
 * header's visual-to-logical mapping.
 */
#include "ui/grid/qncolumns.h"
#include <QHeaderView>

namespace movaro {

TColumn::TColumn(TQnColumns* owner, int section, int field)
    : QObject(owner), owner_(owner), section_(section), field_(field)
{
}

// These are read from the header at each call, so a drag or resize by the user shows here at once.
int TColumn::Index() const { return owner_->header()->visualIndex(section_); }
int TColumn::Width() const { return owner_->header()->sectionSize(section_); }
// Negative widths are raised to 0.
void TColumn::setWidth(int w) { owner_->header()->resizeSection(section_, std::max(w, 0)); }
bool TColumn::Visible() const { return !owner_->header()->isSectionHidden(section_); }
void TColumn::setVisible(bool on) { owner_->header()->setSectionHidden(section_, !on); }

void TColumn::setIndex(int position)
{
    QHeaderView* h = owner_->header();
    // Positions outside the header's sections are ignored; a valid one moves the section from
    // where it is shown now.
    if (position >= 0 && position < h->count())
        h->moveSection(h->visualIndex(section_), position);
}

TQnColumns::TQnColumns(QHeaderView* header, QObject* parent) : QObject(parent), header_(header) {}

TColumn* TQnColumns::Items(int i) const
{
    if (i < 0 || i >= header_->count())
        return nullptr;
    // Position i is a visual index; the header turns it into the logical section the column is
    // stored under.
    return bySection(header_->logicalIndex(i));
}

TColumn* TQnColumns::bySection(int section) const
{
    return section >= 0 && section < bySection_.size() ? bySection_[section] : nullptr;
}

TColumn* TQnColumns::byFieldName(const QString& fieldName) const
{
    // The search runs in section order, not screen order, so with duplicate names the lowest
    // section wins.
    for (TColumn* c : bySection_)
        if (c->FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TQnColumns::clear()
{
    // The columns are children of this object but are deleted here at once, which also clears any
    // QPointer held on them.
    qDeleteAll(bySection_);
    bySection_.clear();
}

void TQnColumns::rebuild(const QList<FieldInfo>& fields, const QFont& font, const QFont& titleFont)
{
    clear();
    for (int i = 0; i < fields.size(); ++i) {
        // Section and field are both i, so column i shows model section i and field i.
        auto* c = new TColumn(this, i, i);
        c->FieldName = fields[i].name;
        c->Title.Caption = fields[i].title;
        c->Title.Font = titleFont;
        c->Font = font;
        c->Alignment = fields[i].rightAligned ? Qt::AlignRight : Qt::AlignLeft;
        bySection_ << c;
    }
    emit rebuilt();
}

} // namespace movaro
