/*
 * Holds fetched rows in store_, addressed by bookmarks, and shows them through view_, which
 * filters and orders them; cur_ is a position in view_. Rows arrive in packets through
 * appendFetchedRows, so moving past the last fetched row calls fetchMore while canFetchMore holds.
 * Editing goes from Browse to Edit or Insert with the pending row in editRow_; checkBrowseMode
 * posts or cancels it before any move. post and deleteRecord call doInsertRow, doUpdateRow or
 * doDeleteRow before touching store_ or view_. Every change reaches observers through notify,
 * which disableControls silences.
 */
#include "db/dataset.h"
#include <algorithm>
#include <utility>

namespace movaro::db {

DataSet::DataSet() = default;

DataSet::~DataSet()
{
    // A copy, so an observer that removes itself while handling the event does not upset the loop.
    const auto obs = observers_;
    for (DataSetObserver* o : obs)
        o->dataSetEvent(this, DataSetObserver::Event::Destroyed);
}

// ---------------------------------------------------------------- open / close

void DataSet::open()
{
    if (active())
        return;
    // doOpen starts from an empty store and no fields.
    clearRows();
    fields_.clear();
    doOpen();
    state_ = State::Browse;
    filter_.reset();
    // The filter text is compiled again against the fields doOpen just set.
    if (!filterText_.trimmed().isEmpty()) {
        try {
            filter_ = compileFilter(filterText_, fields_);
        } catch (const DbError&) {
            // A filter written for other fields no longer applies; the rows show unfiltered.
            filter_.reset();
        }
    }
    syncFilter();
    sortKeys_.clear();
    view_.setSortKeys({});
    if (!indexFieldNames_.isEmpty()) {
        // Cleared and set again so the names resolve against the new fields; if one no longer
        // exists the data set opens unsorted and the names are dropped.
        QString names = indexFieldNames_;
        indexFieldNames_.clear();
        try {
            setIndexFieldNames(names);
        } catch (const DbError&) {
        }
    }
    // Bookmark 0 keeps nothing, so the cursor starts at row 0.
    rebuildView(0);
    first();
}

void DataSet::close()
{
    if (!active())
        return;
    // A pending edit is discarded, not posted.
    editRow_.clear();
    editAssigned_.clear();
    modified_ = false;
    doClose();
    clearRows();
    fields_.clear();
    filter_.reset();
    syncFilter();
    sortKeys_.clear();
    view_.setSortKeys({});
    state_ = State::Inactive;
    notify(DataSetObserver::Event::Reset);
}

void DataSet::setFields(const FieldDefs& f)
{
    fields_ = f;
    // store_ learns the column count so its rows match fields_.
    store_.setFieldCount(int(f.size()));
}

void DataSet::clearRows()
{
    view_.clear();
    store_.clear();
    cur_ = -1;
    eof_ = bof_ = true;
}

// ---------------------------------------------------------------- fields

int DataSet::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataSet::lastFieldIndexExact(const QString& name) const
{
    // From the end and case-sensitive: with two fields named ID this finds the later one, where
    // fieldIndex finds the first match of any case.
    for (int i = int(fields_.size()) - 1; i >= 0; --i)
        if (fields_[i].name == name)
            return i;
    return -1;
}

// ---------------------------------------------------------------- cursor

int DataSet::recNo() const { return cur_ >= 0 ? cur_ + 1 : 0; }

void DataSet::setCursor(int idx)
{
    // With 3 rows in view, 7 becomes 2 and -1 becomes 0; an empty view gives -1.
    cur_ = view_.empty() ? -1 : std::clamp(idx, 0, view_.size() - 1);
    notify(DataSetObserver::Event::CurrentChanged);
}

void DataSet::first()
{
    checkBrowseMode();
    setCursor(0);
    // bof_ is set even when there are rows; eof_ only on an empty view.
    bof_ = true;
    eof_ = view_.empty();
}

void DataSet::last()
{
    checkBrowseMode();
    // Fetches everything first so the cursor lands on the true last row.
    fetchAll();
    setCursor(view_.size() - 1);
    eof_ = true;
    bof_ = view_.empty();
}

void DataSet::next()
{
    checkBrowseMode();
    // Fetches packets until there is a next row or none remain; at the end only eof_ changes and
    // the cursor stays.
    while (cur_ + 1 >= view_.size() && canFetchMore())
        fetchMore();
    if (cur_ + 1 < view_.size()) {
        setCursor(cur_ + 1);
        eof_ = false;
    } else {
        eof_ = true;
    }
    bof_ = view_.empty();
}

void DataSet::prior()
{
    checkBrowseMode();
    // At row 0 the cursor stays and only bof_ is set.
    if (cur_ > 0) {
        setCursor(cur_ - 1);
        bof_ = false;
    } else {
        bof_ = true;
    }
    eof_ = view_.empty();
}

void DataSet::moveTo(int idx)
{
    checkBrowseMode();
    // An index past all rows ends clamped on the last row once everything is fetched.
    while (idx >= view_.size() && canFetchMore())
        fetchMore();
    setCursor(idx);
    eof_ = bof_ = view_.empty();
}

void DataSet::fetchAll()
{
    while (canFetchMore())
        fetchMore();
}

// ---------------------------------------------------------------- values

Row DataSet::rowAt(int viewIndex) const
{
    if (viewIndex < 0 || viewIndex >= view_.size())
        throw DbError(QStringLiteral("Row %1 out of range (%2 rows)").arg(viewIndex).arg(view_.size()));
    return store_.row(view_.idAt(viewIndex));
}

Value DataSet::valueAt(int viewIndex, int field) const
{
    // Out of range, including cur_ -1, gives an empty Value rather than an error, unlike rowAt.
    if (viewIndex < 0 || viewIndex >= view_.size() || field < 0 || field >= fieldCount())
        return {};
    return store_.value(view_.idAt(viewIndex), field);
}

Value DataSet::value(int field) const
{
    if (field < 0 || field >= fieldCount())
        throw DbError(QStringLiteral("Field index %1 out of range (%2 fields)").arg(field).arg(fieldCount()));
    // While editing, reads see the unposted editRow_.
    if (state_ == State::Edit || state_ == State::Insert)
        return editRow_[size_t(field)];
    return valueAt(cur_, field);
}

Value DataSet::value(const QString& fieldName) const
{
    int i = fieldIndex(fieldName);
    if (i < 0)
        throw DbError(QStringLiteral("Field '%1' not found").arg(fieldName));
    return value(i);
}

// ---------------------------------------------------------------- editing

void DataSet::requireActive(const char* what) const
{
    if (!active())
        throw DbError(QStringLiteral("Cannot %1: the data set is closed").arg(QLatin1String(what)));
}

void DataSet::requireCurrent(const char* what) const
{
    requireActive(what);
    if (cur_ < 0)
        throw DbError(QStringLiteral("Cannot %1: the data set has no current row").arg(QLatin1String(what)));
}

void DataSet::append()
{
    requireActive("append");
    checkBrowseMode();
    // Every field starts as an empty Value and unassigned; where the row lands is decided at post,
    // so insert() is the same call.
    editRow_.assign(size_t(fieldCount()), Value());
    editAssigned_.assign(size_t(fieldCount()), false);
    modified_ = false;
    state_ = State::Insert;
    notify(DataSetObserver::Event::StateChanged);
}

void DataSet::insert() { append(); }

void DataSet::edit()
{
    // Already editing: a no-op that keeps the pending changes.
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    requireCurrent("edit");
    editRow_ = rowAt(cur_);
    editAssigned_.assign(size_t(fieldCount()), false);
    modified_ = false;
    state_ = State::Edit;
    notify(DataSetObserver::Event::StateChanged);
}

Value DataSet::prepareAssigned(int, const Value& v) const { return v; }

void DataSet::setValue(int field, const Value& v)
{
    if (state_ != State::Edit && state_ != State::Insert)
        throw DbError(QStringLiteral("Cannot assign a value: the data set is not in edit or insert mode"));
    if (field < 0 || field >= fieldCount())
        throw DbError(QStringLiteral("Field index %1 out of range (%2 fields)").arg(field).arg(fieldCount()));
    Value c;
    try {
        // Converted to the field's type first; an error gets the field name and leaves editRow_
        // unchanged.
        c = prepareAssigned(field, v.convertedTo(fields_[field].type));
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Field '%1': %2").arg(fields_[field].name, e.text()));
    }
    editRow_[size_t(field)] = c;
    // post counts only assigned fields as changed.
    editAssigned_[size_t(field)] = true;
    modified_ = true;
}

void DataSet::setValue(const QString& fieldName, const Value& v)
{
    int i = fieldIndex(fieldName);
    if (i < 0)
        throw DbError(QStringLiteral("Field '%1' not found").arg(fieldName));
    setValue(i, v);
}

void DataSet::post()
{
    if (state_ == State::Insert) {
        // The engine goes first: if it throws, store and view stay as they were and the state
        // stays Insert.
        doInsertRow(editRow_, editAssigned_);
        const Bookmark b = store_.append(editRow_);
        // The posted row shows even when the filter would hide it, until the next refilter.
        const int pos = view_.placeFor(b, editRow_);
        // Browse before the row events, so observers handling them see the posted state.
        state_ = State::Browse;
        notifyRows(DataSetObserver::Event::RowsAboutToBeInserted, pos, pos);
        view_.insertAt(pos, b);
        notifyRows(DataSetObserver::Event::RowsInserted, pos, pos);
        editRow_.clear();
        modified_ = false;
        setCursor(pos);
        eof_ = bof_ = false;
    } else if (state_ == State::Edit) {
        const Bookmark b = view_.idAt(cur_);
        const Row old = store_.row(b);
        std::vector<bool> changed(editRow_.size(), false);
        for (size_t i = 0; i < editRow_.size(); ++i)
            changed[i] = editAssigned_[i] && !(editRow_[i] == old[i]);
        if (std::find(changed.begin(), changed.end(), true) != changed.end())
            doUpdateRow(old, editRow_, changed);
        // The move is planned before store_ changes so RowAboutToMove reports the row's old place.
        const DataView::Move m = view_.planUpdate(b, editRow_, true);
        if (m.to != m.from)
            notifyRows(DataSetObserver::Event::RowAboutToMove, m.from, m.from, m.to);
        store_.replace(b, editRow_);
        view_.apply(b, m);
        state_ = State::Browse;
        editRow_.clear();
        modified_ = false;
        if (m.to != m.from) {
            notifyRows(DataSetObserver::Event::RowMoved, m.from, m.from, m.to);
            // The cursor follows the row to its new place.
            cur_ = m.to;
            notify(DataSetObserver::Event::CurrentChanged);
        }
        notify(DataSetObserver::Event::RowChanged);
    } else {
        // Outside Edit and Insert there is nothing to post and no event is sent.
        return;
    }
    notify(DataSetObserver::Event::StateChanged);
}

void DataSet::cancel()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    state_ = State::Browse;
    editRow_.clear();
    modified_ = false;
    notify(DataSetObserver::Event::RowChanged);
    notify(DataSetObserver::Event::StateChanged);
}

