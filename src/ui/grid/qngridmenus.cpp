// The grid's two context menus, its quick filters, the clipboard keys, the row
// count and the find dialog's opening.
#include "db/dataset.h"
#include "db/dberror.h"
#include "db/filtercondition.h"
#include "db/query.h"
#include "ui/grid/datasetmodel.h"
#include "ui/grid/qngrdfind.h"
#include "ui/grid/qnrowloader.h"
#include "ui/grid/qnsupergrid.h"
#include "ui/prompter.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QTimer>

namespace movaro {

namespace {

// The captions contain non-ASCII letters, so they are decoded as UTF-8; the object names are plain
// ASCII and use fromLatin1.
QString u(const char* s) { return QString::fromUtf8(s); }

// Command items carry this tag and column-visibility items carry kColumnTag. MenuItem1Click
// branches on it, and CellMenuItem1Click ignores anything without kCommandTag.
constexpr int kCommandTag = 1;
constexpr int kColumnTag = 7;

// A popup menu whose column items toggle without closing it: an item marked
// "keepsMenuOpen" is triggered where it is and the menu stays up; any other item
// closes the menu as usual.
class TQnPopupMenu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    // On a left release over a keeps-open item, the item is triggered directly and QMenu's
    // handler, which would close the menu, is skipped.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // actionAt returns null over empty space; keepsOpen treats null as false.
        QAction* a = actionAt(e->position().toPoint());
        if (e->button() == Qt::LeftButton && keepsOpen(a)) {
            a->trigger();
            return;
        }
        QMenu::mouseReleaseEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        const int k = e->key();
        // The keyboard gets the same behaviour: Return, Enter or Space on a keeps-open item
        // triggers it without closing the menu.
        if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) && keepsOpen(activeAction())) {
            activeAction()->trigger();
            return;
        }
        QMenu::keyPressEvent(e);
    }

private:
    // The property is unset on ordinary items, and an unset property converts to false.
    static bool keepsOpen(QAction* a)
    {
        return a && a->isEnabled() && !a->isSeparator() && a->property("keepsMenuOpen").toBool();
    }
};

// The caption is what the user sees; the name is what the click handlers match against.
struct ItemSpec {
    const char* caption;
    const char* name;
};

// Tag and group are stored as dynamic properties. The defaults make a command item.
QAction* addItem(QMenu* menu, const QString& caption, const QString& name, int tag = kCommandTag, int group = 1)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setProperty("tag", tag);
    a->setProperty("groupIndex", group);
    return a;
}

// Separators carry the same tag and group properties as command items.
QAction* addSeparator(QMenu* menu, const char* name)
{
    QAction* a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    a->setProperty("tag", kCommandTag);
    a->setProperty("groupIndex", 1);
    return a;
}

// Maps the operator text to its enum by exact, case-sensitive match, so "<=" gives LessOrEqual.
// Unknown text gives nullopt, which makes setFilterValue do nothing.
std::optional<db::ConditionOperator> quickOperator(const QString& op)
{
    using db::ConditionOperator;
    static const std::pair<const char*, ConditionOperator> ops[] = {
        {"=", ConditionOperator::Equal},          {"<", ConditionOperator::Less},
        {"<=", ConditionOperator::LessOrEqual},   {">", ConditionOperator::Greater},
        {">=", ConditionOperator::GreaterOrEqual}, {"<>", ConditionOperator::NotEqual},
        {"IsNull", ConditionOperator::IsNull},    {"IsNotNull", ConditionOperator::IsNotNull},
    };
    for (const auto& [text, value] : ops)
        if (op == QLatin1String(text))
            return value;
    return std::nullopt;
}

// The eight filter items of the cell menu and their operators.
const std::pair<const char*, const char*> kFilterItems[] = {
    {"mnuMenuItem_FiltrujRovnaSa", "="},
    {"mnuMenuItem_FiltrujMensiAko", "<"},
    {"mnuMenuItem_FiltrujMensiAleboRovnyAko", "<="},
    {"mnuMenuItem_FiltrujVacsiAko", ">"},
    {"mnuMenuItem_FiltrujVacsiAleboRovnyAko", ">="},
    {"mnuMenuItem_FiltrujNeRovnaSa", "<>"},
    {"mnuMenuItem_FiltrujIsNull", "IsNull"},
    {"mnuMenuItem_FiltrujIsNotNull", "IsNotNull"},
};

} // namespace

