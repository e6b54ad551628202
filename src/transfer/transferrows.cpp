/*
 * Turns source rows into target rows. convertRow applies the planned operations to one row,
 * convertRowLenient salvages a rejected one, and RowSource packs rows, log lines and rejects into
 * chunks. Without a thread of its own, next fills the caller's chunk in place. With one,
 * readerLoop moves chunks from free_ to filled_ under mutex_, and next trades its used chunk for
 * the oldest filled one. A run calls next until a chunk ends or fails, and the destructor cancels
 * the reader.
 */
#include "transfer/transferrows.h"
#include "transfer/transferplan.h"
#include "db/dberror.h"
#include "db/fieldtype.h"
#include "db/valuepreview.h"
#include <algorithm>

namespace movaro {

using namespace movaro::db;

void convertRow(const std::vector<TransferOp>& ops, const Row& in, Row& out, QStringList& lines, const TransferOp** failedOp)
{
    for (const TransferOp& op : ops) {
        *failedOp = &op;
        if (op.slot < 0)
            throw DbError(op.missingTarget);
        Value& o = out[size_t(op.slot)];
        if (op.code == kCodeConstant) {
            if (!op.constantError.isEmpty())
                throw DbError(op.constantError);
            o = op.constant;
            continue;
        }
        const Value& v = in[size_t(op.source)];
        // The line is written before the NULL check, so NULL values are logged too.
        if (op.logLine) {
            // A long value's beginning and its length: whole values of megabytes
            // would fill the log's memory and freeze the view that shows it.
            const QString text = previewText(v);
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
        // All four integer codes read a 32-bit value and store it widened to 64 bits.
        case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
            o = Value(qint64(v.toInt32()));
            break;
        case ftBoolean: o = Value(v.toBool()); break;
        case ftFloat: o = Value(v.toDouble()); break;
        case ftCurrency: o = Value(v.toCurrency()); break;
        case ftDate: case ftTime: case ftDateTime:
            // Dates and times pass through a time stamp, then take the target field's type.
            o = Value(v.toTimestamp()).convertedTo(op.targetType);
            break;
        case kCodeDateText: o = Value(SpecStrToDate(v.toText())); break;
        default:
            // Code 0 and equal-type codes without a case of their own convert straight to the
            // target type.
            o = v.convertedTo(op.targetType);
        }
    }
    *failedOp = nullptr;
}

void convertRowLenient(const std::vector<TransferOp>& ops, const Row& in, Row& out)
{
    for (const TransferOp& op : ops) {
        if (op.slot < 0)
            continue;
        const TransferOp* failed = nullptr;
        QStringList noLines;
        try {
            // Each entry runs alone, so one failing entry leaves the others converted.
            convertRow({op}, in, out, noLines, &failed);
        } catch (const DbError&) {
            // A constant that does not fit falls back to its written text, a field entry to the
            // untouched source value.
            out[size_t(op.slot)] = op.code == kCodeConstant ? Value(op.constantText) : in[size_t(op.source)];
        }
    }
}

RowSource::RowSource(Cursor& cursor, const std::vector<TransferOp>& ops, int columns, bool ownThread, bool skipBadRows)
    : cursor_(cursor), ops_(ops), columns_(columns), skipBadRows_(skipBadRows)
{
    if (!ownThread)
        return;
    // The spare chunks exist before the thread starts, since its first wait looks for one.
    free_.resize(kChunksInFlight);
    thread_ = std::thread([this] { readerLoop(); });
}

RowSource::~RowSource()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        // cancel_ under the lock wakes a reader waiting for a chunk; the atomic flag stops one
        // inside fill, which reads it without the lock.
        cancel_ = true;
    }
    cancelFlag_.store(true, std::memory_order_relaxed);
    changed_.notify_all();
    thread_.join();
}

