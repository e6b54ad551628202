#include "transfer/transferengine.h"
#include "transfer/mappingentry.h"
#include "transfer/transferrows.h"
#include "transfer/rejectfile.h"
#include "db/valuepreview.h"
#include "transfer/runmessages.h"
#include "db/query.h"
#include <QElapsedTimer>
#include <algorithm>
#include <deque>
#include <condition_variable>
#include <thread>
#include <limits>

namespace movaro {

using namespace movaro::db;

namespace {

// `failure`: the run message that names the side ("rsRunConnectingSource").
std::unique_ptr<DriverConnection> openRunConnection(const ParamList& params, const QStringList& init,
                                                    const RunTexts& texts, const char* failure)
{
    try {
        // A run's session is used by one thread at a time (the reader's or the
        // writer's; a stop only interrupts it): a driver may leave out its locking.
        ParamList own = params;
        own.append({QStringLiteral("OneThread"), QStringLiteral("Yes")});
        auto c = connectDriver(own);
        for (const QString& st : init)
            c->execute(st);
        return c;
    } catch (const DbError& e) {
        throw DbError(runText(texts, failure).arg(Connection::describe(params), e.text()));
    }
}

} // namespace


// Stores target rows: one execution of a prepared INSERT per row, or the engine's
// bulk path inside transactions of `batch` rows.
class TransferEngine::Writer {
public:
    // `keepBatch`: the open batch's rows are all kept, so that a failed batch can
    // be stored again row by row (a run that skips bad rows).
    Writer(DriverConnection& c, const QString& table, const QStringList& columns, const FieldDefs& types, int batch,
           bool keepBatch = false)
        : c_(c), table_(table), columns_(columns), types_(types), batch_(batch), keepBatch_(keepBatch)
    {
        if (batch_ > 0)
            bulk_ = c_.bulkInsert(table, columns, types);
        else
            prepareInsert();
    }

    ~Writer() { abort(); }

    // Key columns of the target (their positions among the INSERT's columns): the
    // writer keeps the last row's key, to look the row up when an answer is lost.
    void setKey(std::vector<int> keySlots) { keySlots_ = std::move(keySlots); }
    const std::vector<int>& keySlots() const { return keySlots_; }
    const Row& lastKey() const { return lastKey_; }

    void add(const Row& row, qint64 sourceRow)
    {
        if (!keySlots_.empty()) {
            lastKey_.resize(keySlots_.size());
            for (size_t k = 0; k < keySlots_.size(); ++k)
                lastKey_[k] = row[size_t(keySlots_[k])];
        }
        if (batch_ <= 0) {
            inFlight_ = 1;
            insert_->execute(row);
            inFlight_ = 0;
            ++stored_;
            return;
        }
        if (!open_) {
            c_.beginTransaction();
            open_ = true;
            firstPending_ = sourceRow;
        }
        lastPending_ = sourceRow;
        // The batch's newest rows are kept (their values are shared, not copied)
        // so that a failed row can be tried value by value to find the column.
        recent_.emplace_back(sourceRow, row);
        if (keepBatch_)
            keptBytes_ += memoryBytes(row);
        else if (recent_.size() > kRecentRows)
            recent_.pop_front();
        bulk_->addRow(row);
        // Kept rows bound the batch by memory too: a batch of large values is
        // committed before it holds more than kKeptBytes.
        if (++pending_ >= batch_ || keptBytes_ >= kKeptBytes)
            commit();
    }

    // After a batch failed: rolls it back and stores its rows again one by one,
    // each on its own; a row the engine refuses goes to `refused` and the others
    // stay stored. The rows after these start a new batch.
    void retryRowByRow(const std::function<void(qint64 sourceRow, const Row& row, const DbError& e)>& refused)
    {
        abort();
        std::deque<std::pair<qint64, Row>> rows;
        rows.swap(recent_);
        keptBytes_ = 0;
        // A bulk writer that failed may still hold rows of the batch.
        bulk_.reset();
        if (!insert_)
            prepareInsert();
        for (const auto& [n, row] : rows) {
            try {
                inFlight_ = 1;
                insert_->execute(row);
                inFlight_ = 0;
                ++stored_;
            } catch (const DbError& e) {
                if (e.kind() != DbError::Kind::Refused)
                    throw;
                inFlight_ = 0;
                refused(n, row, e);
            }
        }
        bulk_ = c_.bulkInsert(table_, columns_, types_);
    }

