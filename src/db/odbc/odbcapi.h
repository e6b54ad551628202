#pragma once
// Small helpers over the ODBC driver manager (unixODBC): the environment, wide
// strings (SQLWCHAR is UTF-16 here, like QString) and diagnostic records.
#include <QString>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <vector>

namespace movaro::db::odbc {

// The process-wide ODBC 3 environment.
SQLHENV odbcEnvironment();

inline const SQLWCHAR* wide(const QString& s) { return reinterpret_cast<const SQLWCHAR*>(s.utf16()); }
inline QString fromWide(const SQLWCHAR* s, qsizetype chars)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(s), chars);
}

struct Diagnostic {
    QString sqlState;
    int nativeError = 0;
    QString message;
};
std::vector<Diagnostic> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);
// "[SQLSTATE] message" lines, with the driver's prefixes ("[unixODBC][FreeTDS]...") kept.
QString diagnosticText(SQLSMALLINT handleType, SQLHANDLE handle);

inline bool succeeded(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

// The names of the ODBC drivers the driver manager knows (odbcinst.ini).
QStringList installedOdbcDrivers();

// Whether the driver behind a connection has the wide-character functions. One
// that has not (SQLite's) gets UTF-8 through the narrow functions instead: the
// driver manager's own conversion for it would lose every non-ASCII character.
bool driverHasWideApi(SQLHDBC dbc);

} // namespace movaro::db::odbc
