#pragma once
// DataView: the visible rows of a data set as an index over its RowStore: the
// rows that pass the filter, in the sort order, with a reverse map (the store
// keeps each row's position) so that a row finds its place in O(1). Inserts,
// edits and deletes update it in place; only a new filter or order rebuilds it,
// and then each row's sort key is computed once.
#include "db/filterexpression.h"
#include "db/rowstore.h"
#include <deque>
#include <vector>

namespace movaro::db {

class DataView {
public:
    using Id = RowStore::Id;
    struct SortKey {
        int field;
        bool desc;
    };

    explicit DataView(RowStore& store) : store_(store) {}

    int size() const { return int(order_.size()); }
    bool empty() const { return order_.empty(); }
    Id idAt(int pos) const { return order_[size_t(pos)]; }
    // Position of a row; -1 when it is hidden or gone.
    int indexOf(Id id) const;

    // The filter (not owned; nullptr lets every row pass) and the order
    // (empty: the stored order). Take effect at the next rebuild().
    void setPredicate(const RowPredicate* p) { predicate_ = p; }
    void setSortKeys(std::vector<SortKey> keys) { keys_ = std::move(keys); }
    bool sorted() const { return !keys_.empty(); }
    bool passes(const Row& row) const { return !predicate_ || predicate_->matches(row); }

    void clear();
    void rebuild();
    // A new row of the store: placed by the order (at the end when unsorted) when
    // it passes the filter, or `always`. Returns its position, or -1 when hidden.
    int add(Id id, const Row& row, bool always = false);
    // Takes a row out; returns the position it had, or -1 when it was hidden.
    int remove(Id id);
    // After a row's values changed: where it was and where it is now (-1: hidden).
    // With `always` a visible row stays visible.
    struct Move {
        int from;
        int to;
    };
    Move update(Id id, const Row& row, bool always = false);

    // The same in two steps, so that views can hear of a change before it happens:
    // where add() would put the row, where update() would move it, and the moves.
    int placeFor(Id id, const Row& row) const;
    Move planUpdate(Id id, const Row& row, bool always = false) const;
    void apply(Id id, const Move& m);
    void insertAt(int pos, Id id);
    void eraseAt(int pos);

private:
    int placeFor(Id id, const Row& row, int without) const;
    int compareTo(const Row& row, Id rowId, Id other) const;
    void renumber(int from);

    RowStore& store_;
    const RowPredicate* predicate_ = nullptr;
    std::vector<SortKey> keys_;
    std::deque<Id> order_;
    // Positions in the store's marks are counted from head_, so that taking the
    // first row out (or putting one before it) renumbers nothing.
    qint64 head_ = 0;
};

// The order of two values in a sorted view: NULL first, then numbers, date-times,
// text (by the locale's collation), binary.
int compareForOrder(const Value& a, const Value& b);

} // namespace movaro::db