void RowSource::fill(RowChunk& c)
{
    c.count = 0;
    c.bytes = 0;
    c.lines.clear();
    c.lineEnds.clear();
    c.rejects.clear();
    c.end = false;
    c.failure.reset();
    if (c.rows.size() < size_t(kChunkRows))
        c.rows.resize(size_t(kChunkRows), Row(size_t(columns_)));
    while (c.count < kChunkRows && c.bytes < kChunkBytes) {
        if (cancelFlag_.load(std::memory_order_relaxed)) {
            c.end = true;
            return;
        }
        try {
            if (!cursor_.fetch(in_)) {
                c.end = true;
                return;
            }
        } catch (const DbError& e) {
            // The row that could not be fetched is the one after the last read, hence rowsRead_ +
            // 1.
            c.failure = RowFailure{true, rowsRead_ + 1, -1, e.text()};
            return;
        } catch (const std::exception& e) {
            c.failure = RowFailure{true, rowsRead_ + 1, -1, QString::fromLocal8Bit(e.what())};
            return;
        }
        ++rowsRead_;
        const TransferOp* failed = nullptr;
        const qsizetype linesBefore = c.lines.size();
        try {
            convertRow(ops_, in_, c.rows[size_t(c.count)], c.lines, &failed);
        } catch (const DbError& e) {
            if (skipBadRows_) {
                // The row's own lines so far go with it: the reject line tells its story.
                c.lines.resize(linesBefore);
                // before is c.count, the position the next good row will take; the reject itself
                // is not counted among the rows.
                RowReject r{c.count, rowsRead_, failed ? failed->entry : -1, e.text(), Row(size_t(columns_))};
                convertRowLenient(ops_, in_, r.values);
                // A reject's values and text count against the chunk's bytes like a row's, at 2
                // bytes per UTF-16 character.
                c.bytes += memoryBytes(r.values) + 2 * r.text.size();
                c.rejects.push_back(std::move(r));
                continue;
            }
            c.failure = RowFailure{false, rowsRead_, failed ? failed->entry : -1, e.text()};
            return;
        } catch (const std::exception& e) {
            c.failure = RowFailure{false, rowsRead_, failed ? failed->entry : -1, QString::fromLocal8Bit(e.what())};
            return;
        }
        // The previous row's end is where this row's lines begin.
        const qsizetype firstLine = c.lineEnds.empty() ? 0 : c.lineEnds.back();
        for (qsizetype l = firstLine; l < c.lines.size(); ++l)
            c.bytes += 16 + 2 * c.lines[l].size();
        c.bytes += memoryBytes(c.rows[size_t(c.count)]);
        c.lineEnds.push_back(c.lines.size());
        ++c.count;
    }
}

void RowSource::readerLoop()
{
    for (;;) {
        RowChunk c;
        {
            std::unique_lock lock(mutex_);
            // The reader waits while every chunk is out or the filled ones hold 8 MB. Filling runs
            // outside the lock, so the writer can take chunks meanwhile.
            changed_.wait(lock, [this] { return cancel_ || (!free_.empty() && bytesAhead_ < kReadAheadBytes); });
            if (cancel_)
                return;
            c = std::move(free_.back());
            free_.pop_back();
        }
        fill(c);
        const bool last = c.end || c.failure.has_value();
        {
            std::lock_guard lock(mutex_);
            bytesAhead_ += c.bytes;
            peakBytesAhead_ = std::max(peakBytesAhead_, bytesAhead_);
            filled_.push_back(std::move(c));
        }
        changed_.notify_all();
        // After an end or a failure the thread stops, and no chunk follows.
        if (last)
            return;
    }
}

void RowSource::next(RowChunk& chunk)
{
    // A used chunk lets go of its values now, not when it is next filled: rows of
    // large values would otherwise stay alive in every spare chunk.
    if (chunk.bytes >= kChunkBytes / 4) {
        for (int i = 0; i < chunk.count; ++i)
            std::fill(chunk.rows[size_t(i)].begin(), chunk.rows[size_t(i)].end(), Value());
        chunk.lines.clear();
        chunk.bytes = 0;
    }
    if (!thread_.joinable()) {
        fill(chunk);
        // Inline, only one chunk is ever ahead, so the peak is the largest chunk.
        peakBytesAhead_ = std::max(peakBytesAhead_, chunk.bytes);
        return;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !filled_.empty(); });
    RowChunk c = std::move(filled_.front());
    filled_.pop_front();
    // Handing back the used chunk and its bytes may satisfy the reader's wait, hence the notify
    // after unlocking.
    bytesAhead_ -= c.bytes;
    free_.push_back(std::move(chunk));
    chunk = std::move(c);
    lock.unlock();
    changed_.notify_all();
}

qint64 RowSource::peakBytesAhead() const
{
    // Locked because the reader thread updates the peak.
    std::lock_guard lock(mutex_);
    return peakBytesAhead_;
}

} // namespace movaro
