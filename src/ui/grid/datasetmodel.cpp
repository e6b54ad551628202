/*
 * Mirrors a data set as a Qt table while keeping its own row and column counts, `rows_` and
 * `cols_`, which change only inside Qt's begin/end brackets. The model observes the data set and
 * turns each of its events into a reset, an insert, a remove or a move. `pending_` ties an "about
 * to" event to the event that completes it. Every call into the data set runs through `guarded`,
 * so a failure becomes an `errorOccurred` signal rather than an exception.
 */
#include "ui/grid/datasetmodel.h"
#include "db/valuepreview.h"
#include <exception>

namespace movaro {

using namespace db;

// Drops a text equal to the last one reported, so a cell that fails on every repaint signals once.
// `lastError_` is cleared on Reset and before each `setData`.
void DataSetModel::report(const QString& text) const
{
    if (text == lastError_)
        return;
    lastError_ = text;
    emit errorOccurred(text);
}

// Returns true only when `f` threw nothing. A `DbError`, a `std::exception` or anything else
// becomes reported text.
template <typename F>
bool DataSetModel::guarded(F&& f) const
{
    try {
        f();
        return true;
    } catch (const DbError& e) {
        report(e.text());
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        report(QStringLiteral("Unknown error"));
    }
    return false;
}

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

// Detaches so the data set cannot call back into a destroyed model.
DataSetModel::~DataSetModel()
{
    if (ds_)
        ds_->removeObserver(this);
}

// The observer swap and the new counts all happen inside one reset. Background counting and
// read-ahead start only after `endResetModel`, so rows they deliver are appended to counts the
// view already knows.
void DataSetModel::setDataSet(DataSet* ds)
{
    beginResetModel();
    if (ds_)
        ds_->removeObserver(this);
    ds_ = ds;
    if (ds_)
        ds_->addObserver(this);
    rows_ = ds_ ? ds_->recordCount() : 0;
    cols_ = ds_ ? ds_->fieldCount() : 0;
    fetchFailed_ = false;
    endResetModel();
    if (ds_ && ds_->active())
        guarded([&] {
            ds_->countInBackground();
            ds_->readAheadInBackground();
        });
    updateTotal();
}

// The total is -1 without a data set, and the signal fires only when the value differs from the
// cached one.
void DataSetModel::updateTotal()
{
    const qint64 t = ds_ ? ds_->totalRowCount() : -1;
    if (t != total_) {
        total_ = t;
        emit totalRowCountChanged(t);
    }
}


int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int DataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    // Bounds come from the model's own counts, so rows the data set holds but has not yet
    // announced read as empty.
    if (!ds_ || !index.isValid() || index.row() >= rows_ || index.column() >= cols_)
        return {};
    const int type = ds_->fields()[index.column()].type;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(int(isNumericType(type) ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter)));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // The row being edited shows its edit buffer.
    const bool editing = (ds_->state() == DataSet::State::Edit && index.row() == ds_->currentIndex());
    Value v;
    if (!guarded([&] { v = editing ? ds_->value(index.column()) : ds_->valueAt(index.row(), index.column()); }))
        return {};
    if (v.isNull())
        return {};
    // A non-empty masked value shows as eight copies of U+25CF, and an empty one shows nothing.
    if (role == Qt::DisplayRole && masked_.contains(index.column()))
        return v.toText().isEmpty() ? QString() : QString(8, QChar(0x25CF));
    // A binary value displays only its size, for example "(1024 bytes)", and gives an editor
    // nothing.
    if (isBinaryType(type))
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("(%1 bytes)").arg(v.toBytes().size())) : QVariant();
    // The grid shows a long text's beginning and its size; an editor gets it whole.
    return role == Qt::DisplayRole ? previewText(v) : v.toText();
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row numbers are 1-based: section 0 shows 1.
    if (o == Qt::Vertical)
        return section + 1;
    if (!ds_ || section >= cols_)
        return {};
    return titles_.contains(section) ? titles_.value(section) : ds_->fields()[section].name;
}

void DataSetModel::setMaskedField(int field, bool masked)
{
    if (masked)
        masked_.insert(field);
    else
        masked_.remove(field);
    // Repaints only a column that exists; `qMax` keeps the last row at 0 when there are no rows.
    if (cols_ > field)
        emit dataChanged(index(0, field), index(qMax(0, rows_ - 1), field));
}

void DataSetModel::setColumnTitle(int field, const QString& title)
{
    titles_.insert(field, title);
    emit headerDataChanged(Qt::Horizontal, field, field);
}

// Moves the cursor, edits, sets and posts as one guarded step. Empty text stores null in a
// non-text field but an empty string in a text field.
bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!ds_ || readOnly_ || role != Qt::EditRole || !index.isValid())
        return false;
    lastError_.clear();  // an edit that fails again is news
    const bool ok = guarded([&] {
        ds_->moveTo(index.row());
        ds_->edit();
        const QString text = value.toString();
        ds_->setValue(index.column(), text.isEmpty() && !isTextType(ds_->fields()[index.column()].type) ? Value() : Value(text));
        ds_->post();
    });
    if (!ok)
        guarded([&] { ds_->cancel(); });  // the row shows what is stored, not the refused value
    return ok;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Binary fields are never editable, matching `data()` giving them no edit value.
    if (!readOnly_ && ds_ && index.isValid() && !isBinaryType(ds_->fields()[index.column()].type))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const
{
    // While a packet is on its way there is nothing to ask for: its rows announce
    // themselves, and a caller looping on fetchMore() does not spin.
    return !parent.isValid() && ds_ && !fetchFailed_ && ds_->canFetchMore() && !ds_->fetchingInBackground();
}

