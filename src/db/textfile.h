#pragma once
// Line files of the configuration and the code export: every line ends with
// CR LF, the last one included. Written in Windows-1250, or in UTF-8 with a
// byte-order mark when the text holds a character that code page has no byte
// for, so nothing typed turns into "?". Read with CR LF, CR or LF, a UTF-8 or
// UTF-16 byte-order mark recognised, Windows-1250 otherwise.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace movaro {

// The file bytes of `text` (already holding its line ends).
QByteArray encodeTextFile(const QString& text);
// The text of file bytes, by byte-order mark or else Windows-1250.
QString decodeTextFile(const QByteArray& bytes);

// Splits at CR LF, CR or LF; a line break at the very end makes no extra line,
// and empty text gives no lines.
QStringList splitTextLines(const QString& text);
// Every line followed by CR LF.
QString joinTextLines(const QStringList& lines);

// Replaces the file at `path` with `lines`; db::DbError names the file.
void writeTextLines(const QString& path, const QStringList& lines);
// The lines of the file at `path`; db::DbError names the file when it is
// missing or unreadable.
QStringList readTextLines(const QString& path);

} // namespace movaro
