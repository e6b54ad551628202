#include "db/streamingsession.h"

namespace movaro::db {

StreamingSession::~StreamingSession() = default;

void StreamingSession::closeSession()
{
    if (active_)
        active_->abandon();
    for (SessionStatement* st : std::set<SessionStatement*>(statements_))
        st->close();
    watch_.reset();  // before the socket it may shut down is closed
    std::unique_ptr<DriverConnection> side;
    {
        std::lock_guard lock(sideMutex_);
        side = std::move(side_);
    }
}

void StreamingSession::interrupt()
{
    if (watch_)
        watch_->interrupt();
    std::lock_guard lock(sideMutex_);
    if (side_)
        side_->interrupt();
}

void StreamingSession::claim()
{
    if (active_)
        active_->settle();
}

void StreamingSession::cursorFinished(StreamingCursor* cursor)
{
    if (active_ != cursor)
        return;
    active_ = nullptr;
    resultEnded();
}

DriverConnection* StreamingSession::sideSession()
{
    {
        std::lock_guard lock(sideMutex_);
        if (side_)
            return side_.get();
    }
    std::unique_ptr<DriverConnection> side;
    try {
        side = connectDriver(params_);
        for (const QString& st : sideSessionSetup())
            side->execute(st);
    } catch (const DbError&) {
        return nullptr;  // the change waits for the rest of the result instead
    }
    std::lock_guard lock(sideMutex_);
    side_ = std::move(side);
    return side_.get();
}

qint64 StreamingSession::changeOneRow(const std::function<qint64(DriverConnection&)>& change)
{
    // Outside a result that streams, or inside the caller's transaction, the change
    // belongs on this session.
    if (!active_ || streamsInCallerTransaction())
        return change(*this);
    DriverConnection* side = sideSession();
    if (!side)
        return change(*this);
    // The side session commits at once (no transaction of its own is open), so
    // this session's next statement sees the change.
    try {
        return change(*side);
    } catch (const DbError& e) {
        if (e.answerMissing()) {
            std::unique_ptr<DriverConnection> broken;
            std::lock_guard lock(sideMutex_);
            broken = std::move(side_);
            throw;
        }
        if (!waitedForStreamingRead(*side, e))
            throw;
    }
    return change(*this);
}

} // namespace movaro::db
