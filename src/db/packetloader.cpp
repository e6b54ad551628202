/*
 * Fetches a bounded packet of rows, either on the caller's thread or on one loader thread: start()
 * joins any earlier thread before resetting packet_, and take() joins before handing the packet
 * out.
 */
#include "db/packetloader.h"
#include "db/valuepreview.h"

namespace movaro::db {

PacketLoader::Packet PacketLoader::fetchPacket(Cursor& cursor, int maxRows, qint64 maxBytes)
{
    Packet p;
    p.rows.reserve(size_t(maxRows));
    qint64 bytes = 0;
    try {
        Row r;
        // Bytes are checked before each fetch, so the last row may carry the total past maxBytes.
        for (int i = 0; i < maxRows && bytes < maxBytes; ++i) {
            if (!cursor.fetch(r)) {
                p.ended = true;
                break;
            }
            bytes += memoryBytes(r);
            p.rows.push_back(std::move(r));
            // r is reset after the move so each fetch starts from an empty row.
            r = Row();
        }
    } catch (...) {
        p.error = std::current_exception();
    }
    return p;
}

void PacketLoader::start(Cursor* cursor, int maxRows, qint64 maxBytes, std::function<void()> done)
{
    wait();
    pending_ = true;
    packet_ = Packet();
    thread_ = std::thread([this, cursor, maxRows, maxBytes, done = std::move(done)] {
        packet_ = fetchPacket(*cursor, maxRows, maxBytes);
        if (done)
            done();
    });
}

void PacketLoader::wait()
{
    if (thread_.joinable())
        thread_.join();
}

PacketLoader::Packet PacketLoader::take()
{
    wait();
    pending_ = false;
    return std::exchange(packet_, Packet());
}

} // namespace movaro::db
