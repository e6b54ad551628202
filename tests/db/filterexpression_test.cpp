/*
 * Checks compileFilter, which parses filter text against a list of field definitions and returns a
 * predicate whose matches tells whether a row passes. Most cases run one filter over four fixed
 * sample rows and compare the indices that pass. A comparison with NULL is unknown, and a row
 * whose result is unknown does not pass. Other cases check error text with its position, the
 * nesting limit, how field names are resolved, values that do not fit their column, and filtering
 * of a MemTable.
 */
#include "db/dberror.h"
#include "db/memtable.h"
#include "db/filterexpression.h"
#include "support/filterconditioncases.h"
#include <gtest/gtest.h>

using namespace movaro::db;

namespace {

// Fifteen fields, while each sample row gives only fourteen values, so UID always reads as NULL.
FieldDefs sampleFields()
{
    auto f = [](const char* name, int type) {
        FieldDef d;
        d.name = QString::fromUtf8(name);
        d.type = type;
        return d;
    };
    return {f("NAME", ftString),   f("CITY", ftString),     f("TOWN", ftWideString),  f("QTY", ftInteger),
            f("PRICE", ftFloat),   f("AMOUNT", ftBCD),      f("COST", ftCurrency),    f("BORN", ftDate),
            f("STAMP", ftDateTime), f("AT", ftTime),        f("ACTIVE", ftBoolean),   f("NOTE", ftMemo),
            f("CODE", ftFixedChar), f("FIRST NAME", ftString), f("UID", ftGuid)};
}

QDateTime dt(int y, int mo, int d, int h, int mi, int s) { return Value::naiveDateTime(QDate(y, mo, d), QTime(h, mi, s)); }
Value dec(const char* t) { return Value::fromDecimalText(QString::fromLatin1(t)); }
Value cur(const char* t) { Currency c; Currency::fromText(QString::fromLatin1(t), &c); return Value(c); }

// Row 0 is the ordinary row. Row 1 has a negative quantity, a decimal beyond double precision, and
// a stamp and time with fractions of a second. Row 2 has a lower-case name, an empty NOTE and many
// NULLs. Row 3 has a NULL name and equal CITY and TOWN.
std::vector<Row> sampleRows()
{
    Value null;
    return {
        // NAME       CITY     TOWN     QTY        PRICE  AMOUNT                         COST        BORN
        {"Smith",     "Paris", "Paris", qint64(5), 1.5,   dec("10.50"),                  cur("2.5"), QDate(2020, 5, 1),
         Value(dt(2020, 5, 1, 10, 30, 0)), QTime(10, 30), true, null, "AB   ", "John"},
        {"O'Neil",    "Rome",  "Milan", qint64(-3), 0.1,  dec("99999999999999999999.01"), cur("0"),   QDate(1999, 12, 31),
         Value(Value("1999-12-31 23:59:59.000250").toTimestamp()), TimeOfDay::of(23, 59, 59, 250), false, "x", "CD", "Mary"},
        {"smith",     null,    "Oslo",  null,      2.0,   dec("-1"),                     cur("-1.25"), null,
         null, null, null, "", null, "Ab%cd"},
        {null,        "Oslo",  "Oslo",  qint64(0), null,  null,                          null,        QDate(2021, 1, 15),
         Value(dt(2021, 1, 15, 0, 0, 0)), QTime(0, 0), true, null, "EF", null},
    };
}

// Compiles the filter once and returns, in order, the indices of the sample rows it matches. A
// parse error escapes as the thrown DbError.
std::vector<int> passing(const QString& filter)
{
    auto pred = compileFilter(filter, sampleFields());
    std::vector<int> out;
    auto rows = sampleRows();
    for (int i = 0; i < int(rows.size()); ++i)
        if (pred->matches(rows[size_t(i)]))
            out.push_back(i);
    return out;
}

// A filter together with the indices of the sample rows it must select.
struct Case {
    const char* filter;
    std::vector<int> rows;
};

// Lets googletest print a case as its filter text.
void PrintTo(const Case& c, std::ostream* os) { *os << c.filter; }

class FilterMatches : public ::testing::TestWithParam<Case> {};

TEST_P(FilterMatches, SelectsTheExpectedRows)
{
    const Case& c = GetParam();
    EXPECT_EQ(passing(QString::fromUtf8(c.filter)), c.rows) << c.filter;
}

// Row 3 has a NULL name, so no comparison on NAME selects it. '_mith' matches both row 0 and row
// 2, the two letter cases of the name.
INSTANTIATE_TEST_SUITE_P(Text, FilterMatches, ::testing::Values(
    Case{"NAME = 'Smith'", {0}},               // case-sensitive
    Case{"name = 'Smith'", {0}},               // field names are not
    Case{"NAME <> 'Smith'", {1, 2}},           // NULL is neither equal nor unequal
    Case{"NAME < 'Smith'", {1}},
    Case{"NAME <= 'Smith'", {0, 1}},
    Case{"NAME > 'Smith'", {2}},
    Case{"NAME >= 'Smith'", {0, 2}},
    Case{"NAME = 'O''Neil'", {1}},
    Case{"NAME LIKE 'Sm%'", {0}},
    Case{"NAME LIKE '_mith'", {0, 2}},
    Case{"NAME LIKE '%'", {0, 1, 2}},
    Case{"NAME NOT LIKE 'S%'", {1, 2}},
    Case{"FIRST NAME LIKE '%b%c_'", {2}},       // a name with a blank, written as it is
    Case{"[FIRST NAME] = 'Mary'", {1}},
    Case{"\"first name\" = 'John'", {0}},
    Case{"CODE = 'AB'", {0}},                  // CHAR padding does not count
    Case{"CODE = 'CD   '", {1}},
    Case{"NAME = 5", {}},
    Case{"'a' = 'a'", {0, 1, 2, 3}}));

// A quoted number compares as a number against QTY. AMOUNT compares as a decimal:
// 99999999999999999999 lets only row 1 pass, because of a .01 that a double would lose.
INSTANTIATE_TEST_SUITE_P(Numbers, FilterMatches, ::testing::Values(
    Case{"QTY = 5", {0}},
    Case{"QTY <> 5", {1, 3}},
    Case{"QTY < 0", {1}},
    Case{"QTY <= 0", {1, 3}},
    Case{"QTY > -3", {0, 3}},
    Case{"QTY >= 0", {0, 3}},
    Case{"QTY > 4.5", {0}},
    Case{"QTY = '5'", {0}},
    Case{"QTY LIKE '-%'", {1}},
    Case{"PRICE = 0.1", {1}},
    Case{"PRICE > 1.5", {2}},
    Case{"PRICE >= 1.5", {0, 2}},
    Case{"PRICE < 1", {1}},
    Case{"PRICE <> 2", {0, 1}},
    Case{"PRICE = 15E-1", {0}},
    Case{"AMOUNT = 10.5", {0}},
    Case{"AMOUNT < 0", {2}},
    Case{"AMOUNT > 99999999999999999999", {1}},   // beyond a double's precision
    Case{"AMOUNT <= -1.000", {2}},
    Case{"COST = 2.5", {0}},
    Case{"COST = 0", {1}},
    Case{"COST < -1.2", {2}},
    Case{"1 < 2", {0, 1, 2, 3}},
    Case{"10 < 9", {}}));

INSTANTIATE_TEST_SUITE_P(DatesAndOthers, FilterMatches, ::testing::Values(
    Case{"BORN = '2020-05-01'", {0}},
    Case{"BORN = '1.5.2020'", {0}},
    Case{"BORN < '2000-01-01'", {1}},
    Case{"BORN >= '31.12.1999'", {0, 1, 3}},
    Case{"BORN <> '2021-01-15'", {0, 1}},
    Case{"STAMP > '2020-05-01 10:00'", {0, 3}},
    Case{"STAMP = '2020-05-01 10:30:00'", {0}},
    Case{"STAMP < '1.1.2000 0:00'", {1}},
    Case{"STAMP <= '2021-01-15'", {0, 1, 3}},
    Case{"AT > '12:00'", {1}},
    Case{"AT = '10:30:00'", {0}},
    Case{"STAMP = '1999-12-31 23:59:59.000250'", {1}},   // microseconds count
    Case{"STAMP > '1999-12-31 23:59:59.000249'", {0, 1, 3}},
    Case{"STAMP > '1999-12-31 23:59:59.00025'", {0, 3}},
    Case{"AT < '23:59:59.000251'", {0, 1, 3}},
    Case{"AT = '23:59:59'", {}},
    Case{"ACTIVE = TRUE", {0, 3}},
    Case{"ACTIVE = false", {1}},
    Case{"ACTIVE <> 1", {1}},
    Case{"NOTE IS NULL", {0, 3}},
    Case{"NOTE IS NOT NULL", {1, 2}},        // the empty text is not NULL
    Case{"NOTE = NULL", {}},
    Case{"CITY = TOWN", {0, 3}},
    Case{"CITY <> TOWN", {1}}));

// For row 2 QTY is NULL, so QTY = 5 is unknown and stays unknown under NOT. AND binds before OR,
// so row 1, with QTY < 0 but a name other than 'x', fails.
INSTANTIATE_TEST_SUITE_P(Logic, FilterMatches, ::testing::Values(
    Case{"NOT (QTY = 5)", {1, 3}},                         // NULL stays out
    Case{"NOT NOT (QTY = 5)", {0}},
    Case{"QTY = 5 OR CITY IS NULL", {0, 2}},
    Case{"NOT (QTY = 5 OR NAME = 'x')", {1}},              // unknown OR false is unknown
    Case{"QTY = 0 or NAME = 'x'", {3}},
    Case{"QTY > 0 OR QTY < 0 AND NAME = 'x'", {0}},        // AND binds first
    Case{"(QTY > 0 OR QTY < 0) AND NOT (NAME LIKE 'S%')", {1}},
    Case{"((CITY = 'Oslo') OR (CITY = 'Rome')) AND (NOT (QTY < 0))", {3}},
    Case{"", {0, 1, 2, 3}},
    Case{"  \r\n \t", {0, 1, 2, 3}}));

// The lines the filter builder writes, each ended by CR LF.
INSTANTIATE_TEST_SUITE_P(BuilderLines, FilterMatches, ::testing::Values(
    Case{"(NAME = 'Smith') AND \r\n(PRICE > 1)\r\n", {0}},
    Case{"(PRICE > 1.5)\r\n", {2}},
    Case{"(NAME LIKE  '%mi%')\r\n", {0, 2}},
    Case{"(NAME LIKE  'O''N%')\r\n", {1}},
    Case{"(NOTE IS NULL )\r\n", {0, 3}},
    Case{"(NAME IS NOT NULL )\r\n", {0, 1, 2}},
    Case{"NOT(CITY = TOWN)\r\n", {1}},
    Case{"(CITY = 'Rome') OR \r\n(CITY = 'Oslo')\r\n", {1, 3}},
    Case{"(NOT((QTY = 5) OR \r\n(QTY < 0)))\r\n", {3}},
    Case{"(NAME < '1,5')\r\n", {}},
    Case{"(QTY LIKE  '%5%')\r\n", {0}},
    Case{"(BORN > '1.1.2020') AND \r\n(FIRST NAME = 'John')\r\n", {0}}));

// Every line the builder and the quick filters compose is read by the filter text,
// and a hostile value stays one literal: it selects the rows its plain meaning does.
TEST(FilterExpression, AcceptsEveryComposedLine)
{
    // Each shared case that composes a line is read back with the CR LF the builder adds, and must
    // pass the rows that case lists.
    for (const auto& c : movaro::testcases::filterConditionCases()) {
        if (!c.line)
            continue;
        const QString line = QString::fromUtf8(c.line);
        std::vector<int> rows;
        ASSERT_NO_THROW(rows = passing(line + QStringLiteral("\r\n"))) << c.line;
        EXPECT_EQ(rows, c.rows) << c.line;
    }
}

struct BadCase {
    const char* filter;
    const char* message;  // a part of the error text
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.filter; }

class FilterRejects : public ::testing::TestWithParam<BadCase> {};

// The filter must throw DbError, and the case passes when the message contains the expected
// fragment.
TEST_P(FilterRejects, NamesThePositionAndWhatWasExpected)
{
    const BadCase& c = GetParam();
    try {
        compileFilter(QString::fromUtf8(c.filter), sampleFields());
        FAIL() << "accepted: " << c.filter;
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message))) << e.text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Malformed, FilterRejects, ::testing::Values(
    BadCase{"NAME = ", "position 8 (line 1, column 8): expected a field name or a value, found the end of the text"},
    BadCase{"NAME 'Smith'", "position 6 (line 1, column 6): expected a comparison"},
    BadCase{"(NAME  '')", "position 8 (line 1, column 8): expected a comparison"},  // no operator chosen
    BadCase{"(NAME = 'Smith') AND ", "position 22 (line 1, column 22): expected a field name or a value"},
    BadCase{"(NAME = 'Smith') AND \r\n", "position 24 (line 2, column 1)"},
    BadCase{"(NAME = 'Smith')\r\n(PRICE > 1)", "position 19 (line 2, column 1): expected AND, OR or the end of the text, found \"(\""},
    BadCase{"(NAME = 'Smith'", "position 16 (line 1, column 16): expected \")\", AND or OR"},
    BadCase{"NAME = 'Smith", "position 8 (line 1, column 8): the text that starts here has no closing '"},
    BadCase{"[FIRST NAME = 'x'", "position 1 (line 1, column 1): the field name that starts here has no closing \"]\""},
    BadCase{"[SURNAME] = 'x'", "position 1 (line 1, column 1): \"SURNAME\" is not a field"},
    BadCase{"NAME = Smith", "position 8 (line 1, column 8): \"Smith\" is not a field of the data set"},
    BadCase{"(PRICE > abc)", "position 10 (line 1, column 10): \"abc\" is not a field"},
    BadCase{"BORN = 'yesterday'", "position 8 (line 1, column 8): expected a date"},
    BadCase{"BORN > 5", "position 8 (line 1, column 8): expected a date"},
    BadCase{"AT > 'noon'", "expected a time"},
    BadCase{"QTY = 'five'", "position 7 (line 1, column 7): expected a number, found 'five'"},
    BadCase{"ACTIVE = 'perhaps'", "expected TRUE, FALSE or a number"},
    BadCase{"NAME IS 5", "position 9 (line 1, column 9): expected NULL or NOT NULL"},
    BadCase{"NAME IS NOT", "position 12 (line 1, column 12): expected NULL, found the end of the text"},
    BadCase{"NAME NOT = 'a'", "position 10 (line 1, column 10): expected LIKE"},
    BadCase{"NAME = 'a' )", "position 12 (line 1, column 12): expected AND, OR or the end of the text, found \")\""},
    BadCase{"NAME ~ 'a'", "position 6 (line 1, column 6): expected a comparison"},
    BadCase{"( AND QTY = 1)", "position 3 (line 1, column 3): expected a field name or a value, found \"AND\""},
    BadCase{"NOT", "position 4 (line 1, column 4): expected a field name or a value"},
    BadCase{"(QTY = 1,5)", "position 9 (line 1, column 9): expected \")\", AND or OR, found \",\""},
    BadCase{"QTY = 12abc", "\"12abc\" is not a field"},
    BadCase{"QTY = -", "position 7 (line 1, column 7): expected a field name or a value, found \"-\""},
    BadCase{"(A = 1) AND\r\n(QTY ~ 2)", "\"A\" is not a field"},
    BadCase{"(QTY = 1) AND\r\n(QTY ~ 2)", "position 21 (line 2, column 6): expected a comparison"}));

