/*
 * Reads the three session timeouts and switches TCP keepalives on for a socket. For each timeout,
 * sessionTimeouts takes the connection parameter, else the environment variable, else the
 * SessionTimeouts default. It calls seconds() once per timeout, so the first bad text stops it
 * with a DbError. enableKeepalive stands apart from this and needs an already connected socket.
 */
#include "db/sessiontimeouts.h"
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace movaro::db {

namespace {

std::chrono::seconds seconds(const ParamList& params, const char* name, const char* variable,
                             std::chrono::seconds fallback)
{
    QString text = paramValue(params, QLatin1String(name)).trimmed();
    QString source = QStringLiteral("The %1 parameter").arg(QLatin1String(name));
    if (text.isEmpty()) {
        // The window and movaro-transfer build their connections from the
        // catalogue, which has no column for these: the environment sets them.
        text = qEnvironmentVariable(variable).trimmed();
        source = QStringLiteral("The environment variable %1").arg(QLatin1String(variable));
    }
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const uint n = text.toUInt(&ok);
    // The cap is ten 365-day years, 315,360,000 seconds. Text with a sign, a fraction or a unit
    // fails toUInt and lands in the same error.
    if (!ok || n > 10u * 365 * 24 * 3600)
        throw DbError(QStringLiteral("%1 '%2' is not a number of seconds").arg(source, text));
    return std::chrono::seconds(n);
}

} // namespace

SessionTimeouts sessionTimeouts(const ParamList& params)
{
    SessionTimeouts t;
    t.login = seconds(params, "LoginTimeout", "MOVARO_LOGIN_TIMEOUT", t.login);
    t.read = seconds(params, "ReadTimeout", "MOVARO_READ_TIMEOUT", t.read);
    t.write = seconds(params, "WriteTimeout", "MOVARO_WRITE_TIMEOUT", t.write);
    return t;
}

void enableKeepalive(int socket)
{
    if (socket < 0)
        return;
    // With these values a peer that stops answering counts as dead about 60 + 6 × 10 = 120 seconds
    // after the last traffic.
    int on = 1, idle = kKeepaliveIdleSeconds, interval = kKeepaliveIntervalSeconds, probes = kKeepaliveProbes;
    setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

} // namespace movaro::db
