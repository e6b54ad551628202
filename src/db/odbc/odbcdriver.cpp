// The ODBC driver: "MSSQL" (SQL Server through the FreeTDS ODBC driver), "Ora"
// (Oracle through the ODBC driver the user installs) and "ODBC" (any driver or
// data source). Parameters and the connection string: odbcconnectionstring.h.
#include "db/driver.h"
#include "db/odbc/odbcconnection.h"

namespace movaro::db {

namespace {

class OdbcDriver : public Driver {
public:
    QStringList driverIds() const override
    {
        return {QStringLiteral("MSSQL"), QStringLiteral("Ora"), QStringLiteral("ODBC")};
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
