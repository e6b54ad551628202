#pragma once
// StreamingSession: what the drivers whose results stream over their one
// connection (MariaDB, PostgreSQL) share. Such a session takes no other statement
// while a result is still coming, so it keeps the one result streaming now and the
// prepared statements made on it: another statement first has the result read into
// memory (claim()), and closing the session drops the result and closes the
// statements. A one-row change made while a result streams goes to a second
// session of the same parameters instead, so that editing the first row of a large
// result does not read all the others first.
#include "db/callwatch.h"
#include "db/driver.h"
#include <atomic>
#include <mutex>
#include <set>

namespace movaro::db {

// A result that streams from the server of a StreamingSession.
class StreamingCursor : public Cursor {
public:
    // Reads the remaining rows into memory; the session is free afterwards.
    virtual void settle() = 0;
    // The session is closing: the rest is dropped, and a later fetch() says so.
    virtual void abandon() = 0;
};

// A prepared statement or bulk writer that lives on a StreamingSession.
class SessionStatement {
public:
    virtual ~SessionStatement() = default;
    virtual void close() = 0;  // the session is closing
};

class StreamingSession : public DriverConnection {
public:
    explicit StreamingSession(ParamList params) : params_(std::move(params)) {}
    ~StreamingSession() override;

    qint64 changeOneRow(const std::function<qint64(DriverConnection&)>& change) override;
    qint64 rowsReceived() const override { return rowsReceived_.load(std::memory_order_relaxed); }
    void interrupt() override;

    // --- for the cursors, statements and bulk writers of the session
    // Makes the session free for a new statement.
    void claim();
    bool streaming() const { return active_ != nullptr; }
    void cursorStarted(StreamingCursor* cursor) { active_ = cursor; }
    void cursorFinished(StreamingCursor* cursor);
    void statementOpened(SessionStatement* st) { statements_.insert(st); }
    void statementClosed(SessionStatement* st) { statements_.erase(st); }
    void rowReceived() { rowsReceived_.fetch_add(1, std::memory_order_relaxed); }
    // Marks a call that waits for the server (see CallWatch).
    CallWatch::Scope call() { return CallWatch::Scope(*watch_); }
    CallWatch* watch() const { return watch_.get(); }

protected:
    const ParamList& params() const { return params_; }
    void setWatch(std::unique_ptr<CallWatch> watch) { watch_ = std::move(watch); }
    // For the driver's destructor, while its handle is still open: drops the
    // streaming result, closes the statements and stops the watch.
    void closeSession();
    // The streaming result has ended (read to its end, or dropped).
    virtual void resultEnded() {}
    // The streaming result was opened inside a transaction the caller began: a
    // change made on another session would not belong to it.
    virtual bool streamsInCallerTransaction() const = 0;
    // Statements that fit a second session to make changes beside this one's
    // streaming read (a short lock wait where the read may hold a table lock).
    virtual QStringList sideSessionSetup() const { return {}; }
    // `e` from the second session says it would have had to wait for a lock that
    // this session's streaming read holds: the change is then made here.
    virtual bool waitedForStreamingRead(DriverConnection& side, const DbError& e) const
    {
        Q_UNUSED(side);
        Q_UNUSED(e);
        return false;
    }

private:
    DriverConnection* sideSession();

    ParamList params_;
    std::unique_ptr<CallWatch> watch_;
    StreamingCursor* active_ = nullptr;
    std::set<SessionStatement*> statements_;
    std::atomic<qint64> rowsReceived_{0};
    std::mutex sideMutex_;  // interrupt() reaches the side session from another thread
    std::unique_ptr<DriverConnection> side_;
};

} // namespace movaro::db
