// Text forms of values on the hot path of a transfer: decimal text normalised,
// ISO date-times read and written. The short cuts must give exactly what the
// general parser gives, and leave everything else to it.
#include "db/dberror.h"
#include "db/fieldtype.h"
#include "db/value.h"
#include "db/valuepreview.h"
#include <gtest/gtest.h>

using namespace movaro::db;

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
    for (const char* bad : {"", "-", ".", "+.", "1e5", "1.2.3", "12a", "--1", "1 2", "١٢"})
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
