/*
 * Times each session call from a thread started in the constructor and joined in the destructor.
 * On the session's thread, a Scope numbers the outermost call and stamps its start. loop() wakes
 * every kTick, or when interrupt() names a call. It then either cancels that call and cuts the
 * session if it still runs after kGrace, or cuts a call older than the read timeout. cutFor_
 * records which happened, verdict(), verdictText() and explain() report it, and once it is set
 * loop() watches nothing more.
 */
#include "db/callwatch.h"

namespace movaro::db {

namespace {
// How often the watch looks at a running call's age; a timeout fires at most this
// late.
constexpr std::chrono::milliseconds kTick{200};
} // namespace

qint64 CallWatch::nowMs()
{
    // A steady clock, so changing the system time neither fires nor hides a timeout.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count() + 1;  // never 0, which means "no call"
}

CallWatch::CallWatch(std::chrono::seconds readTimeout, Actions actions)
    : timeout_(readTimeout), actions_(std::move(actions))
{
    thread_ = std::thread([this] { loop(); });
}

CallWatch::~CallWatch()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex that loop() holds between its check and its wait, so the wake below
        // cannot fall into that gap.
        quit_ = true;
    }
    wake_.notify_all();
    // Waits for a cancel or cut already running on the watch thread before the actions are
    // destroyed.
    thread_.join();
}

CallWatch::Scope::Scope(CallWatch& w) : w_(w)
{
    // Only the outermost scope starts a call, so nested calls do not restart the timeout clock.
    if (w_.depth_++ == 0) {
        w_.callNumber_.fetch_add(1, std::memory_order_acq_rel);
        w_.callStartMs_.store(nowMs(), std::memory_order_release);
    }
}

CallWatch::Scope::~Scope()
{
    if (--w_.depth_ == 0)
        w_.callStartMs_.store(0, std::memory_order_release);
}

void CallWatch::interrupt()
{
    // Only the call running now: asked between calls, a cancel would end the
    // session's next, innocent statement instead.
    if (!callStartMs_.load(std::memory_order_acquire))
        return;
    // If this call ends and another starts before loop() wakes, the number no longer matches and
    // the new call is spared.
    const quint64 call = callNumber_.load(std::memory_order_acquire);
    {
        std::lock_guard lock(mutex_);
        interruptCall_ = call;
    }
    wake_.notify_all();
}

DbError::Kind CallWatch::verdict(DbError::Kind otherwise) const
{
    const int k = cutFor_.load(std::memory_order_acquire);
    return k ? DbError::Kind(k) : otherwise;
}

QString CallWatch::verdictText() const
{
    switch (DbError::Kind(cutFor_.load(std::memory_order_acquire))) {
    case DbError::Kind::TimedOut:
        return QStringLiteral("no answer from the server within %1 s (ReadTimeout); the connection was closed")
            .arg(timeout_.count());
    case DbError::Kind::Interrupted:
        return QStringLiteral("interrupted while waiting for the server; the connection was closed");
    default:
        return {};
    }
}

QString CallWatch::explain(const QString& message) const
{
    const QString cut = verdictText();
    return cut.isEmpty() ? message : QStringLiteral("%1 (%2)").arg(cut, message);
}

void CallWatch::loop()
{
    std::unique_lock lock(mutex_);
    while (!quit_) {
        wake_.wait_for(lock, kTick);
        if (quit_ || cutFor_.load(std::memory_order_relaxed))
            continue;
        const qint64 start = callStartMs_.load(std::memory_order_acquire);
        if (interruptCall_) {
            const quint64 call = interruptCall_;
            interruptCall_ = 0;
            const auto stillRunning = [&] {
                return callStartMs_.load(std::memory_order_acquire) &&
                       callNumber_.load(std::memory_order_acquire) == call;
            };
            if (!stillRunning())
                continue;
            // Unlocked during the cancel and the grace wait so interrupt() is not held up
            // meanwhile.
            lock.unlock();
            if (actions_.cancel)
                actions_.cancel();
            // A live server ends the statement and answers; a silent one is cut off.
            const qint64 deadline = nowMs() + kGrace.count();
            while (stillRunning() && nowMs() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            lock.lock();
            // quit_ set by the destructor during the grace wait skips the cut.
            if (stillRunning() && !quit_) {
                cutFor_.store(int(DbError::Kind::Interrupted), std::memory_order_release);
                lock.unlock();
                if (actions_.cut)
                    actions_.cut();
                lock.lock();
            }
            continue;
        }
        // With a 30 s timeout and a call stamped at 1000 ms, the cut comes on the first tick after
        // 31000 ms, at most kTick late.
        if (start && timeout_.count() > 0 && nowMs() - start > qint64(timeout_.count()) * 1000) {
            cutFor_.store(int(DbError::Kind::TimedOut), std::memory_order_release);
            lock.unlock();
            if (actions_.cut)
                actions_.cut();
            lock.lock();
        }
    }
}

} // namespace movaro::db
