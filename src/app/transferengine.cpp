/*
 * Copies rows from a source statement into a target table: copyRows compiles the mapping into one
 * Op per entry, opens the run's own connections, reads the source through a cursor, converts each
 * row into the target columns and passes it to a Writer. The Writer either executes a prepared
 * INSERT per row or feeds a bulk writer inside transactions of commitEvery rows. run wraps
 * copyRows and turns any thrown error into the result's error text and a log line. Log lines and
 * progress go out through the log_ and progress_ callbacks, and stop_ is polled before each row so
 * a stop ends the run between rows.
 */
#include "app/transferengine.h"
#include "app/mappingentry.h"
#include "db/query.h"
#include <algorithm>
#include <limits>

namespace movaro {

using namespace movaro::db;

namespace {

// True only when both sides use the SQLite driver (case-insensitive) and their Database values are
// the same string, so two different spellings of one path count as different files.
bool sameSqliteFile(const ParamList& a, const ParamList& b)
{
    const QString id = QStringLiteral("DriverID"), file = QStringLiteral("Database");
    return paramValue(a, id).compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0
        && paramValue(b, id).compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0
        && paramValue(a, file) == paramValue(b, file);
}

// Connects through the driver named by DriverID and runs the init statements in order; a DbError
// from either step is rethrown with the side and the described parameters, so the message says
// which connection failed.
std::unique_ptr<DriverConnection> openRunConnection(const ParamList& params, const QStringList& init, const char* side)
{
    try {
        auto c = driverFor(paramValue(params, QStringLiteral("DriverID")))->connect(params);
        for (const QString& st : init)
            c->execute(st);
        return c;
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Connecting to the %1 (%2): %3").arg(QLatin1String(side), Connection::describe(params), e.text()));
    }
}

// Singular only for exactly one, so 0 gives "0 rows".
QString rowsWord(qint64 n)
{
    return n == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(n);
}

} // namespace

// One mapping entry compiled for the row loop.
struct TransferEngine::Op {
    int source = -1;      // source field index (or constant index for code 97)
    int slot = -1;        // position among the INSERT's columns; -1: target field missing
    // Chooses the conversion in the row loop: kCodeConstant, kCodeDateText or a field type code.
    qint32 code = 0;
    int targetType = ftUnknown;
    int entry = 0;        // 0-based mapping entry
    bool logLine = false;
    QString logPrefix;    // "[NAME]="
    Value constant;       // code 97: the constant as the target field takes it
    // A constant that cannot take the target type is kept here and thrown only when a row reaches
    // this entry, so the run still connects and reports the failing source row.
    QString constantError;
};

// Stores target rows: one execution of a prepared INSERT per row, or the engine's
// bulk path inside transactions of `batch` rows.
class TransferEngine::Writer {
public:
    // A positive batch picks the bulk path; otherwise the INSERT names each column quoted by the
    // connection with one ? per column, e.g. columns A and B give INSERT INTO T (A, B) VALUES (?,
    // ?) with driver quoting.
    Writer(DriverConnection& c, const QString& table, const QStringList& columns, const FieldDefs& types, int batch)
        : c_(c), table_(table), batch_(batch)
    {
        if (batch_ > 0) {
            bulk_ = c_.bulkInsert(table, columns, types);
        } else {
            QStringList cols, marks;
            for (const QString& col : columns) {
                cols << c_.quoteIdentifier(col);
                marks << QStringLiteral("?");
            }
            insert_ = c_.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(c_.quoteIdentifier(table), cols.join(QStringLiteral(", ")),
                                          marks.join(QStringLiteral(", "))));
        }
    }

    // A Writer dropped with an open batch, as when the row loop throws, rolls that batch back.
    ~Writer() { abort(); }

    // In batch mode the first pending row opens a transaction and the source row numbers of the
    // first and last pending rows are kept for error text; with batch 1000, rows 1 to 1000 commit
    // on the 1000th and row 1001 opens the next transaction.
    void add(const Row& row, qint64 sourceRow)
    {
        if (!bulk_) {
            insert_->execute(row);
            ++stored_;
            return;
        }
        if (!open_) {
            c_.beginTransaction();
            open_ = true;
            firstPending_ = sourceRow;
        }
        lastPending_ = sourceRow;
        bulk_->addRow(row);
        if (++pending_ >= batch_)
            commit();
    }