    // A row of the open (or just rolled back) batch, if still kept.
    const Row* pendingRow(qint64 sourceRow) const
    {
        // Skipped rows leave gaps in the numbers: found from the newest back.
        for (auto it = recent_.rbegin(); it != recent_.rend() && it->first >= sourceRow; ++it)
            if (it->first == sourceRow)
                return &it->second;
        return nullptr;
    }

    // Stores what is pending (batch mode) and ends the open transaction.
    void commit()
    {
        if (!open_)
            return;
        bulk_->flush();
        // Until the server's answer arrives the batch may be stored or not.
        inFlight_ = pending_;
        committing_ = true;
        c_.commit();
        committing_ = false;
        inFlight_ = 0;
        open_ = false;
        recent_.clear();
        keptBytes_ = 0;
        stored_ += pending_;
        pending_ = 0;
    }

    // Drops the open batch (its rows stay for pendingRow()).
    void abort()
    {
        if (!open_)
            return;
        open_ = false;
        pending_ = 0;
        committing_ = false;
        try {
            c_.rollback();
        } catch (const DbError&) {
            // The engine may already have ended the transaction with the error.
        }
    }

    // Rows whose storing was sent with no answer yet: a commit's batch, or one row.
    qint64 inFlight() const { return inFlight_; }
    bool committing() const { return committing_; }
    bool batchMode() const { return batch_ > 0; }
    bool batchOpen() const { return open_; }
    qint64 stored() const { return stored_; }
    qint64 firstPending() const { return firstPending_; }
    qint64 lastPending() const { return lastPending_; }
    const QString& table() const { return table_; }
    const QStringList& columns() const { return columns_; }

    // The column of `row` that makes an insert fail with `error` when the engine
    // did not name it: each value is tried alone in a transaction that is rolled
    // back, and the one that fails with the same message is the one. -1 when no
    // single value does (a constraint over several columns, a lost session).
    int culprit(const Row& row, const QString& error)
    {
        if (open_ || columns_.size() > 200)
            return -1;
        // The statement an engine quotes in its message differs, the failure not.
        auto failure = [](const QString& text) {
            QStringList lines = text.split(QLatin1Char('\n'));
            lines.removeIf([](const QString& l) { return l.startsWith(QLatin1String("Statement: ")); });
            return lines.join(QLatin1Char('\n'));
        };
        for (int i = 0; i < columns_.size(); ++i) {
            if (row[size_t(i)].isNull())
                continue;
            QString got;
            try {
                c_.beginTransaction();
                c_.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(c_.quoteIdentifier(table_), c_.quoteIdentifier(columns_[i])),
                           Row{row[size_t(i)]});
            } catch (const DbError& e) {
                got = e.text();
            }
            try {
                c_.rollback();
            } catch (const DbError&) {
                return -1;
            }
            if (!got.isEmpty() && failure(got) == failure(error))
                return i;
        }
        return -1;
    }

private:
    void prepareInsert()
    {
        QStringList cols, marks;
        for (const QString& col : columns_) {
            cols << c_.quoteIdentifier(col);
            marks << QStringLiteral("?");
        }
        insert_ = c_.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(c_.quoteIdentifier(table_), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    }

    DriverConnection& c_;
    QString table_;
    QStringList columns_;
    FieldDefs types_;
    int batch_;
    bool keepBatch_ = false;
    qint64 keptBytes_ = 0;
    static constexpr qint64 kKeptBytes = 64 * 1024 * 1024;
    std::unique_ptr<PreparedStatement> insert_;
    std::unique_ptr<BulkWriter> bulk_;
    std::vector<int> keySlots_;
    Row lastKey_;
    bool open_ = false;
    bool committing_ = false;
    qint64 pending_ = 0, stored_ = 0, firstPending_ = 0, lastPending_ = 0, inFlight_ = 0;
    static constexpr size_t kRecentRows = 1000;
    std::deque<std::pair<qint64, Row>> recent_;
};

// Interrupts the run's sessions when a stop is not taken up within a moment: a
// call waiting on a silent or busy server would otherwise hold the run.
class TransferEngine::Interrupter {
public:
    Interrupter(std::atomic<bool>& stop, std::vector<DriverConnection*> sessions)
        : stop_(stop), sessions_(std::move(sessions))
    {
        thread_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return done_ || stop_.load(); });
            if (changed_.wait_for(lock, std::chrono::milliseconds(kStopGraceMs), [this] { return done_; }))
                return;
            for (DriverConnection* c : sessions_)
                c->interrupt();
        });
    }
    ~Interrupter()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    void stopAsked()
    {
        { std::lock_guard lock(mutex_); }
        changed_.notify_all();
    }

