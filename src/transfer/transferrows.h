#pragma once
// The reading half of a transfer: source rows fetched and turned into target rows
// (and their log lines) as the compiled mapping says, handed over in chunks. On a
// thread of its own the reader works while the writer waits for the target
// engine; a few chunks in flight keep memory flat.
#include "transfer/transferplan.h"
#include "db/driver.h"
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace movaro {

// Fills `out` (one value per INSERT column) from source row `in`; appends the row's
// log lines. Throws db::DbError with the engine's or the conversion's text;
// `failedOp` then names the entry that failed.
void convertRow(const std::vector<TransferOp>& ops, const db::Row& in, db::Row& out, QStringList& lines,
                const TransferOp** failedOp);

// What a row that does not convert stores in the reject file: each value
// converted where it converts, the source value itself where it does not.
void convertRowLenient(const std::vector<TransferOp>& ops, const db::Row& in, db::Row& out);

// A source row that did not convert, skipped when a run skips bad rows.
struct RowReject {
    int before = 0;        // it came before the chunk's row at this position
    qint64 row = 0;        // source row number, from 1
    int entry = -1;        // the mapping entry that failed
    QString text;
    db::Row values;        // as convertRowLenient makes them
};

struct RowFailure {
    bool reading = false;  // fetching the row failed (else converting it)
    qint64 row = 0;        // source row number, from 1
    int entry = -1;        // mapping entry of a conversion failure
    QString text;
};

struct RowChunk {
    std::vector<db::Row> rows;  // target rows; the first `count` are filled
    int count = 0;
    qint64 bytes = 0;           // memory the filled rows and their lines hold
    std::vector<qsizetype> lineEnds;  // per row: end of its lines in `lines`
    QStringList lines;
    std::vector<RowReject> rejects;   // rows skipped among these, in order
    bool end = false;                 // no rows after these
    std::optional<RowFailure> failure; // the row after these failed; its lines so far follow lineEnds.back()
};

// Read-ahead is bounded by rows and by bytes: a chunk ends at kChunkRows rows or
// once its rows hold kChunkBytes, and the reader starts no new chunk while the
// chunks waiting for the writer hold kReadAheadBytes. Small rows flow in full
// chunks; rows of large values go one at a time, so memory stays within a few
// megabytes plus a few of the largest rows whatever the row count.
class RowSource {
public:
    static constexpr int kChunkRows = 256;
    static constexpr int kChunksInFlight = 4;
    static constexpr qint64 kChunkBytes = 1024 * 1024;
    static constexpr qint64 kReadAheadBytes = 8 * 1024 * 1024;

    // `ownThread` false reads on the caller's thread, chunk by chunk (for a source
    // that shares its connection with the target).
    // `skipBadRows`: a row that does not convert becomes a RowReject and the
    // reading goes on, instead of ending with a failure.
    RowSource(db::Cursor& cursor, const std::vector<TransferOp>& ops, int columns, bool ownThread, bool skipBadRows = false);
    ~RowSource();  // stops and joins the reader
    RowSource(const RowSource&) = delete;
    RowSource& operator=(const RowSource&) = delete;

    // The next chunk, in place of `chunk` (whose storage is reused). After a chunk
    // with `end` or `failure` set there is nothing more to ask for.
    void next(RowChunk& chunk);

    // The most bytes that waited in filled chunks at any moment of the run.
    qint64 peakBytesAhead() const;

private:
    void fill(RowChunk& c);
    void readerLoop();

    db::Cursor& cursor_;
    const std::vector<TransferOp>& ops_;
    int columns_;
    bool skipBadRows_;
    db::Row in_;
    qint64 rowsRead_ = 0;

    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<RowChunk> filled_;
    std::vector<RowChunk> free_;
    qint64 bytesAhead_ = 0;
    qint64 peakBytesAhead_ = 0;
    bool cancel_ = false;
    std::atomic<bool> cancelFlag_{false};
};

} // namespace movaro
