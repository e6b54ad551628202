#pragma once
// The "Server" connection parameter of the server engines: a host name or
// address, optionally followed by a port.
#include "db/driver.h"
#include <QString>

namespace movaro::db {

struct ServerAddress {
    QString host;  // empty when the parameter is empty: the client library's default
    int port = 0;  // 0: the engine's default port
};

// Accepts "host", "host:port", "[v6-address]", "[v6-address]:port" and a bare
// IPv6 address ("::1", which has no port then); with `allowSlash` also
// "host/port", the form Firebird users write. Blanks around the parts are
// ignored. Throws DbError naming the text when the port is not a number from 1 to
// 65535 or a bracket is not closed.
ServerAddress parseServerAddress(const QString& server, bool allowSlash = false);

// The address the "Server" parameter gives; when it names no port, the one of
// the "Port" parameter. Throws DbError naming the parameter whose port is wrong.
ServerAddress serverAddressOf(const ParamList& params, bool allowSlash = false);

// "host:port" (brackets around an IPv6 host) for messages; "host" without a port.
QString describeServerAddress(const ServerAddress& address);

} // namespace movaro::db