private:
    std::atomic<bool>& stop_;
    std::vector<DriverConnection*> sessions_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread thread_;
};

TransferEngine::TransferEngine(TransferSetup setup) : s_(std::move(setup)) {}

QString TransferEngine::storeErrorPlace(Writer& writer, const DbError& e, const TransferPlan& plan,
                                        const std::vector<TransferOp>& ops, qint64 rowsRead, const Row* storing,
                                        bool batchWasOpen, bool mayProbe)
{
    // Which source rows: the one stored on its own, the one the engine named
    // within a batch (the writer is given every source row in order, so its
    // count is the source row number), or the batch as a whole.
    const StoreSite& site = e.site();
    qint64 row = 0, first = 0, last = 0;
    if (!writer.batchMode()) {
        row = rowsRead;
    } else if (site.row > 0) {
        row = site.row;
    } else if (site.firstRow > 0 && site.firstRow < site.lastRow) {
        first = site.firstRow;
        last = site.lastRow;
    } else if (batchWasOpen && writer.firstPending() < writer.lastPending()) {
        first = writer.firstPending();
        last = writer.lastPending();
    } else {
        row = rowsRead;
    }
    int column = -1;
    if (!site.column.isEmpty())
        column = int(writer.columns().indexOf(site.column, 0));
    if (!site.column.isEmpty() && column < 0)
        for (int i = 0; i < writer.columns().size() && column < 0; ++i)
            if (writer.columns()[i].compare(site.column, Qt::CaseInsensitive) == 0)
                column = i;
    if (site.column.isEmpty() && site.value >= 0 && site.value < writer.columns().size() && !writer.batchMode()) {
        column = site.value;
    } else if (site.column.isEmpty() && row && mayProbe) {
        // The engine did not name the column: the row's values are tried alone
        // (the batch, if any, is rolled back by now).
        const Row* values = writer.batchMode() ? writer.pendingRow(row) : storing;
        if (values)
            column = writer.culprit(*values, e.text());
    }
    QString where = row ? text("rsRunStoringRow").arg(row).arg(s_.targetTable)
                        : text("rsRunStoringRows").arg(first).arg(last).arg(s_.targetTable);
    if (column >= 0) {
        // The entry that wrote the column: the last one, when several name it.
        int entry = -1;
        for (const TransferOp& op : ops)
            if (op.slot == column)
                entry = op.entry;
        where += text("rsRunColumn").arg(writer.columns()[column]);
        if (entry >= 0)
            where += text("rsRunColumnEntry").arg(entry + 1).arg(plan.entries[entry]);
    } else if (!site.column.isEmpty()) {
        where += text("rsRunColumn").arg(site.column);
    }
    return where;
}

void TransferEngine::requestStop()
{
    stop_.store(true);
    std::lock_guard lock(interrupterMutex_);
    if (interrupter_)
        interrupter_->stopAsked();
}
TransferEngine::~TransferEngine() = default;

void TransferEngine::emitLines(QStringList& lines)
{
    if (!lines.isEmpty() && log_)
        log_(lines);
    lines.clear();
}