void DataSet::checkBrowseMode()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    // An edit with no assignments is cancelled, not posted, so edit() then next() sends nothing to
    // the engine.
    if (modified_)
        post();
    else
        cancel();
}

void DataSet::deleteRecord()
{
    // An unposted row is simply discarded.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    // A pending edit is cancelled, not posted, before the delete.
    cancel();
    requireCurrent("delete");
    const Bookmark b = view_.idAt(cur_);
    // If the engine refuses, the row stays in store and view.
    doDeleteRow(store_.row(b));
    // With rows 0 to 4 and row 2 deleted, the old row 3 becomes current at position 2; deleting
    // row 4 of five fully fetched rows leaves row 3 current.
    const int keep = cur_;
    notifyRows(DataSetObserver::Event::RowsAboutToBeRemoved, keep, keep);
    view_.remove(b);
    store_.remove(b);
    // No current row while observers hear of the removal.
    cur_ = -1;
    notifyRows(DataSetObserver::Event::RowsRemoved, keep, keep);
    // The row after the deleted one becomes current, even when it is not fetched yet.
    while (keep >= view_.size() && canFetchMore())
        fetchMore();
    setCursor(keep);
    eof_ = view_.empty();
    bof_ = view_.empty();
}

// ---------------------------------------------------------------- bookmarks

