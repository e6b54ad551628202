/*
 * Binds editors and a record navigator to a data set through DataSetLink, which registers as the
 * set's observer and forwards every event to one handler. TDBFieldLink refreshes its editor on
 * events after which the current row may differ. It writes typed text into the row, first starting
 * an edit or an append. Its loading_ flag tells text it sets itself from text the user types.
 * TDBNavigator re-enables its buttons after every event and every click, and reports failures
 * through errorOccurred.
 */
#include "ui/dbcontrols.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace movaro {

using namespace movaro::db;
using Event = DataSetObserver::Event;

// ---------------------------------------------------------------- DataSetLink

DataSetLink::~DataSetLink() { setDataSet(nullptr); }

void DataSetLink::setDataSet(DataSet* ds)
{
    // Setting the same set again returns early, so it is never observed twice.
    if (ds_ == ds)
        return;
    if (ds_)
        ds_->removeObserver(this);
    ds_ = ds;
    if (ds_)
        ds_->addObserver(this);
}

void DataSetLink::dataSetEvent(DataSet*, Event ev)
{
    // Forgetting a destroyed set keeps setDataSet and the destructor from unregistering from it.
    if (ev == Event::Destroyed)
        ds_ = nullptr;
    if (handler_)
        handler_(ev);
}

namespace {

// Events after which the current row may show other values.
bool rowMayDiffer(Event ev)
{
    // These events return false, so the editors are not refreshed for them; any other event
    // refreshes.
    switch (ev) {
    case Event::RowsAboutToBeInserted:
    case Event::RowsAboutToBeRemoved:
    case Event::RowAboutToMove:
    case Event::TotalChanged:
    case Event::FetchFailed:
        return false;
    default:
        return true;
    }
}

bool editing(const DataSet* ds)
{
    return ds && (ds->state() == DataSet::State::Edit || ds->state() == DataSet::State::Insert);
}

} // namespace

// ---------------------------------------------------------------- TDBFieldLink

TDBFieldLink::TDBFieldLink(QLineEdit* edit, QObject* parent) : QObject(parent), edit_(edit)
{
    // Every text change reaches userChanged, including the ones setText makes; loading_ tells them
    // apart.
    connect(edit, &QLineEdit::textChanged, this, &TDBFieldLink::userChanged);
    link_.setHandler([this](Event ev) {
        if (rowMayDiffer(ev))
            refresh();
    });
}

TDBFieldLink::TDBFieldLink(QComboBox* combo, QObject* parent) : QObject(parent), combo_(combo)
{
    connect(combo, &QComboBox::editTextChanged, this, &TDBFieldLink::userChanged);
    link_.setHandler([this](Event ev) {
        if (rowMayDiffer(ev))
            refresh();
    });
}

QWidget* TDBFieldLink::editor() const { return edit_ ? static_cast<QWidget*>(edit_) : combo_; }

void TDBFieldLink::setDataSet(DataSet* ds, const QString& field)
{
    link_.setDataSet(ds);
    fieldName_ = field;
    refresh();
}

void TDBFieldLink::setReadOnly(bool ro)
{
    readOnly_ = ro;
    if (edit_)
        edit_->setReadOnly(ro);
    if (combo_)
        combo_->setEnabled(!ro);
}

void TDBFieldLink::setText(const QString& text)
{
    // loading_ makes userChanged ignore the change signal this assignment fires.
    loading_ = true;
    if (edit_) {
        // Equal text is not set again, so the editor's cursor and selection stay.
        if (edit_->text() != text)
            edit_->setText(text);
    } else if (combo_->currentText() != text) {
        combo_->setEditText(text);
    }
    loading_ = false;
}

void TDBFieldLink::refresh()
{
    // While userChanged starts an edit, the data set's events must not overwrite the text being
    // typed.
    if (loading_)
        return;
    DataSet* ds = link_.dataSet();
    // The index is looked up by name on every refresh, so a set reopened with other columns still
    // finds the field. No set or an inactive one gives -1.
    field_ = ds && ds->active() ? ds->fieldIndex(fieldName_) : -1;
    if (field_ >= 0) {
        const int size = ds->fields()[field_].size;
        QLineEdit* line = edit_ ? edit_ : combo_->lineEdit();
        // A non-editable combo has no line edit and gets no limit. A size of 0 or below falls back
        // to 32767.
        if (line)
            line->setMaxLength(size > 0 ? size : 32767);
    }
    QString text;
    // With no current row and no edit, the editor shows empty text; a value that fails to read
    // also shows empty.
    if (field_ >= 0 && (editing(ds) || ds->currentIndex() >= 0)) {
        try {
            text = ds->value(field_).toText();
        } catch (const DbError&) {
        }
    }
    setText(text);
}