// ------------------------------------------------------------------ building

void TQnSuperGrid::buildPopUpMenu()
{
    // Deletion of the old menu is deferred until control returns to the event loop, and the member
    // then points at the new one.
    if (pmTitlePopupMenu_)
        pmTitlePopupMenu_->deleteLater();
    // The menu is parented to the grid's parent widget, or to the grid itself when there is none.
    QWidget* owner = parentWidget() ? parentWidget() : this;
    QMenu* m = new TQnPopupMenu(owner);
    m->setObjectName(QStringLiteral("pmTitlePopupMenu"));
    pmTitlePopupMenu_ = m;
    // The order here is the menu's order. Each name is matched by MenuItem1Click.
    static const ItemSpec items[] = {
        {"Hľadať Podľa...               CTRL+F", "mnuMenuItem_Find"},
        {"Nastaviť Filter...", "mnuMenuItem_FilterSetting"},
        {"Zrušiť Filter", "mnuMenuItem_RemoveFilter"},
        {"Nastaviť Farebnú Schému", "mnuMenuItem_ColorSetting"},
        {"Nastaviť Viditeľnosť Stĺpcov", "mnuMenuItem_SetLengthColumns"},
        {"Export do Excelu", "mnuExportToExcel"},
        {"Automatická Dĺžka Stĺpcov", "mnuMenuItem_AutoLengthColumns"},
        {"Počet riadkov", "mnuMenuItem_ViewRecordsCount"},
    };
    for (const ItemSpec& s : items) {
        QAction* a = addItem(m, u(s.caption), QString::fromLatin1(s.name));
        // The action is captured, so the handler receives it as its argument.
        connect(a, &QAction::triggered, this, [this, a] { MenuItem1Click(a); });
    }
    addSeparator(m, "mnuMenuItem_Separator");
    // Each column gets a checkable item named "mnuMenuItem_" plus its field name. The field name
    // is recovered from that name when the item is clicked.
    for (int i = 0; i < columns_->Count(); ++i) {
        TColumn* c = columns_->Items(i);
        QAction* a = addItem(m, c->Title.Caption, QStringLiteral("mnuMenuItem_") + c->FieldName, kColumnTag, kColumnTag);
        a->setCheckable(true);
        a->setChecked(c->Visible());
        // Because these items keep the menu open, several columns can be shown or hidden in one
        // visit.
        a->setProperty("keepsMenuOpen", true);
        connect(a, &QAction::triggered, this, [this, a] { MenuItem1Click(a); });
    }
}

// ClickCol is 1-based. The filter items carry a hint of the form "column|text" in their status
// tip: column 3 with text "Abc" gives "3|Abc".
void TQnSuperGrid::buildPopUpMenuCell(int ClickCol, int /*ClickRow*/, const QString& /*aFieldName*/, const QString& aValue)
{
    if (pmCellPopupMenu_)
        pmCellPopupMenu_->deleteLater();
    QWidget* owner = parentWidget() ? parentWidget() : this;
    QMenu* m = new TQnPopupMenu(owner);
    m->setObjectName(QStringLiteral("pmCellPopupMenu"));
    pmCellPopupMenu_ = m;
    const QString hint = QString::number(ClickCol) + QLatin1Char('|') + aValue;
    static const char* const captions[] = {
        "Filtruj: rovná sa =",
        "Filtruj: menší ako <",
        "Filtruj: menší alebo rovný ako <=",
        "Filtruj: väčší ako >",
        "Filtruj: väčší alebo rovný ako >=",
        "Filtruj: nerovná sa <>",
        "Filtruj: je prázdny IS NULL",
        "Filtruj: nie je prázdny IS NOT NULL",
    };
    // Items this menu shares with the title menu go to MenuItem1Click; the rest go to
    // CellMenuItem1Click.
    auto cellItem = [&](QAction* a) { connect(a, &QAction::triggered, this, [this, a] { CellMenuItem1Click(a); }); };
    auto titleItem = [&](QAction* a) { connect(a, &QAction::triggered, this, [this, a] { MenuItem1Click(a); }); };
    // Index i pairs captions[i] with kFilterItems[i], so both arrays must keep the same order and
    // length.
    for (int i = 0; i < 8; ++i) {
        QAction* a = addItem(m, u(captions[i]), QString::fromLatin1(kFilterItems[i].first));
        a->setStatusTip(hint);
        cellItem(a);
    }
    addSeparator(m, "mnuMenuItem_Separator");
    titleItem(addItem(m, u("Zložitý Filter..."), QStringLiteral("mnuMenuItem_FilterSetting")));
    cellItem(addItem(m, u("Zrušiť Filter"), QStringLiteral("mnuMenuItem_RemoveFilter")));
    addSeparator(m, "mnuMenuItem_Separator2");
    titleItem(addItem(m, u("Automatická Dĺžka Stĺpcov"), QStringLiteral("mnuMenuItem_AutoLengthColumns")));
    titleItem(addItem(m, u("Počet riadkov"), QStringLiteral("mnuMenuItem_ViewRecordsCount")));
    addSeparator(m, "mnuMenuItem_Separator3");
    // The copy item carries the cell's text in its status tip, and its handler copies that text.
    QAction* copy = addItem(m, u("Kopírovať bunku                   Ctrl+C"), QStringLiteral("mnuMenuItem_CopyCell"));
    copy->setStatusTip(aValue);
    cellItem(copy);
}

