#pragma once
// One side of the workbench (source or target) without a window: how a catalogue
// row and a chosen database become connection parameters, what a side's
// connection runs after connecting, which statement opens its table, and what a
// transfer needs of an open side. The window's handlers and movaro-transfer both
// go through these, so a saved configuration runs exactly as the window opens it.
#include "catalogue/servercatalogue.h"
#include "db/connection.h"
#include "db/query.h"
#include "transfer/transferengine.h"
#include <functional>

namespace movaro {

// Server change: the connection gets the row's driver identifier, server, user,
// password and file (as "Database"), in that order, "Database" emptied first. An
// empty value removes its parameter.
void applyServer(db::Connection& con, const ServerEntry& server);

// Database change: the "Database" parameter for the database chosen. Engines whose
// database is a schema keep it empty (the schema is switched by statement); file
// engines keep the catalogue row's file (`catalogueFile` is asked only for them);
// the others take the name chosen.
QString databaseParameter(const QString& driverId, const QString& chosenDatabase,
                          const std::function<QString()>& catalogueFile);

// Statements a side's connection runs right after connecting (the schema switch
// of a schema engine, when a schema was chosen).
QStringList sideInitStatements(const QString& driverId, const QString& chosenDatabase);

// The statement that opens a side: the typed one, or "select * from " and the
// table name, quoted as the engine needs it.
QString sideStatement(db::DriverConnection& session, bool fromSql, const QString& table, const QString& sql);

// What the transfer takes from an open side: its connection parameters, start
// statements and its query's fields and statement (source) or table (target).
// A closed query gives no fields.
void setTransferSource(TransferSetup& s, const db::ParamList& params, const QStringList& init, const db::Query& q);
void setTransferTarget(TransferSetup& s, const db::ParamList& params, const QStringList& init, const db::Query& q);

} // namespace movaro
