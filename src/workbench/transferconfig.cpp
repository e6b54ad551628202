/*
 * Stores a transfer configuration as six text files in one folder and reads it back: a name=value
 * settings file, two field lists, the mapping list and the two statements. configSettingsLines
 * turns the settings into lines. applyConfigSettings goes the other way, looking each name up
 * through configSetting and settingLine, so the order of lines does not matter on reading.
 * readTransferConfig and writeTransferConfig pair each file with readTextLines or writeTextLines,
 * with the settings file first.
 */
#include "workbench/transferconfig.h"
#include "db/textfile.h"
#include "db/dberror.h"
#include <QDir>

namespace movaro {

namespace {

// The names as written; on reading they match in any letter case.
const QString kServerNameSrc = QStringLiteral("ServerNameSrc");
const QString kServerNameDst = QStringLiteral("ServerNameDst");
const QString kDbNameSrc = QStringLiteral("DbNameSrc");
const QString kDbNameDst = QStringLiteral("DbNameDst");
const QString kTblFromSqlSrc = QStringLiteral("TblFromSqlSrc");
const QString kTblFromSqlDst = QStringLiteral("TblFromSqlDst");
const QString kTableSrc = QStringLiteral("TableSrc");
const QString kTableDst = QStringLiteral("TableDst");
const QString kCommitEvery = QStringLiteral("CommitEvery");
const QString kRejectFile = QStringLiteral("RejectFile");

QString inFolder(const QString& folder, const QString& name)
{
    // QDir::filePath joins with "/" whether or not `folder` ends in one, so "cfg" and "cfg/" give
    // the same path.
    return QDir(folder).filePath(name);
}

// Index of the first line whose name is `name` (any letter case), or -1.
qsizetype settingLine(const QStringList& lines, const QString& name)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Only the text before the first "=" is the name, so "ServerNameSrc=Shop=Main" is found
        // under ServerNameSrc, and a line without "=" never matches. The name is not trimmed, so
        // "TableSrc =x" does not match TableSrc.
        const qsizetype eq = lines.at(i).indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(lines.at(i)).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The statement editors hold text; the files hold its lines.
QStringList statementLines(const QString& sql) { return splitTextLines(sql); }
QString statementText(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

} // namespace

QString BoolToStr(bool aVal) { return aVal ? QStringLiteral("A") : QStringLiteral("N"); }

// Exact match: "a" or "Y" read as false, as does a missing setting.
bool StrToBool(const QString& aVal) { return aVal == QLatin1String("A"); }

QStringList configSettingsLines(const TransferConfig& cfg)
{
    QStringList lines;
    auto add = [&lines](const QString& name, const QString& value) {
        // Empty text is dropped; BoolToStr never returns empty text, so the two flag lines are
        // always written.
        if (!value.isEmpty())
            lines.append(name + QLatin1Char('=') + value);
    };
    add(kServerNameSrc, cfg.serverNameSrc);
    add(kServerNameDst, cfg.serverNameDst);
    add(kDbNameSrc, cfg.dbNameSrc);
    add(kDbNameDst, cfg.dbNameDst);
    add(kTblFromSqlSrc, BoolToStr(cfg.tblFromSqlSrc));
    add(kTblFromSqlDst, BoolToStr(cfg.tblFromSqlDst));
    add(kTableSrc, cfg.tableSrc);
    add(kTableDst, cfg.tableDst);
    // 0 is left out, which reads back as 0 because a missing CommitEvery gives 0.
    if (cfg.commitEvery != 0)
        add(kCommitEvery, QString::number(cfg.commitEvery));
    add(kRejectFile, cfg.rejectFile);
    return lines;
}

QString configSetting(const QStringList& lines, const QString& name)
{
    const qsizetype i = settingLine(lines, name);
    if (i < 0)
        return {};
    const QString& line = lines.at(i);
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

void applyConfigSettings(const QStringList& lines, TransferConfig* cfg, const QString& fileName)
{
    // Every setting is assigned, so one missing from the file clears what `cfg` held before to
    // empty text or false.
    cfg->serverNameSrc = configSetting(lines, kServerNameSrc);
    cfg->serverNameDst = configSetting(lines, kServerNameDst);
    cfg->dbNameSrc = configSetting(lines, kDbNameSrc);
    cfg->dbNameDst = configSetting(lines, kDbNameDst);
    cfg->tblFromSqlSrc = StrToBool(configSetting(lines, kTblFromSqlSrc));
    cfg->tblFromSqlDst = StrToBool(configSetting(lines, kTblFromSqlDst));
    cfg->tableSrc = configSetting(lines, kTableSrc);
    cfg->tableDst = configSetting(lines, kTableDst);
    cfg->rejectFile = configSetting(lines, kRejectFile);

    // Set before the early return so that a file without CommitEvery yields 0, not the old value.
    cfg->commitEvery = 0;
    const qsizetype at = settingLine(lines, kCommitEvery);
    if (at < 0)
        return;
    const QString text = configSetting(lines, kCommitEvery).trimmed();
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!text.isEmpty() && (!ok || n < 0))
        throw db::DbError(QStringLiteral("\"%1\", line %2: CommitEvery must be a whole number of rows, 0 or more, not \"%3\"")
                              .arg(fileName)
                              .arg(at + 1)
                              .arg(text));
    // Reached with ok false only for empty text, which becomes 0.
    cfg->commitEvery = ok ? n : 0;
}

TransferConfig readTransferConfig(const QString& folder)
{
    TransferConfig cfg;
    const QString cfgPath = inFolder(folder, kCfgFile);
    // The settings are read first; if that file fails or CommitEvery throws, the other five files
    // are not read.
    applyConfigSettings(readTextLines(cfgPath), &cfg, cfgPath);
    cfg.sourceFields = readTextLines(inFolder(folder, kFldSrcFile));
    cfg.targetFields = readTextLines(inFolder(folder, kFldDstFile));
    cfg.mapping = readTextLines(inFolder(folder, kJoinFldSrcFile));
    // The statement lines are joined with "\n", which is what the editors hold.
    cfg.sqlSrc = statementText(readTextLines(inFolder(folder, kSqlSrcFile)));
    cfg.sqlDst = statementText(readTextLines(inFolder(folder, kSqlDstFile)));
    return cfg;
}

void writeTransferConfig(const QString& folder, const TransferConfig& cfg)
{
    writeTextLines(inFolder(folder, kCfgFile), configSettingsLines(cfg));
    writeTextLines(inFolder(folder, kFldSrcFile), cfg.sourceFields);
    writeTextLines(inFolder(folder, kFldDstFile), cfg.targetFields);
    writeTextLines(inFolder(folder, kJoinFldSrcFile), cfg.mapping);
    writeTextLines(inFolder(folder, kSqlSrcFile), statementLines(cfg.sqlSrc));
    writeTextLines(inFolder(folder, kSqlDstFile), statementLines(cfg.sqlDst));
}

} // namespace movaro
