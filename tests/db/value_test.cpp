/*
 * Checks the field type code names and the Value type: typed reads of NULL, conversions to field
 * type codes, conversions that must throw DbError, date-times as OLE day numbers, and the Currency
 * text form. Conversion results are compared through the text of the converted value, so each case
 * states both the target type and the text expected from it.
 */
#include "db/dberror.h"
#include "db/fieldtype.h"
#include "db/value.h"
#include <gtest/gtest.h>

using namespace movaro::db;

TEST(TypeCodes, NamesByCode)
{
    // The table holds 52 names, for codes 0..51; 52 and -1 fall outside it and read as ftUnknown.
    EXPECT_EQ(aTbFieldS.size(), 52u);
    EXPECT_EQ(fieldTypeName(0), "ftUnknown");
    EXPECT_EQ(fieldTypeName(3), "ftInteger");
    EXPECT_EQ(fieldTypeName(24), "ftWideString");
    EXPECT_EQ(fieldTypeName(36), "ftTimeStamp");
    EXPECT_EQ(fieldTypeName(51), "ftSingle");
    EXPECT_EQ(fieldTypeName(52), "ftUnknown");
    EXPECT_EQ(fieldTypeName(-1), "ftUnknown");
}

TEST(Value, TypedReadsOfNull)
{
    Value n;
    EXPECT_TRUE(n.isNull());
    EXPECT_EQ(n.toInt32(), 0);
    EXPECT_EQ(n.toInt64(), 0);
    EXPECT_FALSE(n.toBool());
    EXPECT_EQ(n.toDouble(), 0.0);
    EXPECT_EQ(n.toCurrency().scaled, 0);
    EXPECT_EQ(n.toText(), QString());
    // A NULL date-time reads as 1899-12-30 00:00 UTC, day 0 of the OLE day count.
    EXPECT_EQ(n.toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC));
    // Converting NULL keeps it NULL rather than turning it into 0.
    EXPECT_TRUE(n.convertedTo(ftInteger).isNull());
}

TEST(Value, Conversions)
{
    struct Case { Value v; int type; QString text; };
    // Rounding cases: 12.6 to an integer gives 13, and "-0.00005" to currency rounds away from
    // zero, to -0.0001. Boolean text reads as "True" and "False", and a date in day.month.year
    // form with a time is read as well.
    const Case cases[] = {
        {Value("12"), ftInteger, "12"},
        {Value(" -7 "), ftSmallint, "-7"},
        {Value(12.6), ftInteger, "13"},
        {Value(qint64(5)), ftFloat, "5"},
        {Value("1.25"), ftCurrency, "1.25"},
        {Value("-0.00005"), ftCurrency, "-0.0001"},
        {Value(3.5), ftCurrency, "3.5"},
        {Value("123456789012345.6789"), ftFMTBcd, "123456789012345.6789"},
        {Value("+00012.50"), ftBCD, "12.50"},
        {Value(qint64(1)), ftBoolean, "True"},
        {Value("false"), ftBoolean, "False"},
        {Value("2023-07-05"), ftDate, "2023-07-05"},
        {Value("5.7.2023 13:45"), ftDateTime, "2023-07-05 13:45:00"},
        {Value("2023-07-05T13:45:30.250"), ftDateTime, "2023-07-05 13:45:30.250"},
        {Value("2023-07-05 13:45:30+02:00"), ftTimeStamp, "2023-07-05 13:45:30+02:00"},
        {Value("13:45:30"), ftTime, "13:45:30"},
        {Value(QDate(2024, 2, 29)), ftWideString, "2024-02-29"},
        {Value(qint64(42)), ftString, "42"},
        {Value("Žltý kôň 😀"), ftWideMemo, "Žltý kôň 😀"},
        {Value(QByteArray("\x01\x02", 2)), ftBlob, QString::fromUtf8("\x01\x02", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v.toText().toStdString() + " -> " + fieldTypeName(c.type).toStdString());
        EXPECT_EQ(c.v.convertedTo(c.type).toText(), c.text);
    }
}

TEST(Value, RefusesWhatDoesNotConvert)
{
    // Each line must throw: non-numeric text, 70000 above the smallint range, a negative value for
    // ftWord, 3000000000 above the 32-bit range, February 30, an unknown boolean word, and a comma
    // used as the decimal mark.
    EXPECT_THROW(Value("abc").convertedTo(ftInteger), DbError);
    EXPECT_THROW(Value("70000").convertedTo(ftSmallint), DbError);
    EXPECT_THROW(Value("-1").convertedTo(ftWord), DbError);
    EXPECT_THROW(Value(qint64(3000000000LL)).toInt32(), DbError);
    EXPECT_THROW(Value("2023-02-30").convertedTo(ftDate), DbError);
    EXPECT_THROW(Value("maybe").convertedTo(ftBoolean), DbError);
    EXPECT_THROW(Value("1,5").convertedTo(ftFMTBcd), DbError);
    try {
        Value("abc").toInt64();
        FAIL();
    } catch (const DbError& e) {
        // The error text includes the value that failed to convert.
        EXPECT_TRUE(e.text().contains("abc")) << e.text().toStdString();
    }
}

TEST(Value, DateTimesAreNaiveAndOleDaysWork)
{
    Value d(QDate(2023, 7, 5));
    EXPECT_EQ(d.toDateTime().timeSpec(), Qt::UTC);
    // 2023-07-05 is 45112 days after 1899-12-30, and the fraction .5 adds 12 hours.
    EXPECT_EQ(d.toDouble(), 45112.0);
    EXPECT_EQ(Value(45112.5).toDateTime().toString("yyyy-MM-dd HH:mm"), "2023-07-05 12:00");
    // A bare time lands on day 0, 1899-12-30.
    EXPECT_EQ(Value(QTime(6, 0)).toDateTime().date(), QDate(1899, 12, 30));
}

TEST(Currency, TextRoundTrip)
{
    struct Case { const char* in; qint64 scaled; const char* out; };
    // Currency holds the value times 10000: "1.5" gives 15000, "0.0001" gives 1, and the largest
    // qint64 gives 922337203685477.5807. "-12.34565" rounds away from zero to -123457, and the
    // text drops trailing zeros.
    const Case cases[] = {{"0", 0, "0"}, {"1.5", 15000, "1.5"}, {"-3", -30000, "-3"},
                          {"0.0001", 1, "0.0001"}, {"922337203685477.5807", 9223372036854775807LL, "922337203685477.5807"},
                          {"-12.34565", -123457, "-12.3457"}};
    for (const Case& c : cases) {
        Currency cur;
        ASSERT_TRUE(Currency::fromText(c.in, &cur)) << c.in;
        EXPECT_EQ(cur.scaled, c.scaled) << c.in;
        EXPECT_EQ(cur.toText(), c.out);
    }
}