// ------------------------------------------------------------------ clicks and keys

void TQnSuperGrid::MenuItem1Click(QAction* Sender)
{
    if (!Sender)
        return;
    const QString name = Sender->objectName();
    const int tag = Sender->property("tag").toInt();
    if (tag == kCommandTag) {
        // Auto-fit and the row count are queued so they run after the menu's event has finished,
        // and the prerequisites are checked again at that point. The filter dialog opens at page 0
        // for filters, 1 for column widths, 2 for colours and 3 for the export.
        if (name == QLatin1String("mnuMenuItem_Find"))
            setFind(0);
        else if (name == QLatin1String("mnuMenuItem_AutoLengthColumns"))
            QMetaObject::invokeMethod(this, [this] { if (checkDBPrerequisites()) autoFitAll(); }, Qt::QueuedConnection);
        else if (name == QLatin1String("mnuMenuItem_FilterSetting"))
            setFilterAll(0);
        else if (name == QLatin1String("mnuMenuItem_ColorSetting"))
            setFilterAll(2);
        else if (name == QLatin1String("mnuMenuItem_SetLengthColumns"))
            setFilterAll(1);
        else if (name == QLatin1String("mnuExportToExcel"))
            setFilterAll(3);
        else if (name == QLatin1String("mnuMenuItem_RemoveFilter"))
            removeFilterAll();
        else if (name == QLatin1String("mnuMenuItem_ViewRecordsCount"))
            QMetaObject::invokeMethod(this, &TQnSuperGrid::viewRecordCount, Qt::QueuedConnection);
    } else if (tag == kColumnTag) {
        // Everything after the first underscore is the field, so underscores inside a field
        // survive: "mnuMenuItem_CUST_ID" gives "CUST_ID".
        const QString field = name.mid(name.indexOf(QLatin1Char('_')) + 1);
        // The loop does not stop at the first match, so every column with that field name is
        // toggled.
        for (int i = 0; i < columns_->Count(); ++i) {
            TColumn* c = columns_->Items(i);
            if (c->FieldName != field)
                continue;
            c->setVisible(!c->Visible());
            Sender->setChecked(c->Visible());
        }
    }
}

void TQnSuperGrid::CellMenuItem1Click(QAction* Sender)
{
    if (!Sender || Sender->property("tag").toInt() != kCommandTag)
        return;
    const QString name = Sender->objectName();
    for (const auto& [item, op] : kFilterItems)
        if (name == QLatin1String(item)) {
            // The hint carries the cell's text; the value kept with the menu also
            // knows NULL from empty text, and dates in the form filters read.
            const QString hint = Sender->statusTip();
            // The text before '|' gives the 1-based column: "3|Abc" gives 3. The value itself
            // comes from cellMenuValue_, not from the hint.
            setFilterValue(QString::fromLatin1(op), hint.left(hint.indexOf(QLatin1Char('|'))).toInt(), cellMenuValue_);
            return;
        }
    if (name == QLatin1String("mnuMenuItem_RemoveFilter"))
        removeFilterAll();
    else if (name == QLatin1String("mnuMenuItem_CopyCell"))
        setCopyCell(Sender->statusTip());
}