DataSet::Bookmark DataSet::bookmark() const
{
    // 0 stands for no row; bookmarkValid rejects it.
    return cur_ >= 0 ? view_.idAt(cur_) : 0;
}

bool DataSet::bookmarkValid(Bookmark b) const { return b != 0 && store_.contains(b); }

bool DataSet::gotoBookmark(Bookmark b)
{
    const int pos = view_.indexOf(b);
    // Checked before checkBrowseMode, so an unknown bookmark leaves a pending edit alone.
    if (pos < 0)
        return false;
    checkBrowseMode();
    // Posting the pending edit may have moved the row.
    setCursor(view_.indexOf(b) >= 0 ? view_.indexOf(b) : pos);
    eof_ = bof_ = false;
    return true;
}

// ---------------------------------------------------------------- search

bool DataSet::locate(const QString& fieldName, const Value& v, bool caseInsensitive, bool partial)
{
    int f = fieldIndex(fieldName);
    if (f < 0)
        throw DbError(QStringLiteral("Field '%1' not found").arg(fieldName));
    checkBrowseMode();
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Scans in view order, fetching as it goes; on a miss every row has been fetched and the
    // cursor has not moved.
    for (int i = 0;; ++i) {
        while (i >= view_.size() && canFetchMore())
            fetchMore();
        if (i >= view_.size())
            return false;
        const Value x = valueAt(i, f);
        bool hit;
        // Null matches only null; partial compares text prefixes; text on either side compares as
        // text; other kinds go by compareForOrder.
        if (v.isNull() || x.isNull())
            hit = v.isNull() && x.isNull();
        else if (partial)
            hit = x.toText().startsWith(v.toText(), cs);
        else if (v.kind() == Value::Kind::Text || x.kind() == Value::Kind::Text)
            hit = x.toText().compare(v.toText(), cs) == 0;
        else
            hit = compareForOrder(x, v) == 0;
        if (hit) {
            setCursor(i);
            eof_ = bof_ = false;
            return true;
        }
    }
}

