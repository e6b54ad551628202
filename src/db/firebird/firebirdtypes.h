#pragma once
// Which of the 52 type codes each Firebird/InterBase column type gets.
#include <QString>

namespace movaro::db::firebird {

// What the engine reports about one result column, completed from the system
// tables when the column comes straight from a table or view.
struct FbColumnInfo {
    unsigned sqlType = 0;     // SQL_* code without the nullable bit
    int subType = 0;          // blob sub-type: 0 binary, 1 text, others user-defined
    unsigned length = 0;      // bytes the value takes in the message
    int scale = 0;            // negative for NUMERIC/DECIMAL
    unsigned charSet = 0;     // character set of the message slot (the connection's, UTF8, for text)
    int declaredCharSet = -1; // the column's own character set (RDB$FIELDS), -1 when unknown
    int precision = 0;        // declared digits of NUMERIC/DECIMAL, 0 when unknown
    int charLength = 0;       // declared characters of CHAR/VARCHAR, 0 when unknown
};

struct FbTypeMapping {
    int fieldType = 0;
    int size = 0;       // characters for text, bytes for binary, else 0
    int precision = 0;
    int scale = 0;      // digits after the point (positive)
    QString nativeType; // "NUMERIC(18,4)", "VARCHAR(40) CHARACTER SET WIN1250"
};

// `dialect` is the database's SQL dialect (1 or 3): in dialect 1 a DATE column
// holds a date and a time, and NUMERIC above 9 digits is a scaled double.
FbTypeMapping mapFirebirdType(const FbColumnInfo& column, int dialect);

// Character sets by their engine id.
struct FbCharSet {
    int id;
    const char* name;
    int bytesPerChar;
    bool unicode;
};
const FbCharSet& fbCharSet(int id);  // an unknown id gives a one-byte "CHARSET_<id>" entry

constexpr int kCharSetNone = 0;
constexpr int kCharSetOctets = 1;
constexpr int kCharSetUtf8 = 4;

} // namespace movaro::db::firebird
