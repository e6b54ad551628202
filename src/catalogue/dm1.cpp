#include "catalogue/dm1.h"
#include "catalogue/recordline.h"
#include "lang/lngtable.h"
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace movaro {

using namespace movaro::db;

TDM* DM = nullptr;
QString sFieldNameS;
QString sFieldNameD;

FieldDefs TDM::serverFieldDefs()
{
    return {{QStringLiteral("ServerName"), ftString, 30},   {QStringLiteral("ServerAddress"), ftString, 30},
            {QStringLiteral("DriverName"), ftString, 20},   {QStringLiteral("UserName"), ftString, 30},
            {QStringLiteral("Password"), ftString, 30},     {QStringLiteral("CharacterSet"), ftString, 20},
            {QStringLiteral("PathFileIB"), ftString, 1024}};
}

TDM::TDM()
{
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

void TDM::MemTableToSave(const QString& aFileName, MemTable& aMemTable)
{
    if (!aMemTable.active())
        aMemTable.open();
    QByteArray bytes;
    try {
        bytes = recordLinesFromTable(aMemTable);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Cannot save %1: %2").arg(aFileName, e.text()));
    }
    QSaveFile f(aFileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw DbError(QStringLiteral("Cannot write %1: %2").arg(aFileName, f.errorString()));
}

void TDM::LoadFromMemTable(const QString& aFileName, MemTable& aMemTable, const QString& aFileData)
{
    if (!aMemTable.active())
        aMemTable.open();
    QString text = aFileData;
    if (text.isEmpty()) {
        QFile f(aFileName);
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("Cannot read %1: %2").arg(aFileName, f.errorString()));
        const QByteArray bytes = f.readAll();
        if (f.error() != QFileDevice::NoError)
            throw DbError(QStringLiteral("Cannot read %1: %2").arg(aFileName, f.errorString()));
        text = decodeRecordFile(bytes, aFileName);
    }
    appendRecordLines(text, aMemTable);
    aMemTable.first();
}

void TDM::LoadServerToCmb(QStringList& cmb, MemTable& aMemTable)
{
    if (!aMemTable.active())
        return;
    for (int i = 0; i < aMemTable.storedRowCount(); ++i)
        cmb << aMemTable.storedRow(i)[fServerName].toText();
    aMemTable.last();
}

QString databaseListStatement(const QString& id)
{
    if (id == QLatin1String("MSSQL"))
        return QStringLiteral("SELECT name FROM sys.databases;");
    if (id == QLatin1String("MYSQL"))
        return QStringLiteral("Show databases;");
    if (id == QLatin1String("ORACLE"))
        return QStringLiteral("SELECT DISTINCT owner as name FROM all_tables");
    if (id == QLatin1String("POSTGRES"))
        return QStringLiteral("SELECT datname AS name FROM pg_database WHERE NOT datistemplate ORDER BY datname");
    return {};
}

QString databaseListColumn(const QString& id)
{
    return id == QLatin1String("MYSQL") ? QStringLiteral("Database") : QStringLiteral("name");
}

void TDM::LoadDatabaseToCmb(QStringList& cmb, Query& aQuery, const QString& aIdDriver, const QString& aPathFileIB)
{
    aQuery.close();
    aQuery.setSQL(databaseListStatement(aIdDriver));
    cmb.clear();
    // File engines: the list is the file's name, without connecting.
    if (aIdDriver == QLatin1String("FIREBIRD") || aIdDriver == QLatin1String("INTERBASE") ||
        aIdDriver == QLatin1String("SQLITE")) {
        QString path = aPathFileIB;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        cmb << QFileInfo(path).completeBaseName();
        return;
    }
    // An engine the catalogue does not know has no list statement: nothing to list.
    if (aQuery.sql().isEmpty())
        return;
    aQuery.open();
    const int col = aQuery.fieldIndex(databaseListColumn(aIdDriver));
    if (col < 0)
        throw DbError(QStringLiteral("%1: the database list has no column \"%2\"")
                          .arg(aQuery.connection()->describe(), databaseListColumn(aIdDriver)));
    QStringList names;
    for (aQuery.first(); !aQuery.eof(); aQuery.next())
        names << aQuery.value(col).toText();
    cmb = names;
}

qint32 TDM::GetID(const QString&)
{
    return ++iPocet;
}

QString TDM::RemoveCRLF(const QString& aString) { return movaro::RemoveCRLF(aString); }

std::optional<Row> TDM::locateServer(const QString& name)
{
    if (!quServers.active())
        return std::nullopt;
    quServers.checkBrowseMode();
    const bool wasFiltered = quServers.filtered();
    quServers.disableControls();
    if (wasFiltered)
        quServers.setFiltered(false);
    std::optional<Row> found;
    DataSet::Bookmark at = 0;
    for (int i = 0; i < quServers.recordCount(); ++i)
        if (quServers.valueAt(i, fServerName).toText() == name) {
            found = quServers.rowAt(i);
            quServers.moveTo(i);
            at = quServers.bookmark();
            break;
        }
    if (wasFiltered)
        quServers.setFiltered(true);
    quServers.first();
    if (at)
        quServers.gotoBookmark(at);
    quServers.enableControls();
    return found;
}

QString TDM::GetPathFileIBFromSrvName(const QString& aSrvName)
{
    auto row = locateServer(aSrvName);
    return row ? (*row)[fPathFileIB].toText() : QString();
}

} // namespace movaro
