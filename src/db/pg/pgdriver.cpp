// The PostgreSQL driver, "PG", over libpq.
#include "db/pg/pgconnection.h"

namespace movaro::db {

namespace {
class PgDriver : public Driver {
public:
    QStringList driverIds() const override { return {QStringLiteral("PG")}; }
    std::unique_ptr<DriverConnection> connect(const ParamList& params) override
    {
        return std::make_unique<pg::PgConnection>(params);
    }
};
} // namespace

void registerPgDriver() { registerDriver(std::make_shared<PgDriver>()); }

} // namespace movaro::db
