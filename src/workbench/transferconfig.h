#pragma once
// The saved transfer configuration: "RepCfg.ini" with the settings of both sides,
// and its five companions with the field lists, the mapping list and the two
// statements. The window's Save/Open and the headless movaro-transfer both go
// through here.
#include <QString>
#include <QStringList>

namespace movaro {

struct TransferConfig {
    // Settings of "RepCfg.ini"; empty text means "no selection".
    QString serverNameSrc;
    QString serverNameDst;
    QString dbNameSrc;
    QString dbNameDst;
    bool tblFromSqlSrc = false;
    bool tblFromSqlDst = false;
    QString tableSrc;
    QString tableDst;
    // Rows per committed transaction of a run; 0: each row stored on its own.
    // Files written before this setting existed lack it and read as 0.
    int commitEvery = 0;
    // Where a run writes the rows it skips; empty: a bad row stops the run.
    // Older files lack it.
    QString rejectFile;

    QStringList sourceFields;  // "RepFldSrc.ini": source fields not yet mapped
    QStringList targetFields;  // "RepFldDst.ini": target fields not yet mapped
    QStringList mapping;       // "RepJoinFldSrc.ini": mapping entries
    QString sqlSrc;            // "RepSqlSrc.ini": source statement, lines joined by "\n"
    QString sqlDst;            // "RepSqlDst.ini": target statement
};

// File names, relative to the configuration folder.
inline const QString kCfgFile = QStringLiteral("RepCfg.ini");
inline const QString kFldSrcFile = QStringLiteral("RepFldSrc.ini");
inline const QString kFldDstFile = QStringLiteral("RepFldDst.ini");
inline const QString kJoinFldSrcFile = QStringLiteral("RepJoinFldSrc.ini");
inline const QString kSqlSrcFile = QStringLiteral("RepSqlSrc.ini");
inline const QString kSqlDstFile = QStringLiteral("RepSqlDst.ini");

// Flag encoding of the settings: "A" for true, "N" for false; only exactly "A"
// reads as true.
QString BoolToStr(bool aVal);
bool StrToBool(const QString& aVal);

// The lines of "RepCfg.ini" in their fixed order; a setting with empty text is
// left out, the two flags are always there, CommitEvery only when not 0,
// RejectFile only when set.
QStringList configSettingsLines(const TransferConfig& cfg);

// The value of setting `name` among `lines`: names match without regard to
// letter case, the first matching line counts, the value is everything after
// the first "="; a missing name gives empty text.
QString configSetting(const QStringList& lines, const QString& name);

// Fills the settings part of `cfg` (not the lists and statements) from the
// lines of "RepCfg.ini". `fileName` names the file in errors: a CommitEvery that
// is not a whole number >= 0 throws db::DbError naming the file and line.
void applyConfigSettings(const QStringList& lines, TransferConfig* cfg,
                         const QString& fileName = kCfgFile);

// Reads all six files from `folder` (with or without a trailing "/"). Throws
// db::DbError naming the file when one is missing or unreadable.
TransferConfig readTransferConfig(const QString& folder);

// Writes the six files to `folder` in their fixed order, each one replaced.
// Throws db::DbError naming the file that could not be written; files written
// before it stay written.
void writeTransferConfig(const QString& folder, const TransferConfig& cfg);

} // namespace movaro
