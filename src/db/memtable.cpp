/*
 * Holds the field definitions of an in-memory table and applies them when it opens; assigned text
 * is trimmed to its field's size, and each insert or update is passed to the optional post check
 * first.
 */
#include "db/memtable.h"

namespace movaro::db {

void MemTable::setFieldDefs(const FieldDefs& defs)
{
    close();
    defs_ = defs;
}

void MemTable::emptyTable()
{
    bool was = active();
    close();
    if (was)
        open();
}

void MemTable::doOpen()
{
    setFields(defs_);
}

Value MemTable::prepareAssigned(int field, const Value& v) const
{
    const FieldDef& f = defs_[field];
    if (f.size > 0 && isTextType(f.type) && v.kind() == Value::Kind::Text) {
        const QString t = v.toText();
        if (t.size() > f.size) {
            // Cut at a character boundary: never leave half of a surrogate pair.
            int n = f.size;
            // With size 3 and text whose third UTF-16 unit is a high surrogate, n drops to 2, so
            // the pair is not split.
            if (t.at(n - 1).isHighSurrogate())
                --n;
            return Value(t.left(n));
        }
    }
    return v;
}

void MemTable::doInsertRow(Row& values, const std::vector<bool>&)
{
    if (postCheck_)
        postCheck_(values);
}

void MemTable::doUpdateRow(const Row&, const Row& newValues, const std::vector<bool>&)
{
    if (postCheck_)
        postCheck_(newValues);
}

} // namespace movaro::db