qint32 TransferEngine::rowTotal(DriverConnection& src)
{
    qint64 n = s_.reportedRows;
    if (s_.countSourceRows && !Query::tableOfSelect(s_.sourceSql).isEmpty()) {
        try {
            auto c = src.queryReadOnly(Query::countStatement(s_.sourceSql));
            Row row;
            if (c->fetch(row) && !row.empty())
                n = row[0].toInt64();
            while (c->fetch(row)) {
            }
        } catch (const DbError&) {
            n = s_.reportedRows;  // the engine takes no sub-select here: show what was reported
        }
    }
    return qint32(std::clamp<qint64>(n, 0, std::numeric_limits<qint32>::max()));
}

QString TransferEngine::summaryLine(const QString& summaryText, const TransferResult& r)
{
    const double perSecond = r.seconds > 0 ? double(r.rowsRead) / r.seconds : 0.0;
    return QString(summaryText)
        .replace(QLatin1String("%1"), QString::number(r.rowsRead))
        .replace(QLatin1String("%2"), QString::number(r.rowsStored))
        .replace(QLatin1String("%3"), QString::number(r.rowsSkipped))
        .replace(QLatin1String("%4"), QString::number(r.seconds, 'f', 2))
        .replace(QLatin1String("%5"), QString::number(qint64(perSecond + 0.5)));
}

TransferResult TransferEngine::run()
{
    TransferResult r;
    QElapsedTimer clock;
    clock.start();
    QStringList lines;
    lines << s_.startText;
    emitLines(lines);
    if (!s_.mapping.isEmpty()) {
        try {
            copyRows(r);
        } catch (const DbError& e) {
            r.error = e.text();
        } catch (const std::exception& e) {
            r.error = QString::fromLocal8Bit(e.what());
        }
    } else {
        r.ok = true;
    }
    r.seconds = clock.nsecsElapsed() / 1e9;
    if (!r.error.isEmpty()) {
        r.ok = false;
        lines << r.error;
        emitLines(lines);
        return r;
    }
    if (r.stopped)
        lines << text("rsRunStopped").arg(r.rowsRead).arg(rowsText(s_.texts, r.rowsStored));
    lines << s_.endText;
    if (!s_.summaryText.isEmpty())
        lines << summaryLine(s_.summaryText, r);
    emitLines(lines);
    return r;
}

std::optional<bool> TransferEngine::rowThere(const QStringList& columns, const std::vector<int>& keySlots, const Row& key)
{
    try {
        // A server that did not answer before may not answer now: short waits.
        ParamList params;
        for (const auto& kv : s_.targetParams)
            if (kv.first.compare(QLatin1String("LoginTimeout"), Qt::CaseInsensitive) != 0
                && kv.first.compare(QLatin1String("ReadTimeout"), Qt::CaseInsensitive) != 0)
                params << kv;
        params << qMakePair(QStringLiteral("LoginTimeout"), QStringLiteral("10"))
               << qMakePair(QStringLiteral("ReadTimeout"), QStringLiteral("30"));
        auto c = openRunConnection(params, s_.targetInit, s_.texts, "rsRunConnectingTarget");
        QStringList where;
        for (int slot : keySlots)
            where << c->quoteIdentifier(columns[slot]) + QStringLiteral(" = ?");
        auto cursor = c->query(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                                   .arg(c->quoteIdentifier(s_.targetTable), where.join(QStringLiteral(" AND "))),
                               key);
        Row row;
        if (!cursor->fetch(row) || row.empty())
            return std::nullopt;
        const bool found = row[0].toInt64() > 0;
        while (cursor->fetch(row)) {
        }
        return found;
    } catch (const DbError&) {
        return std::nullopt;
    }
}

