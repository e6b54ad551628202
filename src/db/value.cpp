#include "db/value.h"
#include "db/dberror.h"
#include "db/fieldtype.h"
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace movaro::db {

namespace {

const QDate kZeroDate(1899, 12, 30);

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
    qsizetype i = 0;
    const qsizetype n = t.size();
    const bool neg = n > 0 && t[0] == QLatin1Char('-');
    if (n > 0 && (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')))
        ++i;
    const qsizetype intStart = i;
    while (i < n && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
        ++i;
    qsizetype intEnd = i, fracStart = i, fracEnd = i;
    if (i < n && t[i] == QLatin1Char('.')) {
        fracStart = ++i;
        while (i < n && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
            ++i;
        fracEnd = i;
    }
    if (i != n || (intEnd == intStart && fracEnd == fracStart))
        return false;
    qsizetype lead = intStart;
    while (intEnd - lead > 1 && t[lead] == QLatin1Char('0'))
        ++lead;
    QString r;
    r.reserve(n + 2);
    bool nonZero = false;
    if (intEnd == intStart) {
        r += QLatin1Char('0');
    } else {
        r += t.sliced(lead, intEnd - lead);
    }
    if (fracEnd > fracStart) {
        r += QLatin1Char('.');
        r += t.sliced(fracStart, fracEnd - fracStart);
    }
    for (QChar c : std::as_const(r))
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            nonZero = true;
    if (neg && nonZero)
        r.prepend(QLatin1Char('-'));
    *out = r;
    return true;
}

bool normaliseDecimal(QString t, QString* out)
{
    t = t.trimmed();
    if (normaliseDecimalFast(t, out))
        return true;
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    auto m = re.match(t);
    if (!m.hasMatch())
        return false;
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

// "2023-07-05" and "2023-07-05 13:45:30" (or with "T"), the forms engines hand out,
// read without the regular expressions below.
bool parseIsoDateTimeFast(QStringView t, QDateTime* out)
{
    const qsizetype n = t.size();
    if (n != 10 && n != 19)
        return false;
    auto digits = [&](qsizetype at, qsizetype len, int* v) {
        int r = 0;
        for (qsizetype i = at; i < at + len; ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            r = r * 10 + (c - u'0');
        }
        *v = r;
        return true;
    };
    int y, mo, d, h = 0, mi = 0, s = 0;
    if (t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-') || !digits(0, 4, &y) || !digits(5, 2, &mo) || !digits(8, 2, &d))
        return false;
    if (n == 19 && ((t[10] != QLatin1Char(' ') && t[10] != QLatin1Char('T')) || t[13] != QLatin1Char(':') ||
                    t[16] != QLatin1Char(':') || !digits(11, 2, &h) || !digits(14, 2, &mi) || !digits(17, 2, &s)))
        return false;
    const QDate date(y, mo, d);
    const QTime time(h, mi, s);
    if (!date.isValid() || !time.isValid())
        return false;
    *out = Value::naiveDateTime(date, time);
    return true;
}

bool parseDateTimeText(const QString& text, QDateTime* out)
{
    if (parseIsoDateTimeFast(text, out))
        return true;
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // ISO: 2023-07-05, 2023-07-05 13:45[:30[.123]], with T; an offset when present.
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?\\s*(Z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    // Day.month.year: 5.7.2023, 05.07.2023 13:45[:30]
    static const QRegularExpression dmy(QStringLiteral(
        "^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?$"));
    // A bare time: 13:45[:30[.123]]
    static const QRegularExpression tm(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?$"));
    int y, mo, d, h = 0, mi = 0, s = 0, ms = 0;
    QString zone;
    auto msOf = [](const QString& f) { return f.isEmpty() ? 0 : QString(f + QStringLiteral("00")).left(3).toInt(); };
    if (auto m = iso.match(t); m.hasMatch()) {
        y = m.captured(1).toInt(); mo = m.captured(2).toInt(); d = m.captured(3).toInt();
        h = m.captured(4).toInt(); mi = m.captured(5).toInt(); s = m.captured(6).toInt(); ms = msOf(m.captured(7));
        zone = m.captured(8);
    } else if (auto m2 = dmy.match(t); m2.hasMatch()) {
        d = m2.captured(1).toInt(); mo = m2.captured(2).toInt(); y = m2.captured(3).toInt();
        h = m2.captured(4).toInt(); mi = m2.captured(5).toInt(); s = m2.captured(6).toInt(); ms = msOf(m2.captured(7));
    } else if (auto m3 = tm.match(t); m3.hasMatch()) {
        QTime time(m3.captured(1).toInt(), m3.captured(2).toInt(), m3.captured(3).toInt(), msOf(m3.captured(4)));
        if (!time.isValid())
            return false;
        *out = Value::naiveDateTime(kZeroDate, time);
        return true;
    } else {
        return false;
    }
    QDate date(y, mo, d);
    QTime time(h, mi, s, ms);
    if (!date.isValid() || !time.isValid())
        return false;
    if (zone.isEmpty()) {
        *out = Value::naiveDateTime(date, time);
    } else {
        int offset = 0;
        if (zone != QLatin1String("Z")) {
            QString z = zone.mid(1).remove(QLatin1Char(':'));
            offset = z.left(2).toInt() * 3600 + z.mid(2, 2).toInt() * 60;
            if (zone.startsWith(QLatin1Char('-')))
                offset = -offset;
        }
        *out = QDateTime(date, time, Qt::OffsetFromUTC, offset);
    }
    return true;
}

double toOleDays(const QDateTime& dt)
{
    qint64 days = kZeroDate.daysTo(dt.date());
    double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the origin the fraction counts away from it, as the OLE date does.
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

QDateTime fromOleDays(double v)
{
    double whole = std::trunc(v);
    double frac = std::fabs(v - whole);
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    if (ms >= 86400000)
        ms = 86400000 - 1;
    return Value::naiveDateTime(kZeroDate.addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString formatDateTime(const QDateTime& dt)
{
    // The usual case, a naive date-time of years 1 to 9999, written digit by
    // digit: QDateTime::toString parses its format on every call.
    const QDate d = dt.date();
    if (dt.timeSpec() != Qt::OffsetFromUTC && d.isValid() && d.year() >= 1 && d.year() <= 9999) {
        const QTime t = dt.time();
        char16_t buf[23];
        auto put = [&buf](int at, int v, int width) {
            for (int i = width - 1; i >= 0; --i, v /= 10)
                buf[at + i] = char16_t(u'0' + v % 10);
        };
        put(0, d.year(), 4);
        buf[4] = u'-';
        put(5, d.month(), 2);
        buf[7] = u'-';
        put(8, d.day(), 2);
        buf[10] = u' ';
        put(11, t.hour(), 2);
        buf[13] = u':';
        put(14, t.minute(), 2);
        buf[16] = u':';
        put(17, t.second(), 2);
        if (!t.msec())
            return QString(reinterpret_cast<const QChar*>(buf), 19);
        buf[19] = u'.';
        put(20, t.msec(), 3);
        return QString(reinterpret_cast<const QChar*>(buf), 23);
    }
    QString f = dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss");
    QString s = dt.toString(f);
    if (dt.timeSpec() == Qt::OffsetFromUTC) {
        int off = dt.offsetFromUtc();
        QChar sign = off < 0 ? QLatin1Char('-') : QLatin1Char('+');
        off = std::abs(off);
        s += QStringLiteral("%1%2:%3").arg(sign).arg(off / 3600, 2, 10, QLatin1Char('0')).arg((off % 3600) / 60, 2, 10, QLatin1Char('0'));
    }
    return s;
}

} // namespace

// ---------------------------------------------------------------- Currency

Currency Currency::fromDouble(double d)
{
    return Currency{qint64(std::llround(d * 10000.0))};
}

bool Currency::fromText(const QString& text, Currency* out)
{
    QString n;
    if (!normaliseDecimal(text, &n))
        return false;
    bool neg = n.startsWith(QLatin1Char('-'));
    if (neg)
        n.remove(0, 1);
    QString ip = n.section(QLatin1Char('.'), 0, 0), fp = n.section(QLatin1Char('.'), 1);
    // Round half away from zero at the fifth decimal.
    bool roundUp = fp.size() > 4 && fp.at(4) >= QLatin1Char('5');
    fp = (fp + QStringLiteral("0000")).left(4);
    bool ok1 = true, ok2 = true;
    qint64 i = ip.toLongLong(&ok1), f = fp.toLongLong(&ok2);
    qint64 v = 0;
    if (!ok1 || !ok2 || __builtin_mul_overflow(i, qint64(10000), &v) || __builtin_add_overflow(v, f + (roundUp ? 1 : 0), &v))
        return false;
    out->scaled = neg ? -v : v;
    return true;
}

QString Currency::toText() const
{
    bool neg = scaled < 0;
    quint64 a = neg ? quint64(0) - quint64(scaled) : quint64(scaled);
    QString s = QString::number(a / 10000);
    quint64 f = a % 10000;
    if (f) {
        QString fs = QStringLiteral("%1").arg(f, 4, 10, QLatin1Char('0'));
        while (fs.endsWith(QLatin1Char('0')))
            fs.chop(1);
        s += QLatin1Char('.') + fs;
    }
    return neg ? QLatin1Char('-') + s : s;
}

// ---------------------------------------------------------------- reads

QDateTime Value::zeroDateTime() { return naiveDateTime(kZeroDate); }

qint64 Value::toInt64() const
{
    switch (kind()) {
    case Kind::Null: return 0;
    case Kind::Int: return std::get<qint64>(v_);
    case Kind::Double: {
        double d = std::get<double>(v_);
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            cannot(*this, "integer");
        return qint64(std::llround(d));
    }
    case Kind::Currency: {
        qint64 s = std::get<Currency>(v_).scaled;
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
    case Kind::DateTime: return toOleDays(toDateTime());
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
    case Kind::Double: return QString::number(std::get<double>(v_), 'g', QLocale::FloatingPointShortest);
    case Kind::Currency: return std::get<Currency>(v_).toText();
    case Kind::Decimal: return std::get<Decimal>(v_).text;
    case Kind::Bool: return std::get<bool>(v_) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Text: return std::get<QString>(v_);
    case Kind::Date: return std::get<QDate>(v_).toString(QStringLiteral("yyyy-MM-dd"));
    case Kind::Time: {
        QTime t = std::get<QTime>(v_);
        return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    case Kind::DateTime: return formatDateTime(std::get<QDateTime>(v_));
    case Kind::Binary: return QString::fromUtf8(std::get<QByteArray>(v_));
    }
    return {};
}

QDateTime Value::toDateTime() const
{
    switch (kind()) {
    case Kind::Null: return zeroDateTime();
    case Kind::Date: return naiveDateTime(std::get<QDate>(v_));
    case Kind::Time: return naiveDateTime(kZeroDate, std::get<QTime>(v_));
    case Kind::DateTime: return std::get<QDateTime>(v_);
    case Kind::Int:
    case Kind::Double:
    case Kind::Currency: return fromOleDays(toDouble());
    case Kind::Text: {
        QDateTime dt;
        if (!parseDateTimeText(std::get<QString>(v_), &dt))
            cannot(*this, "date-time");
        return dt;
    }
    default: cannot(*this, "date-time");
    }
}

QDate Value::toDate() const { return toDateTime().date(); }
QTime Value::toTime() const { return toDateTime().time(); }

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
    case ftExtended:
    case ftSingle: return Value(toDouble());
    case ftCurrency: return Value(toCurrency());
    case ftBCD:
    case ftFMTBcd: {
        if (kind() == Kind::Decimal)
            return *this;
        QString n;
        if (!normaliseDecimal(toText(), &n))
            cannot(*this, "decimal");
        return fromDecimalText(n);
    }
    case ftBoolean: return Value(toBool());
    case ftDate: return Value(toDate());
    case ftTime: return Value(toTime());
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftTimeStampOffset: return Value(toDateTime());
    default:
        if (isTextType(t))
            return kind() == Kind::Text ? *this : Value(toText());
        if (isBinaryType(t))
            return kind() == Kind::Binary ? *this : Value(toBytes());
        return *this;
    }
}

} // namespace movaro::db
