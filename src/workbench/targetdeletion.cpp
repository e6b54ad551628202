#include "workbench/targetdeletion.h"
#include "db/query.h"
#include <algorithm>
#include <limits>

namespace movaro {

using namespace movaro::db;

namespace {

// Keeps the views of the query still while rows go; they catch up once at the end.
struct ControlsDisabled {
    explicit ControlsDisabled(DataSet& d) : ds(d) { ds.disableControls(); }
    ~ControlsDisabled() { ds.enableControls(); }
    DataSet& ds;
};

qint32 clampedCount(qint64 n)
{
    return qint32(std::clamp<qint64>(n, 0, std::numeric_limits<qint32>::max()));
}

} // namespace

qint32 TargetDeletion::countRows(Query& query)
{
    if (!query.canFetchMore())
        return clampedCount(query.recordCount());
    // Rows still on the server: count them there rather than fetching them all.
    if (Connection* con = query.connection()) {
        try {
            auto c = con->session().query(Query::countStatement(query.sql()));
            Row row;
            qint64 n = -1;
            if (c->fetch(row) && !row.empty())
                n = row[0].toInt64();
            while (c->fetch(row)) {
            }
            if (n >= 0)
                return clampedCount(n);
        } catch (const DbError&) {
            // The engine takes no sub-select for this statement: count by fetching.
        }
    }
    query.fetchAll();
    return clampedCount(query.recordCount());
}

void TargetDeletion::run()
{
    iPocDel = 0;
    iPocDes = 0;
    iPocet = countRows(query_);
    if (onStart)
        onStart(*this);
    ControlsDisabled still(query_);
    query_.first();
    while (!(query_.bof() && query_.eof())) {
        query_.deleteRecord();
        ++iPocDel;
        ++iPocDes;
        if (iPocDes == kUpdateInterval) {
            if (onUpdate)
                onUpdate(*this);
            iPocDes = 0;
        }
    }
}

} // namespace movaro