TEST(FilterExpression, DeepNestingIsRejectedWithoutExhaustingTheStack)
{
    // A hundred thousand nested parentheses, and as many NOTs, must raise DbError rather than
    // overflow the stack; fifty levels still compile and select row 0.
    QString deep = QString(QLatin1Char('(')).repeated(100000) + QStringLiteral("QTY = 1")
        + QString(QLatin1Char(')')).repeated(100000);
    EXPECT_THROW(compileFilter(deep, sampleFields()), DbError);
    QString nots = QStringLiteral("NOT ").repeated(100000) + QStringLiteral("QTY = 1");
    EXPECT_THROW(compileFilter(nots, sampleFields()), DbError);
    // Moderate nesting is fine.
    QString fine = QString(QLatin1Char('(')).repeated(50) + QStringLiteral("QTY = 5")
        + QString(QLatin1Char(')')).repeated(50);
    EXPECT_EQ(passing(fine), std::vector<int>{0});
}

TEST(FilterExpression, LongestFieldNameWinsAndExactCaseIsPreferred)
{
    // Fields A and A B overlap, and x and X differ only in letter case.
    FieldDefs fields;
    for (const char* name : {"A", "A B", "x", "X"}) {
        FieldDef d;
        d.name = QString::fromLatin1(name);
        d.type = ftInteger;
        fields << d;
    }
    Row row = {Value(qint64(1)), Value(qint64(2)), Value(qint64(3)), Value(qint64(4))};
    // A B = 2 must bind the longer name A B, not A followed by B. X and x each pick the field
    // written in exactly that case.
    EXPECT_TRUE(compileFilter(QStringLiteral("A B = 2"), fields)->matches(row));
    EXPECT_TRUE(compileFilter(QStringLiteral("A = 1 AND A B = 2"), fields)->matches(row));
    EXPECT_TRUE(compileFilter(QStringLiteral("X = 4"), fields)->matches(row));
    EXPECT_TRUE(compileFilter(QStringLiteral("x = 3"), fields)->matches(row));
}

