/*
 * Keeps a data set's visible rows, filtered and sorted, over a RowStore, and writes each visible
 * row's position into the store's marks as head_ plus its index in order_. rebuild() filters every
 * stored row, computes each sort column's keys once into Column caches and stable-sorts positions.
 * add, remove and update change one row in place: a binary search against store values (compareTo,
 * compareForOrder) finds the spot, and insertAt and eraseAt keep the marks current. planUpdate and
 * apply split a move so callers can announce it before it happens.
 */
#include "db/dataview.h"
#include <QCollator>
#include <algorithm>
#include <limits>
#include <numeric>

namespace movaro::db {

namespace {

// Built once per thread with the locale that is default at first use there; a later locale change
// does not reach an existing collator.
QCollator& collator()
{
    thread_local QCollator c{QLocale()};
    return c;
}

// Kinds of one rank compare by content; across ranks only the rank counts, so any number sorts
// before any date. Bool shares the number rank and compares numerically. An unlisted kind gets 5.
int kindRank(Value::Kind k)
{
    using K = Value::Kind;
    switch (k) {
    case K::Null: return 0;
    case K::Int: case K::Double: case K::Currency: case K::Decimal: case K::Bool: return 1;
    case K::Date: case K::Time: case K::DateTime: return 2;
    case K::Text: return 3;
    case K::Binary: return 4;
    }
    return 5;
}

// To the microsecond; a value without a zone counts as UTC.
qint64 instant(const Value& v)
{
    // A value with an invalid date gets the smallest key, so it sorts before every valid
    // date-time.
    const Timestamp t = v.toTimestamp();
    return t.date.isValid() ? t.instantKey() : std::numeric_limits<qint64>::min();
}

template <typename T>
int cmp(T x, T y) { return x < y ? -1 : (x > y ? 1 : 0); }

// One value of one sort column, computed once per rebuild.
struct Cell {
    // i holds an Int or a date-time instant, d any other number; isInt tells which one rank 1
    // uses.
    union {
        qint64 i;
        double d;
    };
    qint32 aux;     // index of the text or binary key
    qint8 rank;
    bool isInt;
};

struct Column {
    std::vector<Cell> cells;
    std::vector<QCollatorSortKey> text;
    std::vector<QByteArray> bytes;
    bool desc;

    // Cells are appended in the order of the ids being sorted, so a cell's index is the position
    // that the permutation sorts. Text becomes a collator sort key once, which keeps each
    // comparison cheap.
    void add(const Value& v)
    {
        Cell c;
        c.i = 0;
        c.aux = 0;
        c.rank = qint8(kindRank(v.kind()));
        c.isInt = false;
        switch (c.rank) {
        case 1:
            if (v.kind() == Value::Kind::Int) {
                c.isInt = true;
                c.i = v.toInt64();
            } else {
                c.d = v.toDouble();
            }
            break;
        case 2: c.i = instant(v); break;
        case 3:
            c.aux = qint32(text.size());
            text.push_back(collator().sortKey(v.toText()));
            break;
        case 4:
            c.aux = qint32(bytes.size());
            bytes.push_back(v.toBytes());
            break;
        default: break;
        }
        cells.push_back(c);
    }

