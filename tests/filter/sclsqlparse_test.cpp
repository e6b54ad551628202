// The clause layer: locating, reading, replacing, creating and removing one clause of
// a single SELECT statement.
#include "filter/sclselectparser.h"
#include "sqltextprint.h"

#include <gtest/gtest.h>

using namespace movaro;

namespace {

// The clause operations are internal to the parser family; a test parser opens them.
class ClauseParser : public TSelectParser {
public:
    using TCommonParserFunctions::CreateNewClause;
    using TCommonParserFunctions::ExistsClause;
    using TCommonParserFunctions::GetClauseCoordinates;
    using TCommonParserFunctions::GetClauseEnd;
    using TCommonParserFunctions::GetClauseIndex;
    using TCommonParserFunctions::GetClauseStart;
    using TCommonParserFunctions::GetClauseText;
    using TCommonParserFunctions::GetNestLevel;
    using TCommonParserFunctions::GetPreviousClauseName;
    using TCommonParserFunctions::GetReplacedClause;
    using TCommonParserFunctions::IsOneParenthesesExpresion;
};

SclText t(const char* utf8) { return toSclText(QString::fromUtf8(utf8)); }
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The message of the SclParseError `action` raises, or a note that it raised none.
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

} // namespace

TEST(SclClauseParser, KeywordsFillTheListInCanonicalOrder)
{
    const ClauseParser parser;
    EXPECT_EQ(parser.ClauseKeyWord,
              QStringList({"SELECT", "INTO", "FROM", "WHERE", "GROUP BY", "HAVING", "ORDER BY", "OPTION"}));
    EXPECT_EQ(parser.GetClauseIndex(U"group by"), 4);
    EXPECT_EQ(parser.GetClauseIndex(U"Option"), 7);
    EXPECT_EQ(fromSclText(parser.GetPreviousClauseName(U"where")), "FROM");
}

TEST(SclClauseParser, GetClauseTextReadsTheContentsBetweenKeywords)
{
    struct Case { const char* command; const char16_t* clause; const char* expected; };
    const Case cases[] = {
        {"SELECT A FROM T WHERE B = 1 ORDER BY C", u"WHERE", "B = 1 "},
        {"SELECT A FROM T WHERE B = 1 ORDER BY C", u"HAVING", ""},
        {"SELECT A FROM T WHERE B = 1 ORDER BY C", u"ORDER BY", "C"},
        {"select a from t", u"FROM", "t"},
        {"SELECT (SELECT X FROM Y) AS Z FROM T", u"FROM", "T"},
        {"SELECT A FROM T GROUP\r\n  BY A HAVING COUNT(*) > 1", u"GROUP BY", "A "},
        // A clause with empty contents ends at the next keyword.
        {"SELECT FROM T", u"SELECT", ""},
        {"SELECT A FROM T WHERE ORDER BY C", u"WHERE", ""},
        // Keywords count only as whole words.
        {"SELECT FROMDATE FROM T", u"FROM", "T"},
        {"SELECT MINTOTAL FROM T", u"SELECT", "MINTOTAL "},
        {"SELECT ÚFROM, A_FROM FROM T", u"FROM", "T"},
        // Clause contents begin right after the whitespace, whatever character follows.
        {"SELECT A FROM T WHERE 'x' = B", u"WHERE", "'x' = B"},
        {"SELECT A FROM T WHERE -1 < B", u"WHERE", "-1 < B"},
        {"SELECT A FROM T WHERE :ID = B", u"WHERE", ":ID = B"},
        // Literals, quoted names and comments hide keywords and parentheses.
        {"SELECT A FROM T WHERE B = '(' ORDER BY C", u"ORDER BY", "C"},
        {"SELECT A FROM T WHERE N = 'FROM X' ORDER BY C", u"FROM", "T "},
        {"SELECT \"FROM\", [ORDER BY], `WHERE` FROM T", u"FROM", "T"},
        {"SELECT \"FROM\", [ORDER BY], `WHERE` FROM T", u"WHERE", ""},
        {"SELECT A -- don't read FROM here\nFROM T", u"SELECT", "A -- don't read FROM here\n"},
        {"SELECT A /* FROM X ( */ FROM T", u"FROM", "T"},
        // A clause written out of canonical order ends at the nearest keyword.
        {"SELECT A FROM T WHERE B = 1 INTO @x", u"SELECT", "A "},
        {"SELECT Názov FROM Tovar WHERE Poznámka = 'ľ😀' ORDER BY Názov", u"WHERE", "Poznámka = 'ľ😀' "},
    };
    const ClauseParser parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const SclText clause = toSclText(QString::fromUtf16(c.clause));
        EXPECT_EQ(fromSclText(parser.GetClauseText(t(c.command), clause)), q(c.expected));
    }
}

