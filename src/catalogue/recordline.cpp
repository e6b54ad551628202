#include "catalogue/recordline.h"
#include "db/textfile.h"

namespace movaro {

using namespace movaro::db;

QString RemoveCRLF(const QString& s)
{
    QString r = s;
    r.remove(QLatin1Char('\r'));
    r.remove(QLatin1Char('\n'));
    return r;
}

QByteArray recordLinesFromTable(DataSet& table)
{
    table.checkBrowseMode();
    // The view's order counts (a sort chosen in a grid carries over), its filter does not.
    const bool wasFiltered = table.filtered();
    table.disableControls();
    table.setFiltered(false);
    QString text;
    QString problem;
    for (int r = 0; r < table.recordCount() && problem.isEmpty(); ++r) {
        for (int f = 0; f < table.fieldCount(); ++f) {
            const QString v = RemoveCRLF(table.valueAt(r, f).toText());
            if (v.contains(QLatin1Char(';'))) {
                problem = QStringLiteral("row %1, field %2 holds \"%3\": a \";\" cannot be stored in this file format")
                              .arg(r + 1).arg(table.fields()[f].name, v);
                break;
            }
            text += v;
            text += QLatin1Char(';');
        }
        text += QLatin1String("\r\n");
    }
    table.setFiltered(wasFiltered);
    table.last();
    table.enableControls();
    if (!problem.isEmpty())
        throw DbError(problem);
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString decodeRecordFile(const QByteArray& bytes)
{
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    return QString::fromUtf8(b);
}

void appendRecordLines(const QString& input, DataSet& table)
{
    QString text = input;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (!table.active())
        table.open();
    table.disableControls();
    try {
        for (const QString& line : splitTextLines(text)) {
            table.append();
            int start = 0;
            for (int f = 0; f < table.fieldCount(); ++f) {
                int semi = line.indexOf(QLatin1Char(';'), start);
                if (semi < 0)
                    break;  // text after the last ";" is ignored
                const QString piece = line.mid(start, semi - start);
                start = semi + 1;
                if (piece.isEmpty())
                    continue;
                try {
                    table.setValue(f, Value(piece));
                } catch (const DbError&) {
                    // A piece that does not fit its field (text in an id) stays empty.
                }
            }
            table.post();
            if (table.state() != DataSet::State::Browse)
                table.cancel();
        }
    } catch (...) {
        table.enableControls();
        throw;
    }
    table.enableControls();
}

} // namespace movaro
