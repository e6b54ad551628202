#pragma once
// Filter text of a data set, compiled once into a predicate evaluated per row.
#include "db/driver.h"
#include <memory>

namespace movaro::db {

class RowPredicate {
public:
    virtual ~RowPredicate() = default;
    // True when the row passes. NULL comparisons are unknown, and unknown fails.
    virtual bool matches(const Row& row) const = 0;
};

// Parses `text` (condition lines, each followed by CR LF) against the data set's
// fields. Empty or blank text gives a predicate that passes every row. A text that
// cannot be parsed throws DbError naming the position and what was expected.
std::unique_ptr<RowPredicate> compileFilter(const QString& text, const FieldDefs& fields);

} // namespace movaro::db