TEST(SclClauseParser, PositionsCountCharactersNotUtf16Units)
{
    const ClauseParser parser;
    // S E L E C T _ 😀 _ F: FROM is the tenth character (the eleventh UTF-16 unit).
    const SclText command = t("SELECT 😀 FROM T ORDER BY č");
    EXPECT_EQ(parser.GetClauseStart(command, U"FROM", true), 10);
    EXPECT_EQ(parser.GetClauseStart(command, U"FROM", false), 15);
    EXPECT_EQ(parser.GetClauseStart(command, U"WHERE", true), 0);
    EXPECT_EQ(parser.GetClauseEnd(command, 1), 10);
    EXPECT_EQ(parser.GetClauseEnd(command, 10), 17);
    EXPECT_EQ(parser.GetClauseEnd(command, 17), 27);  // Length + 1
    EXPECT_EQ(parser.GetClauseEnd(U"A = 1", -1), 6);   // an absent keyword is no end
    EXPECT_EQ(parser.GetNestLevel(t("😀(ľ)"), 2), 1);
    EXPECT_EQ(parser.GetNestLevel(t("😀(ľ)"), 4), 0);

    SclText created = command;
    int start = 0;
    int end = 0;
    parser.GetClauseCoordinates(created, U"WHERE", start, end, true, false);
    EXPECT_EQ(fromSclText(created), q("SELECT 😀 FROM T\r\nWHERE ORDER BY č"));
    EXPECT_EQ(start, 24);
    EXPECT_EQ(end, 24);
}

TEST(SclClauseParser, GetNestLevelCountsParenthesesInCodeOnly)
{
    struct Case { const char* text; int position; int expected; };
    const Case cases[] = {
        {"A(B(C))", 1, 0}, {"A(B(C))", 2, 1}, {"A(B(C))", 4, 2}, {"A(B(C))", 6, 1}, {"A(B(C))", 7, 0},
        {"A)", 2, -1},
        {"'(' (A", 6, 1},        // the "(" in the literal does not count
        {"/* ( */ (A", 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.position));
        EXPECT_EQ(ClauseParser::GetNestLevel(t(c.text), c.position), c.expected);
    }
}

