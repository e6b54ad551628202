// Text forms of values on the hot path of a transfer: decimal text normalised,
// ISO date-times read and written. The short cuts must give exactly what the
// general parser gives, and leave everything else to it.
#include "db/dberror.h"
#include "db/fieldtype.h"
#include "db/value.h"
#include "db/valuepreview.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace movaro::db;

namespace {
Timestamp stampOf(const char* text) { return Value(QString::fromLatin1(text)).toTimestamp(); }
} // namespace

TEST(ValueText, DecimalTextIsNormalised)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"1234.56", "1234.56"}, {"-1234.56", "-1234.56"}, {"+1.50", "1.50"}, {".5", "0.5"}, {"5.", "5"},
        {"007", "7"}, {"-0.00", "0.00"}, {"-0", "0"}, {"0", "0"}, {"-.5", "-0.5"}, {" 12.30 ", "12.30"},
        {"00.10", "0.10"}, {"123456789012345678.1234", "123456789012345678.1234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Value(QString::fromLatin1(c.in)).convertedTo(ftFMTBcd), Value::fromDecimalText(QString::fromLatin1(c.out)))
            << c.in;
    for (const char* bad : {"", "-", ".", "+.", "1.2.3", "12a", "--1", "1 2", "١٢"})
        EXPECT_THROW(Value(QString::fromUtf8(bad)).convertedTo(ftFMTBcd), DbError) << bad;
}

