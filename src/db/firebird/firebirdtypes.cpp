// The one table that gives each Firebird/InterBase column type its type code.
//
//  engine type (SQL_*)          condition                       type code          value read as
//  ---------------------------  ------------------------------  -----------------  --------------------------
//  SMALLINT  (SQL_SHORT)        scale 0                         ftSmallint         integer
//  INTEGER   (SQL_LONG)         scale 0                         ftInteger          integer
//  BIGINT    (SQL_INT64)        scale 0                         ftLargeint         integer
//  NUMERIC/DECIMAL on SHORT,    scale 1..4                      ftBCD              exact decimal text
//    LONG or INT64              scale 5..18                     ftFMTBcd           exact decimal text
//  INT128, NUMERIC(19..38)      (Firebird 4)                    ftFMTBcd           exact decimal text
//  DECFLOAT(16/34)              (Firebird 4)                    ftFMTBcd           exact decimal text
//  FLOAT                                                        ftSingle           double (shortest float text)
//  DOUBLE PRECISION             scale 0                         ftFloat            double
//  NUMERIC(10..18) dialect 1    double with a scale             ftBCD              decimal text, rounded to scale
//  BOOLEAN                                                      ftBoolean          Boolean
//  DATE (SQL_TYPE_DATE)         dialect 3                       ftDate             date
//  TIME (SQL_TYPE_TIME)                                         ftTime             time (ms)
//  TIMESTAMP                    dialect 3                       ftTimeStamp        date-time (ms)
//  DATE / TIMESTAMP dialect 1   (a date with a time)            ftDateTime         date-time (ms)
//  TIME WITH TIME ZONE          (Firebird 4)                    ftTime             wall-clock time at its offset
//  TIMESTAMP WITH TIME ZONE     (Firebird 4)                    ftTimeStampOffset  date-time with its offset
//  CHAR(n)                      CHARACTER SET OCTETS            ftBytes            bytes
//  CHAR(n)                      UTF8, UNICODE_FSS               ftFixedWideChar    text, trailing blanks trimmed
//  CHAR(n)                      any other set, NONE             ftFixedChar        text, trailing blanks trimmed
//  VARCHAR(n)                   CHARACTER SET OCTETS            ftVarBytes         bytes
//  VARCHAR(n)                   UTF8, UNICODE_FSS               ftWideString       text
//  VARCHAR(n)                   any other set, NONE             ftString           text
//  BLOB SUB_TYPE TEXT           UTF8, UNICODE_FSS               ftWideMemo         text
//  BLOB SUB_TYPE TEXT           any other set, NONE             ftMemo             text
//  BLOB, any other sub-type                                     ftBlob             bytes
//  ARRAY                                                        ftArray            NULL (arrays are not read)
//  NULL literal (SQL_NULL)                                      ftUnknown          NULL
//
// The character set is the column's declared one (from RDB$FIELDS) when the
// column comes from a table; an expression has the connection's set, UTF8. CHAR
// values are trimmed of trailing blanks: the engine pads them to the declared
// length (in bytes for multi-byte sets), and CHAR comparison ignores the padding.
#include "db/firebird/firebirdtypes.h"
#include "db/fieldtype.h"
#include <ibase.h>
#include "db/firebird/firebirdapi.h"

