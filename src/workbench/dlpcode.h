#pragma once
// The code export: the current transfer written out as a source-code snippet
// (a procedure that reopens both queries and copies each row as the mapping
// says) in "DlpCo.txt".
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace movaro {

inline const QString kDlpCodeFile = QStringLiteral("DlpCo.txt");

// A statement of one or more lines as the body of a quoted multi-line literal:
// apostrophes doubled, line i > 0 opened with "'", every line but the last
// closed with " '+CRLF+", the last with "';", each followed by CR LF. The caller
// puts the opening "'" of the first line in front. Empty text gives empty text.
QString ObalApostrofmi(const QString& aText);

// The snippet's items in file order; an item may itself hold line breaks.
QStringList dlpCodeItems(const QString& sqlSrc, const QString& sqlDst, const QStringList& mapping);

// The file text: every item followed by CR LF.
QString dlpCodeText(const QString& sqlSrc, const QString& sqlDst, const QStringList& mapping);

// Replaces the file at `path` with the snippet (Windows-1250, or UTF-8 with a
// byte-order mark when a character has no byte there); db::DbError names the file.
void writeDlpCodeFile(const QString& path, const QString& sqlSrc, const QString& sqlDst,
                      const QStringList& mapping);

} // namespace movaro
