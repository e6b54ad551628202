#pragma once
// TDM: the data module. Owns the two side connections and their queries, the test
// connection, the server catalogue and the language table, and the few operations
// that turn those tables into files and lists.
#include "catalogue/servercatalogue.h"
#include "db/connection.h"
#include "ui/grid/datasetmodel.h"
#include "db/memtable.h"
#include "db/query.h"
#include <QStringList>
#include <optional>

namespace movaro {

class TDM {
public:
    TDM();
    ~TDM();

    // Members in declaration order.
    db::Query quDbNameSrc;
    db::Connection FDConSrc;
    db::Connection FDConDst;
    db::Query quTblSrc;
    db::Query quTblDst;
    db::Query quTableNamesSrc;
    db::Query quTableNamesDst;
    DataSetModel dsTblSrc;
    DataSetModel dsTblDst;
    db::Connection conFDConTest;
    db::MemTable quServers;
    DataSetModel dsServers;
    db::Query quDbNameDst;
    db::MemTable quLngText;
    DataSetModel dsLngText;
    db::Query quSetCurrentSchemaSrc;
    db::Query quSetCurrentSchemaDst;
    qint32 iPocet = 0;
    // quServers holds edits that writing "RepConn.ini" failed to keep: the
    // catalogue dialog shows these instead of reading the older file.
    bool catalogueUnsaved = false;

    // Writes every record of the table to the file as record-line text.
    void MemTableToSave(const QString& aFileName, db::MemTable& aMemTable);
    // Appends the records of the file (or of aFileData when not empty).
    void LoadFromMemTable(const QString& aFileName, db::MemTable& aMemTable, const QString& aFileData);
    // Appends every ServerName, in table order, to `cmb` (not cleared first).
    void LoadServerToCmb(QStringList& cmb, db::MemTable& aMemTable);
    // Fills `cmb` with the databases of one server: the file's name for a file
    // engine, else the engine's database list (aIdDriver: the catalogue's DriverName).
    // `ran`: the list statement already run on the connection's session (by
    // Query::runStatement, off the window's thread); its result is read here.
    void LoadDatabaseToCmb(QStringList& cmb, db::Query& aQuery, const QString& aIdDriver, const QString& aPathFileIB,
                           db::Query::Opened ran = {});
    qint32 GetID(const QString& aName);
    static QString RemoveCRLF(const QString& aString);
    QString GetPathFileIBFromSrvName(const QString& aSrvName);

    // Catalogue lookup that sees every row whatever view filter is set: the first
    // row (in the table's order) whose ServerName is exactly `name`. The cursor goes
    // to the first row, then to the found row when it is visible.
    std::optional<db::Row> locateServer(const QString& name);

    static db::FieldDefs serverFieldDefs() { return ServerCatalogue::fieldDefs(); }
    // The catalogue operations over quServers.
    ServerCatalogue catalogue() { return ServerCatalogue(quServers); }
};

// The one data module of the program (created after the main window).
extern TDM* DM;

// The field lists of the open source and target tables, one field entry per line,
// each line ended by CR LF (the add-expression dialog reads them).
extern QString sFieldNameS;
extern QString sFieldNameD;

// The database-list statement of an engine as the catalogue names it (its
// driver's declaration); empty for file engines and names no driver declares.
QString databaseListStatement(const QString& aIdDriver);
// The column of that statement's result that holds the names.
QString databaseListColumn(const QString& aIdDriver);

} // namespace movaro
