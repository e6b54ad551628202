#include "workbench/sideworker.h"
#include "db/connection.h"
#include "db/sessiontimeouts.h"
#include <QTimer>
#include <atomic>
#include <mutex>

namespace movaro {

using namespace movaro::db;

// What a worker thread shares with the owner: whether the owner still exists and
// which job it waits for. It outlives the owner while stale jobs run.
struct SideWorker::Mailbox {
    std::mutex mutex;
    SideWorker* owner = nullptr;
    std::atomic<quint64> current{0};
    std::atomic<int> running{0};
};

struct SideWorker::Job {
    ParamList params;
    std::atomic<bool> connecting{false};
    std::unique_ptr<DriverConnection> session;
    Work work;
    Done done;
    QString error;
};

namespace {

// A session that nobody waits for any more is closed off the owner's thread:
// saying goodbye to a server can take a round trip, or a timeout on a dead one.
void closeElsewhere(QThreadPool& pool, std::unique_ptr<DriverConnection> session)
{
    if (!session)
        return;
    std::shared_ptr<DriverConnection> s(std::move(session));
    pool.start([s]() mutable { s.reset(); });
}

} // namespace

SideWorker::SideWorker(QObject* parent)
    : QObject(parent), mailbox_(std::make_shared<Mailbox>()), pool_(new QThreadPool)
{
    mailbox_->owner = this;
    // Stale connects may hold threads for their whole timeout; a new job must
    // not queue behind them.
    pool_->setMaxThreadCount(16);
}

SideWorker::~SideWorker()
{
    {
        std::lock_guard<std::mutex> lock(mailbox_->mutex);
        mailbox_->owner = nullptr;
    }
    // A client library that never gives up on a silent server would keep the
    // program from ending: after a while its thread is left to the exit.
    if (!pool_->waitForDone(kExitWaitMs))
        (void)pool_.release();
}

void SideWorker::start(const ParamList& params, std::unique_ptr<DriverConnection> session, Work work, Done done)
{
    const quint64 id = ++current_;
    mailbox_->current = id;
    auto job = std::make_shared<Job>();
    job->params = params;
    job->session = std::move(session);
    job->work = std::move(work);
    job->done = std::move(done);
    setBusy(true);
    ++mailbox_->running;
    if (!job->session) {
        job->connecting = true;
        watchConnect(id, job);
    }
    std::shared_ptr<Mailbox> mailbox = mailbox_;
    pool_->start([mailbox, job, id] {
        try {
            if (!job->session)
                job->session = connectDriver(job->params);
            job->connecting = false;
            job->work(*job->session);
        } catch (const DbError& e) {
            job->error = e.text();
        } catch (const std::exception& e) {
            job->error = QString::fromLocal8Bit(e.what());
        } catch (...) {
            job->error = QStringLiteral("Unknown error");
        }
        std::unique_ptr<DriverConnection> stale;
        {
            std::lock_guard<std::mutex> lock(mailbox->mutex);
            if (mailbox->owner && mailbox->current == id) {
                SideWorker* owner = mailbox->owner;
                QMetaObject::invokeMethod(owner, [owner, id, job] { owner->deliver(id, job); }, Qt::QueuedConnection);
            } else {
                // Whatever the job's steps hold (a cursor) goes before its session.
                job->work = nullptr;
                job->done = nullptr;
                stale = std::move(job->session);
            }
        }
        stale.reset();
        --mailbox->running;
    });
}

void SideWorker::watchConnect(quint64 id, const std::shared_ptr<Job>& job)
{
    std::chrono::seconds login{0};
    try {
        login = sessionTimeouts(job->params).login;
    } catch (const DbError&) {
        return;  // the connect itself reports the bad setting
    }
    if (login.count() == 0)
        return;
    // Not every client library ends a login that the server never answers (FreeTDS
    // waits on): the side stops waiting a little after the timeout all the same.
    const int seconds = int(login.count());
    QTimer::singleShot(std::chrono::milliseconds(login) + std::chrono::milliseconds(kConnectGraceMs), this,
                       [this, id, job, seconds] {
                           if (id != current_ || !busy_ || !job->connecting)
                               return;
                           Done done;
                           {
                               // The worker may end the connect just now and look at the job.
                               std::lock_guard<std::mutex> lock(mailbox_->mutex);
                               mailbox_->current = ++current_;
                               done = std::move(job->done);
                           }
                           setBusy(false);
                           done(nullptr, QStringLiteral("%1: no answer from the server within %2 s (LoginTimeout)")
                                             .arg(Connection::describe(job->params))
                                             .arg(seconds));
                       });
}

void SideWorker::deliver(quint64 id, const std::shared_ptr<Job>& job)
{
    if (id != current_ || !busy_) {
        job->work = nullptr;
        job->done = nullptr;
        closeElsewhere(*pool_, std::move(job->session));
        return;
    }
    if (readyCheck_ && !readyCheck_()) {
        QTimer::singleShot(20, this, [this, id, job] { deliver(id, job); });
        return;
    }
    setBusy(false);
    Done done = std::move(job->done);
    job->work = nullptr;
    done(std::move(job->session), job->error);
}

void SideWorker::cancel()
{
    if (!busy_)
        return;
    mailbox_->current = ++current_;
    setBusy(false);
}

int SideWorker::jobsRunning() const { return mailbox_->running; }

void SideWorker::setBusy(bool b)
{
    if (busy_ == b)
        return;
    busy_ = b;
    emit busyChanged(b);
}

} // namespace movaro
