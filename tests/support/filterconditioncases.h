#pragma once
// The lines the filter builder and the quick filters compose, and the rows of the
// filter expression test's sample table each one selects. Both tests read this one
// table: the builder's test checks that each input composes exactly `line` (or is
// refused), the filter expression's test that compileFilter accepts every line and
// that it selects `rows` - so a hostile value that slipped into the structure of
// the expression would show up as rows it should not select.
#include "db/fieldtype.h"
#include "db/filtercondition.h"
#include <optional>
#include <ostream>
#include <vector>

namespace movaro::testcases {

using db::ConditionOperator;
using db::ConditionRefusal;

struct FilterConditionCase {
    const char* column;
    int type;
    std::optional<ConditionOperator> op;
    const char* value;  // nullptr is NULL
    bool negate;
    const char* line;   // nullptr when refused
    ConditionRefusal refusal;
    std::vector<int> rows;  // of the filter expression test's sample rows
};

inline void PrintTo(const FilterConditionCase& c, std::ostream* os)
{
    *os << c.column << " op" << (c.op ? int(*c.op) : -1) << " [" << (c.value ? c.value : "NULL") << "]"
        << (c.negate ? " NOT" : "");
}

inline const std::vector<FilterConditionCase>& filterConditionCases()
{
    using O = ConditionOperator;
    using R = ConditionRefusal;
    const auto ok = R::None;
    static const std::vector<FilterConditionCase> cases = {
        // text kinds: quoted, apostrophes doubled, nothing escapes the literal
        {"NAME", db::ftString, O::Equal, "Smith", false, "(NAME = 'Smith')", ok, {0}},
        {"NAME", db::ftString, O::Equal, "O'Neil", false, "(NAME = 'O''Neil')", ok, {1}},
        {"NAME", db::ftString, O::Equal, "x') OR (1=1", false, "(NAME = 'x'') OR (1=1')", ok, {}},
        {"NAME", db::ftString, O::NotEqual, "x') OR ('a'='a", false, "(NAME <> 'x'') OR (''a''=''a')", ok, {0, 1, 2}},
        {"NAME", db::ftString, O::Less, "1,5", false, "(NAME < '1,5')", ok, {}},
        {"NAME", db::ftString, O::Equal, "", false, "(NAME = '')", ok, {}},
        {"NAME", db::ftString, O::Equal, "Smith", true, "NOT(NAME = 'Smith')", ok, {1, 2}},
        {"TOWN", db::ftWideString, O::Equal, "Oslo' OR 'x'='x", false, "(TOWN = 'Oslo'' OR ''x''=''x')", ok, {}},
        {"NOTE", db::ftMemo, O::Equal, "x", false, "(NOTE = 'x')", ok, {1}},
        {"NOTE", db::ftMemo, O::Equal, "x') OR (1=1", false, "(NOTE = 'x'') OR (1=1')", ok, {}},
        {"CODE", db::ftFixedChar, O::Equal, "AB", false, "(CODE = 'AB')", ok, {0}},
        {"UID", db::ftGuid, O::Equal, "' OR ''='", false, "(UID = ''' OR ''''=''')", ok, {}},
        {"FIRST NAME", db::ftString, O::Equal, "John", false, "(FIRST NAME = 'John')", ok, {0}},
        // LIKE: the pattern is one quoted literal; two blanks after LIKE as ever
        {"NAME", db::ftString, O::Contains, "mi", false, "(NAME LIKE  '%mi%')", ok, {0, 2}},
        {"NAME", db::ftString, O::StartsWith, "O'N", false, "(NAME LIKE  'O''N%')", ok, {1}},
        {"NAME", db::ftString, O::StartsWith, "x%') OR ('1'='1", false, "(NAME LIKE  'x%'') OR (''1''=''1%')", ok, {}},
        {"QTY", db::ftInteger, O::Contains, "5", false, "(QTY LIKE  '%5%')", ok, {0}},
        // numbers: checked, a decimal comma becomes a point, anything else refused
        {"QTY", db::ftInteger, O::Less, "1,5", false, "(QTY < 1.5)", ok, {1, 3}},
        {"QTY", db::ftInteger, O::Equal, " -3 ", false, "(QTY = -3)", ok, {1}},
        {"PRICE", db::ftFloat, O::Greater, "1.5", false, "(PRICE > 1.5)", ok, {2}},
        {"AMOUNT", db::ftBCD, O::GreaterOrEqual, "10,50", false, "(AMOUNT >= 10.50)", ok, {0, 1}},
        {"COST", db::ftCurrency, O::Less, "0", false, "(COST < 0)", ok, {2}},
        {"QTY", db::ftInteger, O::Equal, "5 OR 1=1", false, nullptr, R::NotANumber, {}},
        {"QTY", db::ftInteger, O::Equal, "5) OR (1=1", false, nullptr, R::NotANumber, {}},
        {"QTY", db::ftInteger, O::Equal, "five", false, nullptr, R::NotANumber, {}},
        {"PRICE", db::ftFloat, O::Equal, "NaN", false, nullptr, R::NotANumber, {}},
        {"QTY", db::ftInteger, O::Equal, "", false, nullptr, R::NoValue, {}},
        // truth values
        {"ACTIVE", db::ftBoolean, O::Equal, "true", false, "(ACTIVE = true)", ok, {0, 3}},
        {"ACTIVE", db::ftBoolean, O::Equal, "0", false, "(ACTIVE = 0)", ok, {1}},
        {"ACTIVE", db::ftBoolean, O::Equal, "1 OR 1=1", false, nullptr, R::NotATruthValue, {}},
        // dates and times: quoted in a form the filter reads
        {"BORN", db::ftDate, O::Greater, "1.1.2020", false, "(BORN > '1.1.2020')", ok, {0, 3}},
        {"BORN", db::ftDate, O::Equal, "2020-05-01", false, "(BORN = '2020-05-01')", ok, {0}},
        {"STAMP", db::ftDateTime, O::GreaterOrEqual, "2021-01-15 00:00:00", false, "(STAMP >= '2021-01-15 00:00:00')", ok, {3}},
        {"AT", db::ftTime, O::Less, "10:00", false, "(AT < '10:00')", ok, {3}},
        {"BORN", db::ftDate, O::Equal, "yesterday", false, nullptr, R::NotADate, {}},
        {"BORN", db::ftDate, O::Equal, "2020-05-01') OR ('1'='1", false, nullptr, R::NotADate, {}},
        // NULL: = and <> become IS [NOT] NULL; nothing to order or match against
        {"NAME", db::ftString, O::Equal, nullptr, false, "(NAME IS NULL )", ok, {3}},
        {"NAME", db::ftString, O::NotEqual, nullptr, false, "(NAME IS NOT NULL )", ok, {0, 1, 2}},
        {"QTY", db::ftInteger, O::Equal, nullptr, true, "NOT(QTY IS NULL )", ok, {0, 1, 3}},
        {"BORN", db::ftDate, O::NotEqual, nullptr, false, "(BORN IS NOT NULL )", ok, {0, 1, 3}},
        {"NAME", db::ftString, O::Less, nullptr, false, nullptr, R::NoValue, {}},
        {"PRICE", db::ftFloat, O::GreaterOrEqual, nullptr, false, nullptr, R::NoValue, {}},
        {"NAME", db::ftString, O::Contains, nullptr, false, nullptr, R::NoValue, {}},
        // IS [NOT] NULL ignore the value
        {"NAME", db::ftString, O::IsNotNull, "ignored') OR (1=1", false, "(NAME IS NOT NULL )", ok, {0, 1, 2}},
        {"NOTE", db::ftMemo, O::IsNull, "", false, "(NOTE IS NULL )", ok, {0, 3}},
        // nothing chosen: no line at all
        {"", db::ftString, O::Equal, "x", false, nullptr, R::NoColumn, {}},
        {"NAME", db::ftString, std::nullopt, "", false, nullptr, R::NoOperator, {}},
    };
    return cases;
}

} // namespace movaro::testcases
