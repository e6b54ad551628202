#include "db/sqlplaceholders.h"

namespace movaro::db {

namespace {

bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// End (one past) of a quoted run that starts at `i` with `quote`; a doubled quote
// stays inside, and with `backslash` a backslash escapes the next character.
qsizetype skipQuoted(const QString& s, qsizetype i, QChar quote, bool backslash)
{
    const qsizetype n = s.size();
    for (++i; i < n; ++i) {
        if (backslash && s[i] == QLatin1Char('\\')) {
            ++i;
        } else if (s[i] == quote) {
            if (i + 1 < n && s[i + 1] == quote)
                ++i;
            else
                return i + 1;
        }
    }
    return n;  // unterminated: the engine reports it
}

qsizetype skipLine(const QString& s, qsizetype i)
{
    qsizetype e = s.indexOf(QLatin1Char('\n'), i);
    return e < 0 ? s.size() : e + 1;
}

qsizetype skipBlockComment(const QString& s, qsizetype i, bool nested)
{
    const qsizetype n = s.size();
    int depth = 0;
    while (i < n) {
        if (s[i] == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            ++depth;
            i += 2;
            if (!nested && depth > 1)
                depth = 1;
        } else if (s[i] == QLatin1Char('*') && i + 1 < n && s[i + 1] == QLatin1Char('/')) {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return n;
}

// A PostgreSQL dollar quote starting at `i` ("$$" or "$tag$"): returns its end, or
// -1 when `i` does not start one ($1 is a positional parameter, not a quote).
qsizetype skipDollarQuote(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    qsizetype j = i + 1;
    if (j < n && s[j].isDigit())
        return -1;
    while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
        ++j;
    if (j >= n || s[j] != QLatin1Char('$'))
        return -1;
    const QString tag = s.mid(i, j - i + 1);
    qsizetype e = s.indexOf(tag, j + 1);
    return e < 0 ? n : e + tag.size();
}

} // namespace

namespace {

// Calls `onCode(i)` for each character of `s` outside string literals, quoted
// identifiers and comments, for the first character of a word and for the opening
// quote of a literal; stops when it returns true.
template <typename F>
void scanCode(const QString& s, SqlDialect dialect, F onCode)
{
    const bool my = dialect == SqlDialect::MySql;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        const bool quote = c == QLatin1Char('\'') || c == QLatin1Char('"') || (my && c == QLatin1Char('`'))
                           || (!my && c == QLatin1Char('$') && (i == 0 || !isIdentChar(s[i - 1])) && skipDollarQuote(s, i) >= 0);
        if (quote && onCode(i))
            return;
        if (c == QLatin1Char('\'')) {
            // PostgreSQL's E'...' strings take backslash escapes; plain ones do not.
            bool escapeString = !my && i > 0 && (s[i - 1] == QLatin1Char('E') || s[i - 1] == QLatin1Char('e'))
                                && (i < 2 || !isIdentChar(s[i - 2]));
            i = skipQuoted(s, i, c, my || escapeString);
        } else if (c == QLatin1Char('"')) {
            i = skipQuoted(s, i, c, my);
        } else if (my && c == QLatin1Char('`')) {
            i = skipQuoted(s, i, c, false);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')
                   && (!my || i + 2 >= n || s[i + 2].isSpace())) {
            i = skipLine(s, i);
        } else if (my && c == QLatin1Char('#')) {
            i = skipLine(s, i);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            i = skipBlockComment(s, i, !my);
        } else if (!my && c == QLatin1Char('$') && (i == 0 || !isIdentChar(s[i - 1]))
                   && skipDollarQuote(s, i) >= 0) {
            i = skipDollarQuote(s, i);
        } else if (isIdentChar(c)) {
            if (onCode(i))
                return;
            // Skip whole words so that a '$' inside one (a$b) is not taken for a quote.
            while (i < n && isIdentChar(s[i]))
                ++i;
        } else {
            if (onCode(i))
                return;
            ++i;
        }
    }
}

} // namespace

QList<qsizetype> parameterMarks(const QString& s, SqlDialect dialect)
{
    QList<qsizetype> marks;
    scanCode(s, dialect, [&](qsizetype i) {
        if (s[i] == QLatin1Char('?'))
            marks << i;
        return false;
    });
    return marks;
}

qsizetype secondStatementAt(const QString& s, SqlDialect dialect)
{
    bool ended = false;
    qsizetype at = -1;
    scanCode(s, dialect, [&](qsizetype i) {
        const QChar c = s[i];
        if (c == QLatin1Char(';')) {
            ended = true;
        } else if (ended && !c.isSpace()) {
            at = i;
            return true;
        }
        return false;
    });
    return at;
}

} // namespace movaro::db
