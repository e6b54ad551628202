#pragma once
// One condition of a data set's filter text, composed from a column, an operator
// and a value. The filter builder and the grid's quick filters both write their
// lines through here, so a typed value can never change the structure of the
// expression: texts and dates are quoted with apostrophes doubled, numbers and
// truth values are checked before they are written unquoted, and every condition
// is proved against compileFilter before it is handed out.
#include "db/value.h"
#include <QString>
#include <optional>

namespace movaro::db {

// In the order of the builder's operator list.
enum class ConditionOperator {
    Equal,          // =
    Less,           // <
    LessOrEqual,    // <=
    Greater,        // >
    GreaterOrEqual, // >=
    NotEqual,       // <>
    IsNull,         // IS NULL
    IsNotNull,      // IS NOT NULL
    Contains,       // LIKE '%value%'
    StartsWith      // LIKE 'value%'
};

// Why a condition could not be written. The builder shows its own text for each.
enum class ConditionRefusal {
    None,
    NoColumn,        // no column chosen
    NoOperator,      // no operator chosen
    NoValue,         // NULL (or nothing) with an ordering or LIKE operator
    NotANumber,      // a numeric column and a value that is not a number
    NotATruthValue,  // a boolean column and a value that is not TRUE, FALSE or a number
    NotADate,        // a date or time column and a value that is not a date or time
    LikeWithColumn,  // LIKE between two columns (LIKE wants a typed pattern)
    Rejected         // the filter text grammar refused the condition (see `detail`)
};

struct FilterConditionInput {
    QString column;                    // field name as the data set names it
    int columnType = 0;                // its type code (ft*)
    std::optional<ConditionOperator> op;
    std::optional<QString> value;      // as typed; nullopt is NULL
    std::optional<QString> otherColumn; // set: compare with this column instead of a value
    int otherColumnType = 0;
};

struct FilterCondition {
    QString text;  // "NAME = 'Smith'", "PRICE > 1.5", "NAME LIKE  '%ab%'", "NOTE IS NULL "
    ConditionRefusal refusal = ConditionRefusal::None;
    QString detail;  // English explanation naming the column and the value
    bool ok() const { return refusal == ConditionRefusal::None; }
};

// The condition between the brackets: column, operator and operand separated by
// one blank, as stored filter texts have always been written (LIKE is followed by
// two blanks; IS [NOT] NULL by one). "=" / "<>" with a NULL value give IS NULL /
// IS NOT NULL. A decimal comma in a number becomes a point.
FilterCondition composeFilterCondition(const FilterConditionInput& in);

// One whole line of the filter text: "(" + condition + ")", or "NOT(" + condition
// + ")" when `negate`; the quick filters write exactly this.
FilterCondition composeFilterLine(const QString& column, int columnType, ConditionOperator op,
                                  const std::optional<QString>& value, bool negate = false);

// A cell's value as a condition value: nullopt for NULL, numbers with a point,
// dates and times in ISO form (which compileFilter reads back exactly).
std::optional<QString> filterValueText(const Value& v);

// The operator's text in a line ("=", "IS NULL", "LIKE").
QString conditionOperatorText(ConditionOperator op);

} // namespace movaro::db
