/*
 * Holds the window-free steps shared by the window and the saved-configuration loader: catalogue
 * row to parameters, the Database value for each kind of engine, start statements, the opening
 * statement, and copying an open side into TransferSetup.
 */
#include "workbench/sidesetup.h"
#include "workbench/workbenchsql.h"

namespace movaro {

using namespace movaro::db;

void applyServer(Connection& con, const ServerEntry& row)
{
    con.setParam(QStringLiteral("Database"), {});
    const QString driverId = driverIdFor(row.driverName);
    con.setParam(QStringLiteral("Database"), {});
    con.setParam(QStringLiteral("DriverID"), driverId);
    con.setParam(QStringLiteral("Server"), row.serverAddress);
    con.setParam(QStringLiteral("User_Name"), row.userName);
    con.setParam(QStringLiteral("Password"), row.password);
    con.setParam(QStringLiteral("Database"), row.pathFileIB);
}

QString databaseParameter(const QString& driverId, const QString& chosen, const std::function<QString()>& catalogueFile)
{
    // An unknown driver, with no engine info, falls through to the chosen name.
    const EngineInfo* e = engineFor(driverId);
    if (e && e->databaseIsSchema())
        return {};
    if (e && e->fileBased)
        // The database is the catalogue row's file, not the name listed.
        return catalogueFile();
    return chosen;
}

QStringList sideInitStatements(const QString& driverId, const QString& chosen)
{
    // No database chosen means no schema switch; an engine without a switch statement also gives
    // an empty list.
    if (chosen.isEmpty())
        return {};
    const QString sw = schemaSwitchStatement(driverId, chosen);
    return sw.isEmpty() ? QStringList() : QStringList{sw};
}

QString sideStatement(DriverConnection& session, bool fromSql, const QString& table, const QString& sql)
{
    if (fromSql)
        return sql;
    // A name that needs quoting (blanks, reserved words, mixed case where the
    // engine folds case) gets the engine's identifier quote; others stay as listed.
    return QStringLiteral("select * from ") + session.quoteIdentifier(table);
}

void setTransferSource(TransferSetup& s, const ParamList& params, const QStringList& init, const Query& q)
{
    // Parameters and start statements are stored even when q is closed; in that case the previous
    // fields, statement and row count stay as they were.
    s.sourceParams = params;
    s.sourceInit = init;
    if (q.active()) {
        s.sourceFields = q.fields();
        s.sourceSql = q.sql();
        s.reportedRows = q.recordCount();
    }
}

void setTransferTarget(TransferSetup& s, const ParamList& params, const QStringList& init, const Query& q)
{
    s.targetParams = params;
    s.targetInit = init;
    if (q.active()) {
        s.targetFields = q.fields();
        // The target records the query's update table rather than its statement.
        s.targetTable = q.updateTable();
    }
}

} // namespace movaro
