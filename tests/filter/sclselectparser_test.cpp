// The SELECT parser: union parts, reading a clause of a part, and editing clauses with
// operators and options.
#include "filter/sclselectparser.h"
#include "sqltextprint.h"

#include <gtest/gtest.h>

using namespace movaro;

namespace {

// Decodes a UTF-8 literal, so that inputs and expected strings containing ľ, 😀 or š reach the
// parser and the comparisons as the same characters.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Decodes each literal with q and keeps the given order; an empty initializer list yields an empty
// QStringList.
QStringList qList(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list.append(q(text));
    return list;
}

// Runs action and returns the text of the SclParseError it throws. If nothing is thrown, it
// returns a fixed marker, so a missing error shows up as a failed string comparison. Exceptions of
// any other type propagate and end the test.
template <typename Action>
QString errorOf(Action action)
{
    try {
        action();
    } catch (const SclParseError& error) {
        return error.text();
    }
    return QStringLiteral("(no error)");
}

// Neither part has a WHERE, ORDER BY or OPTION clause, so the result of an edit shows which part
// received the new clause.
const char* const twoParts = "SELECT A FROM T UNION SELECT B FROM U";

} // namespace

// JoinUnionParts writes each subselect, then its connector, then "\r\n". For the first case that
// gives "SELECT A FROM T " + "UNION ALL" + "\r\n" + "SELECT B FROM U" + "" + "\r\n". A connector's
// trailing tab is not written back: "UNION\t" comes out as "UNION".
TEST(SclSelectParser, UnionPartsSplitAtDepthZeroAndJoinWithLineBreaks)
{
    struct Case {
        const char* command;
        QStringList subselects;
        // There is one connector per subselect, and the last one is empty because nothing follows
        // the final part.
        QStringList connectors;
        const char* joined;
    };
    // The keyword match ignores case ("union"). Leading spaces of the first part and the
    // whitespace before a keyword stay in the subselect. A UNION nested inside parentheses is no
    // split point, and a command using only EXCEPT stays whole.
    const Case cases[] = {
        {"SELECT A FROM T UNION ALL SELECT B FROM U", {"SELECT A FROM T ", "SELECT B FROM U"}, {"UNION ALL", ""},
         "SELECT A FROM T UNION ALL\r\nSELECT B FROM U\r\n"},
        {"SELECT A FROM T UNION (SELECT B FROM U)", {"SELECT A FROM T ", "(SELECT B FROM U)"}, {"UNION", ""},
         "SELECT A FROM T UNION\r\n(SELECT B FROM U)\r\n"},
        {"  SELECT A FROM T union  (( select B FROM U))", {"  SELECT A FROM T ", "(( select B FROM U))"},
         {"union", ""}, "  SELECT A FROM T union\r\n(( select B FROM U))\r\n"},
        {"SELECT A FROM T\r\nUNION\tSELECT B FROM U INTERSECT SELECT C FROM V",
         {"SELECT A FROM T\r\n", "SELECT B FROM U ", "SELECT C FROM V"}, {"UNION\t", "INTERSECT", ""},
         "SELECT A FROM T\r\nUNION\r\nSELECT B FROM U INTERSECT\r\nSELECT C FROM V\r\n"},
        {"SELECT A FROM T WHERE B IN (SELECT C FROM U UNION SELECT D FROM V)",
         {"SELECT A FROM T WHERE B IN (SELECT C FROM U UNION SELECT D FROM V)"}, {""},
         "SELECT A FROM T WHERE B IN (SELECT C FROM U UNION SELECT D FROM V)\r\n"},
        {"SELECT A FROM T EXCEPT SELECT B FROM U", {"SELECT A FROM T EXCEPT SELECT B FROM U"}, {""},
         "SELECT A FROM T EXCEPT SELECT B FROM U\r\n"},
        {"", {""}, {""}, "\r\n"},
        // Union keywords count only as whole words in code.
        {"SELECT UNIONID FROM T", {"SELECT UNIONID FROM T"}, {""}, "SELECT UNIONID FROM T\r\n"},
        {"SELECT A FROM T WHERE N = 'UNION' -- union\n", {"SELECT A FROM T WHERE N = 'UNION' -- union\n"}, {""},
         "SELECT A FROM T WHERE N = 'UNION' -- union\r\n"},
        {"SELECT 'ľ😀' AS Ú FROM T UNION SELECT 'š' FROM U", {"SELECT 'ľ😀' AS Ú FROM T ", "SELECT 'š' FROM U"},
         {"UNION", ""}, "SELECT 'ľ😀' AS Ú FROM T UNION\r\nSELECT 'š' FROM U\r\n"},
    };
    for (const Case& c : cases) {
        // All cases share one loop, so the command labels any failure.
        SCOPED_TRACE(c.command);
        // A new parser for each case keeps Command from one case out of the next.
        TSelectParser parser;
        parser.Command = q(c.command);
        const TUnionParts parts = parser.GetUnionParts();
        EXPECT_EQ(parts.Subselects, c.subselects);
        EXPECT_EQ(parts.Connectors, c.connectors);
        // The parts are passed in explicitly and the result is compared with the expected joined
        // text, so this checks the join on its own output.
        EXPECT_EQ(parser.JoinUnionParts(parts), q(c.joined));
    }
}