namespace movaro::db::firebird {

namespace {

const FbCharSet kCharSets[] = {
    {0, "NONE", 1, false},        {1, "OCTETS", 1, false},     {2, "ASCII", 1, false},
    {3, "UNICODE_FSS", 3, true},  {4, "UTF8", 4, true},        {5, "SJIS_0208", 2, false},
    {6, "EUCJ_0208", 2, false},   {9, "DOS737", 1, false},     {10, "DOS437", 1, false},
    {11, "DOS850", 1, false},     {12, "DOS865", 1, false},    {13, "DOS860", 1, false},
    {14, "DOS863", 1, false},     {15, "DOS775", 1, false},    {16, "DOS858", 1, false},
    {17, "DOS862", 1, false},     {18, "DOS864", 1, false},    {19, "NEXT", 1, false},
    {21, "ISO8859_1", 1, false},  {22, "ISO8859_2", 1, false}, {23, "ISO8859_3", 1, false},
    {34, "ISO8859_4", 1, false},  {35, "ISO8859_5", 1, false}, {36, "ISO8859_6", 1, false},
    {37, "ISO8859_7", 1, false},  {38, "ISO8859_8", 1, false}, {39, "ISO8859_9", 1, false},
    {40, "ISO8859_13", 1, false}, {44, "KSC_5601", 2, false},  {45, "DOS852", 1, false},
    {46, "DOS857", 1, false},     {47, "DOS861", 1, false},    {48, "DOS866", 1, false},
    {49, "DOS869", 1, false},     {50, "CYRL", 1, false},      {51, "WIN1250", 1, false},
    {52, "WIN1251", 1, false},    {53, "WIN1252", 1, false},   {54, "WIN1253", 1, false},
    {55, "WIN1254", 1, false},    {56, "BIG_5", 2, false},     {57, "GB_2312", 2, false},
    {58, "WIN1255", 1, false},    {59, "WIN1256", 1, false},   {60, "WIN1257", 1, false},
    {63, "KOI8R", 1, false},      {64, "KOI8U", 1, false},     {65, "WIN1258", 1, false},
    {66, "TIS620", 1, false},     {67, "GBK", 2, false},       {68, "CP943C", 2, false},
    {69, "GB18030", 4, false},
};

enum class Scale { Any, Zero, Scaled, Upto4, Over4 };
enum class Chars { Any, Octets, Unicode, Other };
enum class Sub { Any, Text, NotText };

struct Rule {
    unsigned sqlType;
    Scale scale;
    Chars chars;
    Sub sub;
    int dialect;  // 0 any, else 1 or 3
    int fieldType;
    const char* name;
};

// First matching row wins.
const Rule kRules[] = {
    {SQL_SHORT, Scale::Zero, Chars::Any, Sub::Any, 0, ftSmallint, "SMALLINT"},
    {SQL_LONG, Scale::Zero, Chars::Any, Sub::Any, 0, ftInteger, "INTEGER"},
    {SQL_INT64, Scale::Zero, Chars::Any, Sub::Any, 0, ftLargeint, "BIGINT"},
    {SQL_SHORT, Scale::Upto4, Chars::Any, Sub::Any, 0, ftBCD, "NUMERIC"},
    {SQL_LONG, Scale::Upto4, Chars::Any, Sub::Any, 0, ftBCD, "NUMERIC"},
    {SQL_INT64, Scale::Upto4, Chars::Any, Sub::Any, 0, ftBCD, "NUMERIC"},
    {SQL_SHORT, Scale::Over4, Chars::Any, Sub::Any, 0, ftFMTBcd, "NUMERIC"},
    {SQL_LONG, Scale::Over4, Chars::Any, Sub::Any, 0, ftFMTBcd, "NUMERIC"},
    {SQL_INT64, Scale::Over4, Chars::Any, Sub::Any, 0, ftFMTBcd, "NUMERIC"},
    {kSqlInt128, Scale::Any, Chars::Any, Sub::Any, 0, ftFMTBcd, "INT128"},
    {kSqlDec16, Scale::Any, Chars::Any, Sub::Any, 0, ftFMTBcd, "DECFLOAT(16)"},
    {kSqlDec34, Scale::Any, Chars::Any, Sub::Any, 0, ftFMTBcd, "DECFLOAT(34)"},
    {SQL_FLOAT, Scale::Any, Chars::Any, Sub::Any, 0, ftSingle, "FLOAT"},
    {SQL_DOUBLE, Scale::Zero, Chars::Any, Sub::Any, 0, ftFloat, "DOUBLE PRECISION"},
    {SQL_DOUBLE, Scale::Scaled, Chars::Any, Sub::Any, 0, ftBCD, "NUMERIC"},
    {SQL_D_FLOAT, Scale::Any, Chars::Any, Sub::Any, 0, ftFloat, "D_FLOAT"},
    {SQL_BOOLEAN, Scale::Any, Chars::Any, Sub::Any, 0, ftBoolean, "BOOLEAN"},
    {SQL_TYPE_DATE, Scale::Any, Chars::Any, Sub::Any, 0, ftDate, "DATE"},
    {SQL_TYPE_TIME, Scale::Any, Chars::Any, Sub::Any, 0, ftTime, "TIME"},
    {SQL_TIMESTAMP, Scale::Any, Chars::Any, Sub::Any, 1, ftDateTime, "DATE"},
    {SQL_TIMESTAMP, Scale::Any, Chars::Any, Sub::Any, 0, ftTimeStamp, "TIMESTAMP"},
    {kSqlTimeTz, Scale::Any, Chars::Any, Sub::Any, 0, ftTime, "TIME WITH TIME ZONE"},
    {kSqlTimeTzEx, Scale::Any, Chars::Any, Sub::Any, 0, ftTime, "TIME WITH TIME ZONE"},
    {kSqlTimestampTz, Scale::Any, Chars::Any, Sub::Any, 0, ftTimeStampOffset, "TIMESTAMP WITH TIME ZONE"},
    {kSqlTimestampTzEx, Scale::Any, Chars::Any, Sub::Any, 0, ftTimeStampOffset, "TIMESTAMP WITH TIME ZONE"},
    {SQL_TEXT, Scale::Any, Chars::Octets, Sub::Any, 0, ftBytes, "CHAR"},
    {SQL_TEXT, Scale::Any, Chars::Unicode, Sub::Any, 0, ftFixedWideChar, "CHAR"},
    {SQL_TEXT, Scale::Any, Chars::Other, Sub::Any, 0, ftFixedChar, "CHAR"},
    {SQL_VARYING, Scale::Any, Chars::Octets, Sub::Any, 0, ftVarBytes, "VARCHAR"},
    {SQL_VARYING, Scale::Any, Chars::Unicode, Sub::Any, 0, ftWideString, "VARCHAR"},
    {SQL_VARYING, Scale::Any, Chars::Other, Sub::Any, 0, ftString, "VARCHAR"},
    {SQL_BLOB, Scale::Any, Chars::Unicode, Sub::Text, 0, ftWideMemo, "BLOB SUB_TYPE TEXT"},
    {SQL_BLOB, Scale::Any, Chars::Any, Sub::Text, 0, ftMemo, "BLOB SUB_TYPE TEXT"},
    {SQL_BLOB, Scale::Any, Chars::Any, Sub::NotText, 0, ftBlob, "BLOB"},
    {SQL_ARRAY, Scale::Any, Chars::Any, Sub::Any, 0, ftArray, "ARRAY"},
    {SQL_NULL, Scale::Any, Chars::Any, Sub::Any, 0, ftUnknown, "NULL"},
};

bool matches(const Rule& r, const FbColumnInfo& c, int charSet, int dialect)
{
    if (r.sqlType != c.sqlType)
        return false;
    if (r.dialect && r.dialect != dialect)
        return false;
    int digits = -c.scale;
    switch (r.scale) {
    case Scale::Any: break;
    case Scale::Zero: if (digits != 0) return false; break;
    case Scale::Scaled: if (digits <= 0) return false; break;
    case Scale::Upto4: if (digits <= 0 || digits > 4) return false; break;
    case Scale::Over4: if (digits <= 4) return false; break;
    }
    const FbCharSet& cs = fbCharSet(charSet);
    switch (r.chars) {
    case Chars::Any: break;
    case Chars::Octets: if (charSet != kCharSetOctets) return false; break;
    case Chars::Unicode: if (!cs.unicode) return false; break;
    case Chars::Other: if (cs.unicode || charSet == kCharSetOctets) return false; break;
    }
    switch (r.sub) {
    case Sub::Any: break;
    case Sub::Text: if (c.subType != isc_blob_text) return false; break;
    case Sub::NotText: if (c.subType == isc_blob_text) return false; break;
    }
    return true;
}

int storageDigits(unsigned sqlType)
{
    switch (sqlType) {
    case SQL_SHORT: return 4;
    case SQL_LONG: return 9;
    case SQL_INT64: return 18;
    case SQL_DOUBLE: return 15;
    case kSqlInt128: return 38;
    case kSqlDec16: return 16;
    case kSqlDec34: return 34;
    default: return 0;
    }
}

} // namespace

const FbCharSet& fbCharSet(int id)
{
    for (const FbCharSet& cs : kCharSets)
        if (cs.id == id)
            return cs;
    static thread_local FbCharSet unknown{0, "", 1, false};
    static thread_local QByteArray name;
    name = "CHARSET_" + QByteArray::number(id);
    unknown = FbCharSet{id, name.constData(), 1, false};
    return unknown;
}

FbTypeMapping mapFirebirdType(const FbColumnInfo& c, int dialect)
{
    // Text and text blobs are sent in the connection's set; their kind follows
    // the set they are stored in.
    int charSet = c.declaredCharSet >= 0 ? c.declaredCharSet : int(c.charSet);
    if (c.sqlType == SQL_BLOB && c.declaredCharSet < 0)
        charSet = int(c.charSet);  // a text blob reports its set in the slot

    FbTypeMapping m;
    const Rule* rule = nullptr;
    for (const Rule& r : kRules)
        if (matches(r, c, charSet, dialect)) {
            rule = &r;
            break;
        }
    if (!rule) {
        m.fieldType = ftUnknown;
        m.nativeType = QStringLiteral("SQL_TYPE_%1").arg(c.sqlType);
        return m;
    }
    m.fieldType = rule->fieldType;
    m.nativeType = QString::fromLatin1(rule->name);

    if (isDecimalType(m.fieldType)) {
        m.scale = -c.scale;
        m.precision = c.precision > 0 ? c.precision : storageDigits(c.sqlType);
        if (c.sqlType != kSqlDec16 && c.sqlType != kSqlDec34)
            m.nativeType = QStringLiteral("NUMERIC(%1,%2)").arg(m.precision).arg(m.scale);
    } else if (c.sqlType == SQL_TEXT || c.sqlType == SQL_VARYING) {
        const FbCharSet& slot = fbCharSet(int(c.charSet));
        m.size = c.charLength > 0 ? c.charLength : int(c.length) / qMax(1, slot.bytesPerChar);
        m.nativeType += QStringLiteral("(%1)").arg(m.size);
        if (charSet != kCharSetNone)
            m.nativeType += QStringLiteral(" CHARACTER SET ") + QLatin1String(fbCharSet(charSet).name);
    } else if (c.sqlType == SQL_BLOB) {
        if (c.subType == isc_blob_text && charSet != kCharSetNone)
            m.nativeType += QStringLiteral(" CHARACTER SET ") + QLatin1String(fbCharSet(charSet).name);
        else if (c.subType != 0 && c.subType != isc_blob_text)
            m.nativeType += QStringLiteral(" SUB_TYPE %1").arg(c.subType);
    }
    return m;
}

} // namespace movaro::db::firebird
