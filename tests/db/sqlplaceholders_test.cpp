#include "db/sqlplaceholders.h"
#include <gtest/gtest.h>

using namespace movaro::db;

namespace {
// The statement with its marks numbered $1, $2, ... as the PostgreSQL driver does.
QString numbered(const char* sql, SqlDialect d)
{
    const QString s = QString::fromUtf8(sql);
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
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(numbered(c.sql, SqlDialect::MySql), QString::fromUtf8(c.mysql));
        EXPECT_EQ(numbered(c.sql, SqlDialect::Postgres), QString::fromUtf8(c.pg));
    }
}