    // Stores what is pending (batch mode) and ends the open transaction.
    void commit()
    {
        if (!open_)
            return;
        // stored_ grows only after flush and commit both succeed; if either throws, open_ stays
        // true so abort rolls the batch back and the count keeps only committed rows.
        bulk_->flush();
        c_.commit();
        open_ = false;
        stored_ += pending_;
        pending_ = 0;
    }

    // Drops the open batch.
    void abort()
    {
        if (!open_)
            return;
        // Cleared before the rollback so a failing rollback is not tried again by the destructor.
        open_ = false;
        pending_ = 0;
        try {
            c_.rollback();
        } catch (const DbError&) {
            // The engine may already have ended the transaction with the error.
        }
    }

    bool batchMode() const { return bulk_ != nullptr; }
    bool batchOpen() const { return open_; }
    qint64 stored() const { return stored_; }
    qint64 firstPending() const { return firstPending_; }
    qint64 lastPending() const { return lastPending_; }
    const QString& table() const { return table_; }

private:
    DriverConnection& c_;
    QString table_;
    int batch_;
    std::unique_ptr<PreparedStatement> insert_;
    std::unique_ptr<BulkWriter> bulk_;
    bool open_ = false;
    qint64 pending_ = 0, stored_ = 0, firstPending_ = 0, lastPending_ = 0;
};

TransferEngine::TransferEngine(TransferSetup setup) : s_(std::move(setup)) {}
TransferEngine::~TransferEngine() = default;

// The lines are cleared even with no log callback, so they never pile up.
void TransferEngine::emitLines(QStringList& lines)
{
    if (!lines.isEmpty() && log_)
        log_(lines);
    lines.clear();
}

// Starts from the reported count; when counting is asked for and the statement names a table, it
// is wrapped in a COUNT(*) sub-select, with trailing semicolons removed since they would break the
// wrapping. The result is clamped to 0..2147483647, so a count of 5000000000 shows as 2147483647.
qint32 TransferEngine::rowTotal(DriverConnection& src)
{
    qint64 n = s_.reportedRows;
    if (s_.countSourceRows && !Query::tableOfSelect(s_.sourceSql).isEmpty()) {
        QString sql = s_.sourceSql.trimmed();
        while (sql.endsWith(QLatin1Char(';')))
            sql.chop(1);
        try {
            auto c = src.query(QStringLiteral("SELECT COUNT(*) FROM (%1) movaro_rows").arg(sql));
            Row row;
            if (c->fetch(row) && !row.empty())
                n = row[0].toInt64();
            // Any further rows are read so the count cursor is read to its end.
            while (c->fetch(row)) {
            }
        } catch (const DbError&) {
            n = s_.reportedRows;  // the engine takes no sub-select here: show what was reported
        }
    }
    return qint32(std::clamp<qint64>(n, 0, std::numeric_limits<qint32>::max()));
}

// An empty mapping succeeds with only the start and end texts. On an error the error line follows
// the start text and the end text is not logged; a stopped run logs where it stopped before the
// end text.
TransferResult TransferEngine::run()
{
    TransferResult r;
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
    if (!r.error.isEmpty()) {
        r.ok = false;
        lines << r.error;
        emitLines(lines);
        return r;
    }
    if (r.stopped)
        lines << QStringLiteral("Transfer stopped after source row %1: %2 stored.").arg(r.rowsRead).arg(rowsWord(r.rowsStored));
    lines << s_.endText;
    emitLines(lines);
    return r;
}

