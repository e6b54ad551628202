/*
 * Runs a row count on a thread that opens its own session, and lets cancel() interrupt that
 * session and join the thread. The mutex guards session_ and cancelled_. The thread publishes its
 * session only if no cancel came first, clears it before the session is destroyed, and calls done
 * under the lock only when not cancelled. So once cancel() returns, done never runs.
 */
#include "db/rowcounter.h"
#include "db/query.h"

namespace movaro::db {

void RowCounter::start(const ParamList& params, const QStringList& init, const QString& sql,
                       std::function<void(qint64)> done)
{
    // cancel() joins any earlier thread, so thread_ can be assigned again; cancelled_ is then
    // reset for the new count.
    cancel();
    cancelled_ = false;
    thread_ = std::thread([this, params, init, statement = Query::countStatement(sql), done = std::move(done)] {
        qint64 n = -1;
        try {
            std::unique_ptr<DriverConnection> s = connectDriver(params);
            {
                std::lock_guard lock(mutex_);
                // A cancel() that came before the session was published had nothing to interrupt,
                // so the thread gives up here.
                if (cancelled_)
                    return;
                session_ = s.get();
            }
            try {
                for (const QString& st : init)
                    s->execute(st);
                auto c = s->queryReadOnly(statement);
                Row row;
                if (c->fetch(row) && !row.empty() && !row[0].isNull())
                    n = row[0].toInt64();
                while (c->fetch(row)) {
                }
            } catch (...) {
                // A failure in the start statements or the count leaves -1, the unknown total.
                n = -1;
            }
            std::lock_guard lock(mutex_);
            session_ = nullptr;
            if (cancelled_)
                return;
        } catch (...) {
            n = -1;
        }
        // The session is closed here, before the news goes out.
        std::lock_guard lock(mutex_);
        if (!cancelled_ && done)
            done(n);
    });
}

void RowCounter::cancel()
{
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        if (session_)
            session_->interrupt();
    }
    if (thread_.joinable())
        thread_.join();
}

} // namespace movaro::db
