#pragma once
// TransferEngine: copies every row of a source statement into a target table as
// the mapping says. It opens its own connections from the two sides' parameters,
// reads the source as a stream and writes through one INSERT prepared once (or
// the target engine's bulk path in commit batches), so it can run on a worker
// thread while the window's own queries stay as they are.
#include "transfer/transferplan.h"
#include "transfer/runmessages.h"
#include "db/driver.h"
#include <atomic>
#include <mutex>
#include <optional>
#include <functional>

namespace movaro {

struct TransferOp;

struct TransferSetup {
    QStringList mapping;            // mapping entries, in list order
    db::FieldDefs sourceFields;     // fields of the open source query (empty: no table open)
    db::FieldDefs targetFields;     // fields of the open target query
    QString sourceSql;              // the source query's statement
    QString targetTable;            // the table the target query writes to
    db::ParamList sourceParams;     // each side's connection parameters
    db::ParamList targetParams;
    QStringList sourceInit;         // statements run on a run connection right after
    QStringList targetInit;         // connecting (a schema switch)
    qint32 reportedRows = 0;        // rows the source query reports (fetched so far)
    // The row total shown: for a statement over one table the engine counts the
    // rows the statement gives (one COUNT(*)); other statements, and a count that
    // fails, use reportedRows, which grows to the real number during the run.
    bool countSourceRows = true;
    int commitEvery = 0;            // 0: each row stored on its own; N: transactions of N rows
    bool rowLog = true;             // the per-row "[NAME]=value" lines
    QString startText;              // rsStartPrevodu
    QString endText;                // rsKoniecPrevodu
    // A bad row is skipped and written to this CSV file instead of stopping the
    // run; empty: the first bad row stops it.
    QString rejectFile;
    QString skipText;               // the log line of a skipped row: %1 source row, %2 error
    // The line after the end line: %1 rows read, %2 stored, %3 skipped, %4 seconds,
    // %5 rows per second. Empty: no such line.
    QString summaryText;
    RunTexts texts;                 // the run's other messages; empty: English
};

struct TransferResult {
    bool ok = false;
    bool stopped = false;           // ended by requestStop()
    qint64 rowsRead = 0;            // source rows taken (the failing one included)
    qint64 rowsStored = 0;          // rows in the target table when the run ended (at least)
    // At most this many: more than rowsStored when the answer to a commit (or to a
    // row's insert) was lost, so the server may or may not have stored those rows.
    qint64 rowsMaybeStored = 0;
    qint64 rowsSkipped = 0;         // bad rows written to the reject file instead
    double seconds = 0;             // from the start line to the end
    QString error;                  // names the source row, the mapping entry and the engine's text
    TransferProgress progress;      // the counters as the run left them
    TransferPlan plan;              // the run tables of the last run
};

class TransferEngine {
public:
    // Log lines, in order: the start line, the row lines of each block, the
    // stop or error line, the end line. Called once per block at most.
    using LogSink = std::function<void(const QStringList& lines)>;
    // Called at the start (iMax and the bar's maximum set), after each block and at the end.
    using ProgressSink = std::function<void(const TransferProgress& p)>;

    explicit TransferEngine(TransferSetup setup);
    ~TransferEngine();

    void setLogSink(LogSink sink) { log_ = std::move(sink); }
    void setProgressSink(ProgressSink sink) { progress_ = std::move(sink); }

    // Safe from any thread: the run ends after the row it is copying, keeping
    // every row copied before it (an open batch is committed). A call that still
    // waits on a server a moment later is interrupted: the row or batch it was
    // storing is then dropped (or, when the server never answered, reported as
    // possibly stored).
    void requestStop();
    // How long a stop waits for the row in hand before interrupting the servers.
    static constexpr int kStopGraceMs = 300;

    // Runs the transfer on the calling thread; never throws.
    TransferResult run();

    // The summary line of a result from the summary text.
    static QString summaryLine(const QString& summaryText, const TransferResult& r);

private:
    QString text(const char* name) const;  // a run message in the run's language
    class Writer;
    class Interrupter;
    void emitLines(QStringList& lines);
    void copyRows(TransferResult& r);
    qint32 rowTotal(db::DriverConnection& src);
    // "Source row N, storing it in T, column "c" (mapping entry K "...")" or
    // "Storing source rows A to B in T, ..." for a failed store.
    QString storeErrorPlace(Writer& writer, const db::DbError& e, const TransferPlan& plan,
                            const std::vector<TransferOp>& ops, qint64 rowsRead, const db::Row* storing,
                            bool batchWasOpen, bool mayProbe);
    // Whether the target holds the row with `key` (values of the columns at
    // `keySlots`), asked on a new session; nullopt when that cannot be told.
    std::optional<bool> rowThere(const QStringList& columns, const std::vector<int>& keySlots, const db::Row& key);

    TransferSetup s_;
    LogSink log_;
    ProgressSink progress_;
    std::atomic<bool> stop_{false};
    Interrupter* interrupter_ = nullptr;  // while the run's connections are open
    std::mutex interrupterMutex_;
};

} // namespace movaro
