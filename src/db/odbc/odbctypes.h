#pragma once
// Which of the 52 type codes each ODBC column type gets.
#include <QString>
#include <sql.h>

namespace movaro::db::odbc {

// What SQLDescribeCol and SQLColAttribute say about a column.
struct OdbcColumnInfo {
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;        // characters, bytes or digits
    SQLSMALLINT digits = 0;  // decimal digits: scale, or fractional-second digits
    bool isUnsigned = false;
    bool autoIncrement = false;
    QString typeName;        // the engine's own name ("nvarchar", "money", "NUMBER")
};

struct OdbcTypeMapping {
    int fieldType = 0;
    int size = 0;
    int precision = 0;
    int scale = 0;
};

// Which engine is behind the driver: some of its types have their own codes.
enum class OdbcFlavour { Generic, SqlServer, Oracle };

OdbcTypeMapping mapOdbcType(const OdbcColumnInfo& column, OdbcFlavour flavour);

// SQL Server's own ODBC type numbers.
constexpr SQLSMALLINT kSqlSsVariant = -150;
constexpr SQLSMALLINT kSqlSsUdt = -151;
constexpr SQLSMALLINT kSqlSsXml = -152;
constexpr SQLSMALLINT kSqlSsTable = -153;
constexpr SQLSMALLINT kSqlSsTime2 = -154;
constexpr SQLSMALLINT kSqlSsTimestampOffset = -155;

} // namespace movaro::db::odbc