TEST(ValueText, DateTimeTextIsRead)
{
    struct Case { const char* in; QDate d; QTime t; };
    const Case cases[] = {
        {"2023-07-05", {2023, 7, 5}, {0, 0}},
        {"2023-07-05 13:45:30", {2023, 7, 5}, {13, 45, 30}},
        {"2023-07-05T13:45:30", {2023, 7, 5}, {13, 45, 30}},
        {"2024-02-29 23:59:59", {2024, 2, 29}, {23, 59, 59}},
        // forms the general parser reads
        {"2023-7-5", {2023, 7, 5}, {0, 0}},
        {"2023-07-05 13:45", {2023, 7, 5}, {13, 45}},
        {"2023-07-05 13:45:30.250", {2023, 7, 5}, {13, 45, 30, 250}},
        {" 2023-07-05 ", {2023, 7, 5}, {0, 0}},
        {"5.7.2023 13:45", {2023, 7, 5}, {13, 45}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Value(QString::fromLatin1(c.in)).toDateTime(), Value::naiveDateTime(c.d, c.t)) << c.in;
    for (const char* bad : {"2023-02-30", "2023-07-05 24:00:00", "2023-13-01", "2023-07-05 13:60:00", "2023/07/05", "20230705"})
        EXPECT_THROW(Value(QString::fromLatin1(bad)).toDateTime(), DbError) << bad;
    // A zone is kept as an offset.
    EXPECT_EQ(Value("2023-07-05 13:45:30+02:00").toDateTime().offsetFromUtc(), 7200);
}

TEST(ValueText, DateTimeTextIsWritten)
{
    EXPECT_EQ(Value(Value::naiveDateTime({2023, 7, 5}, {13, 45, 30})).toText(), "2023-07-05 13:45:30");
    EXPECT_EQ(Value(Value::naiveDateTime({2023, 7, 5}, {13, 45, 30, 7})).toText(), "2023-07-05 13:45:30.007");
    EXPECT_EQ(Value(Value::naiveDateTime({999, 1, 2}, {0, 0, 1})).toText(), "0999-01-02 00:00:01");
    EXPECT_EQ(Value(Value::naiveDateTime({1899, 12, 30})).toText(), "1899-12-30 00:00:00");
    EXPECT_EQ(Value(QDateTime(QDate(2023, 7, 5), QTime(13, 45), Qt::OffsetFromUTC, -5400)).toText(),
              "2023-07-05 13:45:00-01:30");
    // What is written reads back the same.
    const QDateTime dt = Value::naiveDateTime({2001, 2, 3}, {4, 5, 6, 789});
    EXPECT_EQ(Value(Value(dt).toText()).toDateTime(), dt);
}

// Times and time stamps keep microseconds and tell a zone at +00:00 from none,
// through text, conversion codes and comparison.
TEST(ValueText, MicrosecondsAndOffsetsSurvive)
{
    struct Case {
        const char* in;
        int type;
        const char* text;
    };
    const Case cases[] = {
        {"2023-07-05 13:14:15.123456", ftTimeStamp, "2023-07-05 13:14:15.123456"},
        {"2023-07-05 13:14:15.1234", ftDateTime, "2023-07-05 13:14:15.123400"},
        {"2023-07-05 13:14:15.5", ftTimeStamp, "2023-07-05 13:14:15.500"},
        {"2023-07-05T13:14:15.000001Z", ftTimeStampOffset, "2023-07-05 13:14:15.000001+00:00"},
        {"2023-07-05 13:14:15+00:00", ftTimeStamp, "2023-07-05 13:14:15+00:00"},
        {"2023-07-05 13:14:15.1234567", ftTimeStamp, "2023-07-05 13:14:15.123456"},  // past microseconds: cut
        {"13:14:15.123456", ftTime, "13:14:15.123456"},
        {"2023-07-05 23:59:59.999999", ftTime, "23:59:59.999999"},
        {"0001-01-01 00:00:00", ftTimeStamp, "0001-01-01 00:00:00"},
        {"9999-12-31 23:59:59.999999", ftDateTime, "9999-12-31 23:59:59.999999"},
    };
    for (const Case& c : cases) {
        const Value v = Value(QString::fromLatin1(c.in)).convertedTo(c.type);
        EXPECT_EQ(v.toText(), QLatin1String(c.text)) << c.in;
        EXPECT_EQ(Value(v.toText()).convertedTo(c.type), v) << c.in;  // the text reads back as the same value
    }
    const Timestamp utc = Value("2023-07-05 13:14:15+00:00").toTimestamp();
    EXPECT_TRUE(utc.zoned);
    EXPECT_NE(utc, Value("2023-07-05 13:14:15").toTimestamp());
    // The same instant at another offset, to the microsecond.
    const Timestamp east = Value("2023-07-05 15:14:15.000007+02:00").toTimestamp();
    EXPECT_EQ(east.instantKey(), Value("2023-07-05 13:14:15.000007").toTimestamp().instantKey());
    EXPECT_EQ(east.toUtcWallClock().toText(), "2023-07-05 13:14:15.000007");
    // The QDateTime forms keep what they can hold.
    EXPECT_EQ(Value(QTime(1, 2, 3, 4)).toTimeOfDay(), TimeOfDay::of(1, 2, 3, 4000));
    EXPECT_EQ(Value(TimeOfDay::of(1, 2, 3, 4567)).toTime(), QTime(1, 2, 3, 4));
    // Date-times as OLE days keep the microsecond.
    const Value ole = Value(stampOf("2023-07-05 12:00:00.000250"));
    EXPECT_EQ(Value(ole.toDouble()).toTimestamp(), ole.toTimestamp());
}

// Numbers as the source holds them: the sign of zero, exponent forms, floats.
TEST(ValueText, NumbersKeepTheirValue)
{
    EXPECT_EQ(Value(-0.0).toText(), "-0");
    EXPECT_EQ(Value::doubleText(-0.0), "-0");
    EXPECT_EQ(Value::doubleText(5e-324), "5e-324");
    EXPECT_EQ(Value(0.1).toText(), "0.1");
    struct Case {
        Value in;
        const char* decimal;
    };
    const Case cases[] = {
        {Value("1.0e-10"), "0.00000000010"},
        {Value("-2.5E+3"), "-2500"},
        {Value("1e2"), "100"},
        {Value(".5e1"), "5"},
        {Value(1e-10), "0.0000000001"},
        {Value(-1.5e20), "-150000000000000000000"},
        {Value(-0.0), "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.in.convertedTo(ftFMTBcd).toText(), QLatin1String(c.decimal)) << c.in.toText().toStdString();
    for (const char* bad : {"1e", "e5", "1e2.5", "1.2.3e1"})
        EXPECT_THROW(Value(bad).convertedTo(ftFMTBcd), DbError) << bad;
    EXPECT_THROW(Value(std::numeric_limits<double>::infinity()).convertedTo(ftBCD), DbError);

    // A single-precision field takes exactly the nearest float: the largest float
    // read as 3.4028235e38 goes out as the largest float, not past it. Reads show
    // a float as its shortest decimal.
    EXPECT_EQ(Value(3.4028235e38).convertedTo(ftSingle).toDouble(), double(std::numeric_limits<float>::max()));
    EXPECT_EQ(Value(1.1).convertedTo(ftSingle).toDouble(), double(1.1f));
    EXPECT_EQ(Value(16777217.0).convertedTo(ftSingle).toText(), "16777216");
    EXPECT_EQ(Value::fromFloat(std::numeric_limits<float>::max()).toText(), "3.4028235e+38");
    EXPECT_EQ(Value::fromFloat(1.1f).toText(), "1.1");
    EXPECT_EQ(Value(1e39).convertedTo(ftSingle).toDouble(), 1e39);  // beyond the range: the engine refuses it
    EXPECT_TRUE(std::signbit(Value(-0.0).convertedTo(ftSingle).toDouble()));
    EXPECT_EQ(Value::fromFloat(1234567.0f).toText(), "1234567");
}

TEST(ValueText, PreviewShowsALongValuesBeginningAndItsSize)
{
    const QString emoji = QString::fromUtf8("😀");  // two UTF-16 units
    struct Case { const char* name; Value v; int max; QString out; };
    const Case cases[] = {
        {"short text whole", Value("abc"), 5, "abc"},
        {"text of exactly the limit whole", Value("abcde"), 5, "abcde"},
        {"long text cut", Value(QString(12, 'x')), 5, "xxxxx… (12 characters)"},
        {"no half of a surrogate pair", Value("abcd" + emoji + "ef"), 5, "abcd… (8 characters)"},
        {"other kinds as their text", Value(qint64(1234567)), 10, "1234567"},
        {"NULL empty", Value(), 5, ""},
        {"short binary as its text", Value(QByteArray("ab")), 5, "ab"},
        {"long binary cut before a split character", Value(QByteArray("abcd\xC5\xBD" "efgh")), 5, "abcd… (10 bytes)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(previewText(c.v, c.max), c.out) << c.name;
    EXPECT_EQ(memoryBytes(Value(QString(100, 'x'))), 16 + 200);
    EXPECT_EQ(memoryBytes(Row{Value(QByteArray(100, 'x')), Value(qint64(1)), Value()}), 16 + 100 + 16 + 16);
}
