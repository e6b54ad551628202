/*
 * Generates the code export as text: ObalApostrofmi turns each SQL statement into a quoted
 * multi-line literal, dlpCodeItems lays out the procedure around the two statements with one
 * assignment line per mapping entry, dlpCodeText joins the items with CR LF, and writeDlpCodeFile
 * encodes that text and replaces the file in one step.
 */
#include "workbench/dlpcode.h"
#include "transfer/mappingentry.h"
#include "db/textfile.h"
#include "db/dberror.h"
#include <QSaveFile>

namespace movaro {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

QString ObalApostrofmi(const QString& aText)
{
    const QStringList lines = splitTextLines(aText);
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // Apostrophes are doubled before the quotes are added, so only the ones from the statement
        // itself are doubled. For the lines "a'b" and "c" the result is "a''b '+CRLF+", CR LF,
        // "'c';", CR LF.
        line.replace(QLatin1Char('\''), QStringLiteral("''"));
        if (i != 0)
            line.prepend(QLatin1Char('\''));
        if (i != lines.size() - 1)
            line += QStringLiteral(" '") + QStringLiteral("+CRLF+");
        else
            line += QStringLiteral("'") + QStringLiteral(";");
        out += line + kCrLf;
    }
    return out;
}

QStringList dlpCodeItems(const QString& sqlSrc, const QString& sqlDst, const QStringList& mapping)
{
    QStringList items = {
        QStringLiteral("procedure TForm1.AddConvert(Sender: TObject);"),
        QStringLiteral("begin"),
        QStringLiteral("  quSource.Close;"),
        QStringLiteral("  quDest.Close;"),
        QStringLiteral("  quSource.SQL.Text:="),
        QLatin1Char('\'') + ObalApostrofmi(sqlSrc),
        kCrLf,
        kCrLf,
        QStringLiteral("  quSource.Open;"),
        QStringLiteral(" "),
        QStringLiteral("  quDest.SQL.Text:="),
        QLatin1Char('\'') + ObalApostrofmi(sqlDst),
        kCrLf,
        kCrLf,
        QStringLiteral("  quDest.Open;"),
        QStringLiteral(" "),
        QStringLiteral("  quSource.First;"),
        QStringLiteral("  while not quSource.Eof do begin"),
        QStringLiteral("    quDest.Insert;"),
    };
    for (const QString& entry : mapping) {
        const QString source = RozbiText(entry, 1);
        const QString target = RozbiText(entry, 2);
        QString item = QStringLiteral("    quDest.FieldByName('") + target + QStringLiteral("').AsVariant:= ");
        // A source beginning with '#' is an expression written as it stands: "#0" for target X
        // gives "quDest.FieldByName('X').AsVariant:= 0;". Any other source reads the field of that
        // name from quSource.
        if (source.startsWith(QLatin1Char('#')))
            item += source.mid(1) + QLatin1Char(';');
        else
            item += QStringLiteral("quSource.FieldByName('") + source + QStringLiteral("').AsVariant;");
        items.append(item);
    }
    items += {
        QStringLiteral("    quDest.Post;"),
        QStringLiteral("    quSource.Next;"),
        QStringLiteral("  end;"),
        QStringLiteral("end;"),
    };
    return items;
}

QString dlpCodeText(const QString& sqlSrc, const QString& sqlDst, const QStringList& mapping)
{
    QString out;
    for (const QString& item : dlpCodeItems(sqlSrc, sqlDst, mapping))
        out += item + kCrLf;
    return out;
}

void writeDlpCodeFile(const QString& path, const QString& sqlSrc, const QString& sqlDst,
                      const QStringList& mapping)
{
    const QByteArray bytes = encodeTextFile(dlpCodeText(sqlSrc, sqlDst, mapping));
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and only commit() replaces the target, so a failed
    // open, a short write or a failed commit leaves any earlier file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw db::DbError(QStringLiteral("Cannot write the file \"%1\": %2").arg(path, f.errorString()));
}

} // namespace movaro
