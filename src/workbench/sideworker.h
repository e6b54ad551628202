#pragma once
// SideWorker: runs one side's server calls (connecting, listing databases or
// tables, running the statement that opens a table) on a thread of its own, so
// that the window's thread never waits for a server, and hands the session and
// the outcome back to the thread that owns the worker.
//
// Only the newest job counts: starting another job, or cancel(), makes every
// earlier one stale. A stale job runs on until its server call returns (a connect
// cannot be called back), and its session is then closed on a worker thread; its
// outcome never reaches the owner.
//
// A session opened on a worker and used afterwards only on the owner's thread is
// fine for every client library here (libmariadb, libpq, fbclient, unixODBC,
// SQLite in its default serialized mode): each allows a connection to move
// between threads as long as two threads never use it at the same time. The job
// owns the session while it runs; the owner gets it back only when it ends.
#include "db/driver.h"
#include <QObject>
#include <QThreadPool>
#include <functional>
#include <memory>

namespace movaro {

class SideWorker : public QObject {
    Q_OBJECT
public:
    // Runs on the worker with the job's session; throws DbError (or any exception)
    // on failure.
    using Work = std::function<void(db::DriverConnection& session)>;
    // Runs on the owner's thread, for the newest job only. `session` is the job's
    // session (null when connecting failed); `error` is empty on success.
    using Done = std::function<void(std::unique_ptr<db::DriverConnection> session, const QString& error)>;

    explicit SideWorker(QObject* parent = nullptr);
    // Waits a little for jobs still running (a stale connect ends at its timeout).
    ~SideWorker() override;

    // Starts a job. `session`: an open session lent to the job; null makes the job
    // connect with `params` first.
    void start(const db::ParamList& params, std::unique_ptr<db::DriverConnection> session, Work work, Done done);
    // Drops the newest job's outcome; the worker is idle at once.
    void cancel();
    // A job whose outcome is still awaited.
    bool busy() const { return busy_; }
    // Jobs still running on a worker thread, stale ones included.
    int jobsRunning() const;
    // An outcome waits (the worker stays busy) while `ready` says false: the owner
    // may be in the middle of something the outcome's steps must not enter.
    void setReadyCheck(std::function<bool()> ready) { readyCheck_ = std::move(ready); }

signals:
    void busyChanged(bool busy);

private:
    struct Mailbox;
    struct Job;
    void deliver(quint64 id, const std::shared_ptr<Job>& job);
    void watchConnect(quint64 id, const std::shared_ptr<Job>& job);
    static constexpr int kConnectGraceMs = 5000;
    static constexpr int kExitWaitMs = 3000;
    void setBusy(bool b);

    std::shared_ptr<Mailbox> mailbox_;
    std::unique_ptr<QThreadPool> pool_;
    std::function<bool()> readyCheck_;
    quint64 current_ = 0;
    bool busy_ = false;
};

} // namespace movaro
