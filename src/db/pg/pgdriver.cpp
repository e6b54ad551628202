// The PostgreSQL driver, "PG", over libpq.
#include "db/pg/pgconnection.h"

namespace movaro::db {

namespace {
class PgDriver : public Driver {
public:
    QList<EngineInfo> engines() const override
    {
        EngineInfo e;
        e.driverId = QStringLiteral("PG");
        e.catalogueNames = {QStringLiteral("POSTGRES")};
        e.title = QStringLiteral("PostgreSQL");
        e.databaseListSql =
            QStringLiteral("SELECT datname AS name FROM pg_database WHERE NOT datistemplate ORDER BY datname");
        e.tableList = TableList::Own;
        e.ownTableList = [](const QString&, bool sorted) {
            // Tables outside the search path are listed with their schema.
            QString sql = QStringLiteral("SELECT CASE WHEN table_schema = current_schema() THEN table_name "
                                         "ELSE table_schema || '.' || table_name END AS TABLE_NAME "
                                         "FROM information_schema.tables WHERE table_type = 'BASE TABLE' "
                                         "AND table_schema NOT IN ('pg_catalog', 'information_schema')");
            if (sorted)
                sql += QStringLiteral(" ORDER BY 1");
            return sql;
        };
        return {e};
    }
    std::unique_ptr<DriverConnection> connect(const ParamList& params) override
    {
        return std::make_unique<pg::PgConnection>(params);
    }
};
} // namespace

void registerPgDriver() { registerDriver(std::make_shared<PgDriver>()); }

} // namespace movaro::db