    int compare(quint32 a, quint32 b) const
    {
        const Cell& x = cells[a];
        const Cell& y = cells[b];
        int r;
        if (x.rank != y.rank) {
            r = x.rank < y.rank ? -1 : 1;
        } else {
            switch (x.rank) {
            case 1:
                // Two Ints compare exactly. A mixed pair compares as doubles: Int 3 against Double
                // 2.5 gives 3.0 > 2.5, so 1.
                r = (x.isInt && y.isInt) ? cmp(x.i, y.i)
                                         : cmp(x.isInt ? double(x.i) : x.d, y.isInt ? double(y.i) : y.d);
                break;
            case 2: r = cmp(x.i, y.i); break;
            case 3: r = text[size_t(x.aux)].compare(text[size_t(y.aux)]); r = r < 0 ? -1 : (r > 0 ? 1 : 0); break;
            case 4: r = cmp(bytes[size_t(x.aux)], bytes[size_t(y.aux)]); break;
            default: r = 0;
            }
        }
        // Negated after the rank test, so a descending column also puts NULL last.
        return desc ? -r : r;
    }
};

} // namespace

// The uncached form of Column::compare, without direction; used when one row is placed among
// sorted rows.
int compareForOrder(const Value& a, const Value& b)
{
    const int ra = kindRank(a.kind()), rb = kindRank(b.kind());
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 1:
        if (a.kind() == Value::Kind::Int && b.kind() == Value::Kind::Int)
            return cmp(a.toInt64(), b.toInt64());
        return cmp(a.toDouble(), b.toDouble());
    case 2: return cmp(instant(a), instant(b));
    case 3: {
        const int r = collator().compare(a.toText(), b.toText());
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    case 4: return cmp(a.toBytes(), b.toBytes());
    default: return 0;
    }
}

int DataView::indexOf(Id id) const
{
    if (!store_.contains(id))
        return -1;
    // Example: after the first of three rows is taken out, head_ is 1, and the row marked 2 is at
    // position 1.
    const qint64 m = store_.mark(id);
    return m == RowStore::kNoMark ? -1 : int(m - head_);
}

void DataView::clear()
{
    order_.clear();
    head_ = 0;
}

void DataView::rebuild()
{
    // Resets the marks of the rows that were visible; each stored row is then marked kNoMark or
    // given its new position.
    for (Id id : order_)
        store_.setMark(id, RowStore::kNoMark);
    order_.clear();
    head_ = 0;
    std::vector<Id> ids;
    ids.reserve(size_t(store_.size()));
    Row row;
    for (Id id = store_.firstId(); id; id = store_.nextId(id)) {
        if (predicate_) {
            store_.readRow(id, row);
            if (!predicate_->matches(row)) {
                store_.setMark(id, RowStore::kNoMark);
                continue;
            }
        }
        ids.push_back(id);
    }
    if (!keys_.empty()) {
        // Each row's key once, then a stable sort of positions: equal keys keep the stored order.
        std::vector<Column> cols(keys_.size());
        for (size_t k = 0; k < keys_.size(); ++k) {
            cols[k].desc = keys_[k].desc;
            cols[k].cells.reserve(ids.size());
            for (Id id : ids)
                cols[k].add(store_.value(id, keys_[k].field));
        }
        std::vector<quint32> perm(ids.size());
        std::iota(perm.begin(), perm.end(), 0u);
        // The first column that differs decides. The sort is stable, so rows with equal keys keep
        // the stored order.
        std::stable_sort(perm.begin(), perm.end(), [&](quint32 a, quint32 b) {
            for (const Column& c : cols)
                if (int r = c.compare(a, b))
                    return r < 0;
            return false;
        });
        std::vector<Id> sortedIds(ids.size());
        for (size_t i = 0; i < perm.size(); ++i)
            sortedIds[i] = ids[perm[i]];
        ids.swap(sortedIds);
    }
    order_.assign(ids.begin(), ids.end());
    for (size_t i = 0; i < ids.size(); ++i)
        store_.setMark(ids[i], qint64(i));
}

int DataView::compareTo(const Row& row, Id rowId, Id other) const
{
    for (const SortKey& k : keys_) {
        int r = compareForOrder(row[size_t(k.field)], store_.value(other, k.field));
        if (r)
            return k.desc ? -r : r;
    }
    // Rows with equal keys are ordered by id, so a binary search always has a definite place for
    // the row.
    return rowId < other ? -1 : (rowId > other ? 1 : 0);
}

void DataView::renumber(int from)
{
    for (size_t i = size_t(from); i < order_.size(); ++i)
        store_.setMark(order_[i], head_ + qint64(i));
}

void DataView::insertAt(int pos, Id id)
{
    // Putting a row before the first one lowers head_ instead of renumbering, so marks can go
    // negative. An empty order takes the next branch, because pos equals size 0.
    if (pos == 0 && !order_.empty()) {
        order_.push_front(id);
        --head_;
        store_.setMark(id, head_);
    } else if (pos == int(order_.size())) {
        order_.push_back(id);
        store_.setMark(id, head_ + pos);
    } else {
        order_.insert(order_.begin() + pos, id);
        // A middle insert renumbers every row from pos to the end.
        renumber(pos);
    }
}

void DataView::eraseAt(int pos)
{
    store_.setMark(order_[size_t(pos)], RowStore::kNoMark);
    if (pos == 0) {
        order_.pop_front();
        ++head_;
    } else if (pos == int(order_.size()) - 1) {
        order_.pop_back();
    } else {
        order_.erase(order_.begin() + pos);
        renumber(pos);
    }
    // When the view empties, head_ starts again from 0.
    if (order_.empty())
        head_ = 0;
}

int DataView::placeFor(Id id, const Row& row) const { return placeFor(id, row, -1); }

// Lower-bound search: returns the first position whose row does not sort before `row`. Example:
// with 5 rows and without = 2, n is 4 and search index 2 reads order_[3].
int DataView::placeFor(Id id, const Row& row, int without) const
{
    // Searches the order as it is with the row at `without` taken out.
    const int n = int(order_.size()) - (without >= 0 ? 1 : 0);
    // Unsorted: a row goes to the end.
    if (keys_.empty())
        return n;
    int lo = 0, hi = n;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const int real = (without >= 0 && mid >= without) ? mid + 1 : mid;
        if (compareTo(row, id, order_[size_t(real)]) > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int DataView::add(Id id, const Row& row, bool always)
{
    if (!always && !passes(row)) {
        store_.setMark(id, RowStore::kNoMark);
        return -1;
    }
    const int pos = placeFor(id, row);
    insertAt(pos, id);
    return pos;
}

int DataView::remove(Id id)
{
    const int pos = indexOf(id);
    if (pos >= 0)
        eraseAt(pos);
    return pos;
}

DataView::Move DataView::planUpdate(Id id, const Row& row, bool always) const
{
    const int from = indexOf(id);
    // With `always`, a row that was visible stays visible even when it fails the filter; otherwise
    // it must pass.
    const bool visible = (always && from >= 0) || passes(row);
    if (!visible)
        return {from, -1};
    if (from < 0)
        return {-1, placeFor(id, row)};
    if (keys_.empty())
        return {from, from};
    // When the row still sorts between its neighbours it stays where it is, and no search is
    // needed.
    const bool afterPrev = from == 0 || compareTo(row, id, order_[size_t(from - 1)]) > 0;
    const bool beforeNext = from + 1 >= int(order_.size()) || compareTo(row, id, order_[size_t(from + 1)]) < 0;
    if (afterPrev && beforeNext)
        return {from, from};
    // `to` is counted with the row already taken out, matching apply(), which erases before it
    // inserts.
    return {from, placeFor(id, row, from)};
}

void DataView::apply(Id id, const Move& m)
{
    // Covers an unmoved row and a row that is hidden both before and after.
    if (m.from == m.to)
        return;
    if (m.from >= 0)
        eraseAt(m.from);
    if (m.to >= 0)
        insertAt(m.to, id);
}

DataView::Move DataView::update(Id id, const Row& row, bool always)
{
    const Move m = planUpdate(id, row, always);
    apply(id, m);
    return m;
}

} // namespace movaro::db
