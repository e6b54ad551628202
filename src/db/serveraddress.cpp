/*
 * Turns a server text into a host and an optional port. It accepts [IPv6]:port, host:port,
 * host/port when allowSlash is set, and bare hosts or IPv6 addresses; a bad port or a malformed
 * bracket throws DbError quoting the text. serverAddressOf() takes the Port parameter only when
 * Server carried no port, and describeServerAddress() writes an address back with IPv6 hosts
 * bracketed.
 */
#include "db/serveraddress.h"
#include "db/dberror.h"

namespace movaro::db {

namespace {

int parsePort(const QString& text, const QString& server)
{
    bool ok = false;
    int port = text.trimmed().toInt(&ok);
    // Only 1 to 65535 after trimming: " 5432 " gives 5432, while "0" or "x" throws.
    if (!ok || port < 1 || port > 65535)
        throw DbError(QStringLiteral("Server address '%1': the port '%2' is not a number from 1 to 65535")
                          .arg(server, text.trimmed()));
    return port;
}

} // namespace

ServerAddress parseServerAddress(const QString& server, bool allowSlash)
{
    ServerAddress a;
    const QString s = server.trimmed();
    // A blank text gives a default address without throwing.
    if (s.isEmpty())
        return a;

    if (s.startsWith(QLatin1Char('['))) {
        int close = s.indexOf(QLatin1Char(']'));
        if (close < 0)
            throw DbError(QStringLiteral("Server address '%1': the '[' before the IPv6 address is not closed").arg(server));
        // "[::1]:5432" gives host ::1. After ']' there may be nothing, or ':' or, with allowSlash,
        // '/' before the port.
        a.host = s.mid(1, close - 1).trimmed();
        QString rest = s.mid(close + 1).trimmed();
        if (rest.isEmpty())
            return a;
        if (rest.startsWith(QLatin1Char(':')) || (allowSlash && rest.startsWith(QLatin1Char('/')))) {
            a.port = parsePort(rest.mid(1), server);
            return a;
        }
        throw DbError(QStringLiteral("Server address '%1': unexpected '%2' after the IPv6 address").arg(server, rest));
    }

    if (allowSlash) {
        // The slash is checked before colons, so a bare IPv6 host can carry a port: "fe80::1/5432"
        // gives fe80::1 and 5432.
        int slash = s.indexOf(QLatin1Char('/'));
        if (slash >= 0) {
            a.host = s.left(slash).trimmed();
            a.port = parsePort(s.mid(slash + 1), server);
            return a;
        }
    }

    // Two colons or more: a bare IPv6 address, which cannot carry a port
    // without brackets.
    if (s.count(QLatin1Char(':')) == 1) {
        int colon = s.indexOf(QLatin1Char(':'));
        a.host = s.left(colon).trimmed();
        a.port = parsePort(s.mid(colon + 1), server);
        return a;
    }
    a.host = s;
    return a;
}

ServerAddress serverAddressOf(const ParamList& params, bool allowSlash)
{
    ServerAddress a = parseServerAddress(paramValue(params, QStringLiteral("Server")), allowSlash);
    const QString port = paramValue(params, QStringLiteral("Port")).trimmed();
    // A port written in Server wins over the Port parameter.
    if (!a.port && !port.isEmpty()) {
        bool ok = false;
        a.port = port.toInt(&ok);
        if (!ok || a.port < 1 || a.port > 65535)
            throw DbError(QStringLiteral("The Port parameter '%1' is not a number from 1 to 65535").arg(port));
    }
    return a;
}

QString describeServerAddress(const ServerAddress& address)
{
    // An empty host is shown as localhost.
    QString host = address.host.isEmpty() ? QStringLiteral("localhost") : address.host;
    // A host with a colon is bracketed so that the port separator stays unambiguous: ::1 and 5432
    // give [::1]:5432.
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return address.port ? host + QLatin1Char(':') + QString::number(address.port) : host;
}

} // namespace movaro::db
