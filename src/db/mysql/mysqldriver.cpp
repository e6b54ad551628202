// The MariaDB/MySQL driver, "MySQL", over libmariadb.
#include "db/mysql/mysqlconnection.h"

namespace movaro::db {

namespace {
class MysqlDriver : public Driver {
public:
    QStringList driverIds() const override { return {QStringLiteral("MySQL")}; }
    std::unique_ptr<DriverConnection> connect(const ParamList& params) override
    {
        return std::make_unique<mysql::MysqlConnection>(params);
    }
};
} // namespace

void registerMysqlDriver() { registerDriver(std::make_shared<MysqlDriver>()); }

} // namespace movaro::db
