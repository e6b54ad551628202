#pragma once
// Emptying the target table before a transfer: the rows the open target query
// holds are deleted one at a time through the query, each stored at once, with
// a progress report every 210 rows.
#include <QtGlobal>
#include <functional>

namespace movaro {

namespace db { class Query; }

class TargetDeletion {
public:
    static constexpr qint32 kUpdateInterval = 210;

    explicit TargetDeletion(db::Query& query) : query_(query) {}

    // Called once the rows are counted, before the first one goes.
    std::function<void(const TargetDeletion&)> onStart;
    // Called every kUpdateInterval rows, after iPocDel has grown and before
    // iPocDes is set back to 0.
    std::function<void(const TargetDeletion&)> onUpdate;

    // Counts the rows (iPocet), goes to the first row and deletes until the query
    // holds none. A row that cannot be deleted throws db::DbError with the
    // engine's text; rows deleted before it stay deleted.
    void run();

    // The rows the query gives: exact without reading them all into memory.
    static qint32 countRows(db::Query& query);

    qint32 iPocet = 0;   // rows the query reports at the start
    qint32 iPocDel = 0;  // rows deleted so far
    qint32 iPocDes = 0;  // rows deleted since the last report

private:
    db::Query& query_;
};

} // namespace movaro
