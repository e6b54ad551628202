#pragma once
// PostgreSQL column types: the type code of each result column (from its type
// OID and modifier) and the conversion of its text form into a Value.
#include "db/fielddef.h"
#include "db/value.h"
#include <libpq-fe.h>

namespace movaro::db::pg {

enum class ValueKind { Int, Bool, Double, Decimal, Money, Text, Bytea, Date, Time, TimeTz, Timestamp, TimestampTz };

struct ColumnInfo {
    FieldDef def;
    ValueKind kind = ValueKind::Text;
};

// The field definition of column `column` of `result`. `singleByte` tells a
// database whose encoding has one byte per character (LATIN2, WIN1250, ...), whose
// text columns get the single-byte codes.
ColumnInfo describeColumn(const PGresult* result, int column, bool singleByte);

// True for the server encodings of one byte per character.
bool isSingleByteEncoding(const QByteArray& serverEncoding);

// Converts the text form of a non-NULL value (DateStyle ISO, lc_monetary C).
Value columnValue(const ColumnInfo& column, const char* data, int length);

// The text form a parameter or COPY field is sent in: Booleans as 1 and 0 (which
// boolean, bit and integer columns all take), bytes as \x hex, date-times in ISO
// form with their offset when they have one. Throws DbError for text holding the
// character U+0000, which PostgreSQL cannot store.
QByteArray sendText(const Value& v);

} // namespace movaro::db::pg
