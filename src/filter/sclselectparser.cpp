/*
 * Splits a command at depth-0 UNION and INTERSECT keywords into subselects and connectors, reads
 * or rewrites a clause of one subselect through the clause layer, and joins the parts with line
 * breaks. Each public call re-splits Command into a local Parts. The edit is made there and
 * written back through joinParts as the last step, so a throw midway leaves Command as it was.
 * Positions are 1-based: 0 means not found and length + 1 means the end.
 */
#include "filter/sclselectparser.h"

#include "filter/sqlcodeview.h"

#include <algorithm>

namespace movaro {

namespace {

SclText withoutTrailingWhitespace(const SclText& text)
{
    // One past the last character, so the run replaced is the whitespace that ends the text.
    int position = int(text.size()) + 1;
    return StrReplaceSequenceBy(text, position, SQLPARSE_INTERCLAUSECHARS_WHAT, U"");
}

// Text that ends in a "--" comment gets a line break, so that what is appended after
// it (an operator, a closing parenthesis) is not commented out.
void endLineComment(SclText& text)
{
    if (SqlCodeView(text).endsInLineComment())
        text += SQLPARSE_LINEBREAK;
}

bool endsInWhitespace(const SclText& text)
{
    // Empty text counts as not ending in whitespace.
    return !text.empty() && SQLPARSE_INTERCLAUSECHARS_WHAT.find(text.back()) != std::u32string_view::npos;
}

} // namespace

TBaseSelectParser::TBaseSelectParser()
{
    // Canonical order matters: the base class's clause-end search and preceding-clause search walk
    // ClauseKeyWord, so it is filled before any clause call.
    for (std::u32string_view keyword : SQLSELECT_CLAUSE)
        ClauseKeyWord.append(fromSclText(keyword));
}

int TBaseSelectParser::FindUnionOccurence(const SclText& aCommand, int& aLength)
{
    const SqlCodeView view(aCommand);
    int from = 1;
    for (;;) {
        int matched = 0;
        const int unionAt = view.findKeyword(U"UNION", from, &matched);
        const int intersectAt = view.findKeyword(U"INTERSECT", from, &matched);
        // findKeyword returns 0 when a keyword is absent, so min is taken only when both are
        // found; otherwise max picks the one found, or 0.
        const int found = unionAt && intersectAt ? std::min(unionAt, intersectAt) : std::max(unionAt, intersectAt);
        if (found == 0) {
            aLength = 0;
            // Returning length + 1 makes the caller take the whole remaining text as the last
            // subselect, with an empty connector.
            return view.length() + 1;
        }
        // A keyword inside parentheses belongs to a nested query; the search resumes after it.
        if (view.depthAt(found) != 0) {
            from = found + 1;
            continue;
        }
        const int select = view.findKeyword(U"SELECT", found, &matched);
        if (select == 0)
            throw SclParseError(QStringLiteral("SQL command is not properly ended"));
        // The connector runs up to the last character before SELECT that is neither a
        // space nor an opening parenthesis.
        int last = select - 1;
        // In «SELECT 1 UNION ALL (SELECT 2», found is 10 and select is 21. The '(' at 20 and the
        // space at 19 are skipped, so last is 18 and aLength is 9, covering "UNION ALL". The '('
        // stays with the next subselect.
        while (last > found && (aCommand[size_t(last - 1)] == U'(' || aCommand[size_t(last - 1)] == U' '))
            --last;
        aLength = last - found + 1;
        return found;
    }
}

TBaseSelectParser::Parts TBaseSelectParser::GetUnionPartsInternal(const SclText& aCommand)
{
    Parts parts;
    SclText text = aCommand;
    // Each pass peels off one subselect and its connector and trims the rest. The pass that finds
    // no connector takes everything left, which ends the loop.
    while (!text.empty()) {
        int length = 0;
        // The 1-based keyword position minus one is both the subselect's length and the
        // connector's 0-based start; the subselect keeps its trailing whitespace.
        const size_t found = size_t(FindUnionOccurence(text, length) - 1);
        parts.subselects.push_back(text.substr(0, found));
        parts.connectors.push_back(text.substr(found, size_t(length)));
        text = sclTrim(std::u32string_view(text).substr(found + size_t(length)));
    }
    // An empty command still yields one empty part, so both lists have at least one entry.
    if (parts.subselects.empty()) {
        parts.subselects.emplace_back();
        parts.connectors.emplace_back();
    }
    return parts;
}

TUnionParts TBaseSelectParser::GetUnionParts() const
{
    const Parts parts = GetUnionPartsInternal(toSclText(Command));
    TUnionParts result;
    for (const SclText& subselect : parts.subselects)
        result.Subselects.append(fromSclText(subselect));
    for (const SclText& connector : parts.connectors)
        result.Connectors.append(fromSclText(connector));
    return result;
}

void TBaseSelectParser::checkPartNo(const Parts& aUnionParts, int aPartNo)
{
    const int count = int(aUnionParts.subselects.size());
    // Negative numbers, including -1, are rejected here.
    if (aPartNo < 0 || aPartNo >= count)
        throw SclParseError(
            QStringLiteral("Subselect no. %1 does not exists. Actual sql command has only %2 union subselects")
                .arg(aPartNo)
                .arg(count));
}

SclText TBaseSelectParser::GetUnionPart(const SclText& aCommand, int aPartNo) const
{
    const Parts parts = GetUnionPartsInternal(aCommand);
    checkPartNo(parts, aPartNo);
    return parts.subselects[size_t(aPartNo)];
}

SclText TBaseSelectParser::joinParts(const Parts& aUnionParts)
{
    SclText result;
    for (size_t i = 0; i < aUnionParts.subselects.size(); ++i) {
        SclText part = aUnionParts.subselects[i];
        // Connectors set from outside may be fewer than subselects; a missing one counts as empty.
        const SclText connector = i < aUnionParts.connectors.size() ? aUnionParts.connectors[i] : SclText();
        // A subselect set from outside may end right at a name or inside a "--"
        // comment; gluing the union keyword to it would change the statement.
        if (!connector.empty() && !part.empty() && !endsInWhitespace(part))
            part += SQLPARSE_LINEBREAK;
        part += connector;
        // The whitespace run at the end, even an empty one, becomes one line break, so the next
        // part starts on a line of its own.
        int position = int(part.size()) + 1;
        result += StrReplaceSequenceBy(part, position, SQLPARSE_INTERCLAUSECHARS_WHAT, SQLPARSE_LINEBREAK);
    }
    return result;
}

QString TBaseSelectParser::JoinUnionParts(const TUnionParts& aUnionParts) const
{
    Parts parts;
    for (const QString& subselect : aUnionParts.Subselects)
        parts.subselects.push_back(toSclText(subselect));
    for (const QString& connector : aUnionParts.Connectors)
        parts.connectors.push_back(toSclText(connector));
    return fromSclText(joinParts(parts));
}

SclText TBaseSelectParser::GetClauseInternal(const SclText& aCommand, TSqlSelectClause aClauseName,
                                             int aUnionPartNo) const
{
    return GetClauseText(GetUnionPart(aCommand, aUnionPartNo), ClauseEnumToStr(aClauseName));
}

QString TBaseSelectParser::GetClause(TSqlSelectClause aClauseName, int aUnionPartNo) const
{
    return fromSclText(GetClauseInternal(toSclText(Command), aClauseName, aUnionPartNo));
}

SclText TBaseSelectParser::ClauseEnumToStr(TSqlSelectClause aClauseName)
{
    // The enum value indexes the three clause arrays, so their order must stay the same as the
    // enum's.
    return SclText(SQLSELECT_CLAUSE[size_t(aClauseName)]);
}

TSqlClauseType TBaseSelectParser::GetClauseTypeEx(TSqlSelectClause aClauseName)
{
    return SQLSELECT_CLAUSETYPE[size_t(aClauseName)];
}

SclText TBaseSelectParser::DefaultClauseSeparator(TSqlSelectClause aClauseName)
{
    return SclText(SQLSELECT_CLAUSEDEFAULTSEPARATOR[size_t(aClauseName)]);
}

SclText TBaseSelectParser::OperatorEnumToStr(TSqlSelectClause aClauseName, TSqlOperator aOperator)
{
    switch (aOperator) {
    case sopNone: return U" ";
    case sopClauseDefault: return DefaultClauseSeparator(aClauseName);
    case sopAnd: return U" AND ";
    case sopOr: return U" OR ";
    }
    // Reached only for a value outside the enum.
    return U" ";
}

SclText TBaseSelectParser::GetOperator(TSqlSelectClause aClauseName, TSqlOperator aOperator)
{
    const SclText text = OperatorEnumToStr(aClauseName, aOperator);
    // Only WHERE and HAVING are operator-separated, so for example OR on GROUP BY throws.
    if ((aOperator == sopAnd || aOperator == sopOr) && GetClauseTypeEx(aClauseName) == sctCommaSeparated)
        throw SclParseError(QStringLiteral("Operator \"%1\" can not be used with \" %2 \" clause")
                                .arg(fromSclText(text), fromSclText(ClauseEnumToStr(aClauseName))));
    return text;
}

void TBaseSelectParser::PrepareOperands(TSqlSelectClause aClauseName, SclText& aExistingClause,
                                        SclText& aNewClause, TSqlOperator aOperator, TSetClauseOptions aOptions)
{
    // OR binds loosest, so joining with it needs no parentheses. Example with AND: existing «A = 1
    // OR B = 2» and new «C = 3» become «(A = 1 OR B = 2) AND (C = 3)».
    if (GetClauseTypeEx(aClauseName) != sctOperatorSeparated || aOperator == sopOr || aExistingClause.empty())
        return;
    // The two options act crosswise to their names: the "operand" option keeps the
    // existing clause bare, the "existing clause" option keeps the new contents bare.
    if (!aOptions.contains(scoNoOperandParentheses) && !IsOneParenthesesExpresion(aExistingClause))
        aExistingClause = U"(" + aExistingClause + U")";
    if (!aOptions.contains(scoNoExistingClauseParentheses) && !IsOneParenthesesExpresion(aNewClause))
        aNewClause = U"(" + aNewClause + U")";
}

void TBaseSelectParser::SetClauseInternal(Parts& aUnionParts, int aUnionPartNo, TSqlSelectClause aClauseName,
                                          const SclText& aContents, TSqlOperator aOperator,
                                          TSetClauseOptions aOptions) const
{
    // Blank contents leave the part untouched.
    if (sclTrim(aContents).empty())
        return;
    SclText& subselect = aUnionParts.subselects[size_t(aUnionPartNo)];
    SclText newClause;
    // The removal marker removes the clause whatever the options say; appended to
    // existing contents it would end up in the statement as text.
    if (aOptions.contains(scoReplace) || aContents == SQLPARSE_REMOVE_CLAUSE) {
        newClause = aContents;
    } else {
        // The subselect holds no depth-0 union, so part 0 of it is itself. Trailing whitespace is
        // dropped so the separator follows the contents directly.
        SclText existing = withoutTrailingWhitespace(GetClauseInternal(subselect, aClauseName, 0));
        SclText separator = U" ";
        // An absent or blank clause gets only a space. GetOperator's check is then skipped, so AND
        // on a missing GROUP BY does not throw.
        if (!sclTrim(existing).empty())
            separator = GetOperator(aClauseName, aOperator);
        SclText operand = aContents;
        // Both sides get this, since with scoAddToBegin the new contents come first and the
        // separator follows them.
        endLineComment(existing);
        endLineComment(operand);
        PrepareOperands(aClauseName, existing, operand, aOperator, aOptions);
        newClause = aOptions.contains(scoAddToBegin) ? operand + separator + existing
                                                     : existing + separator + operand;
    }
    // A missing clause is created after the nearest earlier clause present.
    subselect = GetReplacedClause(subselect, ClauseEnumToStr(aClauseName), newClause);
}

void TBaseSelectParser::SetClause(TSqlSelectClause aClauseName, const QString& aContents, TSqlOperator aOperator,
                                  TSetClauseOptions aOptions, int aUnionPartNo)
{
    Parts parts = GetUnionPartsInternal(toSclText(Command));
    const SclText contents = toSclText(aContents);
    const int last = int(parts.subselects.size()) - 1;
    if (aClauseName == sclOrderBy || aClauseName == sclOption) {
        // They order or tune the result of the whole union, and most engines reject
        // them inside a part, so even "every part" means the last one here.
        SetClauseInternal(parts, last, aClauseName, contents, aOperator, aOptions);
    } else if (aUnionPartNo == -1) {
        // Every part gets the same contents; any other number goes through checkPartNo.
        for (int i = 0; i <= last; ++i)
            SetClauseInternal(parts, i, aClauseName, contents, aOperator, aOptions);
    } else {
        checkPartNo(parts, aUnionPartNo);
        SetClauseInternal(parts, aUnionPartNo, aClauseName, contents, aOperator, aOptions);
    }
    Command = fromSclText(joinParts(parts));
}

void TBaseSelectParser::SetUnionSubselect(const QString& aCommand, int aUnionPartNo)
{
    Parts parts = GetUnionPartsInternal(toSclText(Command));
    checkPartNo(parts, aUnionPartNo);
    // The new text is not split or checked; joinParts adds a line break before its connector when
    // it ends in code.
    parts.subselects[size_t(aUnionPartNo)] = toSclText(aCommand);
    Command = fromSclText(joinParts(parts));
}

QString TBaseSelectParser::ModifyClause(TSqlSelectClause aClauseName, const QString& aSqlCommand,
                                        const QString& aClauseContents, TSqlOperator aOperator,
                                        TSetClauseOptions aOptions, int aUnionPartNo)
{
    // A fresh parser, so nothing of any other instance is used or changed; errors from SetClause
    // propagate.
    TSelectParser parser;
    parser.Command = aSqlCommand;
    parser.SetClause(aClauseName, aClauseContents, aOperator, aOptions, aUnionPartNo);
    return parser.Command;
}

} // namespace movaro
