/*
 * Rebuilds a saved transfer's set-up without a window. For each side it resolves the server in the
 * folder's catalogue, turns the row into connection parameters, connects, runs the side's start
 * statements and opens its statement. It then copies what the engine needs into TransferSetup. The
 * first failure throws, naming the side and the server.
 */
#include "workbench/savedtransfer.h"
#include "workbench/sidesetup.h"
#include "catalogue/servercatalogue.h"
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
ParamList sideParams(ServerCatalogue& servers, const Side& s, const QString& catalogue)
{
    // Both checks throw before any connection is made, so a missing name or an unknown server is
    // reported together with the catalogue's path.
    if (s.server.isEmpty())
        throw DbError(QStringLiteral("The configuration names no %1 server").arg(QLatin1String(s.name)));
    std::optional<ServerEntry> row = servers.find(s.server);
    if (!row)
        throw DbError(QStringLiteral("The %1 server \"%2\" is not in the catalogue %3")
                          .arg(QLatin1String(s.name), s.server, catalogue));
    Connection c;
    applyServer(c, *row);
    // The lambda is called only for file-based engines, which take the catalogue row's file
    // instead of the database name.
    c.setParam(QStringLiteral("Database"), databaseParameter(c.driverId(), s.database, [&] { return row->pathFileIB; }));
    return c.params();
}

} // namespace

SavedTransfer loadSavedTransfer(const QString& folder)
{
    SavedTransfer t;
    t.config = readTransferConfig(folder);
    const TransferConfig& cfg = t.config;

    const QString catalogue = QDir(folder).filePath(QStringLiteral("RepConn.ini"));
    MemTable table;
    ServerCatalogue servers(table);
    servers.load(catalogue);

    const Side src{"source", cfg.serverNameSrc, cfg.dbNameSrc, cfg.tableSrc, cfg.sqlSrc, cfg.tblFromSqlSrc};
    const Side dst{"target", cfg.serverNameDst, cfg.dbNameDst, cfg.tableDst, cfg.sqlDst, cfg.tblFromSqlDst};
    TransferSetup& s = t.setup;
    for (const Side* side : {&src, &dst}) {
        const bool isSrc = side == &src;
        Connection con;
        for (const auto& [name, value] : sideParams(servers, *side, catalogue))
            con.setParam(name, value);
        const QStringList init = sideInitStatements(con.driverId(), side->database);
        QString sql;
        // q is declared after con, so it is destroyed first, before the connection it points to.
        Query q(&con);
        try {
            for (const QString& st : init)
                con.session().execute(st);
            // This is thrown inside the try so that its message gets the side, the server and the
            // connection description, like any engine error.
            if (!side->fromSql && side->table.isEmpty())
                throw DbError(QStringLiteral("the configuration names no table"));
            sql = sideStatement(con.session(), side->fromSql, side->table, side->sql);
            q.setSQL(sql);
            q.open();
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("The %1 server \"%2\" (%3): %4")
                              .arg(QLatin1String(side->name), side->server, con.describe(), e.text()));
        }
        const QString description = QStringLiteral("%1 (%2): %3").arg(side->server, con.describe(), sql);
        if (isSrc) {
            // Fields are taken while q is still open; setTransferSource and setTransferTarget copy
            // nothing from a closed query. The connection itself ends with the loop body.
            setTransferSource(s, con.params(), init, q);
            t.sourceDescription = description;
        } else {
            setTransferTarget(s, con.params(), init, q);
            t.targetDescription = description;
        }
        q.close();
    }
    s.mapping = cfg.mapping;
    s.commitEvery = cfg.commitEvery;
    s.rejectFile = cfg.rejectFile;
    return t;
}

} // namespace movaro