void TransferEngine::copyRows(TransferResult& r)
{
    // -- the run tables, decided once per entry
    if (s_.sourceFields.isEmpty())
        throw DbError(text("rsRunNoSourceTable"));
    if (s_.targetFields.isEmpty())
        throw DbError(text("rsRunNoTargetTable"));
    r.plan = TransferPlan::build(s_.mapping, s_.sourceFields, s_.targetFields, s_.texts);
    const TransferPlan& plan = r.plan;
    if (s_.targetTable.isEmpty())
        throw DbError(text("rsRunNoTargetTableName"));

    // Target columns: each target field once, in the order the mapping first names
    // it; a later entry writing the same field overwrites the earlier one's value.
    QStringList columns;
    FieldDefs columnTypes;
    QList<int> slotOfField(s_.targetFields.size(), -1);
    std::vector<TransferOp> ops = plan.ops;
    for (TransferOp& op : ops) {
        const int t = op.target;
        if (t >= 0) {
            if (slotOfField[t] < 0) {
                slotOfField[t] = int(columns.size());
                columns << s_.targetFields[t].name;
                columnTypes << s_.targetFields[t];
            }
            op.slot = slotOfField[t];
            op.targetType = s_.targetFields[t].type;
        } else {
            op.missingTarget = text("rsRunNoTargetField").arg(RozbiText(plan.entries[op.entry], 2));
        }
        if (op.code == kCodeConstant) {
            try {
                op.constant = Value(op.constantText).convertedTo(op.targetType);
            } catch (const DbError& e) {
                op.constantError = e.text();
            }
        } else {
            op.logLine = s_.rowLog && codeWritesLogLine(op.code);
            op.logPrefix = QLatin1Char('[') + s_.sourceFields[op.source].name + QStringLiteral("]=");
        }
    }

    // -- the run's own connections
    std::unique_ptr<DriverConnection> srcConn = openRunConnection(s_.sourceParams, s_.sourceInit, s_.texts, "rsRunConnectingSource");
    std::unique_ptr<DriverConnection> dstOwn;
    DriverConnection* dst = srcConn.get();
    // Two connections to one SQLite file would lock each other out; one serves both.
    if (sameOneConnectionDatabase(s_.sourceParams, s_.targetParams)) {
        for (const QString& st : s_.targetInit)
            if (!s_.sourceInit.contains(st))
                srcConn->execute(st);
    } else {
        dstOwn = openRunConnection(s_.targetParams, s_.targetInit, s_.texts, "rsRunConnectingTarget");
        dst = dstOwn.get();
    }
    // A value that does not fit stops the run instead of being stored cut.
    try {
        dst->setStrictWrites();
    } catch (const DbError& e) {
        throw DbError(text("rsRunSettingUpTarget").arg(Connection::describe(s_.targetParams), e.text()));
    }

    // From here a stop also interrupts a call that waits on either server.
    std::vector<DriverConnection*> sessions{srcConn.get()};
    if (dstOwn)
        sessions.push_back(dstOwn.get());
    Interrupter interrupter(stop_, sessions);
    struct Registration {
        TransferEngine& e;
        Registration(TransferEngine& e, Interrupter* i) : e(e)
        {
            std::lock_guard lock(e.interrupterMutex_);
            e.interrupter_ = i;
        }
        ~Registration()
        {
            std::lock_guard lock(e.interrupterMutex_);
            e.interrupter_ = nullptr;
        }
    } registration(*this, &interrupter);
    if (stop_.load())
        interrupter.stopAsked();

    TransferProgress& p = r.progress;
    p.start(rowTotal(*srcConn));
    if (progress_)
        progress_(p);

    std::unique_ptr<Cursor> cursor;
    try {
        // The source side only reads: one statement, in a read-only transaction
        // where the engine has one. A stop that came while the rows were counted
        // does not wait for the statement to run as well.
        if (!stop_.load())
            cursor = srcConn->queryReadOnly(s_.sourceSql);
    } catch (const DbError& e) {
        // A stop interrupts a statement that takes long to give its first row.
        if (!stop_.load())
            throw DbError(text("rsRunOpeningSource").arg(e.text()));
    }
    if (!cursor) {
        r.stopped = true;
        r.ok = true;
        return;
    }
    const FieldDefs& got = cursor->fields();
    for (const TransferOp& op : ops) {
        if (op.code == kCodeConstant)
            continue;
        if (op.source >= got.size() || got[op.source].name != s_.sourceFields[op.source].name)
            throw DbError(text("rsRunSourceLostField")
                              .arg(op.entry + 1).arg(plan.entries[op.entry], s_.sourceFields[op.source].name));
    }

    std::unique_ptr<Writer> writer;
    try {
        writer = std::make_unique<Writer>(*dst, s_.targetTable, columns, columnTypes, s_.commitEvery, !s_.rejectFile.isEmpty());
    } catch (const DbError& e) {
        throw DbError(text("rsRunPreparingInsert").arg(s_.targetTable, e.text()));
    }
    try {
        // With the target's whole key among the columns written, a row whose answer
        // is lost can be looked up afterwards.
        std::vector<int> keySlots;
        for (const QString& k : dst->primaryKey(s_.targetTable)) {
            const qsizetype at = columns.indexOf(k);
            if (at < 0) {
                keySlots.clear();
                break;
            }
            keySlots.push_back(int(at));
        }
        writer->setKey(std::move(keySlots));
    } catch (const DbError&) {
        // No key known: an unknown outcome stays unknown.
    }

    // A bad row (one that does not convert, or that the target refuses) is
    // skipped into the reject file instead of ending the run, when there is one.
    std::unique_ptr<RejectFile> rejects;
    if (!s_.rejectFile.isEmpty())
        rejects = std::make_unique<RejectFile>(s_.rejectFile, columns);
    QStringList lines;
    auto skip = [&](qint64 row, int entry, const QString& text, const Row& values) {
        rejects->write(row, entry >= 0 ? QStringLiteral("%1 %2").arg(entry + 1).arg(plan.entries[entry]) : QString(), text, values);
        ++r.rowsSkipped;
        lines << QString(s_.skipText.isEmpty() ? QStringLiteral("Source row %1 skipped: %2") : s_.skipText)
                     .replace(QLatin1String("%1"), QString::number(row))
                     .replace(QLatin1String("%2"), text);
    };
    // The entry that wrote the column a refused row names, if it names one.
    auto entryOf = [&](const DbError& e) {
        int entry = -1;
        const qsizetype column = e.site().column.isEmpty() ? -1 : columns.indexOf(e.site().column);
        for (const TransferOp& op : ops)
            if (column >= 0 && op.slot == column)
                entry = op.entry;
        return entry;
    };
    auto storeSkipping = [&](const std::function<void()>& store, const Row& row, qint64 rowNo) {
        try {
            store();
        } catch (const DbError& e) {
            // Only a refusal is the row's fault; a lost session or a stop is not.
            if (!rejects || e.kind() != DbError::Kind::Refused || stop_.load())
                throw;
            if (writer->batchMode())
                writer->retryRowByRow([&](qint64 n, const Row& values, const DbError& err) { skip(n, entryOf(err), err.text(), values); });
            else
                skip(rowNo, entryOf(e), e.text(), row);
        }
    };

    // Reading and converting run ahead on a thread of their own, unless the source
    // shares its connection with the target.
    RowSource source(*cursor, ops, int(columns.size()), dstOwn != nullptr, rejects != nullptr);
    RowChunk chunk;
    std::optional<RowFailure> failure;
    const Row* storing = nullptr;  // the row being stored one by one
    try {
        for (bool more = true; more;) {
            source.next(chunk);
            qsizetype lineAt = 0;
            size_t rejectAt = 0;
            // The rows the reader skipped before position `upTo` of the chunk.
            auto takeRejects = [&](int upTo) {
                for (; rejectAt < chunk.rejects.size() && chunk.rejects[rejectAt].before <= upTo; ++rejectAt) {
                    const RowReject& rj = chunk.rejects[rejectAt];
                    ++r.rowsRead;
                    skip(rj.row, rj.entry, rj.text, rj.values);
                    if (p.rowDone()) {
                        emitLines(lines);
                        if (progress_)
                            progress_(p);
                    }
                }
            };
            for (int i = 0; i < chunk.count; ++i) {
                if (stop_.load(std::memory_order_relaxed)) {
                    r.stopped = true;
                    more = false;
                    break;
                }
                takeRejects(i);
                ++r.rowsRead;
                storing = &chunk.rows[size_t(i)];
                if (rejects)
                    storeSkipping([&] { writer->add(*storing, r.rowsRead); }, *storing, r.rowsRead);
                else
                    writer->add(*storing, r.rowsRead);
                for (const qsizetype end = chunk.lineEnds[size_t(i)]; lineAt < end; ++lineAt)
                    lines.append(std::move(chunk.lines[lineAt]));
                if (p.rowDone()) {
                    emitLines(lines);
                    if (progress_)
                        progress_(p);
                }
            }
            if (!more)
                break;
            takeRejects(chunk.count);
            if (chunk.failure && chunk.failure->reading && stop_.load()) {
                // The stop interrupted the source's fetch: the rows taken so far are whole.
                r.stopped = true;
                break;
            }
            if (chunk.failure) {
                for (; lineAt < chunk.lines.size(); ++lineAt)
                    lines.append(std::move(chunk.lines[lineAt]));
                failure = chunk.failure;
                throw DbError(failure->text);
            }
            more = !chunk.end;
        }
        if (rejects)
            storeSkipping([&] { writer->commit(); }, {}, r.rowsRead);
        else
            writer->commit();
    } catch (const DbError& e) {
        const bool stopped = stop_.load() && !failure;
        const bool batch = writer->batchMode();
        // The answer to the request in flight never came: the server may have
        // carried it out (a commit whose reply was lost) or not.
        const qint64 maybe = e.answerMissing() ? writer->inFlight() : 0;
        QString where;
        if (failure && failure->reading)
            where = text("rsRunReadingRow").arg(failure->row);
        else if (failure && failure->entry >= 0)
            where = text("rsRunRowEntry")
                        .arg(failure->row).arg(failure->entry + 1).arg(plan.entries[failure->entry]);
        else if (failure)
            where = text("rsRunRow").arg(failure->row);
        else if (writer->committing())
            where = text("rsRunCommittingRows")
                        .arg(writer->firstPending()).arg(writer->lastPending()).arg(s_.targetTable);
        else {
            // Rolled back first: finding the column may try the row's values,
            // unless the session's answer went missing or a stop is pending.
            const bool wasOpen = writer->batchOpen();
            const bool mayProbe = !e.answerMissing() && !stopped;
            if (mayProbe)
                writer->abort();
            where = storeErrorPlace(*writer, e, plan, ops, r.rowsRead, storing, wasOpen, mayProbe);
        }
        if (stopped)
            where = text("rsRunStoppedAt").arg(where);
        if (failure)
            r.rowsRead = failure->row;
        const qint64 firstMaybe = batch ? writer->firstPending() : r.rowsRead;
        const qint64 lastMaybe = batch ? writer->lastPending() : r.rowsRead;
        writer->abort();
        r.rowsStored = writer->stored();
        r.rowsMaybeStored = r.rowsStored + maybe;
        r.stopped = stopped;
        emitLines(lines);
        QString outcome;
        if (maybe > 0 && !writer->keySlots().empty()) {
            // The last row of what was in flight tells which bound is true: a
            // commit stores its batch whole or not at all.
            const std::optional<bool> found = rowThere(columns, writer->keySlots(), writer->lastKey());
            if (found) {
                r.rowsStored = r.rowsMaybeStored = *found ? r.rowsMaybeStored : r.rowsStored;
                outcome = text(*found ? "rsRunAnswerLostFound" : "rsRunAnswerLostNotFound")
                              .arg(lastMaybe)
                              .arg(s_.targetTable, rowsText(s_.texts, r.rowsStored));
            }
        }
        if (!outcome.isEmpty()) {
            // told by the lookup
        } else if (maybe > 0) {
            outcome = text("rsRunAnswerLostUnknown").arg(r.rowsStored).arg(r.rowsMaybeStored)
                    + (firstMaybe == lastMaybe ? text("rsRunRowMayBeStored").arg(firstMaybe)
                                               : text("rsRunRowsMayBeStored").arg(firstMaybe).arg(lastMaybe));
        } else if (batch) {
            outcome = text("rsRunBatchRolledBack").arg(rowsText(s_.texts, r.rowsStored));
        } else {
            outcome = text("rsRunStored").arg(rowsText(s_.texts, r.rowsStored));
        }
        throw DbError(QStringLiteral("%1: %2 (%3)").arg(where, e.text(), outcome));
    }
    r.rowsStored = r.rowsMaybeStored = writer->stored();
    emitLines(lines);
    p.finish();
    if (progress_)
        progress_(p);
    r.ok = true;
}

QString TransferEngine::text(const char* name) const
{
    return runText(s_.texts, name);
}

} // namespace movaro
