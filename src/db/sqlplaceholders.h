#pragma once
// Finding the "?" parameter marks of a statement: every engine is given "?"
// marks, and the drivers whose engine wants something else ($1 for PostgreSQL,
// literals for MySQL's text protocol) rewrite them here.
#include <QList>
#include <QString>

namespace movaro::db {

enum class SqlDialect {
    MySql,     // '' and "" strings with backslash escapes, `identifiers`, # and "-- " comments
    Postgres,  // '' strings, E'' strings, $tag$ strings, "identifiers", nested /* */ comments
};

// Positions of the "?" marks outside string literals, quoted identifiers and
// comments, in order. A PostgreSQL jsonb operator written as "?" counts as a mark:
// statements with parameters use jsonb_exists() and its kin instead.
QList<qsizetype> parameterMarks(const QString& sql, SqlDialect dialect);

// Where a second statement starts in `sql` (the first code after a ";" outside
// literals and comments), or -1 when it holds one statement (trailing ";", blanks
// and comments allowed).
qsizetype secondStatementAt(const QString& sql, SqlDialect dialect);

// `sql` with the marks at `marks` replaced, in order, by `replacement(i)` (i from 0).
template <typename F>
QString replaceParameterMarks(const QString& sql, const QList<qsizetype>& marks, F replacement)
{
    QString out;
    out.reserve(sql.size() + marks.size() * 4);
    qsizetype from = 0;
    for (int i = 0; i < marks.size(); ++i) {
        out += QStringView(sql).mid(from, marks[i] - from);
        out += replacement(i);
        from = marks[i] + 1;
    }
    out += QStringView(sql).mid(from);
    return out;
}

} // namespace movaro::db
