#pragma once
// How long a server session waits before it gives up on a silent server, from the
// connection parameters "LoginTimeout", "ReadTimeout" and "WriteTimeout" (whole
// seconds; 0 waits without end), or when a parameter is not given from the
// environment variables MOVARO_LOGIN_TIMEOUT, MOVARO_READ_TIMEOUT and
// MOVARO_WRITE_TIMEOUT; and the TCP keepalives that find a dead host or a broken
// network while a call waits.
#include "db/driver.h"
#include <chrono>

namespace movaro::db {

struct SessionTimeouts {
    // Connecting and logging in.
    std::chrono::seconds login{10};
    // The longest one call waits for the server's answer: a statement that sorts
    // for a long time before its first row must finish within it.
    std::chrono::seconds read{3600};
    // The longest sending may stall while the server takes no data.
    std::chrono::seconds write{600};
};

// Throws DbError naming the parameter (or variable) and its text when a value is
// not a whole number of seconds from 0 up.
SessionTimeouts sessionTimeouts(const ParamList& params);

// TCP keepalive: the first probe after this idle time, then every interval; after
// this many unanswered probes the connection counts as dead.
constexpr int kKeepaliveIdleSeconds = 60;
constexpr int kKeepaliveIntervalSeconds = 10;
constexpr int kKeepaliveProbes = 6;
// Turns keepalives on for a connected socket (quietly does nothing on failure).
void enableKeepalive(int socket);

} // namespace movaro::db
