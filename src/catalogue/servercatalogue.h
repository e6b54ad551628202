#pragma once
// The server catalogue ("RepConn.ini") over a table of catalogue rows: loading,
// saving and looking up a server. The data module keeps its catalogue table in
// one (quServers); movaro-transfer uses one of its own, without the data module's
// connections.
#include "db/memtable.h"
#include <QStringList>
#include <optional>

namespace movaro {

// Catalogue row fields, in file order.
enum ServerField { fServerName = 0, fServerAddress, fDriverName, fUserName, fPassword, fCharacterSet, fPathFileIB };

// One catalogue row.
struct ServerEntry {
    QString serverName, serverAddress, driverName, userName, password, characterSet, pathFileIB;
    static ServerEntry fromRow(const db::Row& row);
};

// Whole-file operations on any record-line table (the catalogue, the language table).
// The text of a record-line file; throws DbError naming the file when it cannot
// be read or is not UTF-8 text.
QString readRecordFile(const QString& fileName);
// Appends the records of the file (or of fileData when it is not empty); throws
// DbError naming the file when it cannot be read.
void loadRecordFile(const QString& fileName, db::MemTable& table, const QString& fileData = {});
// Writes every record as record-line text, replacing the file only when all of it
// was written; throws DbError naming the file.
void saveRecordFile(const QString& fileName, db::MemTable& table);

class ServerCatalogue {
public:
    // The table gets the catalogue's fields when it has none yet.
    explicit ServerCatalogue(db::MemTable& table);

    static db::FieldDefs fieldDefs();

    void load(const QString& fileName, const QString& fileData = {}) { loadRecordFile(fileName, table_, fileData); }
    // Writes the catalogue; a file it creates is readable by its owner only (it
    // holds passwords).
    void save(const QString& fileName);

    // Every ServerName, in table order.
    QStringList serverNames() const;

    // The first row (in the table's order) whose ServerName is exactly `name`,
    // seeing every row whatever view filter is set. The cursor goes to the first
    // row, then to the found row when it is visible.
    std::optional<db::Row> locate(const QString& name);
    std::optional<ServerEntry> find(const QString& name);

private:
    db::MemTable& table_;
};

} // namespace movaro
