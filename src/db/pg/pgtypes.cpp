#include "db/pg/pgtypes.h"
#include "db/codepage.h"
#include "db/dberror.h"
#include <cmath>
#include <limits>

namespace movaro::db::pg {

// Type codes of PostgreSQL result columns, keyed on the type OID (the built-in
// types' fixed numbers) and, where it matters, the type modifier (numeric
// precision, character length) and the database's encoding. "single-byte" means a
// database encoding of one byte per character (LATIN1..10, WIN125x, KOI8,
// SQL_ASCII, ...); the connection itself always talks UTF8.
//
//   native type                       condition        type code          value
//   -------------------------------   --------------   ----------------   --------------------
//   boolean                                            ftBoolean          Boolean
//   smallint                                           ftSmallint         integer
//   integer (serial too)                               ftInteger          integer
//   bigint (bigserial too)                             ftLargeint         integer
//   oid, xid, cid                                      ftLongWord         integer
//   numeric(p,s)                      p <= 18          ftBCD              decimal
//   numeric(p,s), numeric             p > 18 or none   ftFMTBcd           decimal
//   real                                               ftSingle           double
//   double precision                                   ftFloat            double
//   money                                              ftCurrency         currency
//   character(n)                      single-byte      ftFixedChar        text
//   character(n)                      Unicode          ftFixedWideChar    text
//   character varying(n), name        single-byte      ftString           text
//   character varying(n), name        Unicode          ftWideString       text
//   text                              single-byte      ftMemo             text
//   text                              Unicode          ftWideMemo         text
//   "char"                                             ftFixedChar (1)    text
//   bytea                                              ftBlob             binary
//   date                                               ftDate             date
//   time                                               ftTime             time
//   time with time zone                                ftTime             time (offset dropped)
//   timestamp                                          ftTimeStamp        date-time
//   timestamp with time zone                           ftTimeStampOffset  date-time with offset
//   interval                                           ftWideString       text ("1 day 02:00:00")
//   uuid                                               ftGuid (36)        text
//   bit(1)                                             ftBoolean          Boolean
//   bit(n), bit varying(n)                             ftString           text ("0101")
//   json, jsonb, xml, jsonpath                         ftWideMemo         text
//   inet, cidr, macaddr, geometric                     ftWideString       text
//   arrays and every other type                        ftWideMemo         text ("{1,2,3}")
//
// serial columns are integers with a default; they report ftInteger like any
// integer, since a result column does not tell its default. Values that have no
// Value form (the dates "infinity", "-infinity", numeric "NaN") arrive as text and
// are reported when they are stored somewhere that cannot take them.

namespace {

// Built-in type OIDs (pg_type.dat); fixed across server versions.
enum Oid_ : Oid {
    BOOLOID = 16, BYTEAOID = 17, CHAROID = 18, NAMEOID = 19, INT8OID = 20, INT2OID = 21, INT4OID = 23, TEXTOID = 25,
    OIDOID = 26, XIDOID = 28, CIDOID = 29, JSONOID = 114, XMLOID = 142, POINTOID = 600, LSEGOID = 601, PATHOID = 602,
    BOXOID = 603, POLYGONOID = 604, LINEOID = 628, CIDROID = 650, FLOAT4OID = 700, FLOAT8OID = 701, UNKNOWNOID = 705,
    CIRCLEOID = 718, MACADDR8OID = 774, MONEYOID = 790, MACADDROID = 829, INETOID = 869, BPCHAROID = 1042,
    VARCHAROID = 1043, DATEOID = 1082, TIMEOID = 1083, TIMESTAMPOID = 1114, TIMESTAMPTZOID = 1184, INTERVALOID = 1186,
    TIMETZOID = 1266, BITOID = 1560, VARBITOID = 1562, NUMERICOID = 1700, UUIDOID = 2950, JSONBOID = 3802,
    JSONPATHOID = 4072,
};

enum class Flavour { Any, SingleByte, Unicode, Bit1, PrecisionUpTo18 };

struct Rule {
    Oid oid;
    Flavour flavour;
    int type;
    ValueKind kind;
    const char* name;
};

const Rule kRules[] = {
    {BOOLOID, Flavour::Any, ftBoolean, ValueKind::Bool, "boolean"},
    {INT2OID, Flavour::Any, ftSmallint, ValueKind::Int, "smallint"},
    {INT4OID, Flavour::Any, ftInteger, ValueKind::Int, "integer"},
    {INT8OID, Flavour::Any, ftLargeint, ValueKind::Int, "bigint"},
    {OIDOID, Flavour::Any, ftLongWord, ValueKind::Int, "oid"},
    {XIDOID, Flavour::Any, ftLongWord, ValueKind::Int, "xid"},
    {CIDOID, Flavour::Any, ftLongWord, ValueKind::Int, "cid"},
    {NUMERICOID, Flavour::PrecisionUpTo18, ftBCD, ValueKind::Decimal, "numeric"},
    {NUMERICOID, Flavour::Any, ftFMTBcd, ValueKind::Decimal, "numeric"},
    {FLOAT4OID, Flavour::Any, ftSingle, ValueKind::Double, "real"},
    {FLOAT8OID, Flavour::Any, ftFloat, ValueKind::Double, "double precision"},
    {MONEYOID, Flavour::Any, ftCurrency, ValueKind::Money, "money"},
    {BPCHAROID, Flavour::SingleByte, ftFixedChar, ValueKind::Text, "character"},
    {BPCHAROID, Flavour::Any, ftFixedWideChar, ValueKind::Text, "character"},
    {VARCHAROID, Flavour::SingleByte, ftString, ValueKind::Text, "character varying"},
    {VARCHAROID, Flavour::Any, ftWideString, ValueKind::Text, "character varying"},
    {NAMEOID, Flavour::SingleByte, ftString, ValueKind::Text, "name"},
    {NAMEOID, Flavour::Any, ftWideString, ValueKind::Text, "name"},
    {TEXTOID, Flavour::SingleByte, ftMemo, ValueKind::Text, "text"},
    {TEXTOID, Flavour::Any, ftWideMemo, ValueKind::Text, "text"},
    {CHAROID, Flavour::Any, ftFixedChar, ValueKind::Text, "\"char\""},
    {BYTEAOID, Flavour::Any, ftBlob, ValueKind::Bytea, "bytea"},
    {DATEOID, Flavour::Any, ftDate, ValueKind::Date, "date"},
    {TIMEOID, Flavour::Any, ftTime, ValueKind::Time, "time"},
    {TIMETZOID, Flavour::Any, ftTime, ValueKind::TimeTz, "time with time zone"},
    {TIMESTAMPOID, Flavour::Any, ftTimeStamp, ValueKind::Timestamp, "timestamp"},
    {TIMESTAMPTZOID, Flavour::Any, ftTimeStampOffset, ValueKind::TimestampTz, "timestamp with time zone"},
    {INTERVALOID, Flavour::Any, ftWideString, ValueKind::Text, "interval"},
    {UUIDOID, Flavour::Any, ftGuid, ValueKind::Text, "uuid"},
    {BITOID, Flavour::Bit1, ftBoolean, ValueKind::Bool, "bit"},
    {BITOID, Flavour::Any, ftString, ValueKind::Text, "bit"},
    {VARBITOID, Flavour::Any, ftString, ValueKind::Text, "bit varying"},
    {JSONOID, Flavour::Any, ftWideMemo, ValueKind::Text, "json"},
    {JSONBOID, Flavour::Any, ftWideMemo, ValueKind::Text, "jsonb"},
    {XMLOID, Flavour::Any, ftWideMemo, ValueKind::Text, "xml"},
    {JSONPATHOID, Flavour::Any, ftWideMemo, ValueKind::Text, "jsonpath"},
    {INETOID, Flavour::Any, ftWideString, ValueKind::Text, "inet"},
    {CIDROID, Flavour::Any, ftWideString, ValueKind::Text, "cidr"},
    {MACADDROID, Flavour::Any, ftWideString, ValueKind::Text, "macaddr"},
    {MACADDR8OID, Flavour::Any, ftWideString, ValueKind::Text, "macaddr8"},
    {POINTOID, Flavour::Any, ftWideString, ValueKind::Text, "point"},
    {LSEGOID, Flavour::Any, ftWideString, ValueKind::Text, "lseg"},
    {PATHOID, Flavour::Any, ftWideString, ValueKind::Text, "path"},
    {BOXOID, Flavour::Any, ftWideString, ValueKind::Text, "box"},
    {POLYGONOID, Flavour::Any, ftWideString, ValueKind::Text, "polygon"},
    {LINEOID, Flavour::Any, ftWideString, ValueKind::Text, "line"},
    {CIRCLEOID, Flavour::Any, ftWideString, ValueKind::Text, "circle"},
    {UNKNOWNOID, Flavour::Any, ftWideString, ValueKind::Text, "unknown"},
};

// numeric's modifier is ((precision << 16) | scale) + 4; -1 when unconstrained.
int numericPrecision(int typmod) { return typmod >= 4 ? ((typmod - 4) >> 16) & 0xffff : 0; }
int numericScale(int typmod) { return typmod >= 4 ? (typmod - 4) & 0xffff : 0; }

bool matches(Flavour f, int typmod, bool singleByte)
{
    switch (f) {
    case Flavour::Any: return true;
    case Flavour::SingleByte: return singleByte;
    case Flavour::Unicode: return !singleByte;
    case Flavour::Bit1: return typmod == 1;
    case Flavour::PrecisionUpTo18: {
        int p = numericPrecision(typmod);
        return p > 0 && p <= 18;
    }
    }
    return false;
}

int digits(const char* s, int n, int from, int count)
{
    if (from + count > n)
        return -1;
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// "HH:MM:SS[.ffffff]" at s; `end` receives the index after it.
bool parseTime(const char* s, int n, int* end, TimeOfDay* out)
{
    int h = digits(s, n, 0, 2), mi = digits(s, n, 3, 2), sec = digits(s, n, 6, 2), us = 0;
    int i = 8;
    if (i < n && s[i] == '.') {
        int scale = 100000;
        for (++i; i < n && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10)
            us += (s[i] - '0') * scale;
    }
    *end = i;
    if (h < 0 || mi < 0 || sec < 0 || n < 8 || s[2] != ':' || s[5] != ':' || mi > 59 || sec > 59)
        return false;
    // 24:00:00 is a valid PostgreSQL time; the day's last microsecond is the
    // closest a time of day comes.
    if (h == 24 && mi == 0 && sec == 0 && us == 0)
        *out = TimeOfDay{TimeOfDay::kUsecPerDay - 1};
    else if (h > 23)
        return false;
    else
        *out = TimeOfDay::of(h, mi, sec, us);
    return true;
}

// "+02", "-05:30", "+05:30:15" at s; seconds east of UTC.
bool parseOffset(const char* s, int n, int* seconds)
{
    if (n < 3 || (s[0] != '+' && s[0] != '-'))
        return false;
    int h = digits(s, n, 1, 2), m = n >= 6 ? digits(s, n, 4, 2) : 0, sec = n >= 9 ? digits(s, n, 7, 2) : 0;
    if (h < 0 || m < 0 || sec < 0)
        return false;
    *seconds = (h * 3600 + m * 60 + sec) * (s[0] == '-' ? -1 : 1);
    return true;
}

// "YYYY-MM-DD[ BC]" (years may have more than four digits).
QDate parseDate(const char* s, int n, int* end)
{
    int i = 0, y = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9')
        y = y * 10 + (s[i++] - '0');
    if (i < 4 || i + 6 > n || s[i] != '-' || s[i + 3] != '-')
        return {};
    int m = digits(s, n, i + 1, 2), d = digits(s, n, i + 4, 2);
    *end = i + 6;
    if (m < 0 || d < 0)
        return {};
    const bool bc = n >= 3 && QByteArrayView(s + n - 3, 3) == QByteArrayView(" BC");
    // Year 1 BC is year 0 astronomically; QDate has no year 0 and counts 1 BC as -1.
    return QDate(bc ? -y : y, m, d);
}

// PostgreSQL writes years before 1 as "0044-03-15 BC" (1 BC is year 0 astronomically,
// QDate's year -1).
QByteArray dateText(QDate d)
{
    if (d.year() < 0)
        return QByteArray::number(-d.year()).rightJustified(4, '0') + d.toString(QStringLiteral("-MM-dd")).toLatin1() + " BC";
    return d.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
}

} // namespace

bool isSingleByteEncoding(const QByteArray& e)
{
    const QByteArray u = e.toUpper();
    return u == "SQL_ASCII" || u.startsWith("LATIN") || u.startsWith("WIN") || u.startsWith("KOI8")
           || u.startsWith("ISO_8859");
}

ColumnInfo describeColumn(const PGresult* result, int column, bool singleByte)
{
    ColumnInfo c;
    const Oid oid = PQftype(result, column);
    const int typmod = PQfmod(result, column);
    c.def.name = QString::fromUtf8(PQfname(result, column));
    const Rule* rule = nullptr;
    for (const Rule& r : kRules) {
        if (r.oid == oid && matches(r.flavour, typmod, singleByte)) {
            rule = &r;
            break;
        }
    }
    if (!rule) {
        c.def.type = singleByte ? ftMemo : ftWideMemo;
        c.kind = ValueKind::Text;
        c.def.nativeType = QStringLiteral("oid %1").arg(oid);
        return c;
    }
    c.def.type = rule->type;
    c.kind = rule->kind;
    QString native = QLatin1String(rule->name);
    switch (oid) {
    case NUMERICOID:
        c.def.precision = numericPrecision(typmod);
        c.def.scale = numericScale(typmod);
        if (c.def.precision)
            native += QStringLiteral("(%1,%2)").arg(c.def.precision).arg(c.def.scale);
        else
            c.def.precision = 38;  // unconstrained: up to 1000 digits, exact as text
        break;
    case BPCHAROID:
    case VARCHAROID:
        // Length modifier: characters + 4; -1 without a length.
        if (typmod >= 4) {
            c.def.size = typmod - 4;
            native += QStringLiteral("(%1)").arg(c.def.size);
        }
        break;
    case NAMEOID: c.def.size = 63; break;
    case CHAROID: c.def.size = 1; break;
    case UUIDOID: c.def.size = 36; break;
    case BITOID:
    case VARBITOID:
        if (typmod > 0) {
            c.def.size = typmod;
            native += QStringLiteral("(%1)").arg(typmod);
        }
        break;
    default: break;
    }
    c.def.nativeType = native;
    return c;
}

Value columnValue(const ColumnInfo& c, const char* s, int n)
{
    const QByteArrayView v(s, n);
    switch (c.kind) {
    case ValueKind::Int: return Value(qint64(v.toLongLong()));
    case ValueKind::Bool: return Value(n > 0 && (s[0] == 't' || s[0] == '1'));
    case ValueKind::Double:
        if (v == "NaN")
            return Value(std::numeric_limits<double>::quiet_NaN());
        if (v == "Infinity")
            return Value(std::numeric_limits<double>::infinity());
        if (v == "-Infinity")
            return Value(-std::numeric_limits<double>::infinity());
        return Value(v.toDouble());
    case ValueKind::Decimal: return Value::fromDecimalText(QString::fromLatin1(v));
    case ValueKind::Money: {
        // lc_monetary C: "$1,234.56", "-$1,234.56".
        QString t = QString::fromLatin1(v);
        t.remove(QLatin1Char('$')).remove(QLatin1Char(','));
        Currency cur;
        if (Currency::fromText(t, &cur))
            return Value(cur);
        return Value(QString::fromLatin1(v));
    }
    case ValueKind::Text: return Value(fromUtf8Value(v));
    case ValueKind::Bytea: {
        // Hex output ("\x0102ff"), the default since PostgreSQL 9.0.
        if (n >= 2 && s[0] == '\\' && s[1] == 'x')
            return Value(QByteArray::fromHex(QByteArray(s + 2, n - 2)));
        return Value(QByteArray(s, n));
    }
    case ValueKind::Date: {
        int end = 0;
        QDate d = parseDate(s, n, &end);
        return d.isValid() ? Value(d) : Value(QString::fromLatin1(v));
    }
    case ValueKind::Time:
    case ValueKind::TimeTz: {
        int end = 0;
        TimeOfDay t;
        return parseTime(s, n, &end, &t) ? Value(t) : Value(QString::fromLatin1(v));
    }
    case ValueKind::Timestamp:
    case ValueKind::TimestampTz: {
        int end = 0;
        QDate d = parseDate(s, n, &end);
        if (!d.isValid() || end >= n || s[end] != ' ')
            return Value(QString::fromLatin1(v));
        int timeEnd = 0;
        TimeOfDay t;
        if (!parseTime(s + end + 1, n - end - 1, &timeEnd, &t))
            return Value(QString::fromLatin1(v));
        if (c.kind == ValueKind::Timestamp)
            return Value(Timestamp::naive(d, t));
        int offset = 0;
        const char* z = s + end + 1 + timeEnd;
        if (!parseOffset(z, int(s + n - z), &offset))
            return Value(QString::fromLatin1(v));
        return Value(Timestamp::withOffset(d, t, offset));
    }
    }
    return {};
}

QByteArray sendText(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Bool: return v.toBool() ? QByteArray("1") : QByteArray("0");
    case Value::Kind::Double: {
        double d = v.toDouble();
        if (std::isnan(d))
            return "NaN";
        if (std::isinf(d))
            return d > 0 ? "Infinity" : "-Infinity";
        return Value::doubleText(d).toLatin1();
    }
    case Value::Kind::Binary: return "\\x" + v.toBytes().toHex();
    case Value::Kind::Date: return dateText(v.toDate());
    case Value::Kind::Time: return v.toTimeOfDay().toText().toLatin1();
    case Value::Kind::DateTime: {
        const Timestamp ts = v.toTimestamp();
        if (ts.date.year() >= 1)
            return ts.toText().toLatin1();
        QByteArray t = ts.toText().toLatin1();
        return dateText(ts.date) + t.mid(t.indexOf(' ', 1));
    }
    default: {
        const QString t = v.toText();
        if (t.contains(QChar(0)))
            throw DbError(QStringLiteral("PostgreSQL cannot store text that holds the character U+0000: '%1'")
                              .arg(QString(t).replace(QChar(0), QStringLiteral("\\0")).left(60)));
        return t.toUtf8();
    }
    }
}

} // namespace movaro::db::pg