// ---------------------------------------------------------------- filter and order

void DataSet::setFilterText(const QString& text)
{
    if (active()) {
        auto compiled = compileFilter(text, fields_);  // throws; the old filter stays
        checkBrowseMode();
        filter_ = std::move(compiled);
        syncFilter();
    }
    // Kept even while closed and compiled at the next open.
    filterText_ = text;
    // Rebuilt only when filtering is on; otherwise the new text waits for setFiltered(true).
    if (active() && filtered_) {
        checkBrowseMode();
        rebuildView(bookmark());
    }
}

void DataSet::setFiltered(bool on)
{
    if (on == filtered_)
        return;
    filtered_ = on;
    syncFilter();
    if (active()) {
        checkBrowseMode();
        rebuildView(bookmark());
    }
}

void DataSet::syncFilter()
{
    view_.setPredicate(filtered_ && filter_ ? filter_.get() : nullptr);
}

void DataSet::setIndexFieldNames(const QString& names)
{
    std::vector<DataView::SortKey> keys;
    // "City; Age:d" gives City ascending and Age descending; the suffix is case-insensitive and
    // empty parts are skipped.
    for (QString part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        bool desc = false;
        if (part.endsWith(QLatin1String(":D"), Qt::CaseInsensitive)) {
            desc = true;
            part.chop(2);
        } else if (part.endsWith(QLatin1String(":A"), Qt::CaseInsensitive)) {
            part.chop(2);
        }
        // While closed, the names are not checked and no keys are built; open() resolves them.
        if (active()) {
            int f = fieldIndex(part);
            if (f < 0)
                throw DbError(QStringLiteral("Field '%1' not found").arg(part));
            keys.push_back({f, desc});
        }
    }
    if (active()) {
        checkBrowseMode();
        if (!keys.empty())
            fetchAll();  // an order over part of the rows would be a lie
    }
    // Stored only after every name resolved, so a bad name leaves the old order in place.
    indexFieldNames_ = names;
    sortKeys_ = keys;
    view_.setSortKeys(keys);
    if (active())
        rebuildView(bookmark());
}

