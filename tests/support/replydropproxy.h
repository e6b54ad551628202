#pragma once
// A TCP proxy on 127.0.0.1 between a client and a test server that loses one
// answer: once the client has sent `trigger` (a byte string) for the
// `occurrence`-th time, the request goes on to the server, and when the server's
// answer comes back the proxy drops it and closes the connection, as a network
// failing right after the server acted would.
#include <QByteArray>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace movaro::test {

class ReplyDropProxy {
public:
    ReplyDropProxy(quint16 serverPort, QByteArray trigger, int occurrence);
    ~ReplyDropProxy();
    ReplyDropProxy(const ReplyDropProxy&) = delete;
    ReplyDropProxy& operator=(const ReplyDropProxy&) = delete;

    quint16 port() const { return port_; }
    // True once an answer was dropped.
    bool dropped() const { return dropped_.load(); }

private:
    void acceptLoop();
    void pump(int client, int server);

    quint16 serverPort_;
    QByteArray trigger_;
    int occurrence_;
    int listener_ = -1;
    quint16 port_ = 0;
    int wake_[2] = {-1, -1};  // closing the proxy wakes every loop
    std::atomic<int> seen_{0};
    std::atomic<bool> dropped_{false};
    std::mutex mutex_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

} // namespace movaro::test
