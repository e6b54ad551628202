/*
 * Converts between tables and record-line text. recordLinesFromTable walks every record with the
 * filter lifted, checks each value and serialises it. decodeRecordFile turns file bytes into text
 * and refuses UTF-16 and any bytes that are not UTF-8. appendRecordLines splits text into lines
 * and appends one record per line. Both table walks switch controls off around the work, so views
 * attached to the table stay still during the loop, and they restore the table's state on the way
 * out.
 */
#include "catalogue/recordline.h"
#include "db/textfile.h"
#include <QStringDecoder>
#include <algorithm>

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
    // The row loop stops at the first problem. The inner break only ends that row, and the text
    // built so far is discarded by the throw below.
    for (int r = 0; r < table.recordCount() && problem.isEmpty(); ++r) {
        for (int f = 0; f < table.fieldCount(); ++f) {
            // Line breaks are dropped before the ";" check, so "a\r\nb" is stored as "ab".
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
    // The filter, cursor and controls are restored before any throw, so a refused save leaves the
    // table usable.
    table.setFiltered(wasFiltered);
    table.last();
    table.enableControls();
    if (!problem.isEmpty())
        throw DbError(problem);
    // The UTF-8 byte-order mark is prepended to the encoded text.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

namespace {

// UTF-16 without a mark: plain text in it has a zero byte in every other position.
bool looksLikeUtf16(QByteArrayView b)
{
    // At most 64 bytes are examined, rounded down to an even count. For example, 63 bytes give 62,
    // and fewer than 4 bytes never count as UTF-16.
    const qsizetype n = std::min<qsizetype>(b.size(), 64) & ~qsizetype(1);
    if (n < 4)
        return false;
    int evenZeros = 0, oddZeros = 0;
    for (qsizetype i = 0; i < n; ++i)
        if (b[i] == 0)
            ++(i % 2 ? oddZeros : evenZeros);
    const qsizetype pairs = n / 2;
    // Example: "A\0B\0C\0D\0" gives n=8 and 4 pairs, with 4 odd zeros and 0 even zeros; 16 >= 12,
    // so it is UTF-16. The three-quarter threshold tolerates a few characters outside ASCII.
    return (oddZeros * 4 >= pairs * 3 && evenZeros == 0) || (evenZeros * 4 >= pairs * 3 && oddZeros == 0);
}

} // namespace

QString decodeRecordFile(const QByteArray& bytes, const QString& fileName)
{
    QByteArrayView b(bytes);
    if (b.startsWith("\xEF\xBB\xBF"))
        b = b.sliced(3);
    auto refuse = [&](const QString& why) {
        throw DbError(QStringLiteral("The file \"%1\" is not UTF-8 text, the format of the server catalogue and "
                                     "the language files: %2")
                          .arg(fileName, why));
    };
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        refuse(QStringLiteral("it is UTF-16 text (it starts with a UTF-16 byte-order mark)"));
    if (looksLikeUtf16(b))
        refuse(QStringLiteral("it looks like UTF-16 text (a zero byte in every other position)"));
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = dec.decode(b);
    if (dec.hasError()) {
        qsizetype line = 1;
        for (QByteArrayView rest = b; !rest.isEmpty(); ++line) {
            const qsizetype end = rest.indexOf('\n');
            QStringDecoder one(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString piece = one.decode(end < 0 ? rest : rest.first(end));
            if (one.hasError())
                break;
            rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        }
        refuse(QStringLiteral("line %1 holds bytes that are not UTF-8 (text in a single-byte code page?)").arg(line));
    }
    return text;
}

void appendRecordLines(const QString& input, DataSet& table)
{
    QString text = input;
    // Text passed in directly may still start with U+FEFF, which is removed here.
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
                // Every value ends with ";". For example, "a;;c;" in a three-field table sets
                // fields 0 and 2 and leaves field 1 empty; fields with no ";" left stay empty.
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
            // If the record is still being inserted after post, cancel drops it so that the next
            // append starts clean.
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