void DataSet::rebuildView(Bookmark keep)
{
    view_.rebuild();
    const int pos = keep ? view_.indexOf(keep) : -1;
    // A bookmark the view no longer shows, or 0, puts the cursor on row 0.
    cur_ = view_.empty() ? -1 : std::max(pos, 0);
    eof_ = bof_ = view_.empty();
    notify(DataSetObserver::Event::Reset);
    notify(DataSetObserver::Event::CurrentChanged);
}

void DataSet::appendFetchedRows(std::vector<Row>&& rows)
{
    if (rows.empty())
        return;
    if (view_.sorted()) {
        // Rare: an order is set while rows are still arriving. Small packets find
        // their places; a large one is cheaper to sort in with the rest.
        const Bookmark keep = bookmark();
        // Above 64 rows, one full rebuild; at 64 or fewer, each row is placed on its own.
        if (rows.size() > 64) {
            for (const Row& r : rows)
                store_.append(r);
            view_.rebuild();
        } else {
            for (const Row& r : rows)
                view_.add(store_.append(r), r);
        }
        const int pos = keep ? view_.indexOf(keep) : -1;
        // The cursor is found again by bookmark; eof_ and bof_ are left as they were.
        cur_ = view_.empty() ? -1 : std::max(pos, 0);
        notify(DataSetObserver::Event::Reset);
        return;
    }
    const int before = view_.size();
    for (const Row& r : rows)
        view_.add(store_.append(r), r);
    // Nothing is sent when the view took none of the new rows.
    if (view_.size() > before)
        notify(DataSetObserver::Event::RowsAppended);
}

// ---------------------------------------------------------------- views

void DataSet::disableControls() { ++disableCount_; }

void DataSet::enableControls()
{
    // Calls nest: only the enable matching the first disable sends the refresh, and an extra one
    // at zero does nothing.
    if (disableCount_ > 0 && --disableCount_ == 0) {
        notify(DataSetObserver::Event::Reset);
        notify(DataSetObserver::Event::CurrentChanged);
    }
}

void DataSet::addObserver(DataSetObserver* o)
{
    if (!observers_.contains(o))
        observers_.append(o);
}

void DataSet::removeObserver(DataSetObserver* o) { observers_.removeAll(o); }

void DataSet::notifyRows(DataSetObserver::Event ev, int first, int last, int to)
{
    // changed_ holds the range only for the length of the event.
    changed_ = {first, last, to};
    notify(ev);
    changed_ = {};
}

void DataSet::reportFetchError(const QString& text)
{
    fetchError_ = text;
    // Even to views that are not following: a failure must not pass unseen.
    const auto obs = observers_;
    for (DataSetObserver* o : obs)
        o->dataSetEvent(this, DataSetObserver::Event::FetchFailed);
}

void DataSet::notify(DataSetObserver::Event ev)
{
    // Events while disabled are dropped, not queued; enableControls sends Reset instead.
    if (disableCount_ > 0)
        return;
    const auto obs = observers_;
    for (DataSetObserver* o : obs)
        o->dataSetEvent(this, ev);
}

} // namespace movaro::db
