#pragma once
// TransferRunner: runs a transfer on a worker thread for the main window and
// hands its progress and log lines back to the window's thread. Reports that
// come faster than the window takes them are merged: the newest counters win and
// the log keeps its newest lines, so neither the run nor memory waits on painting.
#include "transfer/transferengine.h"
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <deque>
#include <memory>
#include <mutex>

class QPlainTextEdit;
class QThread;

namespace movaro {

// What the window shows of a run: the counters as the progress labels write them,
// and the run tables (per mapping entry: source field or constant index, target
// field index, conversion code) as the window keeps them after a run.
QString lblPriebehText(const TransferProgress& p);  // "iPos / iMax"
QString label8Text(const TransferProgress& p);      // "iPos/iMax"
struct RunTables {
    QList<qint32> iPole1, iPole2, iPole3;
};
RunTables runTables(const TransferPlan& plan);

// The main window's messages of a run beyond the specified ones (name, English
// text): the summary line, the restored configuration, the check's window.
QList<QPair<QString, QString>> windowRunMessages();

class TransferRunner : public QObject {
    Q_OBJECT
public:
    // Lines the log view keeps (its first line, the start line, always stays).
    static constexpr int kLogLines = 5000;
    // The window takes a run's reports at most this often: lines that would scroll
    // out of the view before anyone could read them are then never laid out.
    static constexpr int kDeliveryMs = 100;

    explicit TransferRunner(QObject* parent = nullptr);
    ~TransferRunner() override;  // stops a run and waits for it

    bool running() const { return thread_ != nullptr; }
    // Starts the run; false when one is running already.
    bool start(const TransferSetup& setup);
    // Asks the run to end after the row it is on.
    void stop();
    // Blocks until the run has ended and its end has been reported.
    void wait();

    // Appends lines to a log view that keeps its first line and at most `cap`
    // lines in all; lines dropped from the middle leave one "…" line behind.
    static void appendLog(QPlainTextEdit* log, const QStringList& lines, int cap = kLogLines);

signals:
    void progress(const movaro::TransferProgress& p);
    void logLines(const QStringList& lines);
    void finished(const movaro::TransferResult& result);

private:
    void deliver();
    void onThreadFinished();

    QThread* thread_ = nullptr;
    std::unique_ptr<TransferEngine> engine_;
    TransferResult result_;

    // Filled on the worker thread, taken on the window's thread. The engine's
    // blocks are kept as they come (shared, not copied line by line); whole old
    // blocks go once newer ones fill the view.
    std::mutex mutex_;
    std::deque<QStringList> pendingBlocks_;
    qsizetype pendingCount_ = 0;   // lines in pendingBlocks_
    QString pendingFirst_;         // the run's first line, until the window has it
    bool pendingGap_ = false;      // lines were dropped before pendingBlocks_
    bool firstTaken_ = false;
    QElapsedTimer lastDelivery_;
    TransferProgress pendingProgress_;
    bool hasProgress_ = false;
    bool deliveryQueued_ = false;
};

} // namespace movaro