// Reads the current record, not a given row. It returns an empty string when there is no active
// data set, when the field is out of range, when there is no current record or when the value is
// NULL.
QString TQnSuperGrid::cellText(int field) const
{
    const db::DataSet* ds = dataSet();
    if (!ds || !ds->active() || field < 0 || field >= ds->fieldCount() || ds->currentIndex() < 0)
        return {};
    const db::Value v = ds->value(field);
    return v.isNull() ? QString() : v.toText();
}

void TQnSuperGrid::mousePressEvent(QMouseEvent* e)
{
    // The base handler runs first, so the press updates the selection before the menu is built.
    QTableView::mousePressEvent(e);
    if (e->button() != Qt::RightButton || !checkDBPrerequisites() || !model_)
        return;
    const QModelIndex ix = indexAt(e->position().toPoint());
    db::DataSet* ds = dataSet();
    // Indexes past the data set's record count get no menu.
    if (!ix.isValid() || ix.row() >= ds->recordCount())
        return;
    TColumn* c = columns_->bySection(ix.column());
    if (!c)
        return;
    // The press made the row current; the menu is built for the current record.
    if (ds->currentIndex() != ix.row())
        model_->setCurrentRow(ix.row());
    // A column without a data field has a negative field number. Its stored value is then left
    // empty, and cellText returns an empty string.
    const int field = c->Field();
    cellMenuValue_ = field >= 0 ? db::filterValueText(ds->value(field)) : std::nullopt;
    // Column and row are passed 1-based.
    buildPopUpMenuCell(c->Index() + 1, ix.row() + 1, c->FieldName, cellText(field));
    pmCellPopupMenu_->popup(e->globalPosition().toPoint());
}

