#pragma once
// The SELECT parser: splits a command of SELECT statements joined by UNION or INTERSECT
// into its parts, reads one clause of one part, and edits a clause of one part or of
// all parts (replace, append, prepend, remove), joining the parts back into Command.
// It works on text only and never connects to a database.
#include "filter/sclsqlparse.h"

#include <QString>
#include <QStringList>
#include <array>
#include <initializer_list>
#include <vector>

namespace movaro {

enum TSqlClauseType { sctCommaSeparated, sctOperatorSeparated };

inline constexpr std::array<TSqlClauseType, 8> SQLSELECT_CLAUSETYPE = {
    sctCommaSeparated, sctCommaSeparated, sctCommaSeparated, sctOperatorSeparated,
    sctCommaSeparated, sctOperatorSeparated, sctCommaSeparated, sctCommaSeparated};

inline constexpr std::array<std::u32string_view, 8> SQLSELECT_CLAUSEDEFAULTSEPARATOR = {
    U", ", U", ", U", ", U" AND ", U", ", U" AND ", U", ", U", "};

// The joiner between a clause's existing contents and added contents: a single space,
// the clause's default separator, " AND " or " OR ".
enum TSqlOperator { sopNone, sopClauseDefault, sopAnd, sopOr };

enum TSetClauseOption {
    scoReplace,                      // the new contents replace the clause's contents
    scoAddToBegin,                   // the new contents go before the existing ones
    scoAddToEnd,                     // appending is the default; this changes nothing
    scoNoOperandParentheses,         // the EXISTING clause is not wrapped in parentheses
    scoNoExistingClauseParentheses,  // the NEW contents are not wrapped in parentheses
};

class TSetClauseOptions {
public:
    constexpr TSetClauseOptions() = default;
    constexpr TSetClauseOptions(std::initializer_list<TSetClauseOption> options)
    {
        for (TSetClauseOption option : options)
            insert(option);
    }
    constexpr bool contains(TSetClauseOption option) const { return (bits_ & (1u << option)) != 0; }
    constexpr void insert(TSetClauseOption option) { bits_ |= 1u << option; }

private:
    unsigned bits_ = 0;
};

// The union parts of a command: Subselects[i] is followed by the union keyword phrase
// Connectors[i] (such as "UNION ALL"); the last connector is empty. Both lists have the
// same length, at least 1.
struct TUnionParts {
    QStringList Subselects;
    QStringList Connectors;
};

class TBaseSelectParser : public TClauseParserFunctions {
public:
    TBaseSelectParser();

    QString Command;

    TUnionParts GetUnionParts() const;

    // The contents of the clause in part aUnionPartNo (0-based), or empty text.
    QString GetClause(TSqlSelectClause aClauseName, int aUnionPartNo) const;

    // Edits the clause in part aUnionPartNo, or in every part for -1. ORDER BY and
    // OPTION belong to the whole command and are always edited in the last part.
    // Contents SQLPARSE_REMOVE_CLAUSE ("~-~") remove the clause; blank contents change
    // no clause. Command is assigned only when the edit succeeds.
    void SetClause(TSqlSelectClause aClauseName, const QString& aContents, TSqlOperator aOperator,
                   TSetClauseOptions aOptions, int aUnionPartNo);

    // Each part with its connector, ending in exactly one line break.
    QString JoinUnionParts(const TUnionParts& aUnionParts) const;

    // Replaces subselect aUnionPartNo of Command by aCommand.
    void SetUnionSubselect(const QString& aCommand, int aUnionPartNo);

    // SetClause on aSqlCommand in a parser of its own; returns the result.
    static QString ModifyClause(TSqlSelectClause aClauseName, const QString& aSqlCommand,
                                const QString& aClauseContents, TSqlOperator aOperator,
                                TSetClauseOptions aOptions, int aUnionPartNo);

private:
    struct Parts {
        std::vector<SclText> subselects;
        std::vector<SclText> connectors;
    };

    SclText GetClauseInternal(const SclText& aCommand, TSqlSelectClause aClauseName, int aUnionPartNo) const;
    void SetClauseInternal(Parts& aUnionParts, int aUnionPartNo, TSqlSelectClause aClauseName,
                           const SclText& aContents, TSqlOperator aOperator, TSetClauseOptions aOptions) const;
    SclText GetUnionPart(const SclText& aCommand, int aPartNo) const;
    static Parts GetUnionPartsInternal(const SclText& aCommand);
    static int FindUnionOccurence(const SclText& aCommand, int& aLength);
    static SclText joinParts(const Parts& aUnionParts);
    static void checkPartNo(const Parts& aUnionParts, int aPartNo);

    static SclText ClauseEnumToStr(TSqlSelectClause aClauseName);
    static TSqlClauseType GetClauseTypeEx(TSqlSelectClause aClauseName);
    static SclText DefaultClauseSeparator(TSqlSelectClause aClauseName);
    static SclText OperatorEnumToStr(TSqlSelectClause aClauseName, TSqlOperator aOperator);
    static SclText GetOperator(TSqlSelectClause aClauseName, TSqlOperator aOperator);
    static void PrepareOperands(TSqlSelectClause aClauseName, SclText& aExistingClause, SclText& aNewClause,
                                TSqlOperator aOperator, TSetClauseOptions aOptions);
};

class TClauseSelectParser : public TBaseSelectParser {};

// The parser callers create.
class TSelectParser : public TClauseSelectParser {};

} // namespace movaro
