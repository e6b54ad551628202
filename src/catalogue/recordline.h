#pragma once
// Record-line text: the one text format of the catalogue, the language files and
// the built-in language tables. One record per line, each field's value followed
// by ";", no quoting. Written as UTF-8 with a byte-order mark and CR LF after every
// line; read with CR LF, CR or LF.
#include "db/memtable.h"
#include <QByteArray>

namespace movaro {

// Every record of the table, in the order the table presents them but ignoring
// any view filter. CR and LF inside values are deleted. A value holding ";" cannot
// be stored in this format: it throws DbError naming the row and field, before
// anything is produced, so no file is ever half-written or shifted.
QByteArray recordLinesFromTable(db::DataSet& table);

// Appends one record per line of `text` (a leading byte-order mark is ignored).
void appendRecordLines(const QString& text, db::DataSet& table);

// Decodes file bytes: UTF-8, a leading byte-order mark skipped. Bytes that are
// not UTF-8 (UTF-16 with or without its mark, a single-byte code page) throw
// DbError naming `fileName` instead of turning into mangled rows.
QString decodeRecordFile(const QByteArray& bytes, const QString& fileName = {});

// RemoveCRLF: every CR and LF deleted, everything else kept in order.
QString RemoveCRLF(const QString& s);

} // namespace movaro
