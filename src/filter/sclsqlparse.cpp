#include "filter/sclsqlparse.h"

#include "filter/sqlcodeview.h"

#include <algorithm>

namespace movaro {

namespace {

bool isWhitespace(char32_t c)
{
    return SQLPARSE_INTERCLAUSECHARS_WHAT.find(c) != std::u32string_view::npos;
}

struct ClauseHit {
    int keyword = 0;   // position of the keyword, 0 when the clause is absent
    int contents = 0;  // first character after the keyword and the whitespace after it
};

// The first occurrence of the clause keyword at depth 0.
ClauseHit findClause(const SqlCodeView& view, const SclText& command, std::u32string_view clause)
{
    int from = 1;
    for (;;) {
        int matched = 0;
        const int position = view.findKeyword(clause, from, &matched);
        if (position == 0)
            return {};
        const int contents = StrFindNextCharOtherThan(command, position + matched, SQLPARSE_INTERCLAUSECHARS_WHAT);
        if (view.depthAt(position) == 0)
            return {position, contents};
        from = position + matched;
    }
}

// The nearest clause keyword after aStartPos. Taking the nearest rather than the first
// in canonical order keeps a clause written out of order (MySQL's trailing INTO) from
// swallowing the clauses between.
int clauseEnd(const SqlCodeView& view, const SclText& command, const QStringList& keywords, int startPos)
{
    int end = view.length() + 1;
    for (const QString& keyword : keywords) {
        const int position = findClause(view, command, toSclText(keyword)).keyword;
        if (position != 0 && position > startPos && position < end)
            end = position;
    }
    return end;
}

} // namespace

int TCommonParserFunctions::GetClauseStart(const SclText& aCommand, const SclText& aClause, bool aFirstChar) const
{
    const ClauseHit hit = findClause(SqlCodeView(aCommand), aCommand, aClause);
    return aFirstChar ? hit.keyword : hit.contents;
}

int TCommonParserFunctions::GetClauseEnd(const SclText& aCommand, int aStartPos) const
{
    return clauseEnd(SqlCodeView(aCommand), aCommand, ClauseKeyWord, aStartPos);
}

void TCommonParserFunctions::GetClauseCoordinates(SclText& aCommand, const SclText& aClauseName, int& aStart,
                                                  int& aEnd, bool aCreateIfNotExists, bool aFirstChar) const
{
    const SqlCodeView view(aCommand);
    const ClauseHit hit = findClause(view, aCommand, aClauseName);
    aStart = 0;
    aEnd = 0;
    if (hit.keyword != 0) {
        aStart = aFirstChar ? hit.keyword : hit.contents;
        // Measured from the keyword, so that a clause with empty contents ends at the
        // next keyword instead of running on over the next clause.
        aEnd = std::max(clauseEnd(view, aCommand, ClauseKeyWord, hit.keyword), aStart);
    } else if (aCreateIfNotExists) {
        aStart = CreateNewClause(aCommand, aClauseName);
        aEnd = aStart;
    }
}

SclText TCommonParserFunctions::GetClauseText(const SclText& aCommand, const SclText& aClause) const
{
    SclText command = aCommand;
    int start = 0;
    int end = 0;
    GetClauseCoordinates(command, aClause, start, end, false, false);
    if (start == 0)
        return {};
    return command.substr(size_t(start - 1), size_t(end - start));
}

SclText TCommonParserFunctions::GetReplacedClause(const SclText& aCommand, const SclText& aClauseName,
                                                  const SclText& aNewContents) const
{
    SclText command = aCommand;
    int start = 0;
    int end = 0;
    int position = 0;
    if (aNewContents == SQLPARSE_REMOVE_CLAUSE) {
        GetClauseCoordinates(command, aClauseName, start, end, false, true);
        if (start == 0 && end == 0)
            return command;
        command.erase(size_t(start - 1), size_t(end - start));
        position = start;
    } else {
        GetClauseCoordinates(command, aClauseName, start, end, true, false);
        SclText contents = aNewContents;
        // A keyword with nothing after it («... WHERE» at the end, «FROM(T)») would run
        // into contents that begin with a letter.
        if (start > 1 && !isWhitespace(command[size_t(start - 2)]) && !contents.empty()
            && !isWhitespace(contents.front()))
            contents.insert(contents.begin(), U' ');
        command.replace(size_t(start - 1), size_t(end - start), contents);
        position = start + int(contents.size());
    }
    return StrReplaceSequenceBy(command, position, SQLPARSE_INTERCLAUSECHARS_WHAT, SQLPARSE_LINEBREAK);
}

int TCommonParserFunctions::CreateNewClause(SclText& aCommand, const SclText& aClauseName) const
{
    int position = GetPrevExistingClauseEnd(aCommand, aClauseName);
    SclText command = StrReplaceSequenceBy(aCommand, position, SQLPARSE_INTERCLAUSECHARS_WHAT, SQLPARSE_LINEBREAK);
    const SclText keyword = sclUpper(aClauseName) + U' ';
    command.insert(size_t(position - 1), keyword);
    aCommand = std::move(command);
    return position + int(keyword.size());
}

int TCommonParserFunctions::GetClauseIndex(const SclText& aClauseName) const
{
    const int index = int(ClauseKeyWord.indexOf(fromSclText(sclUpper(aClauseName))));
    if (index < 0)
        throw SclParseError(QStringLiteral("Unknown clause name \"%1\"").arg(fromSclText(aClauseName)));
    return index;
}

SclText TCommonParserFunctions::GetPreviousClauseName(const SclText& aClauseName) const
{
    const int index = GetClauseIndex(aClauseName);
    if (index == 0)
        throw SclParseError(QStringLiteral("No clause precedes \"%1\" clause").arg(ClauseKeyWord.first()));
    return toSclText(ClauseKeyWord.at(index - 1));
}

int TCommonParserFunctions::GetPrevExistingClauseEnd(const SclText& aCommand, const SclText& aClauseName) const
{
    const SqlCodeView view(aCommand);
    SclText clause = aClauseName;
    for (;;) {
        clause = GetPreviousClauseName(clause);
        const int keyword = findClause(view, aCommand, clause).keyword;
        if (keyword != 0)
            return clauseEnd(view, aCommand, ClauseKeyWord, keyword);
    }
}

bool TCommonParserFunctions::ExistsClause(const SclText& aCommand, const SclText& aClauseName) const
{
    return GetClauseStart(aCommand, aClauseName, false) != 0;
}

int TCommonParserFunctions::GetNestLevel(const SclText& aCommand, int aPosition)
{
    return SqlCodeView(aCommand).depthAt(aPosition);
}

bool TCommonParserFunctions::IsOneParenthesesExpresion(const SclText& aExpresion)
{
    const SqlCodeView view(aExpresion);
    bool firstNested = false;
    bool backToZero = false;
    for (int position = 1; position <= view.length(); ++position) {
        const char32_t c = aExpresion[size_t(position - 1)];
        const int nest = view.depthAt(position);
        if (nest > 0)
            firstNested = true;
        // Text before the group decides how it binds: in «A = 1 OR (B = 2)» the group
        // is only the right operand of OR, and AND-ing the whole without parentheses
        // would change its meaning.
        if (!firstNested && !isWhitespace(c))
            return false;
        if (firstNested && nest == 0)
            backToZero = true;
        if (firstNested && backToZero && (nest > 0 || FREE_CLAUSE_CHARS.find(c) == std::u32string_view::npos))
            return false;
    }
    return firstNested && backToZero;
}

} // namespace movaro
