/*
 * Turns dates and times to text and back, and converts between these types and QDate, QTime and
 * QDateTime. Numbers are written with the fixed-width digit writer, so text comes out zero-padded
 * without number formatting. Reading tries the exact fixed-position reader first, because the
 * forms engines return are the common case. Only text it refuses goes to the trimmed,
 * regular-expression reader. That reader also takes day-first dates, bare times and UTC offsets,
 * which it checks with the offset reader.
 */
#include "db/datetimevalue.h"
#include <QRegularExpression>
#include <cstdlib>

namespace movaro::db {

namespace {

// Writes exactly `width` digits from the right, padding with zeros; digits above `width` are
// dropped. (7, 2) gives "07" and (2023, 4) gives "2023". `v` must not be negative and `width` must
// not exceed the buffer.
void putDigits(QString& out, qint64 v, int width)
{
    char16_t buf[24];
    for (int i = width - 1; i >= 0; --i, v /= 10)
        buf[i] = char16_t(u'0' + v % 10);
    out.append(reinterpret_cast<const QChar*>(buf), width);
}

// Fraction digits (any number) as microseconds; digits past the sixth are cut.
int fractionUsec(QStringView f)
{
    // Pads the fraction to six digits: "5" gives 500000 and "1234567" gives 123456. Callers pass
    // only digit characters.
    int us = 0;
    for (int i = 0; i < 6; ++i)
        us = us * 10 + (i < f.size() ? f[i].unicode() - u'0' : 0);
    return us;
}

bool twoDigits(QStringView t, qsizetype at, int* v)
{
    // The bounds are checked before either character is read, so a short text fails instead of
    // being indexed past its end.
    if (at + 2 > t.size() || !t[at].isDigit() || !t[at + 1].isDigit())
        return false;
    *v = (t[at].unicode() - u'0') * 10 + (t[at + 1].unicode() - u'0');
    return true;
}

// "Z", "+02", "+0200", "+02:00"; seconds east of UTC.
bool parseOffset(QStringView z, int* seconds)
{
    if (z == u"Z") {
        *seconds = 0;
        return true;
    }
    // After the sign the hour needs two digits. A minute part is then read either directly after
    // them or after one colon.
    if (z.size() < 3 || (z[0] != u'+' && z[0] != u'-'))
        return false;
    int h = 0, m = 0;
    if (!twoDigits(z, 1, &h))
        return false;
    qsizetype at = 3;
    if (at < z.size() && z[at] == u':')
        ++at;
    if (at < z.size() && !twoDigits(z, at, &m))
        return false;
    // Text left after the minutes fails: "+0530x" leaves `at` at 3, and 3 + 2 is not its size of
    // 6.
    if (at < z.size() && at + 2 != z.size())
        return false;
    // For "+05:30" this gives h = 5 and m = 30, which yields 19800 seconds.
    if (h > 15 || m > 59)
        return false;
    *seconds = (h * 3600 + m * 60) * (z[0] == u'-' ? -1 : 1);
    return true;
}

bool validTime(int h, int mi, int s) { return h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60; }

// "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" and ".f" to ".ffffff" after it: the forms the
// engines hand out, read without the regular expressions below.
bool parseIsoFast(QStringView t, Timestamp* out)
{
    const qsizetype n = t.size();
    // The accepted lengths are 10 (date only), 19 (to the second), or 21 to 26 with '.' at index
    // 19 (one to six fraction digits). Length 20 is a dot with no digits and fails.
    if (n != 10 && (n < 19 || n > 26 || (n > 19 && (n == 20 || t[19] != u'.'))))
        return false;
    // Checks every character itself, so signs or blanks fail here and the text falls through to
    // the regular-expression reader.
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
    int y, mo, d, h = 0, mi = 0, s = 0, frac = 0;
    if (t[4] != u'-' || t[7] != u'-' || !digits(0, 4, &y) || !digits(5, 2, &mo) || !digits(8, 2, &d))
        return false;
    if (n >= 19 && ((t[10] != u' ' && t[10] != u'T') || t[13] != u':' || t[16] != u':' || !digits(11, 2, &h)
                    || !digits(14, 2, &mi) || !digits(17, 2, &s)))
        return false;
    // Only the fraction's digits are validated here; its value is taken by fractionUsec below.
    if (n > 20 && !digits(20, n - 20, &frac))
        return false;
    // QDate rejects days that do not exist, such as 2023-02-30, and validTime rejects values such
    // as 24:00:00.
    const QDate date(y, mo, d);
    if (!date.isValid() || !validTime(h, mi, s))
        return false;
    *out = Timestamp::naive(date, TimeOfDay::of(h, mi, s, n > 20 ? fractionUsec(t.sliced(20)) : 0));
    return true;
}

} // namespace

void TimeOfDay::appendText(QString& out) const
{
    putDigits(out, hour(), 2);
    out += u':';
    putDigits(out, minute(), 2);
    out += u':';
    putDigits(out, second(), 2);
    // A zero fraction writes nothing. 500000 µs is written as ".500", and 123456 µs as ".123456".
    const int us = microsecond();
    if (!us)
        return;
    out += u'.';
    if (us % 1000 == 0)
        putDigits(out, us / 1000, 3);
    else
        putDigits(out, us, 6);
}

QString TimeOfDay::toText() const
{
    QString s;
    s.reserve(15);
    appendText(s);
    return s;
}

Timestamp Timestamp::fromQDateTime(const QDateTime& dt)
{
    Timestamp ts;
    ts.date = dt.date();
    ts.time = TimeOfDay::fromQTime(dt.time());
    // A named zone keeps its offset at that moment, and so the instant.
    if (dt.timeSpec() == Qt::OffsetFromUTC || dt.timeSpec() == Qt::TimeZone) {
        ts.zoned = true;
        ts.offsetSeconds = dt.offsetFromUtc();
    }
    return ts;
}

QDateTime Timestamp::toQDateTime() const
{
    if (zoned)
        return QDateTime(date, time.toQTime(), Qt::OffsetFromUTC, offsetSeconds);
    return QDateTime(date, time.toQTime(), Qt::UTC);
}

// Example: 2023-07-05 01:00 at +02:00 has its instant key lowered by 7200 s, which gives
// 2023-07-04 23:00 as a naive value.
Timestamp Timestamp::toUtcWallClock() const
{
    if (!zoned)
        return *this;
    qint64 key = instantKey();
    qint64 day = key / TimeOfDay::kUsecPerDay, us = key % TimeOfDay::kUsecPerDay;
    // Integer division truncates toward zero. A negative key therefore borrows one day, so the
    // time of day stays within 0 to kUsecPerDay - 1.
    if (us < 0) {
        us += TimeOfDay::kUsecPerDay;
        --day;
    }
    return naive(QDate::fromJulianDay(day), TimeOfDay{us});
}

QString Timestamp::toText() const
{
    if (!date.isValid())
        return {};
    QString s;
    s.reserve(32);
    const int y = date.year();
    // Years outside 0 to 9999 are written in full by QString::number, for example "12345" or
    // "-44".
    if (y >= 0 && y <= 9999)
        putDigits(s, y, 4);
    else
        s += QString::number(y);
    s += u'-';
    putDigits(s, date.month(), 2);
    s += u'-';
    putDigits(s, date.day(), 2);
    s += u' ';
    time.appendText(s);
    if (zoned) {
        // The sign comes from the offset and the digits from its absolute value: -5400 is written
        // as "-01:30".
        const int off = std::abs(offsetSeconds);
        s += offsetSeconds < 0 ? u'-' : u'+';
        putDigits(s, off / 3600, 2);
        s += u':';
        putDigits(s, off % 3600 / 60, 2);
    }
    return s;
}

bool parseTimestampText(QStringView text, Timestamp* out)
{
    // The fast path gets the untrimmed text; only the fallback path trims.
    if (parseIsoFast(text, out))
        return true;
    const QString t = text.trimmed().toString();
    if (t.isEmpty())
        return false;
    // Accepts one-digit month, day and hour, optional seconds, up to nine fraction digits and
    // blanks before the zone.
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?\\s*(Z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    static const QRegularExpression dmy(QStringLiteral(
        "^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?$"));
    static const QRegularExpression tm(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?$"));
    int y, mo, d, h, mi, s;
    QString frac, zone;
    if (auto m = iso.match(t); m.hasMatch()) {
        // Groups that matched nothing give empty strings, and toInt turns those into 0, so
        // "2023-07-05" reads as 00:00:00.
        y = m.captured(1).toInt(); mo = m.captured(2).toInt(); d = m.captured(3).toInt();
        h = m.captured(4).toInt(); mi = m.captured(5).toInt(); s = m.captured(6).toInt();
        frac = m.captured(7);
        zone = m.captured(8);
    } else if (auto m2 = dmy.match(t); m2.hasMatch()) {
        d = m2.captured(1).toInt(); mo = m2.captured(2).toInt(); y = m2.captured(3).toInt();
        h = m2.captured(4).toInt(); mi = m2.captured(5).toInt(); s = m2.captured(6).toInt();
        frac = m2.captured(7);
    } else if (auto m3 = tm.match(t); m3.hasMatch()) {
        y = 1899; mo = 12; d = 30;
        h = m3.captured(1).toInt(); mi = m3.captured(2).toInt(); s = m3.captured(3).toInt();
        frac = m3.captured(4);
    } else {
        return false;
    }
    const QDate date(y, mo, d);
    if (!date.isValid() || !validTime(h, mi, s))
        return false;
    const TimeOfDay time = TimeOfDay::of(h, mi, s, fractionUsec(frac));
    // "Z" leads to withOffset with 0, a zoned value that never compares equal to a naive one.
    if (zone.isEmpty()) {
        *out = Timestamp::naive(date, time);
        return true;
    }
    int offset = 0;
    // The pattern already fixes the offset's shape, so parseOffset adds the range checks: hours up
    // to 15 and minutes up to 59.
    if (!parseOffset(zone, &offset))
        return false;
    *out = Timestamp::withOffset(date, time, offset);
    return true;
}

} // namespace movaro::db
