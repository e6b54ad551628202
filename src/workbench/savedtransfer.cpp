#include "workbench/savedtransfer.h"
#include "workbench/workbenchsql.h"
#include "catalogue/dm1.h"
#include "db/dberror.h"
#include "db/query.h"
#include <QDir>

namespace movaro {

using namespace movaro::db;

namespace {

struct Side {
    const char* name;          // "source" / "target"
    QString server, database, table, sql;
    bool fromSql = false;
};

// The connection parameters the window's server change and database change set.
ParamList sideParams(TDM& dm, const Side& s, const QString& catalogue)
{
    if (s.server.isEmpty())
        throw DbError(QStringLiteral("The configuration names no %1 server").arg(QLatin1String(s.name)));
    std::optional<Row> row = dm.locateServer(s.server);
    if (!row)
        throw DbError(QStringLiteral("The %1 server \"%2\" is not in the catalogue %3")
                          .arg(QLatin1String(s.name), s.server, catalogue));
    Connection c;
    c.setParam(QStringLiteral("DriverID"), driverIdFor((*row)[fDriverName].toText()));
    c.setParam(QStringLiteral("Server"), (*row)[fServerAddress].toText());
    c.setParam(QStringLiteral("User_Name"), (*row)[fUserName].toText());
    c.setParam(QStringLiteral("Password"), (*row)[fPassword].toText());
    c.setParam(QStringLiteral("Database"), (*row)[fPathFileIB].toText());
    const QString id = c.driverId();
    if (id == QLatin1String("Ora"))
        c.setParam(QStringLiteral("Database"), {});
    else if (id == QLatin1String("IB") || id == QLatin1String("FB") || id == QLatin1String("SQLite"))
        c.setParam(QStringLiteral("Database"), (*row)[fPathFileIB].toText());
    else
        c.setParam(QStringLiteral("Database"), s.database);
    return c.params();
}

} // namespace

SavedTransfer loadSavedTransfer(const QString& folder)
{
    SavedTransfer t;
    t.config = readTransferConfig(folder);
    const TransferConfig& cfg = t.config;

    const QString catalogue = QDir(folder).filePath(QStringLiteral("RepConn.ini"));
    TDM dm;
    dm.LoadFromMemTable(catalogue, dm.quServers, {});

    const Side src{"source", cfg.serverNameSrc, cfg.dbNameSrc, cfg.tableSrc, cfg.sqlSrc, cfg.tblFromSqlSrc};
    const Side dst{"target", cfg.serverNameDst, cfg.dbNameDst, cfg.tableDst, cfg.sqlDst, cfg.tblFromSqlDst};
    TransferSetup& s = t.setup;
    for (const Side* side : {&src, &dst}) {
        const bool isSrc = side == &src;
        Connection con;
        for (const auto& [name, value] : sideParams(dm, *side, catalogue))
            con.setParam(name, value);
        QStringList init;
        if (con.driverId() == QLatin1String("Ora") && !side->database.isEmpty())
            init << schemaSwitchStatement(side->database);
        QString sql;
        Query q(&con);
        try {
            for (const QString& st : init)
                con.session().execute(st);
            if (side->fromSql) {
                sql = side->sql;
            } else {
                if (side->table.isEmpty())
                    throw DbError(QStringLiteral("the configuration names no table"));
                sql = QStringLiteral("select * from ") + con.session().quoteIdentifier(side->table);
            }
            q.setSQL(sql);
            q.open();
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("The %1 server \"%2\" (%3): %4")
                              .arg(QLatin1String(side->name), side->server, con.describe(), e.text()));
        }
        const QString description = QStringLiteral("%1 (%2): %3").arg(side->server, con.describe(), sql);
        if (isSrc) {
            s.sourceParams = con.params();
            s.sourceInit = init;
            s.sourceSql = sql;
            s.sourceFields = q.fields();
            s.reportedRows = q.recordCount();
            t.sourceDescription = description;
        } else {
            s.targetParams = con.params();
            s.targetInit = init;
            s.targetFields = q.fields();
            s.targetTable = q.updateTable();
            t.targetDescription = description;
        }
        q.close();
    }
    s.mapping = cfg.mapping;
    s.commitEvery = cfg.commitEvery;
    return t;
}

} // namespace movaro
