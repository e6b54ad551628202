#pragma once
// RowStore: the rows of a data set, each kept as one compact buffer (a kind byte
// and an end offset per field, then the field bytes: integers as 8 bytes, text as
// UTF-8, date-times as milliseconds) instead of a vector of variants. Rows are
// named by ids that grow with each row added; an id finds its row in O(1), and
// removing rows from either end costs O(1) each.
#include "db/driver.h"
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

namespace movaro::db {

class RowStore {
public:
    using Id = qint64;  // 0 is "no row"

    void clear();
    void setFieldCount(int n) { fieldCount_ = n; }
    int fieldCount() const { return fieldCount_; }

    Id append(const Row& row);
    void replace(Id id, const Row& row);
    void remove(Id id);
    bool contains(Id id) const;

    Row row(Id id) const;
    void readRow(Id id, Row& out) const;  // reuses out's storage
    Value value(Id id, int field) const;

    qint64 size() const { return live_; }
    // The live ids from the oldest, for whole-table access (stored order).
    Id firstId() const;
    Id nextId(Id id) const;       // the next live id after `id`; 0 after the last
    Id idAt(qint64 i) const;      // the i-th live row in stored order; 0 when out of range

    // A number per row that the view keeps there (its position); kNoMark when unset.
    static constexpr qint64 kNoMark = std::numeric_limits<qint64>::min();
    qint64 mark(Id id) const { return slots_[size_t(id - base_)].mark; }
    void setMark(Id id, qint64 m) { slots_[size_t(id - base_)].mark = m; }

    // Bytes held by the row buffers (not counting the allocator's overhead).
    qint64 bufferBytes() const { return bytes_; }

private:
    struct Slot {
        std::unique_ptr<std::uint8_t[]> data;
        qint64 mark = kNoMark;
    };
    const Slot* slot(Id id) const;
    std::unique_ptr<std::uint8_t[]> encode(const Row& row, qint64* size) const;
    void trimDeadEnds();

    std::deque<Slot> slots_;
    Id base_ = 1;  // id of slots_.front()
    Id next_ = 1;
    qint64 live_ = 0;
    qint64 bytes_ = 0;
    int fieldCount_ = 0;
    // Ids of the live rows when some in the middle were removed; rebuilt on demand.
    mutable std::vector<Id> liveIds_;
    mutable bool liveIdsValid_ = false;
};

} // namespace movaro::db
