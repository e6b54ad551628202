#pragma once
// MemTable: an in-memory table with defined fields. Text longer than a field's
// size is cut to it when assigned.
#include "db/dataset.h"
#include <functional>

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
    // Runs on every row about to be posted (inserted or changed); a check that
    // throws DbError refuses the row, which stays in its edit state. Empty: none.
    using PostCheck = std::function<void(const Row& values)>;
    void setPostCheck(PostCheck check) { postCheck_ = std::move(check); }

protected:
    void doOpen() override;
    Value prepareAssigned(int field, const Value& v) const override;
    void doInsertRow(Row& values, const std::vector<bool>& assigned) override;
    void doUpdateRow(const Row& oldValues, const Row& newValues, const std::vector<bool>& changed) override;

private:
    FieldDefs defs_;
    PostCheck postCheck_;
};

} // namespace movaro::db
