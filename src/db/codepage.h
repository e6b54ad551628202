#pragma once
// Windows-1250 (Central European) text, the single-byte code page of the
// configuration files and of the .xls cells. Every conversion goes through here.
#include <QByteArray>
#include <QString>

namespace movaro::db {

// Encodes `text` in Windows-1250. A character the code page has no byte for
// becomes '?'; `lossless` (when given) tells whether that happened.
QByteArray toCp1250(const QString& text, bool* lossless = nullptr);

// Decodes Windows-1250 bytes. The five byte values the code page leaves
// undefined (0x81, 0x83, 0x88, 0x90, 0x98) become U+FFFD.
QString fromCp1250(const QByteArray& bytes);

// Decodes the UTF-8 bytes of a stored value. A leading U+FEFF is part of the value
// (QString::fromUtf8 takes it for a byte-order mark and drops it); invalid bytes
// become U+FFFD. `hasError` (when given) tells whether any did.
QString fromUtf8Value(QByteArrayView bytes, bool* hasError = nullptr);

} // namespace movaro::db
