#pragma once
// CallWatch: watches, from a thread of its own, the calls a session makes to its
// server. A call that waits longer than the session's read timeout, or one that
// interrupt() ends and the server does not give up within a moment, has its
// session cut off (the driver's `cut`: the socket shut down, the attachment
// aborted), so the client library's blocked call returns at once with an error.
// The driver then asks verdict() what to report.
#include "db/dberror.h"
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace movaro::db {

class CallWatch {
public:
    struct Actions {
        // Asks the server to end the running statement; must not block for long
        // (a driver whose client blocks runs it on a thread of its own).
        std::function<void()> cancel;
        // Makes the session's blocked call return now; the session is unusable after.
        std::function<void()> cut;
    };

    // `readTimeout` 0: calls may wait without end (interrupt() still works).
    CallWatch(std::chrono::seconds readTimeout, Actions actions);
    ~CallWatch();
    CallWatch(const CallWatch&) = delete;
    CallWatch& operator=(const CallWatch&) = delete;

    // Marks one call to the server (nested scopes count as the outermost one).
    class Scope {
    public:
        explicit Scope(CallWatch& w);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    private:
        CallWatch& w_;
    };

    // From any thread: ends the running call (does nothing when none runs).
    void interrupt();

    // Why the session's last call failed: TimedOut or Interrupted when the watch
    // cut the session off, otherwise `otherwise`.
    DbError::Kind verdict(DbError::Kind otherwise) const;
    // "no answer from the server within 30 s (ReadTimeout)" or "interrupted" for a
    // cut-off session; empty otherwise.
    QString verdictText() const;
    // The client's error `message`, after verdictText() when the watch cut the
    // session off (the client's own words then only say the connection broke).
    QString explain(const QString& message) const;
    std::chrono::seconds readTimeout() const { return timeout_; }

    // How long interrupt() waits for the server to give up the statement before
    // the session is cut off. A busy server may take a few seconds to reach its
    // next cancel check; cutting a live session then would lose it for nothing.
    static constexpr std::chrono::milliseconds kGrace{5000};

private:
    void loop();
    static qint64 nowMs();

    const std::chrono::seconds timeout_;
    Actions actions_;
    int depth_ = 0;                      // the session's own thread only
    std::atomic<qint64> callStartMs_{0}; // 0: no call running
    std::atomic<quint64> callNumber_{0}; // counts calls, so an interrupt ends only the call it was meant for
    std::atomic<int> cutFor_{0};         // 0, or the DbError::Kind the cut stands for

    std::mutex mutex_;
    std::condition_variable wake_;
    quint64 interruptCall_ = 0;          // the call interrupt() was asked to end; 0: none
    bool quit_ = false;
    std::thread thread_;
};

} // namespace movaro::db
