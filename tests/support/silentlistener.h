#pragma once
// A TCP port on 127.0.0.1 where connections are taken and never answered: a
// server that is up but does not talk, or a host behind a firewall that
// swallows the handshake. Connects succeed (the kernel completes them into the
// listen queue) and every client then waits for a greeting that never comes.
#include <QtGlobal>

namespace movaro::test {

class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    quint16 port() const { return port_; }

private:
    int socket_ = -1;
    quint16 port_ = 0;
};

} // namespace movaro::test
