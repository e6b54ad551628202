#pragma once
// The clause layer of the SELECT parser: finds, cuts out, replaces, creates and removes
// one clause of a single SELECT statement held as text.
//
// The parser does not build a syntax tree. It finds clause keywords as whole words in
// code (outside literals, quoted names and comments, see SqlCodeView) at parenthesis
// depth 0, and treats everything between two keywords as the opaque contents of a
// clause. Positions are 1-based code-point positions (see sclstrings.h).
#include "filter/sclstrings.h"

#include <QString>
#include <QStringList>
#include <array>
#include <stdexcept>

namespace movaro {

// Every failure of the SQL parser; callers show only the message.
class SclParseError : public std::runtime_error {
public:
    explicit SclParseError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }
private:
    QString text_;
};

// The clauses of a SELECT statement in their canonical order, which the clause-end
// search and the search for the preceding clause rely on.
enum TSqlSelectClause {
    sclSelect, sclInto, sclFrom, sclWhere, sclGroupBy, sclHaving, sclOrderBy, sclOption
};

inline constexpr std::array<std::u32string_view, 8> SQLSELECT_CLAUSE = {
    U"SELECT", U"INTO", U"FROM", U"WHERE", U"GROUP BY", U"HAVING", U"ORDER BY", U"OPTION"};

// The whitespace between clauses; a run of it is replaced by one line break.
inline constexpr std::u32string_view SQLPARSE_INTERCLAUSECHARS_WHAT = U" \t\r\n";
// What may follow the parenthesis that closes a parenthesised expression.
inline constexpr std::u32string_view FREE_CLAUSE_CHARS = U" \t\r\n)";
// The only text the clause operations insert besides keywords and the caller's contents.
inline constexpr std::u32string_view SQLPARSE_LINEBREAK = U"\r\n";
// Clause contents that mean "remove the clause".
inline constexpr std::u32string_view SQLPARSE_REMOVE_CLAUSE = U"~-~";

class TCommonParserFunctions {
public:
    // The upper-case clause keywords in canonical order; the clause-end search and the
    // search for the preceding clause walk this list. The SELECT parser fills it.
    QStringList ClauseKeyWord;

protected:
    // Where aClause begins at depth 0: its keyword when aFirstChar, otherwise the first
    // character of its contents (after the keyword and the whitespace that follows it).
    // 0 when the clause is absent.
    int GetClauseStart(const SclText& aCommand, const SclText& aClause, bool aFirstChar) const;

    // The nearest clause keyword (of ClauseKeyWord, at depth 0) after aStartPos, or
    // Length + 1.
    int GetClauseEnd(const SclText& aCommand, int aStartPos) const;

    // The clause's start (as GetClauseStart) and the position after its contents. A
    // missing clause is created when aCreateIfNotExists (changing aCommand); otherwise
    // both stay 0.
    void GetClauseCoordinates(SclText& aCommand, const SclText& aClauseName, int& aStart, int& aEnd,
                              bool aCreateIfNotExists, bool aFirstChar) const;

    // The clause's contents without its keyword, including the whitespace before the
    // next clause; empty when the clause is absent.
    SclText GetClauseText(const SclText& aCommand, const SclText& aClause) const;

    // aCommand with the clause's contents replaced by aNewContents (the clause is
    // created where it belongs when missing), or with the clause removed when
    // aNewContents is SQLPARSE_REMOVE_CLAUSE.
    SclText GetReplacedClause(const SclText& aCommand, const SclText& aClauseName, const SclText& aNewContents) const;

    // Inserts the keyword of an empty clause after the nearest earlier existing clause
    // and returns the position where its contents go.
    int CreateNewClause(SclText& aCommand, const SclText& aClauseName) const;

    int GetClauseIndex(const SclText& aClauseName) const;
    SclText GetPreviousClauseName(const SclText& aClauseName) const;
    int GetPrevExistingClauseEnd(const SclText& aCommand, const SclText& aClauseName) const;
    bool ExistsClause(const SclText& aCommand, const SclText& aClauseName) const;

    // Parenthesis depth in code at positions 1 to aPosition inclusive.
    static int GetNestLevel(const SclText& aCommand, int aPosition);

    // Whether the text is one parenthesised group: nothing but whitespace before its
    // "(", and nothing but whitespace and closing parentheses after its ")". Joining
    // such a text with AND needs no further parentheses.
    static bool IsOneParenthesesExpresion(const SclText& aExpresion);
};

class TClauseParserFunctions : public TCommonParserFunctions {};

} // namespace movaro
