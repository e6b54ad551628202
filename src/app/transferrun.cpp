#include "app/transferrun.h"
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace movaro {

QString lblPriebehText(const TransferProgress& p)
{
    return QStringLiteral("%1 / %2").arg(p.iPos).arg(p.iMax);
}

QString label8Text(const TransferProgress& p)
{
    return QStringLiteral("%1/%2").arg(p.iPos).arg(p.iMax);
}

RunTables runTables(const TransferPlan& plan)
{
    RunTables t;
    for (const TransferOp& op : plan.ops) {
        t.iPole1 << op.source;
        t.iPole2 << op.target;
        t.iPole3 << op.code;
    }
    return t;
}

QList<QPair<QString, QString>> windowRunMessages()
{
    return {
        {QStringLiteral("rsSuhrnPrevodu"), QStringLiteral("Rows read: %1, stored: %2, skipped: %3, in %4 s (%5 rows/s).")},
        {QStringLiteral("rsRiadokVynechany"), QStringLiteral("Source row %1 skipped, written to the reject file: %2")},
        {QStringLiteral("rsKonfiguraciaObnovena"), QStringLiteral("The saved configuration was restored from \"%1\".")},
        {QStringLiteral("rsKontrolaTitulok"), QStringLiteral("Mapping check")},
        {QStringLiteral("rsKontrolaSuhrn"), QStringLiteral("Errors: %1, warnings: %2.")},
        {QStringLiteral("rsKontrolaSpustit"), QStringLiteral("Run the transfer anyway?")},
        {QStringLiteral("rsKontrolaNicNenasla"), QStringLiteral("The check found nothing that would fail or lose data.")},
        {QStringLiteral("rsKontrolaAjTak"), QStringLiteral("Run anyway")},
        {QStringLiteral("rsKontrolaZrusit"), QStringLiteral("Cancel")},
        {QStringLiteral("rsKontrolaZavriet"), QStringLiteral("Close")},
    };
}

namespace {
// Left where lines were dropped from the middle of a long log.
const QString kGap = QStringLiteral("…");
}

TransferRunner::TransferRunner(QObject* parent) : QObject(parent) {}

TransferRunner::~TransferRunner()
{
    if (!thread_)
        return;
    // The window is going away: end the run, but report nothing to it any more.
    engine_->requestStop();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
}

bool TransferRunner::start(const TransferSetup& setup)
{
    if (thread_)
        return false;
    {
        std::lock_guard lock(mutex_);
        pendingBlocks_.clear();
        pendingCount_ = 0;
        pendingFirst_.clear();
        pendingGap_ = false;
        firstTaken_ = false;
        hasProgress_ = false;
        deliveryQueued_ = false;
    }
    lastDelivery_.invalidate();
    engine_ = std::make_unique<TransferEngine>(setup);
    auto queueDelivery = [this] {
        // One delivery in flight at most; whatever arrives meanwhile joins it.
        if (!deliveryQueued_) {
            deliveryQueued_ = true;
            QMetaObject::invokeMethod(this, &TransferRunner::deliver, Qt::QueuedConnection);
        }
    };
    engine_->setLogSink([this, queueDelivery](const QStringList& lines) {
        std::lock_guard lock(mutex_);
        QStringList block = lines;
        if (!firstTaken_ && pendingFirst_.isNull() && !block.isEmpty()) {
            pendingFirst_ = block.takeFirst();
            if (pendingFirst_.isNull())
                pendingFirst_ = QLatin1String("");
        }
        if (!block.isEmpty()) {
            pendingCount_ += block.size();
            pendingBlocks_.push_back(std::move(block));
        }
        // The window is behind: blocks wholly older than the view's newest lines
        // will never be shown.
        while (pendingBlocks_.size() > 1 && pendingCount_ - pendingBlocks_.front().size() >= kLogLines) {
            pendingCount_ -= pendingBlocks_.front().size();
            pendingBlocks_.pop_front();
            pendingGap_ = true;
        }
        queueDelivery();
    });
    engine_->setProgressSink([this, queueDelivery](const TransferProgress& p) {
        std::lock_guard lock(mutex_);
        pendingProgress_ = p;
        hasProgress_ = true;
        queueDelivery();
    });
    TransferEngine* engine = engine_.get();
    thread_ = QThread::create([this, engine] { result_ = engine->run(); });
    thread_->setObjectName(QStringLiteral("transfer"));
    connect(thread_, &QThread::finished, this, &TransferRunner::onThreadFinished);
    thread_->start();
    return true;
}

void TransferRunner::stop()
{
    if (engine_)
        engine_->requestStop();
}

void TransferRunner::wait()
{
    if (!thread_)
        return;
    thread_->wait();
    onThreadFinished();
}

void TransferRunner::deliver()
{
    if (thread_ && lastDelivery_.isValid() && lastDelivery_.elapsed() < kDeliveryMs) {
        // Still running and the last report is fresh: gather more first.
        QTimer::singleShot(int(kDeliveryMs - lastDelivery_.elapsed()), this, &TransferRunner::deliver);
        return;
    }
    lastDelivery_.start();
    QStringList lines;
    TransferProgress p;
    bool hasProgress;
    {
        std::lock_guard lock(mutex_);
        // Only the lines the view keeps are handed on: the first line, a gap where
        // lines were dropped, and the newest ones.
        const qsizetype take = std::min<qsizetype>(pendingCount_, kLogLines);
        qsizetype skip = pendingCount_ - take;
        lines.reserve(take + 2);
        if (!pendingFirst_.isNull()) {
            lines.append(std::exchange(pendingFirst_, QString()));
            firstTaken_ = true;
        }
        if (pendingGap_ || skip > 0)
            lines.append(kGap);
        for (const QStringList& block : pendingBlocks_) {
            if (skip >= block.size()) {
                skip -= block.size();
                continue;
            }
            if (lines.isEmpty() && skip == 0)
                lines = block;  // shared, not copied
            else
                lines.append(block.sliced(skip));
            skip = 0;
        }
        pendingBlocks_.clear();
        pendingCount_ = 0;
        pendingGap_ = false;
        p = pendingProgress_;
        hasProgress = hasProgress_;
        hasProgress_ = false;
        deliveryQueued_ = false;
    }
    if (!lines.isEmpty())
        emit logLines(lines);
    if (hasProgress)
        emit progress(p);
}

void TransferRunner::onThreadFinished()
{
    if (!thread_ || !thread_->isFinished())
        return;
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    deliver();  // what the last block and the end left behind
    engine_.reset();
    emit finished(result_);
}

void TransferRunner::appendLog(QPlainTextEdit* log, const QStringList& lines, int cap)
{
    if (lines.isEmpty())
        return;
    QTextDocument* doc = log->document();
    // A log is never undone: an undo history would keep every line ever appended.
    if (doc->isUndoRedoEnabled())
        doc->setUndoRedoEnabled(false);
    const bool empty = doc->isEmpty();
    const qsizetype room = cap - 2;  // after the first line and the gap
    if (cap >= 3 && (empty ? lines.size() - 1 : lines.size()) > room) {
        // More lines than the view keeps: only the first line, the gap and the
        // newest lines are built.
        if (empty) {
            log->appendPlainText(lines.first());
        } else if (doc->blockCount() > 1) {
            QTextCursor c(doc);
            c.setPosition(doc->firstBlock().position() + doc->firstBlock().length() - 1);
            c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        log->appendPlainText(kGap + QLatin1Char('\n') + lines.sliced(lines.size() - room).join(QLatin1Char('\n')));
        return;
    }
    log->appendPlainText(lines.join(QLatin1Char('\n')));
    const int n = doc->blockCount();
    // Trim in steps of a quarter of the cap, not on every append.
    if (cap < 3 || n <= cap + cap / 4)
        return;
    const int keepTail = cap - 2;
    const bool gapThere = doc->findBlockByNumber(1).text() == kGap;
    const int firstRemove = gapThere ? 2 : 1;
    const int afterRemove = n - keepTail;
    if (afterRemove <= firstRemove)
        return;
    QTextCursor c(doc->findBlockByNumber(firstRemove));
    c.setPosition(doc->findBlockByNumber(afterRemove).position(), QTextCursor::KeepAnchor);
    c.removeSelectedText();
    if (!gapThere)
        c.insertText(kGap + QLatin1Char('\n'));
}

} // namespace movaro
