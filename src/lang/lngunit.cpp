/*
 * Writes and reads the unit source that carries a language table as one string constant.
 * lngUnitText builds the unit from row lines. lngUnitConstant finds the constant's declaration and
 * evaluates its terms back into one string; faults are reported with their text line through
 * lineAt and fail. Saving encodes through encodeTextFile and replaces the file via QSaveFile.
 */
#include "lang/lngunit.h"
#include "db/textfile.h"
#include "db/codepage.h"
#include "db/dberror.h"
#include <QRegularExpression>
#include <QSaveFile>

namespace movaro {

// Rows "1;x;" and "2;y;" give the lines '1;x;'+ CRLF + and '2;y;'; which lngUnitConstant evaluates
// back to "1;x;\r\n2;y;".
QString lngUnitText(const QString& moduleName, const QStringList& rowTexts)
{
    const QString crlf = QStringLiteral("\r\n");
    QString t;
    t += QStringLiteral("unit ") + moduleName + QStringLiteral("_Lng;") + crlf + crlf;
    t += QStringLiteral("interface") + crlf + crlf;
    t += QStringLiteral("const CRLF = #13#10;") + crlf + crlf;
    t += QStringLiteral("const s") + moduleName + QStringLiteral("_Lng: string =") + crlf;
    for (int i = 0; i < rowTexts.size(); ++i) {
        QString quoted = rowTexts[i];
        // lngUnitConstant undoes this doubling: it's is written as 'it''s'.
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        t += QStringLiteral("  '") + quoted + QLatin1Char('\'');
        if (i + 1 < rowTexts.size())
            t += QStringLiteral("+ CRLF +") + crlf;
        else
            t += QLatin1Char(';') + crlf + crlf;
    }
    t += QStringLiteral("implementation") + crlf + crlf;
    t += QStringLiteral("end.") + crlf;
    return t;
}

namespace {

int lineAt(const QString& text, qsizetype pos)
{
    int line = 1;
    for (qsizetype i = 0; i < pos && i < text.size(); ++i)
        if (text[i] == QLatin1Char('\n') || (text[i] == QLatin1Char('\r')
                                             && (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\n'))))
            ++line;
    return line;
}

// Always returns false so the parser can return fail(...) directly; error may be null.
bool fail(QString* error, const QString& text, qsizetype pos, const QString& what)
{
    if (error)
        *error = QStringLiteral("line %1: %2").arg(lineAt(text, pos)).arg(what);
    return false;
}

} // namespace

bool lngUnitConstant(const QString& unitText, const QString& moduleName, QString* value, QString* error)
{
    const QString constName = QStringLiteral("s") + moduleName + QStringLiteral("_Lng");
    // \b stops the match from starting inside a longer word, and escape makes the module name
    // match literally; the first match is used.
    const QRegularExpression decl(
        QStringLiteral("\\bconst\\s+") + QRegularExpression::escape(constName) + QStringLiteral("\\s*:\\s*string\\s*="),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = decl.match(unitText);
    if (!m.hasMatch()) {
        if (error)
            *error = QStringLiteral("no declaration \"const %1: string =\"").arg(constName);
        return false;
    }

    QString out;
    qsizetype i = m.capturedEnd();
    const qsizetype n = unitText.size();
    bool expectTerm = true;  // a term is due (at the start and after "+")
    while (true) {
        while (i < n && unitText[i].isSpace())
            ++i;
        if (i >= n)
            return fail(error, unitText, i, QStringLiteral("the constant %1 has no closing \";\"").arg(constName));
        const QChar c = unitText[i];
        if (c == QLatin1Char(';')) {
            if (expectTerm)
                return fail(error, unitText, i, QStringLiteral("a text is missing before \";\""));
            break;
        }
        if (c == QLatin1Char('+')) {
            if (expectTerm)
                return fail(error, unitText, i, QStringLiteral("\"+\" without a text before it"));
            expectTerm = true;
            ++i;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            ++i;
            while (true) {
                // A quoted term must close on its own line, so a stray apostrophe is reported at
                // its line rather than reading on through the unit.
                if (i >= n || unitText[i] == QLatin1Char('\r') || unitText[i] == QLatin1Char('\n'))
                    return fail(error, unitText, i, QStringLiteral("a quoted text is not closed on its line"));
                if (unitText[i] == QLatin1Char('\'')) {
                    // Two apostrophes inside a term stand for one and do not end it.
                    if (i + 1 < n && unitText[i + 1] == QLatin1Char('\'')) {
                        out += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += unitText[i++];
            }
        } else if (c == QLatin1Char('#')) {
            // In #13#10, each # takes the digits after it, adding CR then LF. A # with no digits
            // leaves an empty number that toUInt rejects, and codes above 0xFFFF do not fit one
            // QChar.
            qsizetype j = i + 1;
            while (j < n && unitText[j].isDigit())
                ++j;
            bool ok = false;
            const uint code = unitText.mid(i + 1, j - i - 1).toUInt(&ok);
            if (!ok || code > 0xFFFF)
                return fail(error, unitText, i, QStringLiteral("a character code after \"#\" is not a number"));
            out += QChar(char16_t(code));
            i = j;
        } else if (unitText.mid(i, 4).compare(QLatin1String("CRLF"), Qt::CaseInsensitive) == 0
                   && (i + 4 >= n || !(unitText[i + 4].isLetterOrNumber() || unitText[i + 4] == QLatin1Char('_')))) {
            out += QStringLiteral("\r\n");
            i += 4;
        } else {
            return fail(error, unitText, i, QStringLiteral("unexpected \"%1\" in the constant %2").arg(c).arg(constName));
        }
        // A term directly after another term, as in 'a'#13, is appended without needing '+'.
        expectTerm = false;
    }
    if (value)
        *value = out;
    return true;
}

QByteArray encodeLngUnitFile(const QString& unitText)
{
    return encodeTextFile(unitText);
}

void writeLngUnitFile(const QString& path, const QString& unitText)
{
    // QSaveFile writes to a temporary file, and commit replaces path only when all bytes were
    // written, so a failed write leaves the old file in place.
    QSaveFile f(path);
    const QByteArray bytes = encodeLngUnitFile(unitText);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw db::DbError(QStringLiteral("Cannot write the language unit \"%1\": %2").arg(path, f.errorString()));
}

} // namespace movaro
