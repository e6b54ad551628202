// The engines built into the program. Each driver folder adds one line here.
#include "db/driver.h"

namespace movaro::db {

void registerSqliteDriver();
void registerMysqlDriver();
void registerPgDriver();
void registerFirebirdDriver();
void registerOdbcDriver();

void registerBuiltinDrivers()
{
    registerSqliteDriver();
    registerMysqlDriver();
    registerPgDriver();
    registerFirebirdDriver();
    registerOdbcDriver();
}

} // namespace movaro::db
