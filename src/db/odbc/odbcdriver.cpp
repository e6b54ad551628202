// The ODBC driver: "MSSQL" (SQL Server through the FreeTDS ODBC driver), "Ora"
// (Oracle through the ODBC driver the user installs) and "ODBC" (any driver or
// data source). Parameters and the connection string: odbcconnectionstring.h.
#include "db/driver.h"
#include "db/odbc/odbcconnection.h"

namespace movaro::db {

namespace {

class OdbcDriver : public Driver {
public:
    QList<EngineInfo> engines() const override
    {
        EngineInfo mssql;
        mssql.driverId = QStringLiteral("MSSQL");
        mssql.catalogueNames = {QStringLiteral("MSSQL")};
        mssql.title = QStringLiteral("SQL Server");
        mssql.databaseListSql = QStringLiteral("SELECT name FROM sys.databases;");

        EngineInfo ora;
        ora.driverId = QStringLiteral("Ora");
        ora.catalogueNames = {QStringLiteral("ORACLE")};
        ora.title = QStringLiteral("Oracle");
        ora.databaseListSql = QStringLiteral("SELECT DISTINCT owner as name FROM all_tables");
        ora.tableList = TableList::OwnAlways;
        ora.ownTableList = [](const QString& quotedDatabase, bool) {
            return QStringLiteral("SELECT TABLE_NAME FROM all_tables where owner=") + quotedDatabase;
        };
        // The "database" listed is a schema owner, switched to on the one database.
        ora.schemaSwitchSql = QStringLiteral("ALTER SESSION SET current_schema =");

        // Any driver or data source: no catalogue name, no lists of its own.
        EngineInfo odbc;
        odbc.driverId = QStringLiteral("ODBC");
        odbc.title = QStringLiteral("ODBC");
        return {mssql, ora, odbc};
    }
    std::unique_ptr<DriverConnection> connect(const ParamList& params) override
    {
        return std::make_unique<odbc::OdbcConnection>(odbc::OdbcSession::open(params));
    }
};

} // namespace

void registerOdbcDriver()
{
    registerDriver(std::make_shared<OdbcDriver>());
}

} // namespace movaro::db
