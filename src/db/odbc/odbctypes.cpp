// The one table that gives each ODBC column type its type code.
//
//  ODBC type (SQL_*)              condition                        type code
//  -----------------------------  -------------------------------  -------------------------------
//  CHAR                                                            ftFixedChar        (text, trailing blanks trimmed)
//  VARCHAR                        up to 65535 characters           ftString
//  VARCHAR, LONGVARCHAR           longer, (max), or LONGVARCHAR    ftMemo             Oracle CLOB: ftOraClob
//  WCHAR                                                           ftFixedWideChar    (text, trailing blanks trimmed)
//  WVARCHAR                       up to 65535 characters           ftWideString
//  WVARCHAR, WLONGVARCHAR         longer, (max), or WLONGVARCHAR   ftWideMemo         Oracle NCLOB: ftOraClob
//  BIT                                                             ftBoolean
//  TINYINT                        signed / unsigned                ftShortint / ftByte
//  SMALLINT                       signed / unsigned                ftSmallint / ftWord
//  INTEGER                        signed / unsigned                ftInteger / ftLongWord
//  INTEGER                        identity, auto-increment         ftAutoInc
//  BIGINT                                                          ftLargeint
//  DECIMAL, NUMERIC               SQL Server money, smallmoney     ftCurrency
//  DECIMAL, NUMERIC               up to 18 digits, scale up to 4   ftBCD              (exact decimal text)
//  DECIMAL, NUMERIC               more digits or a larger scale    ftFMTBcd           (exact decimal text)
//  REAL                                                            ftSingle
//  FLOAT, DOUBLE                                                   ftFloat
//  TYPE_DATE                                                       ftDate
//  TYPE_TIME, SQL Server time(n)                                   ftTime
//  TYPE_TIMESTAMP                 SQL Server, generic              ftTimeStamp
//  TYPE_TIMESTAMP                 Oracle DATE (no fraction)        ftDateTime
//  TYPE_TIMESTAMP                 Oracle TIMESTAMP(n)              ftOraTimeStamp
//  SQL Server datetimeoffset                                       ftTimeStampOffset
//  BINARY                                                          ftBytes
//  VARBINARY                      up to 65535 bytes                ftVarBytes
//  VARBINARY, LONGVARBINARY       longer, (max), or LONGVARBINARY  ftBlob             Oracle BLOB: ftOraBlob
//  GUID                                                            ftGuid             (text)
//  INTERVAL_*                     Oracle / others                  ftOraInterval / ftString (text)
//  SQL Server xml                                                  ftWideMemo
//  SQL Server sql_variant                                          ftVariant          (text)
//  SQL Server user-defined type                                    ftBlob
//  anything else                                                   ftUnknown          (text)
#include "db/odbc/odbctypes.h"
#include "db/fieldtype.h"
#include <sqlext.h>
#include <sqlucode.h>

namespace movaro::db::odbc {

namespace {
constexpr SQLULEN kLongLimit = 65535;
bool isLong(SQLULEN size) { return size == 0 || size > kLongLimit; }
} // namespace

OdbcTypeMapping mapOdbcType(const OdbcColumnInfo& c, OdbcFlavour flavour)
{
    const bool oracle = flavour == OdbcFlavour::Oracle;
    OdbcTypeMapping m;
    auto text = [&](int type, bool sized) {
        m.fieldType = type;
        m.size = sized ? int(c.size) : 0;
    };
    switch (c.sqlType) {
    case SQL_CHAR: text(ftFixedChar, true); break;
    case SQL_VARCHAR: isLong(c.size) ? text(ftMemo, false) : text(ftString, true); break;
    case SQL_LONGVARCHAR: text(oracle ? ftOraClob : ftMemo, false); break;
    case SQL_WCHAR: text(ftFixedWideChar, true); break;
    case SQL_WVARCHAR: isLong(c.size) ? text(ftWideMemo, false) : text(ftWideString, true); break;
    case SQL_WLONGVARCHAR: text(oracle ? ftOraClob : ftWideMemo, false); break;
    case SQL_BIT: m.fieldType = ftBoolean; break;
    case SQL_TINYINT: m.fieldType = c.isUnsigned ? ftByte : ftShortint; break;
    case SQL_SMALLINT: m.fieldType = c.isUnsigned ? ftWord : ftSmallint; break;
    case SQL_INTEGER:
        m.fieldType = c.isUnsigned ? ftLongWord : (c.autoIncrement ? ftAutoInc : ftInteger);
        break;
    case SQL_BIGINT: m.fieldType = ftLargeint; break;
    case SQL_DECIMAL:
    case SQL_NUMERIC: {
        QString t = c.typeName.toLower();
        m.precision = int(c.size);
        m.scale = c.digits;
        if (flavour == OdbcFlavour::SqlServer && (t == QLatin1String("money") || t == QLatin1String("smallmoney")))
            m.fieldType = ftCurrency;
        else if (c.size <= 18 && c.digits <= 4)
            m.fieldType = ftBCD;
        else
            m.fieldType = ftFMTBcd;
        break;
    }
    case SQL_REAL: m.fieldType = ftSingle; break;
    case SQL_FLOAT:
    case SQL_DOUBLE: m.fieldType = ftFloat; break;
    case SQL_TYPE_DATE:
    case SQL_DATE: m.fieldType = ftDate; break;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case kSqlSsTime2: m.fieldType = ftTime; break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        m.fieldType = oracle ? (c.digits > 0 ? ftOraTimeStamp : ftDateTime) : ftTimeStamp;
        break;
    case kSqlSsTimestampOffset: m.fieldType = ftTimeStampOffset; break;
    case SQL_BINARY: m.fieldType = ftBytes; m.size = int(c.size); break;
    case SQL_VARBINARY:
        if (isLong(c.size)) {
            m.fieldType = ftBlob;
        } else {
            m.fieldType = ftVarBytes;
            m.size = int(c.size);
        }
        break;
    case SQL_LONGVARBINARY: m.fieldType = oracle ? ftOraBlob : ftBlob; break;
    case SQL_GUID: m.fieldType = ftGuid; m.size = 38; break;
    case kSqlSsXml: m.fieldType = ftWideMemo; break;
    case kSqlSsVariant: m.fieldType = ftVariant; break;
    case kSqlSsUdt: m.fieldType = ftBlob; break;
    default:
        if (c.sqlType >= SQL_INTERVAL_YEAR && c.sqlType <= SQL_INTERVAL_MINUTE_TO_SECOND)
            text(oracle ? ftOraInterval : ftString, false);
        else
            m.fieldType = ftUnknown;
        break;
    }
    return m;
}

} // namespace movaro::db::odbc
