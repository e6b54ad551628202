#pragma once
// RowCounter: counts, on a thread and a session of its own, the rows a statement
// gives (SELECT COUNT(*) over it), so a grid can show its total while its own
// session streams the rows. The session lives only for the count: no transaction
// or lock is left behind on the server (a table held "in use" could not be
// dropped).
#include "db/driver.h"
#include <functional>
#include <mutex>
#include <thread>

namespace movaro::db {

class RowCounter {
public:
    RowCounter() = default;
    ~RowCounter() { cancel(); }
    RowCounter(const RowCounter&) = delete;
    RowCounter& operator=(const RowCounter&) = delete;

    // Connects with `params`, runs `init` (a schema switch), then counts the rows
    // of `sql`. `done` runs on the counter's thread with the count, or -1 when the
    // engine could not count them (no sub-select for this statement, no
    // connection): the total is then unknown, which is no error of the grid's.
    // A count already running is cancelled first.
    void start(const ParamList& params, const QStringList& init, const QString& sql,
               std::function<void(qint64)> done);
    // Ends a running count (interrupting its statement) and waits for its thread;
    // its `done` is not called once this returns.
    void cancel();

private:
    std::thread thread_;
    std::mutex mutex_;
    DriverConnection* session_ = nullptr;  // while the count runs, for cancel()
    bool cancelled_ = false;
};

} // namespace movaro::db
