#pragma once
// The statements and identifiers the workbench uses per engine: driver
// identifiers, table-list statements and the schema switch. What differs between
// engines comes from their drivers' declarations (db/engineinfo.h).
#include <QString>

namespace movaro {

// Catalogue DriverName -> connection "DriverID" ("MYSQL" -> "MySQL", ...), as the
// drivers declare them. Exact, case-sensitive; any other name is passed on unchanged.
QString driverIdFor(const QString& catalogueDriverName);

// sSQLGetTableNames and sSQLGetTableNamesOrder.
extern const QString sSQLGetTableNames;
extern const QString sSQLGetTableNamesOrder;

// The statement NaplnCmbToTableNames runs for a side: bChecked is the side's
// "Table From SQL" state, bSrc true for the source side.
QString tableListStatement(const QString& aIdDriver, bool bChecked, bool bSrc, const QString& aDatabaseName);

// The statement that makes a schema current on engines whose "database" is a
// schema (Oracle: "ALTER SESSION SET current_schema =" + schema, no quotes);
// empty for the others.
QString schemaSwitchStatement(const QString& aIdDriver, const QString& aDatabaseName);

// A single-quoted SQL text literal, quotes inside doubled.
QString sqlQuoted(const QString& text);

} // namespace movaro
