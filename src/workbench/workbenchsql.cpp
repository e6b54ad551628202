#include "workbench/workbenchsql.h"

namespace movaro {

const QString sSQLGetTableNames =
    QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE'");
const QString sSQLGetTableNamesOrder =
    QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE' \r\n ORDER BY TABLE_NAME");

QString driverIdFor(const QString& n)
{
    if (n == QLatin1String("MYSQL")) return QStringLiteral("MySQL");
    if (n == QLatin1String("MSSQL")) return QStringLiteral("MSSQL");
    if (n == QLatin1String("ORACLE")) return QStringLiteral("Ora");
    if (n == QLatin1String("FIREBIRD")) return QStringLiteral("FB");
    if (n == QLatin1String("INTERBASE")) return QStringLiteral("IB");
    if (n == QLatin1String("SQLITE")) return QStringLiteral("SQLite");
    if (n == QLatin1String("POSTGRES")) return QStringLiteral("PG");
    return n;
}

QString sqlQuoted(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString tableListStatement(const QString& id, bool bChecked, bool bSrc, const QString& db)
{
    QString sql;
    if (bChecked) {
        sql = QStringLiteral("Select 'From SQL' as Table_name;");
    } else {
        sql = bSrc ? sSQLGetTableNames : sSQLGetTableNamesOrder;
        if (id == QLatin1String("MySQL")) {
            // Appended to the first line: the ORDER BY line stays after it.
            const QString clause = QStringLiteral(" and TABLE_SCHEMA like ") + sqlQuoted(db);
            const int eol = sql.indexOf(QLatin1String("\r\n"));
            sql = eol < 0 ? sql + clause : sql.left(eol) + clause + sql.mid(eol);
        } else if (id == QLatin1String("SQLite")) {
            sql = QStringLiteral("SELECT name AS TABLE_NAME FROM sqlite_master WHERE type = 'table' "
                                 "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
            if (!bSrc)
                sql += QStringLiteral(" ORDER BY name");
        } else if (id == QLatin1String("PG")) {
            // Tables outside the search path are listed with their schema.
            sql = QStringLiteral("SELECT CASE WHEN table_schema = current_schema() THEN table_name "
                                 "ELSE table_schema || '.' || table_name END AS TABLE_NAME "
                                 "FROM information_schema.tables WHERE table_type = 'BASE TABLE' "
                                 "AND table_schema NOT IN ('pg_catalog', 'information_schema')");
            if (!bSrc)
                sql += QStringLiteral(" ORDER BY 1");
        }
    }
    if (id == QLatin1String("Ora"))
        sql = QStringLiteral("SELECT TABLE_NAME FROM all_tables where owner=") + sqlQuoted(db);
    if (id == QLatin1String("IB") || id == QLatin1String("FB"))
        sql = QStringLiteral("SELECT RDB$RELATION_NAME as TABLE_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0");
    return sql;
}

QString schemaSwitchStatement(const QString& db)
{
    return QStringLiteral("ALTER SESSION SET current_schema =") + db;
}

} // namespace movaro
