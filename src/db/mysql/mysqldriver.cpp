// The MariaDB/MySQL driver, "MySQL", over libmariadb.
#include "db/mysql/mysqlconnection.h"

namespace movaro::db {

namespace {
class MysqlDriver : public Driver {
public:
    QList<EngineInfo> engines() const override
    {
        EngineInfo e;
        e.driverId = QStringLiteral("MySQL");
        e.catalogueNames = {QStringLiteral("MYSQL")};
        e.title = QStringLiteral("MariaDB/MySQL");
        e.databaseListSql = QStringLiteral("Show databases;");
        e.databaseListColumn = QStringLiteral("Database");
        e.tableList = TableList::SharedInSchema;
        // One engine entry covers both MariaDB and MySQL servers; the list of databases comes from
        // the Database column of the SHOW DATABASES result.
        return {e};
    }
    std::unique_ptr<DriverConnection> connect(const ParamList& params) override
    {
        // Each call builds a new MysqlConnection from the parameters, and the caller owns it
        // through the returned pointer.
        return std::make_unique<mysql::MysqlConnection>(params);
    }
};
} // namespace

void registerMysqlDriver() { registerDriver(std::make_shared<MysqlDriver>()); }

} // namespace movaro::db
