#pragma once
// Times of day and time stamps as the engines hold them: to the microsecond, and a
// time stamp with or without its offset from UTC. QTime and QDateTime stop at the
// millisecond, and a QDateTime at offset +00:00 turns into one in UTC, which a
// copy could then no longer tell from a value without a zone.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <compare>
#include <utility>

namespace movaro::db {

struct TimeOfDay {
    static constexpr qint64 kUsecPerDay = 86400000000LL;

    qint64 usec = 0;  // microseconds since midnight, 0 to kUsecPerDay - 1

    static TimeOfDay of(int hour, int minute, int second, int microsecond = 0)
    {
        return {((qint64(hour) * 60 + minute) * 60 + second) * 1000000 + microsecond};
    }
    static TimeOfDay fromQTime(QTime t) { return {t.isValid() ? qint64(t.msecsSinceStartOfDay()) * 1000 : 0}; }
    QTime toQTime() const { return QTime::fromMSecsSinceStartOfDay(int(usec / 1000)); }

    int hour() const { return int(usec / 3600000000LL); }
    int minute() const { return int(usec / 60000000 % 60); }
    int second() const { return int(usec / 1000000 % 60); }
    int microsecond() const { return int(usec % 1000000); }

    // "HH:mm:ss", then ".zzz" for whole milliseconds or ".zzzzzz" for finer ones.
    QString toText() const;
    // Appends that text to `out`.
    void appendText(QString& out) const;

    auto operator<=>(const TimeOfDay&) const = default;
};

struct Timestamp {
    QDate date;
    TimeOfDay time;
    bool zoned = false;      // the value carries an offset from UTC (even +00:00)
    int offsetSeconds = 0;   // east of UTC, when zoned

    static Timestamp naive(QDate d, TimeOfDay t = {}) { return {d, t, false, 0}; }
    static Timestamp withOffset(QDate d, TimeOfDay t, int offsetSeconds) { return {d, t, true, offsetSeconds}; }
    // A QDateTime in UTC or local time is a value without a zone (its wall clock);
    // one with an offset or a named zone keeps its offset.
    static Timestamp fromQDateTime(const QDateTime& dt);
    // Qt::UTC for a value without a zone, Qt::OffsetFromUTC otherwise; to the millisecond.
    QDateTime toQDateTime() const;

    // The same instant as a value without a zone, on the UTC clock (unchanged
    // when it has no zone): for engines without zoned types.
    Timestamp toUtcWallClock() const;
    // Microseconds since the start of the Julian day count, of the wall clock.
    qint64 wallKey() const { return date.toJulianDay() * TimeOfDay::kUsecPerDay + time.usec; }
    // Of the instant: a value without a zone counts as UTC.
    qint64 instantKey() const { return wallKey() - (zoned ? qint64(offsetSeconds) * 1000000 : 0); }

    // "yyyy-MM-dd HH:mm:ss[.zzz|.zzzzzz]" and "+hh:mm" when zoned.
    QString toText() const;

    // Values without a zone are equal when their wall clocks are; zoned ones when
    // they are the same instant (a zoned column keeps the instant, not the offset
    // it was written with). A zoned value never equals one without a zone.
    bool operator==(const Timestamp& o) const
    {
        if (zoned != o.zoned)
            return false;
        return zoned ? date.isValid() == o.date.isValid() && instantKey() == o.instantKey()
                     : date == o.date && time == o.time;
    }
};

// Reads the date-time texts people and engines write: ISO "2023-07-05",
// "2023-07-05 13:45[:30[.123456]]" (or with "T") with an optional "Z" or
// "+02[:00]" offset, "5.7.2023 13:45", or a bare time "13:45:30.5" (on 30 December
// 1899). Fractions beyond microseconds are cut. False when the text is none of these.
bool parseTimestampText(QStringView text, Timestamp* out);

} // namespace movaro::db