TEST(SclClauseParser, GetReplacedClauseReplacesCreatesAndRemoves)
{
    struct Case { const char* command; const char16_t* clause; const char* contents; const char* expected; };
    const Case cases[] = {
        {"SELECT A FROM T WHERE B = 1 ORDER BY C", u"WHERE", "X = 2", "SELECT A FROM T WHERE X = 2\r\nORDER BY C"},
        {"SELECT A FROM T WHERE B = 1 ORDER BY C", u"WHERE", "~-~", "SELECT A FROM T\r\nORDER BY C"},
        {"SELECT A FROM T WHERE B = 1", u"WHERE", "~-~", "SELECT A FROM T\r\n"},
        {"SELECT A FROM T ORDER BY C", u"HAVING", "~-~", "SELECT A FROM T ORDER BY C"},
        {"SELECT A FROM T ORDER BY C", u"WHERE", "X = 2", "SELECT A FROM T\r\nWHERE X = 2\r\nORDER BY C"},
        {"SELECT A FROM T", u"WHERE", "X = 2", "SELECT A FROM T\r\nWHERE X = 2\r\n"},
        {"SELECT A FROM T", u"where", "X = 2", "SELECT A FROM T\r\nWHERE X = 2\r\n"},
        {"SELECT A FROM T ORDER BY C", u"OPTION", "FAST 10", "SELECT A FROM T ORDER BY C\r\nOPTION FAST 10\r\n"},
        // Replacing the empty SELECT list keeps the FROM clause.
        {"SELECT FROM T", u"SELECT", "A", "SELECT A\r\nFROM T"},
        // Contents never run into a keyword that has no whitespace after it.
        {"SELECT A FROM T WHERE", u"WHERE", "X = 2", "SELECT A FROM T WHERE X = 2\r\n"},
        {"SELECT A FROM(T)", u"FROM", "U", "SELECT A FROM U\r\n"},
        // A new clause starts on a line of its own, out of reach of a trailing comment.
        {"SELECT A FROM T -- all rows", u"WHERE", "X = 2", "SELECT A FROM T -- all rows\r\nWHERE X = 2\r\n"},
        {"SELECT Cena FROM Tovar WHERE Názov = 'čaj 🍵' ORDER BY Cena", u"WHERE", "Názov = 'káva ☕'",
         "SELECT Cena FROM Tovar WHERE Názov = 'káva ☕'\r\nORDER BY Cena"},
    };
    const ClauseParser parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " / " + c.contents);
        const SclText clause = toSclText(QString::fromUtf16(c.clause));
        EXPECT_EQ(fromSclText(parser.GetReplacedClause(t(c.command), clause, t(c.contents))), q(c.expected));
    }
}

TEST(SclClauseParser, IsOneParenthesesExpresion)
{
    struct Case { const char* text; bool expected; };
    const Case cases[] = {
        {"(A OR B)", true},
        {"(A OR B) ", true},
        {"  (A OR B)\r\n", true},
        {"(A))", true},
        {"(A = ')')", true},
        {"(A) OR (B)", false},
        {"", false},
        {"A = 1", false},
        {"(A = 1", false},
        {"(A) -- note", false},
        // Text before the group binds it: AND-ing "A = 1 OR (B = 2)" bare would change
        // its meaning, so only a group that stands alone counts.
        {"A = 1 OR (B = 2)", false},
        {"NOT (A = 1)", false},
        {"UPPER(X)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ClauseParser::IsOneParenthesesExpresion(t(c.text)), c.expected);
    }
}

TEST(SclClauseParser, ErrorsNameTheClauseAndLeaveTheCommandAlone)
{
    const ClauseParser parser;
    EXPECT_EQ(errorOf([&] { parser.GetClauseIndex(U"LIMIT"); }), "Unknown clause name \"LIMIT\"");
    EXPECT_EQ(errorOf([&] { parser.GetClauseIndex(U"limit"); }), "Unknown clause name \"limit\"");
    EXPECT_EQ(errorOf([&] { parser.GetPreviousClauseName(U"SELECT"); }), "No clause precedes \"SELECT\" clause");
    EXPECT_EQ(errorOf([&] { parser.GetReplacedClause(U"A = 1", U"WHERE", U"X"); }),
              "No clause precedes \"SELECT\" clause");
    EXPECT_EQ(errorOf([&] { parser.GetReplacedClause(U"FROM T", U"SELECT", U"A"); }),
              "No clause precedes \"SELECT\" clause");
    EXPECT_EQ(errorOf([&] { parser.GetReplacedClause(U"SELECT A FROM T", U"LIMIT", U"10"); }),
              "Unknown clause name \"LIMIT\"");

    SclText command = U"(SELECT A FROM T)";
    int start = -1;
    int end = -1;
    EXPECT_EQ(errorOf([&] { parser.CreateNewClause(command, U"WHERE"); }), "No clause precedes \"SELECT\" clause");
    EXPECT_EQ(errorOf([&] { parser.GetClauseCoordinates(command, U"WHERE", start, end, true, false); }),
              "No clause precedes \"SELECT\" clause");
    EXPECT_EQ(fromSclText(command), "(SELECT A FROM T)");
    EXPECT_FALSE(parser.ExistsClause(command, U"SELECT"));
}