void TransferEngine::copyRows(TransferResult& r)
{
    // -- the run tables, decided once per entry
    if (s_.sourceFields.isEmpty())
        throw DbError(QStringLiteral("No source table is open"));
    if (s_.targetFields.isEmpty())
        throw DbError(QStringLiteral("No target table is open"));
    // The plan is stored in the result before the table check below, so a caller still gets the
    // plan when that check throws.
    r.plan = TransferPlan::build(s_.mapping, s_.sourceFields, s_.targetFields);
    const TransferPlan& plan = r.plan;
    if (s_.targetTable.isEmpty())
        throw DbError(QStringLiteral("The target statement does not name one table to insert the rows into"));

    // Target columns: each target field once, in the order the mapping first names
    // it; a later entry writing the same field overwrites the earlier one's value.
    QStringList columns;
    FieldDefs columnTypes;
    QList<int> slotOfField(s_.targetFields.size(), -1);
    std::vector<Op> ops(size_t(plan.iPole3.size()));
    for (int i = 0; i < plan.iPole3.size(); ++i) {
        Op& op = ops[size_t(i)];
        op.entry = i;
        op.source = plan.iPole1[i];
        op.code = plan.iPole3[i];
        const int t = plan.iPole2[i];
        if (t >= 0) {
            // A field gets a slot on its first mention: entries writing target fields 3, 1, 3 give
            // columns [field 3, field 1] and slots 0, 1, 0.
            if (slotOfField[t] < 0) {
                slotOfField[t] = int(columns.size());
                columns << s_.targetFields[t].name;
                columnTypes << s_.targetFields[t];
            }
            op.slot = slotOfField[t];
            op.targetType = s_.targetFields[t].type;
        }
        if (op.code == kCodeConstant) {
            try {
                // Converted once here, not per row.
                op.constant = Value(plan.constants[op.source]).convertedTo(op.targetType);
            } catch (const DbError& e) {
                op.constantError = e.text();
            }
        } else {
            op.logLine = s_.rowLog && codeWritesLogLine(op.code);
            // A source field NAME gives the prefix "[NAME]=".
            op.logPrefix = QLatin1Char('[') + s_.sourceFields[op.source].name + QStringLiteral("]=");
        }
    }

    // -- the run's own connections
    std::unique_ptr<DriverConnection> srcConn = openRunConnection(s_.sourceParams, s_.sourceInit, "source");
    std::unique_ptr<DriverConnection> dstOwn;
    // Serves as the target too when both sides share one SQLite file.
    DriverConnection* dst = srcConn.get();
    // Two connections to one SQLite file would lock each other out; one serves both.
    if (sameSqliteFile(s_.sourceParams, s_.targetParams)) {
        // Target init statements already run for the source are not repeated on the shared
        // connection.
        for (const QString& st : s_.targetInit)
            if (!s_.sourceInit.contains(st))
                srcConn->execute(st);
    } else {
        dstOwn = openRunConnection(s_.targetParams, s_.targetInit, "target");
        dst = dstOwn.get();
    }

    TransferProgress& p = r.progress;
    // The total is counted before the source statement opens, so the bar has its range before the
    // first row.
    p.start(rowTotal(*srcConn));
    if (progress_)
        progress_(p);

    std::unique_ptr<Cursor> cursor;
    try {
        cursor = srcConn->query(s_.sourceSql);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Opening the source statement: %1").arg(e.text()));
    }
    const FieldDefs& got = cursor->fields();
    for (const Op& op : ops) {
        if (op.code == kCodeConstant)
            continue;
        // Fields are checked by position against the names the mapping was made with; a source
        // statement changed since then fails here with the 1-based entry number before any row is
        // stored.
        if (op.source >= got.size() || got[op.source].name != s_.sourceFields[op.source].name)
            throw DbError(QStringLiteral("Mapping entry %1 \"%2\": the source statement no longer gives the field \"%3\"")
                              .arg(op.entry + 1).arg(plan.entries[op.entry], s_.sourceFields[op.source].name));
    }

    std::unique_ptr<Writer> writer;
    try {
        writer = std::make_unique<Writer>(*dst, s_.targetTable, columns, columnTypes, s_.commitEvery);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Preparing the insert into %1: %2").arg(s_.targetTable, e.text()));
    }

    // phase and current record where a DbError arose, for the message built in the handler.
    enum class Phase { Read, Convert, Store } phase = Phase::Read;
    const Op* current = nullptr;
    // out is sized once and reused: every column comes from at least one op, and each op assigns
    // its slot on every row or throws, so no value carries over from the previous row.
    Row in, out(size_t(columns.size()));
    QStringList lines;
    try {
        for (;;) {
            // Checked before each fetch, so the row in progress is always stored and the commit
            // after the loop keeps the pending batch.
            if (stop_.load(std::memory_order_relaxed)) {
                r.stopped = true;
                break;
            }
            phase = Phase::Read;
            if (!cursor->fetch(in))
                break;
            ++r.rowsRead;
            phase = Phase::Convert;
            for (const Op& op : ops) {
                current = &op;
                // An entry whose target field is missing fails at the first row, not while
                // compiling.
                if (op.slot < 0)
                    throw DbError(QStringLiteral("the target has no field \"%1\"")
                                      .arg(RozbiText(plan.entries[op.entry], 2)));
                Value& o = out[size_t(op.slot)];
                if (op.code == kCodeConstant) {
                    if (!op.constantError.isEmpty())
                        throw DbError(op.constantError);
                    o = op.constant;
                    continue;
                }
                const Value& v = in[size_t(op.source)];
                if (op.logLine) {
                    const QString text = v.toText();
                    QString line;
                    line.reserve(op.logPrefix.size() + text.size());
                    line.append(op.logPrefix).append(text);
                    lines.append(std::move(line));
                }
                if (v.isNull()) {
                    // NULL stays NULL whatever the code: a typed read would invent 0,
                    // false or 30 December 1899 where the source holds nothing.
                    o = Value();
                    continue;
                }
                switch (op.code) {
                case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
                    // Integer codes read the value as 32 bits and store it widened to 64.
                    o = Value(qint64(v.toInt32()));
                    break;
                case ftBoolean: o = Value(v.toBool()); break;
                case ftFloat: o = Value(v.toDouble()); break;
                case ftCurrency: o = Value(v.toCurrency()); break;
                case ftDate: case ftTime: case ftDateTime:
                    o = Value(v.toDateTime()).convertedTo(op.targetType);
                    break;
                case kCodeDateText: o = Value(SpecStrToDate(v.toText())); break;
                default:
                    o = v.convertedTo(op.targetType);
                }
            }
            current = nullptr;
            phase = Phase::Store;
            writer->add(out, r.rowsRead);
            // Log lines are sent only when rowDone reports a progress step, so they go out
            // together with the progress.
            if (p.rowDone()) {
                emitLines(lines);
                if (progress_)
                    progress_(p);
            }
        }
        // An error in the final commit is reported as a storing error.
        phase = Phase::Store;
        writer->commit();
    } catch (const DbError& e) {
        QString where;
        if (phase == Phase::Read)
            where = QStringLiteral("Reading source row %1").arg(r.rowsRead + 1);
        else if (phase == Phase::Convert && current)
            where = QStringLiteral("Source row %1, mapping entry %2 \"%3\"")
                        .arg(r.rowsRead).arg(current->entry + 1).arg(plan.entries[current->entry]);
        else if (writer->batchOpen() && writer->firstPending() < writer->lastPending())
            where = QStringLiteral("Storing source rows %1 to %2 in %3")
                        .arg(writer->firstPending()).arg(writer->lastPending()).arg(s_.targetTable);
        else
            where = QStringLiteral("Source row %1, storing it in %2").arg(r.rowsRead).arg(s_.targetTable);
        const bool batch = writer->batchMode();
        // Rolled back before reading stored(), so with batch 1000 a failure at row 2500 reports
        // 2000 committed.
        writer->abort();
        r.rowsStored = writer->stored();
        emitLines(lines);
        throw DbError(batch ? QStringLiteral("%1: %2 (the open batch was rolled back; %3 committed)")
                                  .arg(where, e.text(), rowsWord(r.rowsStored))
                            : QStringLiteral("%1: %2 (%3 stored)").arg(where, e.text(), rowsWord(r.rowsStored)));
    }
    r.rowsStored = writer->stored();
    emitLines(lines);
    // finish and the last progress call come only after the final commit succeeds.
    p.finish();
    if (progress_)
        progress_(p);
    r.ok = true;
}

} // namespace movaro