void TDBFieldLink::userChanged(const QString& text)
{
    DataSet* ds = link_.dataSet();
    // Typing into a read-only link, or before the field resolves, changes only the editor.
    if (loading_ || readOnly_ || !ds || !ds->active() || field_ < 0)
        return;
    // Starting the edit shows the row's values in every editor: this one keeps
    // what was typed.
    loading_ = true;
    try {
        if (!editing(ds)) {
            // An empty set has no row to edit, so typing appends one.
            if (ds->isEmpty())
                ds->append();
            else
                ds->edit();
        }
        ds->setValue(field_, Value(text));
    } catch (const DbError& e) {
        // loading_ is cleared before the signal, so handlers can refresh this link.
        loading_ = false;
        emit errorOccurred(e.text());
        return;
    }
    loading_ = false;
}

// ---------------------------------------------------------------- TDBNavigator

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent)
{
    // Row order must match the Button enum, because each button's index is cast to Button.
    static const struct {
        const char* name;
        QStyle::StandardPixmap icon;
        const char* hint;
    } kinds[kButtons] = {
        {"nbFirst", QStyle::SP_MediaSkipBackward, "First record"},
        {"nbPrior", QStyle::SP_ArrowLeft, "Prior record"},
        {"nbNext", QStyle::SP_ArrowRight, "Next record"},
        {"nbLast", QStyle::SP_MediaSkipForward, "Last record"},
        {"nbInsert", QStyle::SP_FileDialogNewFolder, "Insert record"},
        {"nbDelete", QStyle::SP_TrashIcon, "Delete record"},
        {"nbEdit", QStyle::SP_FileDialogDetailedView, "Edit record"},
        {"nbPost", QStyle::SP_DialogApplyButton, "Post edit"},
        {"nbCancel", QStyle::SP_DialogCancelButton, "Cancel edit"},
        {"nbRefresh", QStyle::SP_BrowserReload, "Refresh data"},
    };
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    for (int i = 0; i < kButtons; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(kinds[i].name));
        b->setIcon(style()->standardIcon(kinds[i].icon));
        b->setToolTip(QLatin1String(kinds[i].hint));
        b->setAutoRaise(false);
        b->setMinimumSize(26, 22);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QToolButton::clicked, this, [this, i] { click(Button(i)); });
        lay->addWidget(b);
        buttons_[i] = b;
    }
    link_.setHandler([this](Event) { updateButtons(); });
    updateButtons();
}

void TDBNavigator::setDataSet(DataSet* ds)
{
    link_.setDataSet(ds);
    updateButtons();
}

void TDBNavigator::setReadOnly(bool ro)
{
    readOnly_ = ro;
    updateButtons();
}

void TDBNavigator::updateButtons()
{
    DataSet* ds = link_.dataSet();
    const bool active = ds && ds->active();
    const bool edit = editing(ds);
    const bool rows = active && !ds->isEmpty();
    // While editing, moves stay enabled whatever the position. Otherwise up needs a row before the
    // current one, and down needs a row after it or more to fetch.
    const bool up = active && (edit || ds->currentIndex() > 0);
    const bool down = active && (edit || ds->currentIndex() + 1 < ds->recordCount() || ds->canFetchMore());
    const bool modify = active && !readOnly_;
    buttons_[nbFirst]->setEnabled(up);
    buttons_[nbPrior]->setEnabled(up);
    buttons_[nbNext]->setEnabled(down);
    buttons_[nbLast]->setEnabled(down);
    buttons_[nbInsert]->setEnabled(modify);
    // Delete also acts during an edit, e.g. on a row just appended to an empty set.
    buttons_[nbDelete]->setEnabled(modify && (rows || edit));
    buttons_[nbEdit]->setEnabled(modify && rows && !edit);
    buttons_[nbPost]->setEnabled(modify && edit);
    buttons_[nbCancel]->setEnabled(modify && edit);
    buttons_[nbRefresh]->setEnabled(active);
}

void TDBNavigator::click(Button b)
{
    DataSet* ds = link_.dataSet();
    // A disabled button refuses clicks made in code too.
    if (!ds || !ds->active() || !buttons_[b]->isEnabled())
        return;
    try {
        switch (b) {
        case nbFirst: ds->first(); break;
        case nbPrior: ds->prior(); break;
        case nbNext: ds->next(); break;
        case nbLast: ds->last(); break;
        case nbInsert: ds->insert(); break;
        case nbDelete:
            if (!confirmDelete_ || confirmDelete_())
                ds->deleteRecord();
            break;
        case nbEdit: ds->edit(); break;
        case nbPost: ds->post(); break;
        case nbCancel: ds->cancel(); break;
        case nbRefresh:
            ds->checkBrowseMode();
            emit refreshed();
            break;
        }
    } catch (const DbError& e) {
        emit errorOccurred(e.text());
    }
    // Runs after a failure too, so the buttons follow whatever state the set was left in.
    updateButtons();
}

} // namespace movaro
