#pragma once
// Value: one field value as the data-access layer moves it between engines.
// Holds NULL or one of the kinds below; the typed reads convert between kinds.
#include "db/datetimevalue.h"
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <variant>

namespace movaro::db {

// 64-bit fixed point with four decimals (1.5 is 15000).
struct Currency {
    qint64 scaled = 0;
    bool operator==(const Currency&) const = default;
    static Currency fromDouble(double d);
    static bool fromText(const QString& text, Currency* out);  // "-12.3456"
    double toDouble() const { return double(scaled) / 10000.0; }
    QString toText() const;  // shortest form: "1.5", "-3", "0.0001"
};

// An exact decimal number kept as its canonical text ("-123.4500"), so that
// numeric(38,10) survives a copy untouched. The scale is the digits after the point.
struct Decimal {
    QString text;
    bool operator==(const Decimal&) const = default;
};

// Times and date-times are held to the microsecond (TimeOfDay, Timestamp), a
// time stamp with or without its offset. The QTime and QDateTime forms (to the
// millisecond) stay for callers that show or build values: a QDateTime in Qt::UTC
// stands for a value without a zone, so that no local-time or daylight-saving
// shift ever applies to it. naiveDateTime() makes one.
class Value {
public:
    enum class Kind { Null, Int, Double, Currency, Decimal, Bool, Text, Date, Time, DateTime, Binary };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : v_(qint64(v)) {}
    Value(qint64 v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(bool v) : v_(v) {}
    Value(Currency v) : v_(v) {}
    Value(Decimal v) : v_(std::move(v)) {}
    Value(const QString& v) : v_(v) {}
    Value(const char* v) : v_(QString::fromUtf8(v)) {}
    Value(QDate v) : v_(v) {}
    Value(QTime v) : v_(TimeOfDay::fromQTime(v)) {}
    Value(TimeOfDay v) : v_(v) {}
    Value(const QDateTime& v) : v_(Timestamp::fromQDateTime(v)) {}
    Value(const Timestamp& v) : v_(v) {}
    Value(const QByteArray& v) : v_(v) {}

    static Value fromDecimalText(const QString& text) { return Value(Decimal{text}); }
    // The shortest text that reads back as exactly `d` ("0.1", "5e-324", "-0").
    static QString doubleText(double d);
    // A single-precision value read by an engine, as the shortest decimal that
    // reads back as that float: 1.1f is 1.1, not 1.100000023841858.
    static Value fromFloat(float f);
    static QDateTime naiveDateTime(QDate d, QTime t = QTime(0, 0)) { return QDateTime(d, t, Qt::UTC); }

    Kind kind() const { return Kind(v_.index()); }
    bool isNull() const { return v_.index() == 0; }

    // Typed reads. NULL reads as 0, false, 0.0, currency 0 or the date-time
    // 0 (30 December 1899, 00:00); as text it reads empty. A value that cannot be
    // converted (text "abc" read as an integer) throws DbError naming the value.
    qint64 toInt64() const;
    qint32 toInt32() const;
    double toDouble() const;
    Currency toCurrency() const;
    bool toBool() const;
    QString toText() const;            // display/transfer text; dates in ISO form
    Timestamp toTimestamp() const;     // exact: microseconds and offset kept
    TimeOfDay toTimeOfDay() const;     // a time stamp's wall-clock time
    QDateTime toDateTime() const;      // toTimestamp() to the millisecond
    QDate toDate() const;
    QTime toTime() const;              // to the millisecond
    QByteArray toBytes() const;        // binary as is; other kinds as their UTF-8 text

    // The date-time origin the typed reads use for NULL: 1899-12-30 00:00.
    static QDateTime zeroDateTime();

    // Exact equality of kind and content (NULL equals NULL): used by tests and
    // by row location, not by filters.
    bool operator==(const Value& o) const { return v_ == o.v_; }

    // Convert to what a field of the given type code stores (text "12" into an
    // integer field gives 12). NULL stays NULL. Throws DbError when impossible.
    Value convertedTo(int fieldType) const;

private:
    std::variant<std::monostate, qint64, double, Currency, Decimal, bool, QString,
                 QDate, TimeOfDay, Timestamp, QByteArray> v_;
};

} // namespace movaro::db