// Prefers a background fetch; when `fetchMoreInBackground` returns false, the packet is fetched
// synchronously.
void DataSetModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        guarded([&] {
            if (!ds_->fetchMoreInBackground())
                ds_->fetchMore();
        });
}

void DataSetModel::setCurrentRow(int row)
{
    // Skips negative rows and the row already current, so selection feedback from
    // `currentRowChanged` does not move the cursor again.
    if (ds_ && row >= 0 && row != ds_->currentIndex())
        guarded([&] { ds_->moveTo(row); });
}

void DataSetModel::dataSetEvent(DataSet* ds, DataSetObserver::Event ev)
{
    using E = DataSetObserver::Event;
    switch (ev) {
    // The pointer is cleared without `removeObserver`, so the destructor does not touch a data set
    // that is going away.
    case E::Destroyed:
        beginResetModel();
        ds_ = nullptr;
        rows_ = cols_ = 0;
        endResetModel();
        updateTotal();
        return;
    // A reset forgets earlier failures, so fetching is allowed again and the same error text can
    // be reported anew.
    case E::Reset:
        lastError_.clear();
        fetchFailed_ = false;
        beginResetModel();
        rows_ = ds->recordCount();
        cols_ = ds->fieldCount();
        endResetModel();
        // Opened: count the rows while they stream (asked once per statement), and
        // read the next packet ahead so that scrolling finds it there.
        if (ds->active())
            guarded([&] {
                ds->countInBackground();
                ds->readAheadInBackground();
            });
        updateTotal();
        return;
    case E::TotalChanged:
        updateTotal();
        return;
    // Makes `canFetchMore` false until the next Reset.
    case E::FetchFailed:
        fetchFailed_ = true;
        report(ds->fetchError());
        return;
    // A changed column count forces a full reset. Otherwise only the new tail is inserted, for
    // example `rows_` 100 and `n` 150 inserts rows 100..149.
    case E::RowsAppended: {
        int n = ds->recordCount();
        if (cols_ != ds->fieldCount()) {
            beginResetModel();
            rows_ = n;
            cols_ = ds->fieldCount();
            endResetModel();
        } else if (n > rows_) {
            beginInsertRows({}, rows_, n - 1);
            rows_ = n;
            endInsertRows();
        }
        updateTotal();
        return;
    }
    // `first` may equal `rows_`, which is an append at the end. Outside the range no bracket
    // opens, so RowsInserted leaves `rows_` alone.
    case E::RowsAboutToBeInserted: {
        const DataSet::ChangedRows& c = ds->changedRows();
        if (c.first < 0 || c.first > rows_)
            return;
        beginInsertRows({}, c.first, c.last);
        pending_ = Pending::Insert;
        return;
    }
    case E::RowsInserted: {
        const DataSet::ChangedRows& c = ds->changedRows();
        if (pending_ == Pending::Insert) {
            rows_ += c.last - c.first + 1;
            pending_ = Pending::None;
            endInsertRows();
        }
        updateTotal();
        return;
    }
    // A removal must lie wholly inside the announced rows, or it is ignored the same way.
    case E::RowsAboutToBeRemoved: {
        const DataSet::ChangedRows& c = ds->changedRows();
        if (c.first < 0 || c.last >= rows_)
            return;
        beginRemoveRows({}, c.first, c.last);
        pending_ = Pending::Remove;
        return;
    }
    case E::RowsRemoved: {
        const DataSet::ChangedRows& c = ds->changedRows();
        if (pending_ == Pending::Remove) {
            rows_ -= c.last - c.first + 1;
            pending_ = Pending::None;
            endRemoveRows();
        }
        updateTotal();
        return;
    }
    // A negative `to` means the row leaves the view, so it is bracketed as a one-row removal. For
    // example, moving row 2 to 5 passes 6 to Qt, while moving 5 to 2 passes 2.
    case E::RowAboutToMove: {
        const DataSet::ChangedRows& c = ds->changedRows();
        if (c.first < 0 || c.first >= rows_ || c.to >= rows_)
            return;
        if (c.to < 0) {
            beginRemoveRows({}, c.first, c.first);
            pending_ = Pending::Remove;
        } else {
            // Qt names the destination before the move: one past it when moving down.
            beginMoveRows({}, c.first, c.first, {}, c.to > c.first ? c.to + 1 : c.to);
            pending_ = Pending::Move;
        }
        return;
    }
    // Closes whichever bracket `RowAboutToMove` opened. A removal drops one row from the count,
    // and a move leaves the count unchanged.
    case E::RowMoved:
        if (pending_ == Pending::Remove) {
            --rows_;
            pending_ = Pending::None;
            endRemoveRows();
        } else if (pending_ == Pending::Move) {
            pending_ = Pending::None;
            endMoveRows();
        }
        updateTotal();
        return;
    // Repaints the whole current row. Entering Edit makes `data()` read that row from the edit
    // buffer.
    case E::RowChanged:
    case E::StateChanged:
        if (ds->currentIndex() >= 0 && ds->currentIndex() < rows_)
            emit dataChanged(index(ds->currentIndex(), 0), index(ds->currentIndex(), cols_ - 1));
        return;
    // Forwards the cursor's index unchanged, including -1 when there is no current row.
    case E::CurrentChanged:
        emit currentRowChanged(ds->currentIndex());
        return;
    }
}

} // namespace movaro
