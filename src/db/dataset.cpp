#include "db/dataset.h"
#include <algorithm>

namespace movaro::db {

namespace {

int kindRank(const Value& v)
{
    using K = Value::Kind;
    switch (v.kind()) {
    case K::Null: return 0;
    case K::Int: case K::Double: case K::Currency: case K::Decimal: case K::Bool: return 1;
    case K::Date: case K::Time: case K::DateTime: return 2;
    case K::Text: return 3;
    case K::Binary: return 4;
    }
    return 5;
}

// Order of two values for sorting: NULL first, then by kind, then by content.
int compareValues(const Value& a, const Value& b)
{
    int ra = kindRank(a), rb = kindRank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 0: return 0;
    case 1: {
        if (a.kind() == Value::Kind::Int && b.kind() == Value::Kind::Int) {
            qint64 x = a.toInt64(), y = b.toInt64();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2: {
        const qint64 x = a.toTimestamp().instantKey(), y = b.toTimestamp().instantKey();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 3: return QString::localeAwareCompare(a.toText(), b.toText());
    default: {
        QByteArray x = a.toBytes(), y = b.toBytes();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

} // namespace

DataSet::DataSet() = default;

DataSet::~DataSet()
{
    const auto obs = observers_;
    for (DataSetObserver* o : obs)
        o->dataSetEvent(this, DataSetObserver::Event::Destroyed);
}

// ---------------------------------------------------------------- open / close

void DataSet::open()
{
    if (active())
        return;
    clearRows();
    fields_.clear();
    doOpen();
    state_ = State::Browse;
    filter_.reset();
    if (!filterText_.trimmed().isEmpty()) {
        try {
            filter_ = compileFilter(filterText_, fields_);
        } catch (const DbError&) {
            // A filter written for other fields no longer applies; the rows show unfiltered.
            filter_.reset();
        }
    }
    sortKeys_.clear();
    if (!indexFieldNames_.isEmpty()) {
        QString names = indexFieldNames_;
        indexFieldNames_.clear();
        try {
            setIndexFieldNames(names);
        } catch (const DbError&) {
        }
    }
    rebuildView(0);
    first();
}

void DataSet::close()
{
    if (!active())
        return;
    editRow_.clear();
    editAssigned_.clear();
    modified_ = false;
    doClose();
    clearRows();
    fields_.clear();
    filter_.reset();
    sortKeys_.clear();
    state_ = State::Inactive;
    notify(DataSetObserver::Event::Reset);
}

void DataSet::clearRows()
{
    rows_.clear();
    view_.clear();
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
    for (int i = int(fields_.size()) - 1; i >= 0; --i)
        if (fields_[i].name == name)
            return i;
    return -1;
}

// ---------------------------------------------------------------- cursor

int DataSet::recNo() const { return cur_ >= 0 ? cur_ + 1 : 0; }

void DataSet::setCursor(int idx)
{
    cur_ = view_.empty() ? -1 : std::clamp(idx, 0, int(view_.size()) - 1);
    notify(DataSetObserver::Event::CurrentChanged);
}

void DataSet::first()
{
    checkBrowseMode();
    setCursor(0);
    bof_ = true;
    eof_ = view_.empty();
}

void DataSet::last()
{
    checkBrowseMode();
    fetchAll();
    setCursor(int(view_.size()) - 1);
    eof_ = true;
    bof_ = view_.empty();
}

void DataSet::next()
{
    checkBrowseMode();
    while (cur_ + 1 >= int(view_.size()) && canFetchMore())
        fetchMore();
    if (cur_ + 1 < int(view_.size())) {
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
    while (idx >= int(view_.size()) && canFetchMore())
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

const Row& DataSet::rowAt(int viewIndex) const
{
    return rows_[size_t(view_.at(size_t(viewIndex)))].values;
}

Value DataSet::valueAt(int viewIndex, int field) const
{
    if (viewIndex < 0 || viewIndex >= int(view_.size()) || field < 0 || field >= fieldCount())
        return {};
    return rowAt(viewIndex)[size_t(field)];
}

Value DataSet::value(int field) const
{
    if (field < 0 || field >= fieldCount())
        throw DbError(QStringLiteral("Field index %1 out of range (%2 fields)").arg(field).arg(fieldCount()));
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
    editRow_.assign(size_t(fieldCount()), Value());
    editAssigned_.assign(size_t(fieldCount()), false);
    modified_ = false;
    state_ = State::Insert;
    notify(DataSetObserver::Event::StateChanged);
}

void DataSet::insert() { append(); }

void DataSet::edit()
{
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
        c = prepareAssigned(field, v.convertedTo(fields_[field].type));
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Field '%1': %2").arg(fields_[field].name, e.text()));
    }
    editRow_[size_t(field)] = c;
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
        doInsertRow(editRow_, editAssigned_);
        rows_.push_back({nextId_++, std::move(editRow_)});
        Bookmark b = rows_.back().id;
        view_.push_back(int(rows_.size()) - 1);
        state_ = State::Browse;
        editRow_.clear();
        modified_ = false;
        if (!sortKeys_.empty()) {
            rebuildView(b);
        } else {
            notify(DataSetObserver::Event::RowsAppended);
            setCursor(int(view_.size()) - 1);
        }
        eof_ = bof_ = false;
    } else if (state_ == State::Edit) {
        size_t si = size_t(view_[size_t(cur_)]);
        std::vector<bool> changed(editRow_.size(), false);
        for (size_t i = 0; i < editRow_.size(); ++i)
            changed[i] = editAssigned_[i] && !(editRow_[i] == rows_[si].values[i]);
        if (std::find(changed.begin(), changed.end(), true) != changed.end())
            doUpdateRow(rows_[si].values, editRow_, changed);
        rows_[si].values = std::move(editRow_);
        Bookmark b = rows_[si].id;
        state_ = State::Browse;
        editRow_.clear();
        modified_ = false;
        if (!sortKeys_.empty())
            rebuildView(b);
        else
            notify(DataSetObserver::Event::RowChanged);
    } else {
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
    if (modified_)
        post();
    else
        cancel();
}

void DataSet::deleteRecord()
{
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    cancel();
    requireCurrent("delete");
    size_t si = size_t(view_[size_t(cur_)]);
    doDeleteRow(rows_[si].values);
    int keep = cur_;
    rows_.erase(rows_.begin() + qsizetype(si));
    view_.erase(view_.begin() + cur_);
    for (int& v : view_)
        if (v > int(si))
            --v;
    cur_ = -1;
    // The row after the deleted one becomes current, even when it is not fetched yet.
    while (keep >= int(view_.size()) && canFetchMore())
        fetchMore();
    notify(DataSetObserver::Event::Reset);
    setCursor(keep);
    eof_ = view_.empty();
    bof_ = view_.empty();
}

// ---------------------------------------------------------------- bookmarks

int DataSet::storedIndexOf(Bookmark b) const
{
    // Ids grow with every stored row and rows are only appended, so the store is ordered by id.
    auto it = std::lower_bound(rows_.begin(), rows_.end(), b, [](const Stored& s, Bookmark id) { return s.id < id; });
    return (it != rows_.end() && it->id == b) ? int(it - rows_.begin()) : -1;
}

DataSet::Bookmark DataSet::bookmark() const
{
    return cur_ >= 0 ? rows_[size_t(view_[size_t(cur_)])].id : 0;
}

bool DataSet::bookmarkValid(Bookmark b) const { return b != 0 && storedIndexOf(b) >= 0; }

bool DataSet::gotoBookmark(Bookmark b)
{
    int si = storedIndexOf(b);
    if (si < 0)
        return false;
    auto it = std::find(view_.begin(), view_.end(), si);
    if (it == view_.end())
        return false;
    checkBrowseMode();
    setCursor(int(it - view_.begin()));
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
    for (int i = 0;; ++i) {
        while (i >= int(view_.size()) && canFetchMore())
            fetchMore();
        if (i >= int(view_.size()))
            return false;
        const Value& x = rowAt(i)[size_t(f)];
        bool hit;
        if (v.isNull() || x.isNull())
            hit = v.isNull() && x.isNull();
        else if (partial)
            hit = x.toText().startsWith(v.toText(), cs);
        else if (v.kind() == Value::Kind::Text || x.kind() == Value::Kind::Text)
            hit = x.toText().compare(v.toText(), cs) == 0;
        else
            hit = compareValues(x, v) == 0;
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
        filter_ = std::move(compiled);
    }
    filterText_ = text;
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
    if (active()) {
        checkBrowseMode();
        rebuildView(bookmark());
    }
}

bool DataSet::passes(const Row& r) const
{
    return !filtered_ || !filter_ || filter_->matches(r);
}

void DataSet::setIndexFieldNames(const QString& names)
{
    std::vector<SortKey> keys;
    for (QString part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        bool desc = false;
        if (part.endsWith(QLatin1String(":D"), Qt::CaseInsensitive)) {
            desc = true;
            part.chop(2);
        } else if (part.endsWith(QLatin1String(":A"), Qt::CaseInsensitive)) {
            part.chop(2);
        }
        if (active()) {
            int f = fieldIndex(part);
            if (f < 0)
                throw DbError(QStringLiteral("Field '%1' not found").arg(part));
            keys.push_back({f, desc});
        }
    }
    indexFieldNames_ = names;
    sortKeys_ = keys;
    if (active()) {
        checkBrowseMode();
        if (!sortKeys_.empty())
            fetchAll();  // an order over part of the rows would be a lie
        rebuildView(bookmark());
    }
}

int DataSet::compareRows(int a, int b) const
{
    for (const SortKey& k : sortKeys_) {
        int c = compareValues(rows_[size_t(a)].values[size_t(k.field)], rows_[size_t(b)].values[size_t(k.field)]);
        if (c)
            return k.desc ? -c : c;
    }
    return 0;
}

void DataSet::sortView()
{
    if (sortKeys_.empty())
        return;
    std::stable_sort(view_.begin(), view_.end(), [this](int a, int b) { return compareRows(a, b) < 0; });
}

void DataSet::rebuildView(Bookmark keep)
{
    view_.clear();
    view_.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        if (passes(rows_[i].values))
            view_.push_back(int(i));
    sortView();
    int pos = 0;
    if (keep) {
        int si = storedIndexOf(keep);
        auto it = std::find(view_.begin(), view_.end(), si);
        if (it != view_.end())
            pos = int(it - view_.begin());
    }
    cur_ = view_.empty() ? -1 : pos;
    eof_ = bof_ = view_.empty();
    notify(DataSetObserver::Event::Reset);
    notify(DataSetObserver::Event::CurrentChanged);
}

void DataSet::appendFetchedRows(std::vector<Row>&& rows)
{
    if (rows.empty())
        return;
    size_t before = view_.size();
    for (Row& r : rows) {
        rows_.push_back({nextId_++, std::move(r)});
        if (passes(rows_.back().values))
            view_.push_back(int(rows_.size()) - 1);
    }
    if (!sortKeys_.empty()) {
        Bookmark b = bookmark();
        sortView();
        if (b) {
            int si = storedIndexOf(b);
            cur_ = int(std::find(view_.begin(), view_.end(), si) - view_.begin());
        }
        notify(DataSetObserver::Event::Reset);
    } else if (view_.size() > before) {
        notify(DataSetObserver::Event::RowsAppended);
    }
}

// ---------------------------------------------------------------- views

void DataSet::disableControls() { ++disableCount_; }

void DataSet::enableControls()
{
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

void DataSet::notify(DataSetObserver::Event ev)
{
    if (disableCount_ > 0)
        return;
    const auto obs = observers_;
    for (DataSetObserver* o : obs)
        o->dataSetEvent(this, ev);
}

} // namespace movaro::db
