#pragma once
// Language units: the source text the language editor exports for a module M,
// a unit "M_Lng" declaring the constant sM_Lng whose value is the module's
// language table as record-line text. The built-in tables are kept in exactly
// this form, so a new export replaces a table's text as it is.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace movaro {

// The unit's text for module `moduleName`, every line ending with CR LF.
// `rowTexts` are the rows as record-line text without line ends; each becomes one
// quoted line (apostrophes doubled) joined to the next by CRLF.
QString lngUnitText(const QString& moduleName, const QStringList& rowTexts);

// Evaluates the constant s<moduleName>_Lng in a unit's text: quoted strings
// (with doubled apostrophes), CRLF, #nn character codes and "+", up to the ";"
// that ends the declaration. Returns false and describes the fault (with its line)
// in `error` when the constant is missing or malformed.
bool lngUnitConstant(const QString& unitText, const QString& moduleName, QString* value,
                     QString* error = nullptr);

// The bytes of a unit file: Windows-1250 without a byte-order mark, or UTF-8 with
// one when a character has no byte in that code page (nothing is replaced by "?").
QByteArray encodeLngUnitFile(const QString& unitText);

// Writes the unit text to `path`, replacing the file; DbError names the file.
void writeLngUnitFile(const QString& path, const QString& unitText);

} // namespace movaro
