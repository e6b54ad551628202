#pragma once
// MariaDB/MySQL column types: the type code of each result column and the
// conversion of its text-protocol bytes into a Value.
#include "db/fielddef.h"
#include "db/value.h"
#include <mysql.h>

namespace movaro::db::mysql {

// How the bytes of one result column turn into a Value.
enum class ValueKind { Int, UInt64, Bool, BitInt, Double, Decimal, Text, Binary, Date, Time, DateTime };

struct ColumnInfo {
    FieldDef def;
    ValueKind kind = ValueKind::Text;
    unsigned charsetNr = 0;  // the column's own character set (results arrive unconverted)
};

// The field definition and value kind of one result column, from the table in
// mysqltypes.cpp.
ColumnInfo describeColumn(const MYSQL_FIELD& field);

// Converts the text-protocol bytes of a non-NULL value of `column`. MySQL's zero
// dates ("0000-00-00", and dates with a zero month or day) read as NULL.
Value columnValue(const ColumnInfo& column, const char* data, unsigned long length);

} // namespace movaro::db::mysql