// The part index counts from 0. Contents run up to the next keyword and keep the whitespace before
// it ("T "). The FROM of a parenthesized part reads as empty because the clause search does not
// look inside parentheses.
TEST(SclSelectParser, GetClauseReadsOnePart)
{
    struct Case { const char* command; TSqlSelectClause clause; int part; const char* expected; };
    const Case cases[] = {
        {"SELECT A FROM T UNION (SELECT B FROM U)", sclFrom, 0, "T "},
        {"SELECT A FROM T UNION (SELECT B FROM U)", sclFrom, 1, ""},  // inside parentheses
        {"", sclWhere, 0, ""},
        {"", sclSelect, 0, ""},
        {"SELECT A FROM T UNION ALL SELECT B FROM U WHERE C = 'č😀' ORDER BY B", sclWhere, 1, "C = 'č😀' "},
        {"SELECT A FROM T UNION ALL SELECT B FROM U WHERE C = 'č😀' ORDER BY B", sclOrderBy, 1, "B"},
        {"SELECT A FROM T UNION ALL SELECT B FROM U WHERE C = 'č😀' ORDER BY B", sclWhere, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TSelectParser parser;
        parser.Command = q(c.command);
        EXPECT_EQ(parser.GetClause(c.clause, c.part), q(c.expected));
    }
}

TEST(SclSelectParser, SetClauseJoinsWithOperatorsAndOptions)
{
    struct Case {
        const char* command;
        TSqlSelectClause clause;
        const char* contents;
        TSqlOperator op;
        // Options are a set of flags; {} means the default placement, which is adding at the end.
        TSetClauseOptions options;
        // Here 0 and up select one union part, and -1 means every part.
        int part;
        const char* expected;
    };
    const char* const whereA = "SELECT A FROM T WHERE A = 1";
    // With sopAnd, each operand is wrapped unless it is already a single parenthesized group. For
    // "A = 1" and "B = 2" that gives "(A = 1) AND (B = 2)". With sopOr both stay bare.
    // sopClauseDefault joins SELECT and ORDER BY items with ", ". A created clause is written as
    // the keyword, a space, then the contents, which is why two spaces appear, as in "WHERE  B =
    // 2".
    const Case cases[] = {
        {whereA, sclWhere, "B = 2", sopAnd, {}, 0, "SELECT A FROM T WHERE (A = 1) AND (B = 2)\r\n"},
        {whereA, sclWhere, "B = 2", sopOr, {}, 0, "SELECT A FROM T WHERE A = 1 OR B = 2\r\n"},
        {whereA, sclWhere, "B = 2", sopAnd, {scoAddToBegin}, 0, "SELECT A FROM T WHERE (B = 2) AND (A = 1)\r\n"},
        {whereA, sclWhere, "B = 2", sopAnd, {scoAddToEnd}, 0, "SELECT A FROM T WHERE (A = 1) AND (B = 2)\r\n"},
        // The parenthesis options act crosswise to their names.
        {whereA, sclWhere, "B = 2", sopAnd, {scoNoOperandParentheses}, 0, "SELECT A FROM T WHERE A = 1 AND (B = 2)\r\n"},
        {whereA, sclWhere, "B = 2", sopAnd, {scoNoExistingClauseParentheses}, 0,
         "SELECT A FROM T WHERE (A = 1) AND B = 2\r\n"},
        {whereA, sclWhere, "(B = 2)", sopAnd, {}, 0, "SELECT A FROM T WHERE (A = 1) AND (B = 2)\r\n"},
        {whereA, sclWhere, "B = 2", sopNone, {scoReplace}, 0, "SELECT A FROM T WHERE B = 2\r\n"},
        {whereA, sclHaving, "COUNT(*) > 1", sopAnd, {}, 0, "SELECT A FROM T WHERE A = 1\r\nHAVING  COUNT(*) > 1\r\n"},
        // An empty clause is created; its separator is a single space.
        {"SELECT A FROM T", sclWhere, "B = 2", sopAnd, {}, 0, "SELECT A FROM T\r\nWHERE  B = 2\r\n"},
        {"SELECT A FROM T", sclGroupBy, "B", sopAnd, {}, 0, "SELECT A FROM T\r\nGROUP BY  B\r\n"},
        {"SELECT A FROM T", sclSelect, "B", sopClauseDefault, {}, 0, "SELECT A, B\r\nFROM T\r\n"},
        {"SELECT A FROM T ORDER BY A", sclOrderBy, "B DESC", sopClauseDefault, {scoAddToBegin}, 0,
         "SELECT A FROM T ORDER BY B DESC, A\r\n"},
        {"SELECT A FROM T WHERE A = 1 ORDER BY A", sclWhere, "~-~", sopNone, {scoReplace}, 0,
         "SELECT A FROM T\r\nORDER BY A\r\n"},
        // Blank contents change no clause, but the parts are joined again.
        {twoParts, sclWhere, " \r\n", sopAnd, {}, 0, "SELECT A FROM T UNION\r\nSELECT B FROM U\r\n"},
        {twoParts, sclWhere, "X = 1", sopAnd, {}, 1, "SELECT A FROM T UNION\r\nSELECT B FROM U\r\nWHERE  X = 1\r\n"},
        {twoParts, sclWhere, "X = 1", sopAnd, {}, -1,
         "SELECT A FROM T\r\nWHERE  X = 1\r\nUNION\r\nSELECT B FROM U\r\nWHERE  X = 1\r\n"},
        // ORDER BY and OPTION always go to the last part, even for "every part".
        {twoParts, sclOrderBy, "B", sopClauseDefault, {}, 0, "SELECT A FROM T UNION\r\nSELECT B FROM U\r\nORDER BY  B\r\n"},
        {twoParts, sclOrderBy, "B", sopClauseDefault, {}, -1, "SELECT A FROM T UNION\r\nSELECT B FROM U\r\nORDER BY  B\r\n"},
        {twoParts, sclOption, "FAST 1", sopNone, {}, 7, "SELECT A FROM T UNION\r\nSELECT B FROM U\r\nOPTION  FAST 1\r\n"},
        // A group preceded by OR is not one expression: the whole is wrapped.
        {"SELECT A FROM T WHERE A = 1 OR (B = 2)", sclWhere, "C = 3", sopAnd, {}, 0,
         "SELECT A FROM T WHERE (A = 1 OR (B = 2)) AND (C = 3)\r\n"},
        // Contents that begin with a quote or a sign keep it.
        {"SELECT A FROM T WHERE 'x' = B", sclWhere, "C = 1", sopAnd, {}, 0,
         "SELECT A FROM T WHERE ('x' = B) AND (C = 1)\r\n"},
        {"SELECT A FROM T WHERE -A > 1", sclWhere, "C = 1", sopAnd, {}, 0,
         "SELECT A FROM T WHERE (-A > 1) AND (C = 1)\r\n"},
        {"SELECT FROMDATE FROM T", sclSelect, "B", sopClauseDefault, {}, 0, "SELECT FROMDATE, B\r\nFROM T\r\n"},
        {"SELECT FROM T", sclSelect, "A", sopNone, {scoReplace}, 0, "SELECT A\r\nFROM T\r\n"},
        // A "--" comment at the end of either operand is closed by a line break.
        {"SELECT A FROM T WHERE A = 1 -- active only\r\nORDER BY A", sclWhere, "B = 2", sopAnd, {}, 0,
         "SELECT A FROM T WHERE (A = 1 -- active only\r\n) AND (B = 2)\r\nORDER BY A\r\n"},
        {whereA, sclWhere, "B = 2 -- new", sopOr, {scoAddToBegin}, 0,
         "SELECT A FROM T WHERE B = 2 -- new\r\n OR A = 1\r\n"},
        // The removal marker removes whatever the options say.
        {whereA, sclWhere, "~-~", sopAnd, {}, 0, "SELECT A FROM T\r\n"},
        {"SELECT Názov FROM Tovar WHERE Cena > 1 ORDER BY Názov", sclWhere, "Kategória = 'čerešne 🍒'", sopNone,
         {scoReplace}, 0, "SELECT Názov FROM Tovar WHERE Kategória = 'čerešne 🍒'\r\nORDER BY Názov\r\n"},
    };
    for (const Case& c : cases) {
        // Several cases share a command, so the contents and the part are added to tell them
        // apart.
        SCOPED_TRACE(std::string(c.command) + " / " + c.contents + " / part " + std::to_string(c.part));
        TSelectParser parser;
        parser.Command = q(c.command);
        // The result is read back from Command, which SetClause rewrites in place and then
        // re-joins with "\r\n" line breaks.
        parser.SetClause(c.clause, q(c.contents), c.op, c.options, c.part);
        EXPECT_EQ(parser.Command, q(c.expected));
    }
}

// Each failing call must throw before Command is written, so the original text survives. Part
// indexes run from -1 to the part count minus 1: 2 fails with two parts and -2 fails with one. AND
// is allowed with WHERE but not with SELECT or FROM. A union keyword with no proper subselect
// after it, as in "UNION ALL" or "UNION ALL (FROM U)", is reported as an unfinished command.
TEST(SclSelectParser, FailedOperationsRaiseAndLeaveTheCommandUnchanged)
{
    struct Case {
        const char* command;
        TSqlSelectClause clause;
        TSqlOperator op;
        int part;
        const char* message;
    };
    const Case cases[] = {
        {"SELECT A FROM T", sclSelect, sopAnd, 0, "Operator \" AND \" can not be used with \" SELECT \" clause"},
        {"SELECT A FROM T", sclFrom, sopOr, 0, "Operator \" OR \" can not be used with \" FROM \" clause"},
        {"A = 1", sclWhere, sopAnd, 0, "No clause precedes \"SELECT\" clause"},
        {twoParts, sclWhere, sopAnd, 2,
         "Subselect no. 2 does not exists. Actual sql command has only 2 union subselects"},
        {"SELECT A FROM T", sclWhere, sopAnd, -2,
         "Subselect no. -2 does not exists. Actual sql command has only 1 union subselects"},
        {"SELECT A FROM T UNION ALL", sclWhere, sopAnd, 0, "SQL command is not properly ended"},
        {"SELECT A FROM T UNION ALL (FROM U)", sclWhere, sopAnd, 0, "SQL command is not properly ended"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TSelectParser parser;
        parser.Command = q(c.command);
        // The contents "B" are the same in every case, so only the clause, operator and part
        // decide whether the call fails.
        EXPECT_EQ(errorOf([&] { parser.SetClause(c.clause, "B", c.op, {}, c.part); }), q(c.message));
        EXPECT_EQ(parser.Command, q(c.command));
    }

    TSelectParser parser;
    parser.Command = twoParts;
    // GetClause reads one part, so it rejects -1 even though SetClause accepts -1 as "every part".
    EXPECT_EQ(errorOf([&] { parser.GetClause(sclWhere, 2); }),
              "Subselect no. 2 does not exists. Actual sql command has only 2 union subselects");
    EXPECT_EQ(errorOf([&] { parser.GetClause(sclWhere, -1); }),
              "Subselect no. -1 does not exists. Actual sql command has only 2 union subselects");
    // SetUnionSubselect applies the same range check as the clause calls.
    EXPECT_EQ(errorOf([&] { parser.SetUnionSubselect("SELECT C FROM V", 2); }),
              "Subselect no. 2 does not exists. Actual sql command has only 2 union subselects");
    // UNIONID is not a keyword, but the final UNION is, and with nothing after it, GetUnionParts
    // itself raises the error.
    parser.Command = "SELECT UNIONID FROM T UNION";
    EXPECT_EQ(errorOf([&] { parser.GetUnionParts(); }), "SQL command is not properly ended");
}

// Only the indexed part is replaced; the others and their connectors are rejoined as they were.
TEST(SclSelectParser, SetUnionSubselectReplacesOnePart)
{
    TSelectParser parser;
    parser.Command = twoParts;
    parser.SetUnionSubselect("SELECT C FROM V", 1);
    EXPECT_EQ(parser.Command, "SELECT A FROM T UNION\r\nSELECT C FROM V\r\n");
    // A subselect without trailing whitespace, or ending in a comment, must not run
    // into the union keyword.
    parser.SetUnionSubselect("SELECT D FROM W -- first", 0);
    EXPECT_EQ(parser.Command, "SELECT D FROM W -- first\r\nUNION\r\nSELECT C FROM V\r\n");
    // Re-splitting the result proves UNION was still read as code after the comment, giving two
    // parts rather than one.
    EXPECT_EQ(parser.GetUnionParts().Subselects.size(), 2);
}

// ModifyClause takes the command as an argument and returns the edited text, so the parser's own
// Command is neither read nor written.
TEST(SclSelectParser, ModifyClauseLeavesTheReceiverAlone)
{
    TSelectParser parser;
    parser.Command = "SELECT Q FROM R";
    EXPECT_EQ(parser.ModifyClause(sclWhere, "SELECT A FROM T", "B = 1", sopAnd, {}, 0),
              "SELECT A FROM T\r\nWHERE  B = 1\r\n");
    EXPECT_EQ(parser.Command, "SELECT Q FROM R");
    // It is called without an instance and applies the same operator-to-clause check as SetClause.
    EXPECT_EQ(errorOf([] { TSelectParser::ModifyClause(sclSelect, "SELECT A FROM T", "B", sopOr, {}, 0); }),
              "Operator \" OR \" can not be used with \" SELECT \" clause");
}
