#include "db/mysql/mysqltypes.h"
#include "db/codepage.h"
#include <QStringDecoder>
#include <memory>
#include <unordered_map>

namespace movaro::db::mysql {

// Type codes of MariaDB/MySQL result columns. The first row that matches a
// column wins. "Binary" means the column's character set is `binary` (number 63);
// single-byte means a character set of at most one byte per character (latin1,
// cp1250, ascii, ...), multi-byte every other one (utf8mb4, utf8mb3, ucs2, ...).
// Results come unconverted (character_set_results = NULL), so the character set
// reported is the column's own and each value is decoded from it.
//
//   native type                 condition                     type code        value
//   -------------------------   ---------------------------   --------------   ------------------
//   TINYINT                     signed                        ftShortint       integer
//   TINYINT                     unsigned                      ftByte           integer
//   SMALLINT                    signed                        ftSmallint       integer
//   SMALLINT                    unsigned                      ftWord           integer
//   MEDIUMINT                   signed or unsigned            ftInteger        integer
//   INT                         signed, AUTO_INCREMENT        ftAutoInc        integer
//   INT                         signed                        ftInteger        integer
//   INT                         unsigned                      ftLongWord       integer
//   BIGINT                      signed                        ftLargeint       integer
//   BIGINT                      unsigned                      ftFMTBcd (20,0)  decimal (beyond 2^63)
//   BIT(1)                                                    ftBoolean        Boolean
//   BIT(2..63)                                                ftLargeint       integer
//   BIT(64)                                                   ftFMTBcd (20,0)  decimal
//   DECIMAL(p,s)                p <= 18                       ftBCD            decimal
//   DECIMAL(p,s)                p > 18                        ftFMTBcd         decimal
//   FLOAT                                                     ftSingle         double
//   DOUBLE                                                    ftFloat          double
//   YEAR                                                      ftSmallint       integer
//   DATE                                                      ftDate           date (zero date: NULL)
//   TIME                                                      ftTime           time (beyond a day: text)
//   DATETIME                                                  ftDateTime       date-time (zero: NULL)
//   TIMESTAMP                                                 ftTimeStamp      date-time (zero: NULL)
//   CHAR(n), BINARY(n)          binary                        ftBytes          binary
//   CHAR(n)                     MariaDB UUID                  ftGuid           text
//   CHAR(n), ENUM, SET          single-byte                   ftFixedChar      text   (ENUM, SET: ftString)
//   CHAR(n), ENUM, SET          multi-byte                    ftFixedWideChar  text   (ENUM, SET: ftWideString)
//   VARCHAR(n), VARBINARY(n)    binary                        ftVarBytes       binary
//   VARCHAR(n)                  single-byte                   ftString         text
//   VARCHAR(n)                  multi-byte                    ftWideString     text
//   TINY/MEDIUM/LONG BLOB, BLOB binary                        ftBlob           binary
//   TINY/MEDIUM/LONG TEXT, TEXT single-byte                   ftMemo           text
//   TINY/MEDIUM/LONG TEXT, TEXT multi-byte (JSON too)         ftWideMemo       text
//   JSON (MySQL)                                              ftWideMemo       text
//   GEOMETRY                                                  ftBlob           binary (WKB)
//   NULL (SELECT NULL)                                        ftWideString     text
//
// BOOL/BOOLEAN is TINYINT(1) and keeps its integer values (ftShortint): a
// tinyint(1) may hold 2 or -1, which a Boolean would lose. Sizes are characters
// for text (bytes / the character set's bytes per character), bytes for binary,
// 0 for memos and blobs.

namespace {

enum class Cond { Any, Signed, Unsigned, SignedAutoInc, Bit1, BitUpTo63, PrecisionUpTo18, Binary, Uuid, EnumSetSingle,
                  EnumSetMulti, SingleByte, MultiByte };

struct Rule {
    enum_field_types native;
    Cond cond;
    int type;
    ValueKind kind;
    const char* name;
};

const Rule kRules[] = {
    {MYSQL_TYPE_TINY, Cond::Signed, ftShortint, ValueKind::Int, "tinyint"},
    {MYSQL_TYPE_TINY, Cond::Unsigned, ftByte, ValueKind::Int, "tinyint unsigned"},
    {MYSQL_TYPE_SHORT, Cond::Signed, ftSmallint, ValueKind::Int, "smallint"},
    {MYSQL_TYPE_SHORT, Cond::Unsigned, ftWord, ValueKind::Int, "smallint unsigned"},
    {MYSQL_TYPE_INT24, Cond::Signed, ftInteger, ValueKind::Int, "mediumint"},
    {MYSQL_TYPE_INT24, Cond::Unsigned, ftInteger, ValueKind::Int, "mediumint unsigned"},
    {MYSQL_TYPE_LONG, Cond::SignedAutoInc, ftAutoInc, ValueKind::Int, "int"},
    {MYSQL_TYPE_LONG, Cond::Signed, ftInteger, ValueKind::Int, "int"},
    {MYSQL_TYPE_LONG, Cond::Unsigned, ftLongWord, ValueKind::Int, "int unsigned"},
    {MYSQL_TYPE_LONGLONG, Cond::Signed, ftLargeint, ValueKind::Int, "bigint"},
    {MYSQL_TYPE_LONGLONG, Cond::Unsigned, ftFMTBcd, ValueKind::UInt64, "bigint unsigned"},
    {MYSQL_TYPE_BIT, Cond::Bit1, ftBoolean, ValueKind::Bool, "bit"},
    {MYSQL_TYPE_BIT, Cond::BitUpTo63, ftLargeint, ValueKind::BitInt, "bit"},
    {MYSQL_TYPE_BIT, Cond::Any, ftFMTBcd, ValueKind::BitInt, "bit"},
    {MYSQL_TYPE_NEWDECIMAL, Cond::PrecisionUpTo18, ftBCD, ValueKind::Decimal, "decimal"},
    {MYSQL_TYPE_NEWDECIMAL, Cond::Any, ftFMTBcd, ValueKind::Decimal, "decimal"},
    {MYSQL_TYPE_DECIMAL, Cond::PrecisionUpTo18, ftBCD, ValueKind::Decimal, "decimal"},
    {MYSQL_TYPE_DECIMAL, Cond::Any, ftFMTBcd, ValueKind::Decimal, "decimal"},
    {MYSQL_TYPE_FLOAT, Cond::Any, ftSingle, ValueKind::Double, "float"},
    {MYSQL_TYPE_DOUBLE, Cond::Any, ftFloat, ValueKind::Double, "double"},
    {MYSQL_TYPE_YEAR, Cond::Any, ftSmallint, ValueKind::Int, "year"},
    {MYSQL_TYPE_DATE, Cond::Any, ftDate, ValueKind::Date, "date"},
    {MYSQL_TYPE_NEWDATE, Cond::Any, ftDate, ValueKind::Date, "date"},
    {MYSQL_TYPE_TIME, Cond::Any, ftTime, ValueKind::Time, "time"},
    {MYSQL_TYPE_DATETIME, Cond::Any, ftDateTime, ValueKind::DateTime, "datetime"},
    {MYSQL_TYPE_TIMESTAMP, Cond::Any, ftTimeStamp, ValueKind::DateTime, "timestamp"},
    {MYSQL_TYPE_STRING, Cond::Binary, ftBytes, ValueKind::Binary, "binary"},
    {MYSQL_TYPE_STRING, Cond::Uuid, ftGuid, ValueKind::Text, "uuid"},
    {MYSQL_TYPE_STRING, Cond::EnumSetSingle, ftString, ValueKind::Text, "enum"},
    {MYSQL_TYPE_STRING, Cond::EnumSetMulti, ftWideString, ValueKind::Text, "enum"},
    {MYSQL_TYPE_STRING, Cond::SingleByte, ftFixedChar, ValueKind::Text, "char"},
    {MYSQL_TYPE_STRING, Cond::Any, ftFixedWideChar, ValueKind::Text, "char"},
    {MYSQL_TYPE_ENUM, Cond::SingleByte, ftString, ValueKind::Text, "enum"},
    {MYSQL_TYPE_ENUM, Cond::Any, ftWideString, ValueKind::Text, "enum"},
    {MYSQL_TYPE_SET, Cond::SingleByte, ftString, ValueKind::Text, "set"},
    {MYSQL_TYPE_SET, Cond::Any, ftWideString, ValueKind::Text, "set"},
    {MYSQL_TYPE_VAR_STRING, Cond::Binary, ftVarBytes, ValueKind::Binary, "varbinary"},
    {MYSQL_TYPE_VAR_STRING, Cond::SingleByte, ftString, ValueKind::Text, "varchar"},
    {MYSQL_TYPE_VAR_STRING, Cond::Any, ftWideString, ValueKind::Text, "varchar"},
    {MYSQL_TYPE_VARCHAR, Cond::Binary, ftVarBytes, ValueKind::Binary, "varbinary"},
    {MYSQL_TYPE_VARCHAR, Cond::SingleByte, ftString, ValueKind::Text, "varchar"},
    {MYSQL_TYPE_VARCHAR, Cond::Any, ftWideString, ValueKind::Text, "varchar"},
    {MYSQL_TYPE_TINY_BLOB, Cond::Binary, ftBlob, ValueKind::Binary, "tinyblob"},
    {MYSQL_TYPE_TINY_BLOB, Cond::SingleByte, ftMemo, ValueKind::Text, "tinytext"},
    {MYSQL_TYPE_TINY_BLOB, Cond::Any, ftWideMemo, ValueKind::Text, "tinytext"},
    {MYSQL_TYPE_BLOB, Cond::Binary, ftBlob, ValueKind::Binary, "blob"},
    {MYSQL_TYPE_BLOB, Cond::SingleByte, ftMemo, ValueKind::Text, "text"},
    {MYSQL_TYPE_BLOB, Cond::Any, ftWideMemo, ValueKind::Text, "text"},
    {MYSQL_TYPE_MEDIUM_BLOB, Cond::Binary, ftBlob, ValueKind::Binary, "mediumblob"},
    {MYSQL_TYPE_MEDIUM_BLOB, Cond::SingleByte, ftMemo, ValueKind::Text, "mediumtext"},
    {MYSQL_TYPE_MEDIUM_BLOB, Cond::Any, ftWideMemo, ValueKind::Text, "mediumtext"},
    {MYSQL_TYPE_LONG_BLOB, Cond::Binary, ftBlob, ValueKind::Binary, "longblob"},
    {MYSQL_TYPE_LONG_BLOB, Cond::SingleByte, ftMemo, ValueKind::Text, "longtext"},
    {MYSQL_TYPE_LONG_BLOB, Cond::Any, ftWideMemo, ValueKind::Text, "longtext"},
    {MYSQL_TYPE_JSON, Cond::Any, ftWideMemo, ValueKind::Text, "json"},
    {MYSQL_TYPE_GEOMETRY, Cond::Any, ftBlob, ValueKind::Binary, "geometry"},
    {MYSQL_TYPE_NULL, Cond::Any, ftWideString, ValueKind::Text, "null"},
};

constexpr unsigned kBinaryCharset = 63;

unsigned bytesPerChar(unsigned charsetNr)
{
    const MARIADB_CHARSET_INFO* cs = mariadb_get_charset_by_nr(charsetNr);
    return cs && cs->char_maxlen > 0 ? cs->char_maxlen : 1;
}

QString attribute(const MYSQL_FIELD& f, mariadb_field_attr_t which)
{
    MARIADB_CONST_STRING s{nullptr, 0};
    if (mariadb_field_attr(&s, &f, which) == 0 && s.str)
        return QString::fromUtf8(s.str, qsizetype(s.length));
    return {};
}

bool matches(Cond c, const MYSQL_FIELD& f, const QString& dataTypeName)
{
    const bool isUnsigned = f.flags & UNSIGNED_FLAG;
    const bool binary = f.charsetnr == kBinaryCharset;
    const bool enumOrSet = f.flags & (ENUM_FLAG | SET_FLAG);
    switch (c) {
    case Cond::Any: return true;
    case Cond::Signed: return !isUnsigned;
    case Cond::Unsigned: return isUnsigned;
    case Cond::SignedAutoInc: return !isUnsigned && (f.flags & AUTO_INCREMENT_FLAG);
    case Cond::Bit1: return f.length == 1;
    case Cond::BitUpTo63: return f.length <= 63;
    case Cond::PrecisionUpTo18: {
        long precision = long(f.length) - (f.decimals > 0 ? 1 : 0) - (isUnsigned ? 0 : 1);
        return precision <= 18;
    }
    case Cond::Binary: return binary;
    case Cond::Uuid: return dataTypeName.compare(QLatin1String("uuid"), Qt::CaseInsensitive) == 0;
    case Cond::EnumSetSingle: return enumOrSet && bytesPerChar(f.charsetnr) == 1;
    case Cond::EnumSetMulti: return enumOrSet;
    case Cond::SingleByte: return !binary && bytesPerChar(f.charsetnr) == 1;
    case Cond::MultiByte: return !binary && bytesPerChar(f.charsetnr) > 1;
    }
    return false;
}

// One decoder per character set and thread: opening one is far dearer than
// decoding a value.
QString decodeText(unsigned charsetNr, const char* data, unsigned long length)
{
    const MARIADB_CHARSET_INFO* cs = mariadb_get_charset_by_nr(charsetNr);
    const QByteArrayView bytes(data, qsizetype(length));
    const char* encoding = cs && cs->encoding ? cs->encoding : "UTF-8";
    const QLatin1String enc(encoding);
    if (enc == QLatin1String("UTF-8") || enc == QLatin1String("ASCII"))
        return fromUtf8Value(bytes);
    if (enc == QLatin1String("CP1250"))
        return fromCp1250(bytes.toByteArray());
    thread_local std::unordered_map<unsigned, std::unique_ptr<QStringDecoder>> decoders;
    auto& d = decoders[charsetNr];
    if (!d) {
        // MySQL's latin1 is Windows-1252 (the euro sign is 0x80).
        const char* name = enc == QLatin1String("LATIN1") ? "windows-1252" : encoding;
        // A leading U+FEFF belongs to the value, not to a byte-order mark.
        d = std::make_unique<QStringDecoder>(name, QStringConverter::Flag::ConvertInitialBom);
        if (!d->isValid())
            d = std::make_unique<QStringDecoder>(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    }
    d->resetState();
    return d->decode(bytes);
}

// The decimal number in s[from, from + count); -1 when a character is not a digit.
int digits(const char* s, unsigned long n, unsigned long from, unsigned long count)
{
    if (from + count > n)
        return -1;
    int v = 0;
    for (unsigned long i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

QDate parseDate(const char* s, unsigned long n, bool* zero)
{
    // "YYYY-MM-DD"
    *zero = false;
    int y = digits(s, n, 0, 4), m = digits(s, n, 5, 2), d = digits(s, n, 8, 2);
    if (y == 0 || m == 0 || d == 0) {
        *zero = true;
        return {};
    }
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

// "HH:MM:SS[.ffffff]" within a day; false for anything else (negative or beyond
// 23:59:59, which MySQL's TIME allows).
bool parseTime(const char* s, unsigned long n, TimeOfDay* out)
{
    if (n < 8 || s[2] != ':' || s[5] != ':')
        return false;
    int h = digits(s, n, 0, 2), mi = digits(s, n, 3, 2), sec = digits(s, n, 6, 2), us = 0;
    if (n > 8) {
        if (s[8] != '.' || n > 15)
            return false;
        for (unsigned long i = 9, scale = 100000; i < 15; ++i, scale /= 10) {
            if (i < n && (s[i] < '0' || s[i] > '9'))
                return false;
            us += i < n ? (s[i] - '0') * int(scale) : 0;
        }
    }
    if (h < 0 || mi < 0 || sec < 0 || h > 23 || mi > 59 || sec > 59)
        return false;
    *out = TimeOfDay::of(h, mi, sec, us);
    return true;
}

} // namespace

ColumnInfo describeColumn(const MYSQL_FIELD& f)
{
    ColumnInfo c;
    c.charsetNr = f.charsetnr;
    const QString dataTypeName = attribute(f, MARIADB_FIELD_ATTR_DATA_TYPE_NAME);
    const QString formatName = attribute(f, MARIADB_FIELD_ATTR_FORMAT_NAME);
    const Rule* rule = nullptr;
    for (const Rule& r : kRules) {
        if (r.native == f.type && matches(r.cond, f, dataTypeName)) {
            rule = &r;
            break;
        }
    }
    c.def.name = QString::fromUtf8(f.name, f.name_length);
    c.def.required = f.flags & NOT_NULL_FLAG;
    c.def.primaryKey = f.flags & PRI_KEY_FLAG;
    // A column of a table carries NO_DEFAULT_VALUE_FLAG when it has no DEFAULT.
    c.def.hasDefault = !(f.flags & NO_DEFAULT_VALUE_FLAG) || (f.flags & AUTO_INCREMENT_FLAG);
    if (!rule) {
        // A type this table does not know (a newer server): its text form.
        c.def.type = ftWideMemo;
        c.kind = ValueKind::Text;
        c.def.nativeType = QStringLiteral("type %1").arg(int(f.type));
        return c;
    }
    c.def.type = rule->type;
    c.kind = rule->kind;
    QString native = QLatin1String(rule->name);
    const bool isUnsigned = f.flags & UNSIGNED_FLAG;
    switch (rule->kind) {
    case ValueKind::Decimal:
        c.def.scale = int(f.decimals);
        c.def.precision = int(f.length) - (f.decimals > 0 ? 1 : 0) - (isUnsigned ? 0 : 1);
        native = QStringLiteral("decimal(%1,%2)").arg(c.def.precision).arg(c.def.scale);
        if (isUnsigned)
            native += QStringLiteral(" unsigned");
        break;
    case ValueKind::UInt64:
        c.def.precision = 20;
        break;
    case ValueKind::BitInt:
    case ValueKind::Bool:
        if (rule->type == ftFMTBcd)
            c.def.precision = 20;
        native = QStringLiteral("bit(%1)").arg(f.length);
        break;
    case ValueKind::Text:
        if (rule->type != ftMemo && rule->type != ftWideMemo && f.type != MYSQL_TYPE_NULL) {
            c.def.size = int(f.length / bytesPerChar(f.charsetnr));
            if (rule->type != ftGuid && f.type != MYSQL_TYPE_ENUM && f.type != MYSQL_TYPE_SET && !(f.flags & (ENUM_FLAG | SET_FLAG)))
                native += QStringLiteral("(%1)").arg(c.def.size);
        }
        if (f.flags & ENUM_FLAG)
            native = QStringLiteral("enum");
        else if (f.flags & SET_FLAG)
            native = QStringLiteral("set");
        if (!dataTypeName.isEmpty())
            native = dataTypeName;
        else if (formatName.compare(QLatin1String("json"), Qt::CaseInsensitive) == 0)
            native = QStringLiteral("json");
        break;
    case ValueKind::Binary:
        if (rule->type == ftBytes || rule->type == ftVarBytes) {
            c.def.size = int(f.length);
            native += QStringLiteral("(%1)").arg(c.def.size);
        }
        break;
    default:
        break;
    }
    if (!c.def.precision && (rule->type == ftBCD || rule->type == ftFMTBcd))
        c.def.precision = 20;
    c.def.nativeType = native;
    return c;
}

Value columnValue(const ColumnInfo& c, const char* data, unsigned long n)
{
    const QByteArrayView v(data, qsizetype(n));
    switch (c.kind) {
    case ValueKind::Int:
        return Value(qint64(v.toLongLong()));
    case ValueKind::UInt64:
        return Value::fromDecimalText(QString::fromLatin1(v));
    case ValueKind::Bool:
    case ValueKind::BitInt: {
        // BIT values arrive as big-endian bytes.
        quint64 bits = 0;
        for (unsigned long i = 0; i < n; ++i)
            bits = (bits << 8) | quint8(data[i]);
        if (c.kind == ValueKind::Bool)
            return Value(bits != 0);
        if (c.def.type == ftFMTBcd)
            return Value::fromDecimalText(QString::number(bits));
        return Value(qint64(bits));
    }
    case ValueKind::Double:
        return Value(v.toDouble());
    case ValueKind::Decimal:
        return Value::fromDecimalText(QString::fromLatin1(v));
    case ValueKind::Text:
        return Value(decodeText(c.charsetNr, data, n));
    case ValueKind::Binary:
        return Value(QByteArray(data, qsizetype(n)));
    case ValueKind::Date: {
        bool zero = false;
        QDate d = parseDate(data, n, &zero);
        if (zero)
            return {};
        return d.isValid() ? Value(d) : Value(QString::fromLatin1(v));
    }
    case ValueKind::Time: {
        TimeOfDay t;
        // TIME spans -838:59:59 to 838:59:59; a duration beyond a day stays text,
        // so that it is reported when stored, never silently cut.
        return parseTime(data, n, &t) ? Value(t) : Value(QString::fromLatin1(v));
    }
    case ValueKind::DateTime: {
        bool zero = false;
        QDate d = parseDate(data, n, &zero);
        if (zero)
            return {};
        TimeOfDay t;
        if (!d.isValid() || (n > 11 && !parseTime(data + 11, n - 11, &t)) || (n != 10 && n <= 11))
            return Value(QString::fromLatin1(v));
        return Value(Timestamp::naive(d, t));
    }
    }
    return {};
}

} // namespace movaro::db::mysql