void TQnSuperGrid::keyPressEvent(QKeyEvent* e)
{
    // Both shortcuts are consumed here, even when Ctrl+C finds no data, so the base class never
    // sees them.
    if (e->modifiers() & Qt::ControlModifier) {
        if (e->key() == Qt::Key_F) {
            setFind(0);
            return;
        }
        if (e->key() == Qt::Key_C) {
            if (checkDBPrerequisites()) {
                const TColumn* c = columns_->bySection(currentIndex().column());
                if (c)
                    setCopyCell(cellText(c->Field()));
            }
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

// ------------------------------------------------------------------ commands

void TQnSuperGrid::setFind(int /*aIndexPage*/)
{
    if (!checkDBPrerequisites())
        return;
    TfmQnGrdFind dlg(this);
    dlg.grdGrid = this;
    prompter().exec(&dlg);
}

void TQnSuperGrid::setCopyCell(const QString& aValue)
{
    if (QClipboard* cb = QGuiApplication::clipboard())
        cb->setText(aValue);
}

// Splits a "column|value" hint at the first bar, so the value may contain further bars. A hint
// without a bar is ignored. Text given this way can never express NULL.
void TQnSuperGrid::setFilter(const QString& aOperator, const QString& aHint)
{
    const int bar = aHint.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return;
    setFilterValue(aOperator, aHint.left(bar).toInt(), aHint.mid(bar + 1));
}

void TQnSuperGrid::setFilterValue(const QString& aOperator, int gridColumn, const std::optional<QString>& value)
{
    if (!checkDBPrerequisites())
        return;
    db::DataSet* ds = dataSet();
    // gridColumn is 1-based, so 1 selects Items(0).
    const TColumn* c = columns_->Items(gridColumn - 1);
    const std::optional<db::ConditionOperator> op = quickOperator(aOperator);
    // A column without a field or an unknown operator ends the call silently.
    if (!c || c->Field() < 0 || !op)
        return;
    const db::FieldDef& f = ds->fields()[c->Field()];
    // The field's type is passed along so the condition is written for that type. A refused
    // condition carries its reason in refusal.
    const db::FilterCondition cond = db::composeFilterLine(c->FieldName, f.type, *op, value);
    if (!cond.ok()) {
        const QString shown = value.value_or(QString());
        // A NULL cell gets its own message; any other refusal names the value that could not be
        // used.
        switch (cond.refusal) {
        case db::ConditionRefusal::NoValue:
            showMessage(u("Bunka stĺpca %1 je prázdna (NULL): nie je s čím porovnávať.").arg(c->FieldName));
            break;
        default:
            showMessage(u("Hodnotou „%1“ sa stĺpec %2 filtrovať nedá.").arg(shown, c->FieldName));
            break;
        }
        return;
    }
    // A quick filter replaces whatever filter there was; it never adds to it.
    GrdFilterStruct_.Clear();
    // Filtering is switched off while the text changes and back on afterwards. If setting the text
    // throws, filtering is still switched on again before the error is shown.
    ds->setFiltered(false);
    try {
        ds->setFilterText(cond.text + QStringLiteral("\r\n"));
    } catch (const db::DbError& e) {
        ds->setFiltered(true);
        prompter().error(this, window() ? window()->windowTitle() : QString(), e.text());
        return;
    }
    ds->setFiltered(true);
}

void TQnSuperGrid::removeFilterAll()
{
    if (!checkDBPrerequisites())
        return;
    removeFilter();
}

void TQnSuperGrid::setFilterAll(int aIndexPage)
{
    if (!checkDBPrerequisites())
        return;
    showFilterDialog(aIndexPage);
}

void TQnSuperGrid::viewRecordCount()
{
    // counting_ blocks a second count from starting while the nested loop below is running.
    if (!checkDBPrerequisites() || counting_)
        return;
    db::DataSet* ds = dataSet();
    auto report = [this](qint64 n) { showMessage(u("Počet riadkov v tabuľke je ") + QString::number(n)); };
    // There is no wait when every row is already fetched (the record count) or the server total is
    // known: the example "all fetched" path reports recordCount.
    if (!ds->canFetchMore() || ds->totalRowCount() >= 0) {
        report(ds->canFetchMore() ? ds->totalRowCount() : ds->recordCount());
        return;
    }
    counting_ = true;
    // A filter counts only when it is switched on and its text is not blank.
    const bool filtered = ds->filtered() && !ds->filterText().trimmed().isEmpty();
    auto* q = dynamic_cast<db::Query*>(ds);
    // The background count is used only for an unfiltered query whose select names a single table;
    // tableOfSelect returns empty otherwise.
    if (q && !filtered && !db::Query::tableOfSelect(q->sql()).isEmpty()) {
        // One table: the engine counts it, as a transfer does, and no row is
        // fetched into memory for it. The window stays live while it counts.
        ds->countInBackground();
        QProgressDialog progress(u("Počítajú sa riadky…"), u("Storno"), 0, 0, this);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(400);
        // A nested event loop, polled every 20 ms, ends when the data is gone, every row is
        // fetched, the total is known or the box is cancelled.
        QEventLoop loop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!checkDBPrerequisites() || !ds->canFetchMore() || ds->totalRowCount() >= 0 || progress.wasCanceled())
                loop.quit();
        });
        poll.start(20);
        loop.exec();
        poll.stop();
        // The cancel flag is read before reset, because reset clears it.
        const bool cancelled = progress.wasCanceled();
        progress.reset();  // stops the timer that would show the box over the answer
        progress.hide();
        counting_ = false;
        if (cancelled || !checkDBPrerequisites())
            return;
        report(ds->canFetchMore() ? ds->totalRowCount() : ds->recordCount());
        return;
    }
    // Anything else is counted by fetching its rows, a step at a time with a
    // progress box that can cancel; the current row stays where it was.
    if (loader_) {
        // Another loader, such as one started by a sort, is already running, so no count starts
        // and the guard is released.
        counting_ = false;
        return;
    }
    loader_ = new TQnRowLoader(ds, this);
    // The box may already be gone, so the pointer is checked before it is used.
    if (QProgressDialog* box = loader_->progress()) {
        box->setWindowTitle(u("Počet riadkov"));
        box->setLabelText(u("Načítavam riadky na spočítanie..."));
    }
    connect(loader_, &TQnRowLoader::finished, this, [this, report](bool complete, const QString& error) {
        // The box goes before the answer shows, not over it.
        // (reset also stops the timer that would show it during the answer's box).
        if (QProgressDialog* box = loader_->progress()) {
            box->reset();
            box->hide();
        }
        // The loader is deleted later because this handler runs inside its own finished signal.
        loader_->deleteLater();
        loader_ = nullptr;
        counting_ = false;
        // An error is reported first. A cancelled load (not complete, no error) shows nothing.
        if (!error.isEmpty())
            prompter().error(this, window() ? window()->windowTitle() : QString(), error);
        else if (complete && checkDBPrerequisites())
            report(dataSet()->recordCount());
    });
    loader_->start();
}

} // namespace movaro
