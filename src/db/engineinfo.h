#pragma once
// What a driver declares about each engine it serves. Code above the drivers asks
// these instead of comparing engine names, so a new engine is one driver folder.
#include <QString>
#include <QStringList>

namespace movaro::db {

// How the workbench's table list is made on an engine.
enum class TableList {
    Shared,          // the shared INFORMATION_SCHEMA statement as it is
    SharedInSchema,  // the shared statement limited to the chosen database (TABLE_SCHEMA like '...')
    Own,             // the engine's own statement (ownTableList) instead, unless the side reads typed SQL
    OwnAlways,       // the engine's own statement even when the side reads typed SQL
};

struct EngineInfo {
    QString driverId;            // the connection's "DriverID"
    QStringList catalogueNames;  // "DriverName" values of the catalogue that mean this engine (exact case)
    QString title;               // for people: "MariaDB/MySQL", "Firebird", ...

    // File engines: the catalogue row's file is the database; the database list is
    // the file's name, read without connecting.
    bool fileBased = false;

    // The statement listing a server's databases and the result column holding
    // the names; empty for engines with no such list.
    QString databaseListSql;
    QString databaseListColumn = QStringLiteral("name");

    TableList tableList = TableList::Shared;
    // For Own and OwnAlways: the statement, given the chosen database as a quoted
    // SQL literal and whether the list is sorted (the target side's is).
    QString (*ownTableList)(const QString& quotedDatabase, bool sorted) = nullptr;

    // Engines whose "database" is a schema of the one database the user connects
    // to: the connection's "Database" stays empty and this statement, followed by
    // the schema's name, switches to it.
    QString schemaSwitchSql;
    bool databaseIsSchema() const { return !schemaSwitchSql.isEmpty(); }

    // System-table names come as fixed-length text padded with blanks.
    bool namesPadded = false;

    // Two connections to one database lock each other out (SQLite's file lock):
    // a transfer within one database uses one connection for both sides.
    bool oneConnectionPerDatabase = false;
};

} // namespace movaro::db
