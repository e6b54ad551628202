/*
 * Loads and saves whole record-line tables and defines the catalogue's field layout and lookups.
 * saveRecordFile serialises the table completely before it touches the disk, then writes through
 * QSaveFile, so the old file is replaced only when the commit succeeds. loadRecordFile reads and
 * decodes the file, or takes the given text instead, then appends the records and moves the cursor
 * to the first one. ServerCatalogue holds a reference to a MemTable and never copies the rows.
 * locate scans with the filter lifted, then puts the filter and cursor back.
 */
#include "catalogue/servercatalogue.h"
#include "catalogue/recordline.h"
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace movaro {

using namespace movaro::db;

ServerEntry ServerEntry::fromRow(const Row& row)
{
    // A row shorter than the field list yields empty strings for the missing fields. For example,
    // five values leave characterSet and pathFileIB empty.
    auto text = [&](ServerField f) { return size_t(f) < row.size() ? row[f].toText() : QString(); };
    return {text(fServerName), text(fServerAddress), text(fDriverName), text(fUserName),
            text(fPassword),   text(fCharacterSet),  text(fPathFileIB)};
}

void saveRecordFile(const QString& aFileName, MemTable& aMemTable)
{
    if (!aMemTable.active())
        aMemTable.open();
    QByteArray bytes;
    try {
        bytes = recordLinesFromTable(aMemTable);
    } catch (const DbError& e) {
        // The record-line message is prefixed with the file name.
        throw DbError(QStringLiteral("Cannot save %1: %2").arg(aFileName, e.text()));
    }
    QSaveFile f(aFileName);
    // QSaveFile writes a temporary file and renames it on commit. A failed open, a short write or
    // a failed commit throws and leaves the old file in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw DbError(QStringLiteral("Cannot write %1: %2").arg(aFileName, f.errorString()));
}

QString readRecordFile(const QString& aFileName)
{
    QFile f(aFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot read %1: %2").arg(aFileName, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw DbError(QStringLiteral("Cannot read %1: %2").arg(aFileName, f.errorString()));
    return decodeRecordFile(bytes, aFileName);
}

void loadRecordFile(const QString& aFileName, MemTable& aMemTable, const QString& aFileData)
{
    if (!aMemTable.active())
        aMemTable.open();
    // Non-empty aFileData takes precedence; empty text means the file is read from disk.
    const QString text = aFileData.isEmpty() ? readRecordFile(aFileName) : aFileData;
    appendRecordLines(text, aMemTable);
    aMemTable.first();
}

FieldDefs ServerCatalogue::fieldDefs()
{
    return {{QStringLiteral("ServerName"), ftString, 30},   {QStringLiteral("ServerAddress"), ftString, 30},
            {QStringLiteral("DriverName"), ftString, 20},   {QStringLiteral("UserName"), ftString, 30},
            {QStringLiteral("Password"), ftString, 30},     {QStringLiteral("CharacterSet"), ftString, 20},
            {QStringLiteral("PathFileIB"), ftString, 1024}};
}

void ServerCatalogue::save(const QString& fileName)
{
    // This applies only when no file exists yet; an existing file's permissions are left as they
    // are.
    if (!QFileInfo::exists(fileName)) {
        // Made empty and owner-only first: the saved file keeps the permissions
        // of the one it replaces, so the passwords are never readable by others.
        QFile f(fileName);
        if (f.open(QIODevice::WriteOnly))
            f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    saveRecordFile(fileName, table_);
}

ServerCatalogue::ServerCatalogue(MemTable& table) : table_(table)
{
    // A table that already has fields keeps them unchanged.
    if (table_.fields().isEmpty())
        table_.setFieldDefs(fieldDefs());
}

QStringList ServerCatalogue::serverNames() const
{
    QStringList names;
    if (!table_.active())
        return names;
    // Stored rows are read, so a view filter does not hide any names.
    for (int i = 0; i < table_.storedRowCount(); ++i)
        names << table_.storedRow(i)[fServerName].toText();
    return names;
}

std::optional<Row> ServerCatalogue::locate(const QString& name)
{
    if (!table_.active())
        return std::nullopt;
    table_.checkBrowseMode();
    const bool wasFiltered = table_.filtered();
    table_.disableControls();
    if (wasFiltered)
        table_.setFiltered(false);
    std::optional<Row> found;
    // A bookmark of 0 means nothing was found, in which case the cursor stays on the first row.
    DataSet::Bookmark at = 0;
    for (int i = 0; i < table_.recordCount(); ++i)
        if (table_.valueAt(i, fServerName).toText() == name) {
            found = table_.rowAt(i);
            // The bookmark is taken while the table is unfiltered, on the matching row.
            table_.moveTo(i);
            at = table_.bookmark();
            break;
        }
    if (wasFiltered)
        table_.setFiltered(true);
    table_.first();
    if (at)
        table_.gotoBookmark(at);
    table_.enableControls();
    return found;
}

std::optional<ServerEntry> ServerCatalogue::find(const QString& name)
{
    std::optional<Row> row = locate(name);
    if (!row)
        return std::nullopt;
    return ServerEntry::fromRow(*row);
}

} // namespace movaro
