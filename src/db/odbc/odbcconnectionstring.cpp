/*
 * Builds the ODBC connection string from a connection's parameters. A named data source is used
 * when one is given. Otherwise the string gets a Driver attribute chosen by DriverID, then the
 * server and database attributes that driver reads. User and password come last. Every value
 * passes through odbcAttributeValue, and empty values are left out, so a missing parameter adds no
 * key. The result also carries a short description of the target for messages. ODBCAdvanced text
 * is appended after everything else.
 */
#include "db/odbc/odbcconnectionstring.h"
#include "db/serveraddress.h"

namespace movaro::db::odbc {

QString odbcAttributeValue(const QString& value)
{
    // The value stays bare when it holds none of ; { } and has no leading or trailing blank.
    // Otherwise it is braced with each } doubled, so a;b}c becomes {a;b}}c}.
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) && !value.contains(QLatin1Char('}'))
        && value.trimmed() == value)
        return value;
    QString v = value;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

namespace {

void add(QStringList& parts, const char* key, const QString& value)
{
    // An empty value adds no key at all.
    if (!value.isEmpty())
        parts << QLatin1String(key) + QLatin1Char('=') + odbcAttributeValue(value);
}

QString driverAttribute(const QString& name)
{
    // Driver names are always braced: they often hold blanks.
    QString v = name;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QStringLiteral("Driver={%1}").arg(v);
}

} // namespace

OdbcTarget buildOdbcConnectionString(const ParamList& params, const QStringList& installedDrivers)
{
    // DriverID is upper-cased, so "Ora" compares equal to ORA below.
    const QString id = paramValue(params, QStringLiteral("DriverID")).toUpper();
    const QString server = paramValue(params, QStringLiteral("Server")).trimmed();
    const QString database = paramValue(params, QStringLiteral("Database"));
    const QString user = paramValue(params, QStringLiteral("User_Name"));
    const QString password = paramValue(params, QStringLiteral("Password"));
    const QString advanced = paramValue(params, QStringLiteral("ODBCAdvanced")).trimmed();
    QString driver = paramValue(params, QStringLiteral("ODBCDriver")).trimmed();
    QString dsn = paramValue(params, QStringLiteral("DataSource")).trimmed();
    // A Server written DSN=name stands in for an empty DataSource: "DSN= sales" gives dsn "sales".
    if (dsn.isEmpty() && server.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive))
        dsn = server.mid(4).trimmed();

    OdbcTarget t;
    QStringList parts;
    if (!dsn.isEmpty()) {
        add(parts, "DSN", dsn);
        t.describe = QStringLiteral("data source %1").arg(dsn);
    } else if (id == QLatin1String("ORA")) {
        if (driver.isEmpty()) {
            // The first installed driver whose name holds Oracle, in any case, wins. If none does,
            // the bare name Oracle is used.
            for (const QString& d : installedDrivers)
                if (d.contains(QLatin1String("Oracle"), Qt::CaseInsensitive)) {
                    driver = d;
                    break;
                }
        }
        if (driver.isEmpty())
            driver = QStringLiteral("Oracle");
        parts << driverAttribute(driver);
        // The workbench puts the catalogue's address into Server; a TNS name
        // given as Database serves as well.
        const QString dbq = server.isEmpty() ? database : server;
        add(parts, "DBQ", dbq);
        t.describe = QStringLiteral("Oracle %1").arg(dbq);
    } else {
        // MSSQL without an explicit driver defaults to FreeTDS.
        if (driver.isEmpty() && id == QLatin1String("MSSQL"))
            driver = QStringLiteral("FreeTDS");
        if (!driver.isEmpty())
            parts << driverAttribute(driver);
        const ServerAddress a = serverAddressOf(params);
        bool freeTds = driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive);
        // Only MSSQL through a non-FreeTDS driver takes the port inside Server. Host db1 with port
        // 1433 gives Server=db1,1433, while the other drivers get Server=db1;Port=1433.
        bool microsoft = id == QLatin1String("MSSQL") && !freeTds;
        if (microsoft) {
            add(parts, "Server", a.port ? QStringLiteral("%1,%2").arg(a.host).arg(a.port) : a.host);
        } else {
            add(parts, "Server", a.host);
            if (a.port)
                add(parts, "Port", QString::number(a.port));
        }
        add(parts, "Database", database);
        t.describe = QStringLiteral("server %1").arg(server.isEmpty() ? QStringLiteral("(default)") : server);
        if (!database.isEmpty())
            t.describe += QStringLiteral(", database %1").arg(database);
        if (freeTds)
            parts << QStringLiteral("ClientCharset=UTF-8");
    }
    // The data-source branch adds Database here, after DSN, since it skipped the branches that add
    // it.
    if (!dsn.isEmpty())
        add(parts, "Database", database);
    add(parts, "UID", user);
    add(parts, "PWD", password);
    t.connectionString = parts.join(QLatin1Char(';'));
    if (!advanced.isEmpty())
        t.connectionString += QLatin1Char(';') + advanced;
    return t;
}

} // namespace movaro::db::odbc
