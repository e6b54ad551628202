// The Firebird/InterBase driver: "FB" and "IB" over the Firebird client library.
//
// Parameters: "Server" (host, "host:port" or "host/port"; empty opens the file
// directly in this process with the embedded engine, no server needed),
// "Port" (when "Server" names none), "Database" (file path or server alias),
// "User_Name", "Password", "RoleName". For tests and tools: "CreateDatabase"
// ("Yes" creates the file), "SQLDialect" (1 or 3, for a new file), "PageSize".
#include "db/driver.h"
#include "db/firebird/firebirdconnection.h"
#include "db/serveraddress.h"

namespace movaro::db {

namespace {

bool isYes(const QString& v)
{
    QString t = v.trimmed().toLower();
    return t == QLatin1String("yes") || t == QLatin1String("true") || t == QLatin1String("1");
}

class FirebirdDriver : public Driver {
public:
    QList<EngineInfo> engines() const override
    {
        EngineInfo fb;
        fb.driverId = QStringLiteral("FB");
        fb.catalogueNames = {QStringLiteral("FIREBIRD")};
        fb.title = QStringLiteral("Firebird");
        fb.fileBased = true;
        fb.tableList = TableList::OwnAlways;
        fb.ownTableList = [](const QString&, bool) {
            return QStringLiteral("SELECT RDB$RELATION_NAME as TABLE_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0");
        };
        fb.namesPadded = true;
        EngineInfo ib = fb;
        ib.driverId = QStringLiteral("IB");
        ib.catalogueNames = {QStringLiteral("INTERBASE")};
        ib.title = QStringLiteral("InterBase");
        return {fb, ib};
    }

    std::unique_ptr<DriverConnection> connect(const ParamList& params) override
    {
        firebird::FbConnectParams p;
        ServerAddress a;
        try {
            a = serverAddressOf(params, true);
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("Firebird: %1").arg(e.text()));
        }
        p.host = a.host;
        p.port = a.port;
        p.database = paramValue(params, QStringLiteral("Database"));
        p.user = paramValue(params, QStringLiteral("User_Name"));
        p.password = paramValue(params, QStringLiteral("Password"));
        p.role = paramValue(params, QStringLiteral("RoleName"));
        p.create = isYes(paramValue(params, QStringLiteral("CreateDatabase")));
        QString dialect = paramValue(params, QStringLiteral("SQLDialect"));
        if (!dialect.isEmpty())
            p.createDialect = dialect.toInt() == 1 ? 1 : 3;
        p.pageSize = paramValue(params, QStringLiteral("PageSize")).toInt();
        try {
            p.timeouts = sessionTimeouts(params);
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("Firebird: %1").arg(e.text()));
        }
        return std::make_unique<firebird::FirebirdConnection>(firebird::FbSession::open(p));
    }
};

} // namespace

void registerFirebirdDriver()
{
    registerDriver(std::make_shared<FirebirdDriver>());
}

} // namespace movaro::db
