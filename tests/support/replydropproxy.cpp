/*
 * Runs a loopback TCP proxy on a free port in front of a server port. One thread accepts clients
 * and opens a matching server connection for each, then starts a pump thread that copies bytes
 * both ways. Every connection adds to one shared count of trigger sightings. The connection whose
 * request brings the count to `occurrence` still forwards that request, but drops the server's
 * next reply and closes. Destruction closes the write end of a pipe that every poll also watches,
 * which wakes all threads so they can be joined.
 */
#include "support/replydropproxy.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace movaro::test {

ReplyDropProxy::ReplyDropProxy(quint16 serverPort, QByteArray trigger, int occurrence)
    : serverPort_(serverPort), trigger_(std::move(trigger)), occurrence_(occurrence)
{
    if (::pipe(wake_) != 0)
        throw std::runtime_error("pipe failed");
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then reads the chosen port back into
    // port_.
    a.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 16) != 0)
        throw std::runtime_error("the proxy cannot listen");
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, once port_ and the pipe exist.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ReplyDropProxy::~ReplyDropProxy()
{
    ::close(wake_[1]);  // every poll sees the pipe's end
    // The acceptor is joined first, so no new pump thread can be added to threads_ while they are
    // being joined.
    acceptor_.join();
    std::lock_guard lock(mutex_);
    for (std::thread& t : threads_)
        t.join();
    ::close(listener_);
    ::close(wake_[0]);
}

void ReplyDropProxy::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        // The wake pipe is checked before accept, so shutdown wins over a pending client.
        if (fds[1].revents)
            return;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(serverPort_);
        // When the server cannot be reached, the client is closed and no pump thread starts.
        if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(client);
            ::close(server);
            continue;
        }
        std::lock_guard lock(mutex_);
        threads_.emplace_back([this, client, server] { pump(client, server); });
    }
}

void ReplyDropProxy::pump(int client, int server)
{
    // Keeps trigger size minus 1 bytes. With trigger "ABC", a read ending in "AB" leaves tail
    // "AB", and a next read starting with "C" still yields a match. A trigger that lay wholly in
    // the last read cannot fit in the tail, so it is never counted twice.
    QByteArray tail;      // the last bytes sent, for a trigger split across reads
    bool armed = false;   // the triggering request went to the server
    char buf[65536];
    for (;;) {
        pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0)
            continue;
        if (fds[2].revents)
            break;
        if (fds[0].revents) {
            const ssize_t n = ::read(client, buf, sizeof buf);
            if (n <= 0)
                break;
            if (!armed) {
                QByteArray seen = tail + QByteArray(buf, n);
                // ++seen_ is atomic, so concurrent connections get distinct counts; only the
                // connection that reaches `occurrence` exactly becomes armed, and an armed
                // connection stops scanning.
                for (qsizetype at = seen.indexOf(trigger_); at >= 0; at = seen.indexOf(trigger_, at + 1))
                    if (++seen_ == occurrence_)
                        armed = true;
                tail = seen.right(trigger_.size() - 1);
            }
            // The request is forwarded even when armed, so the server acts on it before its answer
            // is lost.
            if (::write(server, buf, size_t(n)) != n)
                break;
        }
        if (fds[1].revents) {
            const ssize_t n = ::read(server, buf, sizeof buf);
            if (n <= 0)
                break;
            if (armed) {
                dropped_ = true;
                break;  // the answer is lost with the connection
            }
            if (::write(client, buf, size_t(n)) != n)
                break;
        }
    }
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
    ::close(server);
}

} // namespace movaro::test
