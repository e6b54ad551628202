#pragma once
// MemTable: an in-memory table with defined fields. Text longer than a field's
// size is cut to it when assigned.
#include "db/dataset.h"

namespace movaro::db {

class MemTable : public DataSet {
public:
    MemTable() = default;
    // Field definitions used when the table opens; a text field's size is its
    // maximum length in characters (0: unlimited).
    void setFieldDefs(const FieldDefs& defs);
    const FieldDefs& fieldDefs() const { return defs_; }
    // Empties the table (it stays open when it was).
    void emptyTable();

protected:
    void doOpen() override;
    Value prepareAssigned(int field, const Value& v) const override;

private:
    FieldDefs defs_;
};

} // namespace movaro::db
