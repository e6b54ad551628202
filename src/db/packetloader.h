#pragma once
// PacketLoader: fetches one packet of rows from a cursor on a thread of its own, so
// the thread that owns the cursor (a grid's) goes on while the server answers.
// While a fetch runs, the cursor and its session belong to the loader's thread;
// wait() gives them back. The loader never touches the data set: the owner takes
// the packet and adds its rows itself.
#include "db/driver.h"
#include <exception>
#include <functional>
#include <thread>

namespace movaro::db {

class PacketLoader {
public:
    struct Packet {
        std::vector<Row> rows;      // fetched before the end or the failure
        bool ended = false;         // the cursor has no more rows
        std::exception_ptr error;   // the fetch failed after `rows`
    };

    PacketLoader() = default;
    ~PacketLoader() { wait(); }
    PacketLoader(const PacketLoader&) = delete;
    PacketLoader& operator=(const PacketLoader&) = delete;

    // Fetches up to `maxRows` rows (fewer once they hold `maxBytes`) from `cursor`;
    // `done` runs on the loader's thread when the packet is complete. Only one
    // packet at a time: call when !pending().
    void start(Cursor* cursor, int maxRows, qint64 maxBytes, std::function<void()> done);
    // A packet was started and not yet taken (it may still be fetching).
    bool pending() const { return pending_; }
    // The fetch still owns the cursor (it has not been waited for).
    bool running() const { return thread_.joinable(); }
    // Blocks until the fetch ends; the cursor is the caller's again.
    void wait();
    // The packet (waiting for it first); pending() is false afterwards.
    Packet take();

    // One packet from `cursor`, on the calling thread: what a loader's thread runs.
    static Packet fetchPacket(Cursor& cursor, int maxRows, qint64 maxBytes);

private:
    std::thread thread_;
    Packet packet_;
    bool pending_ = false;
};

} // namespace movaro::db
