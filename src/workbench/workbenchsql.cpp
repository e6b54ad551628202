/*
 * Builds the engine-dependent SQL the workbench runs: the driver ID for a catalogue name, the
 * statement that lists a side's tables, and the statement that makes a schema current. Each is
 * taken from the engine's declaration where one exists.
 */
#include "workbench/workbenchsql.h"
#include "db/driver.h"

namespace movaro {

using namespace movaro::db;

const QString sSQLGetTableNames =
    QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE'");
// The ORDER BY sits after a "\r\n" line break. tableListStatement relies on that break to put its
// schema clause before it; with no break, the clause goes at the end.
const QString sSQLGetTableNamesOrder =
    QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE' \r\n ORDER BY TABLE_NAME");

QString driverIdFor(const QString& n)
{
    const EngineInfo* e = engineForCatalogueName(n);
    return e ? e->driverId : n;
}

QString sqlQuoted(const QString& text)
{
    QString t = text;
    // Quotes are doubled: O'Hara gives 'O''Hara'.
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString tableListStatement(const QString& id, bool bChecked, bool bSrc, const QString& db)
{
    const EngineInfo* e = engineFor(id);
    // An unknown engine falls back to the shared statement, as does one whose own list function is
    // unset, unless its kind is SharedInSchema.
    const TableList kind = e && (e->ownTableList || e->tableList == TableList::SharedInSchema) ? e->tableList
                                                                                               : TableList::Shared;
    QString sql;
    if (bChecked) {
        sql = QStringLiteral("Select 'From SQL' as Table_name;");
    } else {
        sql = bSrc ? sSQLGetTableNames : sSQLGetTableNamesOrder;
        if (kind == TableList::SharedInSchema) {
            // Appended to the first line: the ORDER BY line stays after it.
            const QString clause = QStringLiteral(" and TABLE_SCHEMA like ") + sqlQuoted(db);
            const int eol = sql.indexOf(QLatin1String("\r\n"));
            sql = eol < 0 ? sql + clause : sql.left(eol) + clause + sql.mid(eol);
        } else if (kind == TableList::Own) {
            sql = e->ownTableList(sqlQuoted(db), !bSrc);
        }
    }
    // Some engines list their own tables even for a side that reads typed SQL.
    if (kind == TableList::OwnAlways)
        sql = e->ownTableList(sqlQuoted(db), !bSrc);
    return sql;
}

QString schemaSwitchStatement(const QString& aIdDriver, const QString& db)
{
    const EngineInfo* e = engineFor(aIdDriver);
    return e && e->databaseIsSchema() ? e->schemaSwitchSql + db : QString();
}

} // namespace movaro
