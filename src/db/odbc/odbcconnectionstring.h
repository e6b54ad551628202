#pragma once
// The ODBC connection string built from a connection's parameters.
//
//  "MSSQL"  Driver={FreeTDS};Server=host;Port=port;Database=db;UID=user;PWD=pwd;ClientCharset=UTF-8
//           (a driver other than FreeTDS, e.g. Microsoft's, gets Server=host,port and no ClientCharset)
//  "Ora"    Driver={<the first installed driver whose name holds "Oracle">};DBQ=<Server>;UID=user;PWD=pwd
//           (Server as the Oracle client takes it: "host:port/service" or a TNS name)
//  "ODBC"   Driver={<ODBCDriver>};Server=host;Port=port;Database=db;UID=user;PWD=pwd
//
// "ODBCDriver" names the driver to use instead of the default. "DataSource" (or a
// Server written "DSN=name") names a data source from odbc.ini instead of a
// driver: DSN=name;UID=...;PWD=... plus Database when given. "ODBCAdvanced" is
// appended as it is (e.g. "TDS_Version=7.4" or "NO_CACHE=1"). Values holding
// ";", "{" or "}" are braced.
#include "db/driver.h"

namespace movaro::db::odbc {

struct OdbcTarget {
    QString connectionString;
    QString describe;  // for messages: "server host:port, database db" or "data source name"
};

// `installedDrivers` lets "Ora" find the Oracle driver's name.
OdbcTarget buildOdbcConnectionString(const ParamList& params, const QStringList& installedDrivers);

// A value as an ODBC connection string takes it.
QString odbcAttributeValue(const QString& value);

} // namespace movaro::db::odbc
