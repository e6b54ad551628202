/*
 * Wires each query to the source or target connection and each grid model to its table when built,
 * and detaches the models again before the members are destroyed. The file and list operations
 * hand the real work to the record-line and catalogue helpers, which operate on the tables this
 * module owns. LoadDatabaseToCmb decides between two paths: a file engine gets the file's own
 * name, while a server engine gets the result of its list statement.
 */
#include "catalogue/dm1.h"
#include "catalogue/recordline.h"
#include "db/driver.h"
#include "lang/lngtable.h"
#include <QFileInfo>

namespace movaro {

using namespace movaro::db;

TDM* DM = nullptr;
QString sFieldNameS;
QString sFieldNameD;

TDM::TDM()
{
    // The Src queries all share FDConSrc and the Dst queries all share FDConDst, so a query
    // follows whichever database its side is connected to.
    quDbNameSrc.setConnection(&FDConSrc);
    quTblSrc.setConnection(&FDConSrc);
    quTableNamesSrc.setConnection(&FDConSrc);
    quSetCurrentSchemaSrc.setConnection(&FDConSrc);
    quDbNameDst.setConnection(&FDConDst);
    quTblDst.setConnection(&FDConDst);
    quTableNamesDst.setConnection(&FDConDst);
    quSetCurrentSchemaDst.setConnection(&FDConDst);
    dsTblSrc.setDataSet(&quTblSrc);
    dsTblDst.setDataSet(&quTblDst);
    // Both in-memory tables get their field layout here, so they are ready before any file is
    // loaded into them.
    quServers.setFieldDefs(serverFieldDefs());
    dsServers.setDataSet(&quServers);
    quLngText.setFieldDefs(lngTextFieldDefs());
    dsLngText.setDataSet(&quLngText);
}

TDM::~TDM()
{
    // Models first: they observe the tables below.
    dsTblSrc.setDataSet(nullptr);
    dsTblDst.setDataSet(nullptr);
    dsServers.setDataSet(nullptr);
    dsLngText.setDataSet(nullptr);
    // quDbNameSrc is declared before its connection, so it outlives it: let go first.
    quDbNameSrc.setConnection(nullptr);
}

void TDM::MemTableToSave(const QString& aFileName, MemTable& aMemTable) { saveRecordFile(aFileName, aMemTable); }

void TDM::LoadFromMemTable(const QString& aFileName, MemTable& aMemTable, const QString& aFileData)
{
    loadRecordFile(aFileName, aMemTable, aFileData);
}

void TDM::LoadServerToCmb(QStringList& cmb, MemTable& aMemTable)
{
    // An inactive table leaves `cmb` exactly as it was passed in.
    if (!aMemTable.active())
        return;
    // This reads the stored rows rather than the view, so a filter set in a grid hides no server
    // name.
    for (int i = 0; i < aMemTable.storedRowCount(); ++i)
        cmb << aMemTable.storedRow(i)[fServerName].toText();
    aMemTable.last();
}

QString databaseListStatement(const QString& id)
{
    const EngineInfo* e = engineForCatalogueName(id);
    // Example: an unknown name gives a null engine, and a file engine has no list, so both return
    // an empty statement.
    return e && !e->fileBased ? e->databaseListSql : QString();
}

QString databaseListColumn(const QString& id)
{
    const EngineInfo* e = engineForCatalogueName(id);
    // An engine the catalogue does not know falls back to the column "name".
    return e ? e->databaseListColumn : QStringLiteral("name");
}

void TDM::LoadDatabaseToCmb(QStringList& cmb, Query& aQuery, const QString& aIdDriver, const QString& aPathFileIB,
                            Query::Opened ran)
{
    // The query is closed before its statement is replaced.
    aQuery.close();
    aQuery.setSQL(databaseListStatement(aIdDriver));
    cmb.clear();
    // File engines: the list is the file's name, without connecting.
    const EngineInfo* engine = engineForCatalogueName(aIdDriver);
    if (engine && engine->fileBased) {
        QString path = aPathFileIB;
        // Backslashes become slashes so that QFileInfo splits a Windows path on any platform. For
        // example, "C:\data\shop.v2.fdb" gives "shop.v2".
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        cmb << QFileInfo(path).completeBaseName();
        return;
    }
    // An engine the catalogue does not know has no list statement: nothing to list.
    if (aQuery.sql().isEmpty())
        return;
    // A cursor in `ran` means the statement has already run, so its result is read here and the
    // statement is not run a second time.
    if (ran.cursor)
        aQuery.openOnCursor(std::move(ran));
    else
        aQuery.open();
    const int col = aQuery.fieldIndex(databaseListColumn(aIdDriver));
    if (col < 0)
        throw DbError(QStringLiteral("%1: the database list has no column \"%2\"")
                          .arg(aQuery.connection()->describe(), databaseListColumn(aIdDriver)));
    // The names are collected first and assigned at the end, so a read that throws partway leaves
    // `cmb` empty instead of half-filled.
    QStringList names;
    for (aQuery.first(); !aQuery.eof(); aQuery.next())
        names << aQuery.value(col).toText();
    cmb = names;
}

qint32 TDM::GetID(const QString&)
{
    // The name is ignored. The result is a per-module counter, so successive calls return 1, 2, 3
    // and so on.
    return ++iPocet;
}

QString TDM::RemoveCRLF(const QString& aString) { return movaro::RemoveCRLF(aString); }

std::optional<Row> TDM::locateServer(const QString& name) { return catalogue().locate(name); }

QString TDM::GetPathFileIBFromSrvName(const QString& aSrvName)
{
    auto row = locateServer(aSrvName);
    // No row with exactly that ServerName gives an empty path.
    return row ? (*row)[fPathFileIB].toText() : QString();
}

} // namespace movaro
