/*
 * Copies the state of the condition editor's controls into TGrdFilterStructRow records and back.
 * Each control is matched to a row field by its widget kind and its exact objectName through the
 * kSlots table, and controls without a match are skipped. Edit and list texts are cut to kMaxText,
 * pressed states are stored as "-1" or "0", and a drop-down list stores the text of its selected
 * item. Rows live on the heap in List. Every indexed operation checks the index first and throws
 * std::out_of_range before anything changes.
 */
#include "ui/filter/grdfilterstruct.h"
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <stdexcept>

namespace movaro {

namespace {

// Toggle is any other QAbstractButton, such as a checkable QToolButton; Other marks widgets that
// no field can take.
enum class Kind { Edit, Toggle, Check, Combo, Radio, Other };

// The order of the tests matters: QCheckBox and QRadioButton are also QAbstractButtons, so they
// must be tested before the generic button case, or a check box would come out as Toggle and never
// match its Check slot.
Kind kindOf(QWidget* w)
{
    if (qobject_cast<QLineEdit*>(w))
        return Kind::Edit;
    if (qobject_cast<QComboBox*>(w))
        return Kind::Combo;
    if (qobject_cast<QCheckBox*>(w))
        return Kind::Check;
    if (qobject_cast<QRadioButton*>(w))
        return Kind::Radio;
    if (qobject_cast<QAbstractButton*>(w))
        return Kind::Toggle;
    return Kind::Other;
}

// Ties a field of TGrdFilterStructRow, through a pointer to member, to the kind and objectName its
// control must have.
struct FieldSlot {
    Kind kind;
    const char* name;
    QString TGrdFilterStructRow::*member;
};

// A widget matches an entry only if both its kind and its name agree, so a QLineEdit named
// "cmbStlpec1" fills nothing.
const FieldSlot kSlots[] = {
    {Kind::Toggle, "btnStlpecHodnota", &TGrdFilterStructRow::btnStlpecHodnota},
    {Kind::Toggle, "btnStlpecTwo", &TGrdFilterStructRow::btnStlpecTwo},
    {Kind::Edit, "edtPrvaZatvorka", &TGrdFilterStructRow::edtPrvaZatvorka},
    {Kind::Check, "chkOperNOT", &TGrdFilterStructRow::chkOperNOT},
    {Kind::Edit, "edtDruhaZatvorka", &TGrdFilterStructRow::edtDruhaZatvorka},
    {Kind::Combo, "cmbStlpec1", &TGrdFilterStructRow::cmbStlpec1},
    {Kind::Combo, "cmbOperator", &TGrdFilterStructRow::cmbOperator},
    {Kind::Combo, "cmbStlpec2", &TGrdFilterStructRow::cmbStlpec2},
    {Kind::Edit, "edtStlpec2", &TGrdFilterStructRow::edtStlpec2},
    {Kind::Edit, "edtPoslednaZatvorka", &TGrdFilterStructRow::edtPoslednaZatvorka},
    {Kind::Radio, "rbOperAND", &TGrdFilterStructRow::rbOperAND},
    {Kind::Radio, "rbOperOR", &TGrdFilterStructRow::rbOperOR},
    {Kind::Radio, "rbBezOper", &TGrdFilterStructRow::rbBezOper},
};

// Linear search over the table; a null widget, an unknown name or a kind that differs from the
// entry's kind all give nullptr, and callers then skip the widget.
const FieldSlot* slotFor(QWidget* w)
{
    if (!w)
        return nullptr;
    Kind k = kindOf(w);
    const QString name = w->objectName();
    for (const FieldSlot& s : kSlots)
        if (s.kind == k && name == QLatin1String(s.name))
            return &s;
    return nullptr;
}

// At most 255 characters, never cutting a character in two.
QString cut(const QString& s)
{
    const int max = TGrdFilterStruct::kMaxText;
    if (s.size() <= max)
        return s;
    int n = max;
    // Example: a 300-character string whose 255th character (index 254) is the first half of a
    // surrogate pair is cut to 254 characters instead of 255.
    if (s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}

// Pressed maps to "-1", released to "0", the stored truth convention the rows use.
QString stateText(bool on) { return on ? QStringLiteral("-1") : QStringLiteral("0"); }

QString readControl(QWidget* w, Kind k)
{
    switch (k) {
    case Kind::Edit: return cut(static_cast<QLineEdit*>(w)->text());
    case Kind::Combo: {
        auto* c = static_cast<QComboBox*>(w);
        // With no selected item the field becomes empty rather than taking the text of any item.
        return c->currentIndex() < 0 ? QString() : cut(c->itemText(c->currentIndex()));
    }
    case Kind::Toggle:
    case Kind::Check:
    case Kind::Radio: return stateText(static_cast<QAbstractButton*>(w)->isChecked());
    case Kind::Other: break;
    }
    return {};
}

// Sets a button's state from the program. A button of an exclusive group cannot
// normally be unchecked when it is the checked one; a stored row may have none of
// its group checked, so the exclusivity is lifted for that moment.
void setButtonChecked(QAbstractButton* b, bool on)
{
    // Nothing to do when the state already matches, so no toggled signal is emitted.
    if (b->isChecked() == on)
        return;
    // Checking needs no workaround, because an exclusive group unchecks its other member on its
    // own; a non-checkable button is passed straight to setChecked.
    if (on || !b->isCheckable()) {
        b->setChecked(on);
        return;
    }
    // Both kinds of exclusivity are recorded so that only the ones that were on get switched back
    // on after the uncheck.
    QButtonGroup* group = b->group();
    bool groupExclusive = group && group->exclusive();
    bool autoExclusive = b->autoExclusive();
    if (groupExclusive)
        group->setExclusive(false);
    if (autoExclusive)
        b->setAutoExclusive(false);
    b->setChecked(false);
    if (autoExclusive)
        b->setAutoExclusive(true);
    if (groupExclusive)
        group->setExclusive(true);
}

void writeControl(QWidget* w, Kind k, const QString& value)
{
    switch (k) {
    case Kind::Edit: static_cast<QLineEdit*>(w)->setText(value); break;
    case Kind::Combo: {
        auto* c = static_cast<QComboBox*>(w);
        int index = -1;
        // Picks the first item whose text equals the value without regard to case; if none
        // matches, index stays -1 and the list shows no selection.
        for (int i = 0; i < c->count() && index < 0; ++i)
            if (c->itemText(i).compare(value, Qt::CaseInsensitive) == 0)
                index = i;
        c->setCurrentIndex(index);
        break;
    }
    case Kind::Toggle:
    case Kind::Check:
    // Only the exact text "-1" checks the button; "0", an empty field or any other text unchecks
    // it.
    case Kind::Radio: setButtonChecked(static_cast<QAbstractButton*>(w), value == QLatin1String("-1")); break;
    case Kind::Other: break;
    }
}

} // namespace

void TGrdFilterStruct::checkIndex(int i) const
{
    if (i < 0 || i >= count())
        throw std::out_of_range(QStringLiteral("Condition row index %1 is out of range (the store has %2 rows)")
                                    .arg(i)
                                    .arg(count())
                                    .toStdString());
}

const TGrdFilterStructRow& TGrdFilterStruct::row(int i) const
{
    checkIndex(i);
    // The size_t cast is safe only because checkIndex has already rejected negative values.
    return *List[size_t(i)];
}

void TGrdFilterStruct::NewRowFromControls(const TControls& Controls)
{
    // -1 means "append" to EditRowFromControls, so both paths share the reading code.
    EditRowFromControls(-1, Controls);
}

void TGrdFilterStruct::EditRowFromControls(int aIndexRow, const TControls& Controls)
{
    // A bad index throws here, before the copy is taken, so the store is untouched.
    if (aIndexRow != -1)
        checkIndex(aIndexRow);
    // Filled apart and put in place at the end, so a failure leaves the store as it was.
    TGrdFilterStructRow r = aIndexRow == -1 ? TGrdFilterStructRow{} : *List[size_t(aIndexRow)];
    // Controls that match no slot leave their field as it was: empty for a new row, the old text
    // for an edited one.
    for (QWidget* w : Controls)
        if (const FieldSlot* s = slotFor(w))
            r.*(s->member) = readControl(w, s->kind);
    if (aIndexRow == -1)
        List.push_back(std::make_unique<TGrdFilterStructRow>(std::move(r)));
    else
        *List[size_t(aIndexRow)] = std::move(r);
}

void TGrdFilterStruct::LoadRowToControls(int aIndexRow, const TControls& Controls)
{
    // On an empty store even an invalid index is ignored; with rows present, an invalid index
    // throws.
    if (List.empty())
        return;
    checkIndex(aIndexRow);
    // A copy: setting a control may run handlers that change the store.
    const TGrdFilterStructRow r = *List[size_t(aIndexRow)];
    for (QWidget* w : Controls)
        if (const FieldSlot* s = slotFor(w))
            writeControl(w, s->kind, r.*(s->member));
}

void TGrdFilterStruct::RemoveRow(int aIndexRow)
{
    checkIndex(aIndexRow);
    // Later rows move down by one, so row i keeps pairing with the i-th line of whatever list the
    // caller keeps in step.
    List.erase(List.begin() + aIndexRow);
}

void TGrdFilterStruct::AppendRow(const TGrdFilterStructRow& r)
{
    // The row is copied into its own heap object; the caller's row is not kept.
    List.push_back(std::make_unique<TGrdFilterStructRow>(r));
}

void TGrdFilterStruct::Clear()
{
    while (!List.empty())
        List.pop_back();
}

} // namespace movaro
