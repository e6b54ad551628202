/*
 * Writes one condition of a filter text from a column, an operator and a typed value. operandFor
 * turns the value into an operand by column type: numbers and truth values are checked and written
 * unquoted, dates are checked and then quoted, and everything else is quoted.
 * composeFilterCondition picks the case, assembles "column op operand" and then compiles that text
 * with compileFilter against a field list of only the named columns, so every line it hands out
 * parses. composeFilterLine wraps the condition in brackets or NOT(...). Failures come back as a
 * FilterCondition carrying a ConditionRefusal and an English detail rather than as exceptions.
 */
#include "db/filtercondition.h"
#include "db/dberror.h"
#include "db/fieldtype.h"
#include "db/filterexpression.h"
#include <QRegularExpression>

namespace movaro::db {

namespace {

// Doubling each apostrophe keeps the value a single literal for the parser's quoted reader:
// O'Brien becomes 'O''Brien'.
QString quotedText(const QString& s)
{
    QString out = s;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// The number form the filter grammar reads unquoted; anything else would be read
// as more of the expression.
bool isPlainNumber(const QString& t)
{
    // Same pattern the filter parser reads unquoted, anchored at both ends: "12", "-3.", ".5" and
    // "1e5" pass; "1,5", "0x10" and inner blanks do not.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return re.match(t).hasMatch();
}

// Both LIKE forms take a typed pattern only, never a second column, and are written with one extra
// blank after LIKE.
bool isLike(ConditionOperator op) { return op == ConditionOperator::Contains || op == ConditionOperator::StartsWith; }

// A refusal carries empty text, so ok() is false and callers hand it back unchanged.
FilterCondition refuse(ConditionRefusal why, const QString& detail)
{
    FilterCondition c;
    c.refusal = why;
    c.detail = detail;
    return c;
}

// How a value typed for a column of this type is written; the operand or a refusal.
FilterCondition operandFor(const FilterConditionInput& in, const QString& value)
{
    const int t = in.columnType;
    FilterCondition c;
    // Number columns: the value is trimmed, a decimal comma becomes a point, and the result must
    // be a plain number. For example, " 1,5 " is written as 1.5 unquoted, while "1.234,5" becomes
    // "1.234.5" and is refused.
    if (isNumericType(t) || t == ftAutoInc) {
        QString n = value.trimmed();
        n.replace(QLatin1Char(','), QLatin1Char('.'));
        if (!isPlainNumber(n))
            return refuse(ConditionRefusal::NotANumber,
                          QStringLiteral("column %1 holds numbers; \"%2\" is not a number").arg(in.column, value));
        c.text = n;
        return c;
    }
    // Truth values pass as TRUE or FALSE in any letter case, or as a plain number, and are written
    // unquoted as trimmed; the comma rule applies here too.
    if (t == ftBoolean) {
        QString b = value.trimmed();
        b.replace(QLatin1Char(','), QLatin1Char('.'));
        const QString u = b.toUpper();
        if (u != QLatin1String("TRUE") && u != QLatin1String("FALSE") && !isPlainNumber(b))
            return refuse(ConditionRefusal::NotATruthValue,
                          QStringLiteral("column %1 holds TRUE or FALSE; \"%2\" is neither").arg(in.column, value));
        c.text = b;
        return c;
    }
    // The date or time is parsed only to refuse bad input early. The written operand is the
    // trimmed text in apostrophes, which compileFilter parses again. ftTime changes only the
    // refusal's wording.
    if (isDateTimeType(t)) {
        try {
            (void)Value(value.trimmed()).toTimestamp();
        } catch (const DbError&) {
            return refuse(ConditionRefusal::NotADate,
                          QStringLiteral("column %1 holds %2; \"%3\" is not one (write 2024-03-31 or 31.3.2024)")
                              .arg(in.column, t == ftTime ? QStringLiteral("times") : QStringLiteral("dates"), value));
        }
        c.text = quotedText(value.trimmed());
        return c;
    }
    // Every text kind (wide, memo, fixed, GUID) and whatever else: quoted, so the
    // value stays one literal whatever it holds.
    c.text = quotedText(value);
    return c;
}

} // namespace

QString conditionOperatorText(ConditionOperator op)
{
    switch (op) {
    case ConditionOperator::Equal: return QStringLiteral("=");
    case ConditionOperator::Less: return QStringLiteral("<");
    case ConditionOperator::LessOrEqual: return QStringLiteral("<=");
    case ConditionOperator::Greater: return QStringLiteral(">");
    case ConditionOperator::GreaterOrEqual: return QStringLiteral(">=");
    case ConditionOperator::NotEqual: return QStringLiteral("<>");
    case ConditionOperator::IsNull: return QStringLiteral("IS NULL");
    case ConditionOperator::IsNotNull: return QStringLiteral("IS NOT NULL");
    case ConditionOperator::Contains:
    case ConditionOperator::StartsWith: return QStringLiteral("LIKE");
    }
    // Reached only by a value outside the enum, which gives empty text.
    return {};
}

FilterCondition composeFilterCondition(const FilterConditionInput& in)
{
    if (in.column.trimmed().isEmpty())
        return refuse(ConditionRefusal::NoColumn, QStringLiteral("no column is chosen"));
    if (!in.op)
        return refuse(ConditionRefusal::NoOperator, QStringLiteral("no operator is chosen for column %1").arg(in.column));

    // A copy, because a NULL value below can turn = into IS NULL and <> into IS NOT NULL.
    ConditionOperator op = *in.op;
    QString operand;
    // The proving compile sees only the columns this condition names, typed as the caller gave
    // them, so it checks the operand against that type and nothing else.
    FieldDefs fields;
    FieldDef f;
    f.name = in.column;
    f.type = in.columnType;
    fields.push_back(f);

    // IS [NOT] NULL keeps the operand empty, so the text ends in one blank after NULL.
    if (op == ConditionOperator::IsNull || op == ConditionOperator::IsNotNull) {
        // no operand in either mode
    } else if (in.otherColumn) {
        if (isLike(op))
            return refuse(ConditionRefusal::LikeWithColumn,
                          QStringLiteral("LIKE compares column %1 with a typed pattern, not with a column").arg(in.column));
        if (in.otherColumn->trimmed().isEmpty())
            return refuse(ConditionRefusal::NoColumn, QStringLiteral("no second column is chosen"));
        operand = *in.otherColumn;
        // A column compared with itself (in any letter case) adds no second entry, since the
        // parser's lookup would find the first one anyway.
        if (operand.compare(in.column, Qt::CaseInsensitive) != 0) {
            FieldDef o;
            o.name = operand;
            o.type = in.otherColumnType;
            fields.push_back(o);
        }
    } else if (!in.value) {
        // With no value, only = and <> have a reading (IS NULL / IS NOT NULL). A comparison with
        // NULL is always Unknown in evaluation, so the ordering operators and LIKE are refused
        // instead.
        if (op == ConditionOperator::Equal)
            op = ConditionOperator::IsNull;
        else if (op == ConditionOperator::NotEqual)
            op = ConditionOperator::IsNotNull;
        else
            return refuse(ConditionRefusal::NoValue,
                          QStringLiteral("column %1 is empty (NULL) here: no value to compare with").arg(in.column));
    } else if (isLike(op)) {
        // Contains wraps the value in %, and StartsWith appends one, so "ab" gives '%ab%' or
        // 'ab%'. A % or _ the user types stays a wildcard.
        QString pattern = op == ConditionOperator::Contains ? QLatin1Char('%') + *in.value + QLatin1Char('%')
                                                             : *in.value + QLatin1Char('%');
        // A decimal comma in a number column's pattern matches the point the
        // number is shown with.
        if (isNumericType(in.columnType))
            pattern.replace(QLatin1Char(','), QLatin1Char('.'));
        operand = quotedText(pattern);
    } else {
        // A blank value is refused for typed non-text columns. Text, ftUnknown and ftVariant
        // columns accept it and compare with the quoted blank text.
        if (in.value->trimmed().isEmpty() && !isTextType(in.columnType) && in.columnType != ftUnknown
            && in.columnType != ftVariant)
            return refuse(ConditionRefusal::NoValue,
                          QStringLiteral("no value is typed to compare column %1 with").arg(in.column));
        FilterCondition o = operandFor(in, *in.value);
        if (!o.ok())
            return o;
        operand = o.text;
    }

    FilterCondition c;
    const QString opText = conditionOperatorText(op);
    // For example, NAME, Equal, Smith gives "NAME = 'Smith'", and Contains with "ab" gives "NAME
    // LIKE  '%ab%'" with two blanks after LIKE.
    c.text = in.column + QLatin1Char(' ') + (isLike(op) ? opText + QLatin1Char(' ') : opText) + QLatin1Char(' ') + operand;
    // The checks above are meant to make this pass; proving it keeps a line the
    // data set would refuse (or read differently) from ever being written.
    try {
        (void)compileFilter(c.text, fields);
    } catch (const DbError& e) {
        // Any grammar error is turned into a Rejected refusal whose detail holds the text and the
        // parser's message, so no exception leaves this function.
        return refuse(ConditionRefusal::Rejected, QStringLiteral("%1: %2").arg(c.text, e.text()));
    }
    return c;
}

FilterCondition composeFilterLine(const QString& column, int columnType, ConditionOperator op,
                                  const std::optional<QString>& value, bool negate)
{
    // The input has no second column, so quick filters always compare with a value or with NULL.
    FilterConditionInput in;
    in.column = column;
    in.columnType = columnType;
    in.op = op;
    in.value = value;
    FilterCondition c = composeFilterCondition(in);
    if (c.ok())
        c.text = (negate ? QStringLiteral("NOT(") : QStringLiteral("(")) + c.text + QLatin1Char(')');
    return c;
}

std::optional<QString> filterValueText(const Value& v)
{
    // NULL becomes nullopt, which composeFilterCondition turns into IS NULL or IS NOT NULL.
    if (v.isNull())
        return std::nullopt;
    // Value::toText decides the form of numbers and dates.
    return v.toText();
}

} // namespace movaro::db
