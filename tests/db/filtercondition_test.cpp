/*
 * Checks how one filter condition is composed from a column, its type code, an operator and an
 * optional value or second column. composeFilterCondition returns the condition text, or a refusal
 * with its detail. composeFilterLine wraps the condition as a whole line, optionally under NOT.
 * filterValueText turns a cell value into text that composes back into a condition on that value.
 * The parameterized cases come from a shared table that the filter expression tests also read
 * back.
 */
#include "db/fieldtype.h"
#include "db/filtercondition.h"
#include "support/filterconditioncases.h"
#include <gtest/gtest.h>

using namespace movaro::db;
using movaro::testcases::FilterConditionCase;

namespace {

class ComposesLine : public ::testing::TestWithParam<FilterConditionCase> {};

TEST_P(ComposesLine, QuotedByTheColumnsKindOrRefused)
{
    const FilterConditionCase& c = GetParam();
    std::optional<QString> value;
    // A null value pointer in a case means no value is given, which is std::nullopt.
    if (c.value)
        value = QString::fromUtf8(c.value);
    FilterConditionInput in;
    in.column = QString::fromUtf8(c.column);
    in.columnType = c.type;
    in.op = c.op;
    in.value = value;
    FilterCondition got = composeFilterCondition(in);
    EXPECT_EQ(got.refusal, c.refusal) << got.detail.toStdString();
    if (c.line) {
        ASSERT_TRUE(got.ok()) << got.detail.toStdString();
        // The condition text is wrapped here in "(" or, for a negated case, "NOT(". The result
        // must match the case's line, and must also match the whole line composeFilterLine gives.
        QString line = (c.negate ? QStringLiteral("NOT(") : QStringLiteral("(")) + got.text + QLatin1Char(')');
        EXPECT_EQ(line.toStdString(), c.line);
        if (c.op) {
            FilterCondition whole = composeFilterLine(in.column, c.type, *c.op, value, c.negate);
            EXPECT_EQ(whole.text.toStdString(), c.line);
        }
    } else {
        EXPECT_FALSE(got.detail.isEmpty());
        EXPECT_TRUE(got.text.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Shared, ComposesLine, ::testing::ValuesIn(movaro::testcases::filterConditionCases()));

TEST(FilterCondition, RefusalsNameTheColumnAndTheValue)
{
    // The integer column refuses a value that is not a number, and the detail quotes both the
    // column and the whole value.
    FilterCondition c = composeFilterLine(QStringLiteral("QTY"), ftInteger, ConditionOperator::Equal,
                                          QStringLiteral("5 OR 1=1"));
    EXPECT_TRUE(c.detail.contains(QStringLiteral("QTY")));
    EXPECT_TRUE(c.detail.contains(QStringLiteral("5 OR 1=1")));
    c = composeFilterLine(QStringLiteral("PRICE"), ftFloat, ConditionOperator::Greater, std::nullopt);
    EXPECT_TRUE(c.detail.contains(QStringLiteral("no value to compare with")));
}

TEST(FilterCondition, ColumnAgainstColumn)
{
    FilterConditionInput in;
    in.column = QStringLiteral("CITY");
    in.columnType = ftString;
    in.op = ConditionOperator::NotEqual;
    in.otherColumn = QStringLiteral("TOWN");
    in.otherColumnType = ftWideString;
    EXPECT_EQ(composeFilterCondition(in).text, QStringLiteral("CITY <> TOWN"));
    in.op = ConditionOperator::Contains;
    EXPECT_EQ(composeFilterCondition(in).refusal, ConditionRefusal::LikeWithColumn);
    in.op = ConditionOperator::IsNull;
    // IS NULL takes no second column, and its text ends with a blank, the same form the builder
    // lines below use.
    EXPECT_EQ(composeFilterCondition(in).text, QStringLiteral("CITY IS NULL "));
    in.op = ConditionOperator::Equal;
    // With the second column cleared and no value given, an equality is refused as NoColumn.
    in.otherColumn = QString();
    EXPECT_EQ(composeFilterCondition(in).refusal, ConditionRefusal::NoColumn);
}

// A cell's value goes into a quick filter in a form that reads back as the same value.
TEST(FilterCondition, CellValuesComposeLinesThatSelectThemselves)
{
    struct Cell {
        int type;
        Value v;
        const char* line;
    };
    const Cell cells[] = {
        {ftString, Value(QStringLiteral("O'Neil")), "(C = 'O''Neil')"},
        {ftInteger, Value(qint64(-3)), "(C = -3)"},
        {ftFloat, Value(0.1), "(C = 0.1)"},
        {ftBCD, Value::fromDecimalText(QStringLiteral("10.50")), "(C = 10.50)"},
        {ftDate, Value(QDate(2020, 5, 1)), "(C = '2020-05-01')"},
        {ftInteger, Value(), "(C IS NULL )"},
    };
    for (const Cell& c : cells) {
        FilterCondition got = composeFilterLine(QStringLiteral("C"), c.type, ConditionOperator::Equal, filterValueText(c.v));
        EXPECT_EQ(got.text.toStdString(), c.line) << got.detail.toStdString();
    }
}

} // namespace
