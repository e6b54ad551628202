/*
 * Checks how the SQL scanner treats a statement under the MySQL and PostgreSQL dialects. It finds
 * ? parameter marks and the start of a second statement, skipping quoted strings, quoted
 * identifiers and comments by each dialect's own rules. Each table row holds one statement and the
 * expected result for both dialects.
 */
#include "db/sqlplaceholders.h"
#include <gtest/gtest.h>

using namespace movaro::db;

namespace {
// The statement with its marks numbered $1, $2, ... as the PostgreSQL driver does.
QString numbered(const char* sql, SqlDialect d)
{
    const QString s = QString::fromUtf8(sql);
    // parameterMarks finds the positions of the marks, and replaceParameterMarks passes each
    // mark's zero-based index to the lambda, so the first mark becomes $1.
    return replaceParameterMarks(s, parameterMarks(s, d), [](int i) { return QStringLiteral("$%1").arg(i + 1); });
}
} // namespace

TEST(ParameterMarks, OnlyMarksOutsideQuotesAndComments)
{
    struct Case { const char* sql; const char* mysql; const char* pg; };
    const Case cases[] = {
        {"select ? , ?", "select $1 , $2", "select $1 , $2"},
        {"where a = '?' and b = ?", "where a = '?' and b = $1", "where a = '?' and b = $1"},
        {"where a = 'it''s ?' and b = ?", "where a = 'it''s ?' and b = $1", "where a = 'it''s ?' and b = $1"},
        // MySQL takes backslash escapes in strings, PostgreSQL only in E'' strings.
        {"x = 'a\\' ?' , ?", "x = 'a\\' ?' , $1", "x = 'a\\' $1' , ?"},
        {"x = E'a\\' ?' , ?", "x = E'a\\' ?' , $1", "x = E'a\\' ?' , $1"},
        {"select \"?\" , ?", "select \"?\" , $1", "select \"?\" , $1"},
        {"select `?` , ?", "select `?` , $1", "select `$1` , $2"},
        {"select 1 -- ?\n, ?", "select 1 -- ?\n, $1", "select 1 -- ?\n, $1"},
        {"select 1 # ?\n, ?", "select 1 # ?\n, $1", "select 1 # $1\n, $2"},
        {"select /* ? /* ? */ ? */ ?", "select /* ? /* ? */ $1 */ $2", "select /* ? /* ? */ ? */ $1"},
        {"select $$ ? $$, $tag$ ? $x$ ? $tag$, ?", "select $$ $1 $$, $tag$ $2 $x$ $3 $tag$, $4", "select $$ ? $$, $tag$ ? $x$ ? $tag$, $1"},
        {"select a$b, ?", "select a$b, $1", "select a$b, $1"},
        {"select 'unterminated ?", "select 'unterminated ?", "select 'unterminated ?"},
    };
    for (const Case& c : cases) {
        // Each failure message names the statement it came from.
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(numbered(c.sql, SqlDialect::MySql), QString::fromUtf8(c.mysql));
        EXPECT_EQ(numbered(c.sql, SqlDialect::Postgres), QString::fromUtf8(c.pg));
    }
}

TEST(SecondStatement, FoundOnlyAfterASemicolonOutsideQuotesAndComments)
{
    struct Case { const char* sql; int mysql; int pg; };
    // The expected number is the index where the second statement begins, or -1 when only
    // whitespace, semicolons or comments follow. For "select * from victim; delete from victim;"
    // the ; is at 20 and "delete" starts at 22. For "select $$;$$ ; x", MySQL stops at the ; at 9,
    // giving 10, while PostgreSQL skips the dollar-quoted string and reaches x at 15.
    const Case cases[] = {
        {"select * from t", -1, -1},
        {"select * from t;", -1, -1},
        {"select * from t ;  ;\n -- done\n /* really */ ", -1, -1},
        {"select * from victim; delete from victim;", 22, 22},
        {"select ';' from t", -1, -1},
        {"select \";\" from t", -1, -1},
        {"select 1 -- ; drop table t\n", -1, -1},
        {"select 1 /* ; drop */", -1, -1},
        {"select `a;b` from t", -1, 10},  // backquotes quote in MySQL only
        {"select $$;$$ ; x", 10, 15},  // MySQL has no dollar quotes: its statement ends at the first ;
        {"select 'it\\'s;' from t;x", 23, 14},  // backslash escapes a quote in MySQL only; a quote starts a statement too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(secondStatementAt(QString::fromUtf8(c.sql), SqlDialect::MySql), c.mysql);
        EXPECT_EQ(secondStatementAt(QString::fromUtf8(c.sql), SqlDialect::Postgres), c.pg);
    }
}