TEST(FilterExpression, ValuesThatDoNotFitTheFieldTypeAreUnknownNotErrors)
{
    // A loosely typed engine can hand over text in an integer column.
    auto pred = compileFilter(QStringLiteral("QTY > 1 OR NOT (QTY > 1)"), sampleFields());
    Row row = sampleRows()[0];
    row[3] = Value("many");
    EXPECT_FALSE(pred->matches(row));
    row[3] = Value("7");
    EXPECT_TRUE(pred->matches(row));
    // A row shorter than the field list reads the missing fields as NULL.
    EXPECT_FALSE(compileFilter(QStringLiteral("CODE IS NOT NULL"), sampleFields())->matches(Row{Value("a")}));
}

TEST(FilterExpression, FiltersTheVisibleRowsOfAMemoryTable)
{
    MemTable t;
    // The fields are named Name, City and Qty, while the filters below write CITY and QTY, so
    // names are matched ignoring case.
    t.setFieldDefs({{"Name", ftString, 20}, {"City", ftString, 20}, {"Qty", ftInteger, 0}});
    t.open();
    const struct { const char* n; const char* c; int q; } rows[] = {
        {"Eva", "Nitra", 3}, {"Ján", "Košice", 1}, {"Adam", "Nitra", 2}, {"Peter", "Žilina", 5}};
    for (const auto& r : rows) {
        // Each row is appended, filled by field index and posted before the next one.
        t.append();
        t.setValue(0, Value(r.n));
        t.setValue(1, Value(r.c));
        t.setValue(2, Value(qint64(r.q)));
        t.post();
    }
    auto visible = [&t] {
        QStringList out;
        for (int i = 0; i < t.recordCount(); ++i)
            out << t.valueAt(i, 0).toText();
        return out;
    };

    const QString text = QStringLiteral("(CITY = 'Nitra') OR \r\n(QTY > 4)\r\n");
    t.setFilterText(text);
    EXPECT_EQ(visible().size(), 4);  // not applied until filtering is on
    t.setFiltered(true);
    // The first and third rows are in Nitra, and the fourth has Qty 5.
    EXPECT_EQ(visible(), QStringList({"Eva", "Adam", "Peter"}));

    // A text that does not parse leaves the previous filter in force.
    EXPECT_THROW(t.setFilterText(QStringLiteral("(CITY = 'Nitra') AND \r\n")), DbError);
    EXPECT_EQ(t.filterText(), text);
    EXPECT_EQ(visible(), QStringList({"Eva", "Adam", "Peter"}));

    // The second row's name contains á, and the third row has Qty 2.
    t.setFilterText(QStringLiteral("(Name LIKE  '%á%') OR \r\n(Qty = 2)\r\n"));
    EXPECT_EQ(visible(), QStringList({"Ján", "Adam"}));

    t.setFilterText(QString());  // the empty text shows everything
    EXPECT_EQ(visible().size(), 4);
}

} // namespace
