/*
 * Converts a Value between its kinds, both for the typed reads and for convertedTo(), which maps a
 * field type code onto one of those reads plus a range or precision step. Decimal text goes
 * through normaliseDecimal(): an ASCII fast path first, then exponent expansion, then a regular
 * expression, so every accepted number comes out as plain canonical text. Currency keeps
 * ten-thousandths in a 64-bit integer and is parsed from that text, rounding at the fifth decimal.
 * Date-times map to and from OLE day numbers counted from kZeroDate, which is also what NULL reads
 * as. Every failed conversion ends in cannot(), which throws DbError.
 */
#include "db/value.h"
#include "db/codepage.h"
#include "db/dberror.h"
#include "db/fieldtype.h"
#include <QRegularExpression>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <limits>

namespace movaro::db {

namespace {

// Day 0 of the OLE day numbers below, and the date a NULL or a time alone reads as.
const QDate kZeroDate(1899, 12, 30);

// Throws DbError with the value's text and the target kind; being noreturn lets the switch cases
// below end in it without a return.
[[noreturn]] void cannot(const Value& v, const char* target)
{
    throw DbError(QStringLiteral("'%1' is not a valid %2 value").arg(v.toText(), QLatin1String(target)));
}

// Normalises a decimal number's text: optional sign, digits, optional point and
// digits. Returns false when it is not one. "+1.50" -> "1.50", ".5" -> "0.5".
// The common shape, "-123.45" in ASCII, without the regular expression below:
// a transfer normalises one such value per row and column.
bool normaliseDecimalFast(QStringView t, QString* out)
{
    // Trace of "-007.50": neg is set, the integer digits span "007" and the fraction "50", the
    // leading zeros drop to "7", and the result is "-7.50".
    qsizetype i = 0;
    const qsizetype n = t.size();
    const bool neg = n > 0 && t[0] == QLatin1Char('-');
    if (n > 0 && (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')))
        ++i;
    const qsizetype intStart = i;
    // Only ASCII digits count here; any other digit fails the fast path and is left to the slower
    // forms.
    while (i < n && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
        ++i;
    qsizetype intEnd = i, fracStart = i, fracEnd = i;
    if (i < n && t[i] == QLatin1Char('.')) {
        fracStart = ++i;
        while (i < n && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
            ++i;
        fracEnd = i;
    }
    // Rejects anything left over (an inner space, a second point, an exponent) and a number with
    // no digit on either side of the point, such as "", "-" or ".".
    if (i != n || (intEnd == intStart && fracEnd == fracStart))
        return false;
    qsizetype lead = intStart;
    // Leading zeros go but the last integer digit stays, so "000" gives "0".
    while (intEnd - lead > 1 && t[lead] == QLatin1Char('0'))
        ++lead;
    QString r;
    r.reserve(n + 2);
    bool nonZero = false;
    // With no integer digits, as in ".5", a "0" is put before the point.
    if (intEnd == intStart) {
        r += QLatin1Char('0');
    } else {
        r += t.sliced(lead, intEnd - lead);
    }
    // A point with no digits after it is dropped: "5." gives "5".
    if (fracEnd > fracStart) {
        r += QLatin1Char('.');
        r += t.sliced(fracStart, fracEnd - fracStart);
    }
    // The minus sign is kept only for a nonzero value, so "-0.00" gives "0.00"; trailing fraction
    // zeros stay, as they are the scale.
    for (QChar c : std::as_const(r))
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            nonZero = true;
    if (neg && nonZero)
        r.prepend(QLatin1Char('-'));
    *out = r;
    return true;
}

bool expandExponent(QStringView t, QString* out);

// Trims the text, then tries the plain form. Next it tries the exponent form: "1.5e2" becomes
// "150" and goes through the fast path. The regular expression comes last.
bool normaliseDecimal(QString t, QString* out)
{
    t = t.trimmed();
    if (normaliseDecimalFast(t, out))
        return true;
    if (QString plain; expandExponent(t, &plain))
        return normaliseDecimalFast(plain, out);
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    auto m = re.match(t);
    if (!m.hasMatch())
        return false;
    // Applies the fast path's rules to the captured groups: at least one digit, leading zeros
    // dropped but one kept, "0" for an empty integer part, and no minus on zero.
    QString intPart = m.captured(2), frac = m.captured(3);
    if (intPart.isEmpty() && frac.isEmpty())
        return false;
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    QString r = intPart;
    if (!frac.isEmpty())
        r += QLatin1Char('.') + frac;
    bool zero = !r.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (m.captured(1) == QLatin1String("-") && !zero)
        r.prepend(QLatin1Char('-'));
    *out = r;
    return true;
}

double toOleDays(const Timestamp& ts)
{
    // Whole days from kZeroDate plus the time of day as a fraction; only the date and the
    // wall-clock time are read. The day after the origin at 06:00 gives 1.25, and the day before
    // it at 12:00 gives -1.5.
    qint64 days = kZeroDate.daysTo(ts.date);
    double frac = double(ts.time.usec) / double(TimeOfDay::kUsecPerDay);
    // Before the origin the fraction counts away from it, as the OLE date does.
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

Timestamp fromOleDays(double v)
{
    // Inverse of toOleDays(): the part cut toward zero is the day and the absolute fraction is the
    // time, so -1.5 is the day before the origin at 12:00. A fraction that rounds to a full day of
    // microseconds is held at the day's last microsecond.
    double whole = std::trunc(v);
    double frac = std::fabs(v - whole);
    qint64 us = qint64(std::llround(frac * double(TimeOfDay::kUsecPerDay)));
    if (us >= TimeOfDay::kUsecPerDay)
        us = TimeOfDay::kUsecPerDay - 1;
    return Timestamp::naive(kZeroDate.addDays(qint64(whole)), TimeOfDay{us});
}

// A number in exponent form ("1.0e-10", "-2.5E+3") as plain decimal text, exactly:
// the point moves, no digit changes. False when the text is not such a number.
bool expandExponent(QStringView t, QString* out)
{
    // The exponent follows the first 'e' or 'E'; an 'e' at the start or at the end means the text
    // is not such a number.
    qsizetype e = t.indexOf(u'e', 0, Qt::CaseInsensitive);
    if (e <= 0 || e + 1 >= t.size())
        return false;
    bool ok = false;
    const int exp = t.sliced(e + 1).toInt(&ok);
    // Bounding the exponent bounds the zeros padded in below.
    if (!ok || exp > 100000 || exp < -100000)
        return false;
    QStringView mant = t.first(e);
    QString sign;
    if (mant.startsWith(u'-') || mant.startsWith(u'+')) {
        if (mant[0] == u'-')
            sign = QStringLiteral("-");
        mant = mant.sliced(1);
    }
    const qsizetype dot = mant.indexOf(u'.');
    QString digits = mant.toString();
    // pointAt is where the point stands within digits once it is taken out; the exponent then
    // moves it.
    qsizetype pointAt = dot < 0 ? digits.size() : dot;
    if (dot >= 0)
        digits.remove(dot, 1);
    if (digits.isEmpty())
        return false;
    // isDigit() also admits digits of other scripts; the test against '9' keeps ASCII ones only.
    for (QChar c : std::as_const(digits))
        if (!c.isDigit() || c.unicode() > u'9')
            return false;
    // Trace of "-2.5E+3": digits "25", pointAt 1 + 3 = 4, padded to "2500", giving "-2500". For
    // "1.0e-10", pointAt is -9, so nine zeros go before "10", giving "0.00000000010".
    pointAt += exp;
    if (pointAt <= 0) {
        digits.prepend(QString(-pointAt, u'0'));
        pointAt = 0;
    } else if (pointAt > digits.size()) {
        digits.append(QString(pointAt - digits.size(), u'0'));
    }
    *out = sign + (pointAt == 0 ? QStringLiteral("0") : digits.left(pointAt));
    if (pointAt < digits.size())
        *out += QLatin1Char('.') + digits.mid(pointAt);
    return true;
}

// A double's exact shortest text as a decimal number ("1e-10" -> "0.0000000001").
QString doubleAsDecimalText(double d)
{
    // The shortest form may use an exponent ("1.5e+20"); expanding it only moves the point, so the
    // plain text still reads back as the same double.
    const QString t = QString::number(d, 'g', QLocale::FloatingPointShortest);
    QString plain;
    if (expandExponent(t, &plain))
        return plain;
    return t;
}

} // namespace

// ---------------------------------------------------------------- Currency

Currency Currency::fromDouble(double d)
{
    // Rounds half away from zero, as llround() does: 2.5 gives 25000.
    return Currency{qint64(std::llround(d * 10000.0))};
}

bool Currency::fromText(const QString& text, Currency* out)
{
    QString n;
    if (!normaliseDecimal(text, &n))
        return false;
    // Works on the normalised text, so " +.5 " and "1e-3" are accepted. The sign is set aside and
    // applied to the unsigned result.
    bool neg = n.startsWith(QLatin1Char('-'));
    if (neg)
        n.remove(0, 1);
    // section() gives an empty fraction when there is no point.
    QString ip = n.section(QLatin1Char('.'), 0, 0), fp = n.section(QLatin1Char('.'), 1);
    // Round half away from zero at the fifth decimal.
    bool roundUp = fp.size() > 4 && fp.at(4) >= QLatin1Char('5');
    // Trace of "-12.34567": fp "34567" rounds up on its '6' and is cut to "3456", so v = 12 *
    // 10000 + 3456 + 1 = 123457, stored as -123457. A carry needs no extra step: "0.99995" gives
    // 9999 + 1 = 10000.
    fp = (fp + QStringLiteral("0000")).left(4);
    bool ok1 = true, ok2 = true;
    qint64 i = ip.toLongLong(&ok1), f = fp.toLongLong(&ok2);
    qint64 v = 0;
    // An integer part too long for qint64, or a product or sum past its range, makes the text
    // invalid rather than wrapping.
    if (!ok1 || !ok2 || __builtin_mul_overflow(i, qint64(10000), &v) || __builtin_add_overflow(v, f + (roundUp ? 1 : 0), &v))
        return false;
    out->scaled = neg ? -v : v;
    return true;
}

QString Currency::toText() const
{
    bool neg = scaled < 0;
    // The magnitude is taken in unsigned arithmetic, so the most negative scaled value has one
    // too.
    quint64 a = neg ? quint64(0) - quint64(scaled) : quint64(scaled);
    QString s = QString::number(a / 10000);
    quint64 f = a % 10000;
    if (f) {
        // The four fraction digits are zero-padded and then their trailing zeros are cut. -15000
        // gives "5000", then "5", so "-1.5". 1 gives "0.0001".
        QString fs = QStringLiteral("%1").arg(f, 4, 10, QLatin1Char('0'));
        while (fs.endsWith(QLatin1Char('0')))
            fs.chop(1);
        s += QLatin1Char('.') + fs;
    }
    return neg ? QLatin1Char('-') + s : s;
}

// ---------------------------------------------------------------- reads

QDateTime Value::zeroDateTime() { return naiveDateTime(kZeroDate); }

QString Value::doubleText(double d)
{
    char buf[40];
    // std::to_chars without a format writes the shortest text that reads back exactly, well under
    // 40 characters.
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return QString::fromLatin1(buf, r.ptr - buf);
}

Value Value::fromFloat(float f)
{
    char buf[40];
    // The float's shortest text, ended by the terminator written at r.ptr, is parsed again as a
    // double.
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    *r.ptr = 0;
    return Value(std::strtod(buf, nullptr));
}

qint64 Value::toInt64() const
{
    switch (kind()) {
    case Kind::Null: return 0;
    case Kind::Int: return std::get<qint64>(v_);
    case Kind::Double: {
        double d = std::get<double>(v_);
        // Magnitudes from 9.2e18 up, just under 2^63, are refused so llround() cannot overflow.
        // The rest round half away from zero: 2.5 to 3 and -2.5 to -3.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            cannot(*this, "integer");
        return qint64(std::llround(d));
    }
    case Kind::Currency: {
        qint64 s = std::get<Currency>(v_).scaled;
        // Division cuts toward zero and the remainder keeps the sign, so the two tests round half
        // away from zero: -25000 gives q -2 and r -5000, then -3.
        qint64 q = s / 10000, r = s % 10000;
        if (r >= 5000) ++q;
        if (r <= -5000) --q;
        return q;
    }
    case Kind::Bool: return std::get<bool>(v_) ? 1 : 0;
    case Kind::Decimal:
    case Kind::Text: {
        QString t = toText().trimmed();
        bool ok = false;
        // Integer text is read exactly; other text goes through Currency and then the rounding
        // above. "12.5" gives 13, "1e3" gives 1000, and text past the Currency range throws.
        qint64 i = t.toLongLong(&ok);
        if (ok)
            return i;
        Currency c;
        if (Currency::fromText(t, &c))
            return Value(c).toInt64();
        cannot(*this, "integer");
    }
    default:
        cannot(*this, "integer");
    }
}

qint32 Value::toInt32() const
{
    // Checked after the 64-bit read, so "3000000000" throws rather than wrapping.
    qint64 v = toInt64();
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        throw DbError(QStringLiteral("%1 is out of the range of a 32-bit integer").arg(v));
    return qint32(v);
}

double Value::toDouble() const
{
    switch (kind()) {
    case Kind::Null: return 0.0;
    case Kind::Int: return double(std::get<qint64>(v_));
    case Kind::Double: return std::get<double>(v_);
    case Kind::Currency: return std::get<Currency>(v_).toDouble();
    case Kind::Bool: return std::get<bool>(v_) ? 1.0 : 0.0;
    case Kind::Decimal:
    case Kind::Text: {
        bool ok = false;
        double d = toText().trimmed().toDouble(&ok);
        if (!ok)
            cannot(*this, "number");
        return d;
    }
    case Kind::Date:
    case Kind::Time:
    // A time alone counts from the origin date, so 06:00 reads as 0.25.
    case Kind::DateTime: return toOleDays(toTimestamp());
    default: cannot(*this, "number");
    }
}

Currency Value::toCurrency() const
{
    switch (kind()) {
    case Kind::Null: return {};
    case Kind::Int: return Currency{std::get<qint64>(v_) * 10000};
    case Kind::Double: return Currency::fromDouble(std::get<double>(v_));
    case Kind::Currency: return std::get<Currency>(v_);
    case Kind::Bool: return Currency{std::get<bool>(v_) ? 10000 : 0};
    case Kind::Decimal:
    case Kind::Text: {
        Currency c;
        if (!Currency::fromText(toText(), &c))
            cannot(*this, "currency");
        return c;
    }
    default: cannot(*this, "currency");
    }
}

bool Value::toBool() const
{
    switch (kind()) {
    case Kind::Null: return false;
    case Kind::Int: return std::get<qint64>(v_) != 0;
    case Kind::Double: return std::get<double>(v_) != 0.0;
    case Kind::Currency: return std::get<Currency>(v_).scaled != 0;
    case Kind::Bool: return std::get<bool>(v_);
    case Kind::Decimal:
    case Kind::Text: {
        // Words are matched after trimming and lower-casing, so " YES " is true. Other text is
        // read as a number ("0.0" false, "2" true), and anything else throws.
        QString t = toText().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("y") || t == QLatin1String("yes"))
            return true;
        if (t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("n") || t == QLatin1String("no"))
            return false;
        bool ok = false;
        double d = t.toDouble(&ok);
        if (ok)
            return d != 0.0;
        cannot(*this, "Boolean");
    }
    default: cannot(*this, "Boolean");
    }
}

QString Value::toText() const
{
    switch (kind()) {
    case Kind::Null: return {};
    case Kind::Int: return QString::number(std::get<qint64>(v_));
    case Kind::Double: {
        const double d = std::get<double>(v_);
        // Keeps the sign of -0, which QString::number drops.
        return d == 0 && std::signbit(d) ? QStringLiteral("-0") : QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case Kind::Currency: return std::get<Currency>(v_).toText();
    case Kind::Decimal: return std::get<Decimal>(v_).text;
    case Kind::Bool: return std::get<bool>(v_) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Text: return std::get<QString>(v_);
    case Kind::Date: return std::get<QDate>(v_).toString(QStringLiteral("yyyy-MM-dd"));
    case Kind::Time: return std::get<TimeOfDay>(v_).toText();
    case Kind::DateTime: return std::get<Timestamp>(v_).toText();
    case Kind::Binary: return fromUtf8Value(std::get<QByteArray>(v_));
    }
    return {};
}

Timestamp Value::toTimestamp() const
{
    switch (kind()) {
    // NULL and a time alone take kZeroDate as their date.
    case Kind::Null: return Timestamp::naive(kZeroDate);
    case Kind::Date: return Timestamp::naive(std::get<QDate>(v_));
    case Kind::Time: return Timestamp::naive(kZeroDate, std::get<TimeOfDay>(v_));
    case Kind::DateTime: return std::get<Timestamp>(v_);
    case Kind::Int:
    case Kind::Double:
    // Numbers are OLE day numbers, so 1.25 is the day after the origin at 06:00; Decimal and
    // Binary fall to the default and throw.
    case Kind::Currency: return fromOleDays(toDouble());
    case Kind::Text: {
        Timestamp ts;
        if (!parseTimestampText(std::get<QString>(v_), &ts))
            cannot(*this, "date-time");
        return ts;
    }
    default: cannot(*this, "date-time");
    }
}

TimeOfDay Value::toTimeOfDay() const
{
    // A Time is returned as it stands; any other kind gives the wall-clock part of its
    // toTimestamp().
    if (kind() == Kind::Time)
        return std::get<TimeOfDay>(v_);
    return toTimestamp().time;
}

QDateTime Value::toDateTime() const { return toTimestamp().toQDateTime(); }
QDate Value::toDate() const { return kind() == Kind::Date ? std::get<QDate>(v_) : toTimestamp().date; }
QTime Value::toTime() const { return toTimeOfDay().toQTime(); }

QByteArray Value::toBytes() const
{
    if (kind() == Kind::Binary)
        return std::get<QByteArray>(v_);
    return toText().toUtf8();
}

Value Value::convertedTo(int t) const
{
    if (isNull())
        return {};
    // Reads a 64-bit integer, then refuses one outside the field's range. Text "300" into ftByte
    // throws, and "12.6" into ftSmallint gives 13. The result is always of kind Int.
    auto checkRange = [&](qint64 lo, qint64 hi) {
        qint64 v = toInt64();
        if (v < lo || v > hi)
            throw DbError(QStringLiteral("%1 is out of the range of a %2 field").arg(v).arg(fieldTypeName(t)));
        return Value(v);
    };
    switch (t) {
    case ftShortint: return checkRange(-128, 127);
    case ftByte: return checkRange(0, 255);
    case ftSmallint: return checkRange(-32768, 32767);
    case ftWord: return checkRange(0, 65535);
    case ftInteger:
    case ftAutoInc: return checkRange(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case ftLongWord: return checkRange(0, 4294967295LL);
    case ftLargeint: return Value(toInt64());
    case ftFloat:
    case ftExtended: return kind() == Kind::Double ? *this : Value(toDouble());
    case ftSingle: {
        // What a single-precision field stores: the nearest float, sent as exactly
        // that float. The largest float, read as 3.4028235e38, is the largest float
        // again, not a number just past it that the engine refuses; numbers beyond
        // the float range stay as they are for the engine to refuse.
        const double d = toDouble();
        if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()) * (1 + 1e-8))
            return Value(d);
        // Within the margin above, a value that the float cast turns into infinity keeps its
        // double.
        const float f = float(d);
        return Value(std::isfinite(f) ? double(f) : d);
    }
    case ftCurrency: return Value(toCurrency());
    case ftBCD:
    case ftFMTBcd: {
        // A Decimal already holds canonical text and is kept as is. A double goes by its shortest
        // exact text, so 1e-10 becomes "0.0000000001". Other kinds go by toText(), so a Bool, read
        // as "True", throws.
        if (kind() == Kind::Decimal)
            return *this;
        if (kind() == Kind::Double && !std::isfinite(std::get<double>(v_)))
            cannot(*this, "decimal");
        QString n;
        if (!normaliseDecimal(kind() == Kind::Double ? doubleAsDecimalText(std::get<double>(v_)) : toText(), &n))
            cannot(*this, "decimal");
        return fromDecimalText(n);
    }
    case ftBoolean: return Value(toBool());
    case ftDate: return Value(toDate());
    case ftTime: return Value(toTimeOfDay());
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftTimeStampOffset: return kind() == Kind::DateTime ? *this : Value(toTimestamp());
    default:
        // Text and binary field types convert only when the kind differs; any other type code
        // passes the value through unchanged.
        if (isTextType(t))
            return kind() == Kind::Text ? *this : Value(toText());
        if (isBinaryType(t))
            return kind() == Kind::Binary ? *this : Value(toBytes());
        return *this;
    }
}

} // namespace movaro::db
