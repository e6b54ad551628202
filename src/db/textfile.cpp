/*
 * Turns a list of lines into file bytes and back. Writing joins the lines with CR LF and encodes
 * them. Reading decodes by byte-order mark and splits on any line break. Errors from QFile or
 * QSaveFile become DbError naming the path.
 */
#include "db/textfile.h"
#include "db/codepage.h"
#include "db/dberror.h"
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace movaro {

namespace {
const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LeBom("\xFF\xFE", 2);
const QByteArray kUtf16BeBom("\xFE\xFF", 2);
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

QByteArray encodeTextFile(const QString& text)
{
    bool lossless = false;
    // Falls back to UTF-8 with a byte-order mark when the Windows-1250 conversion reports a
    // character it cannot hold, so decodeTextFile() finds that mark again.
    QByteArray bytes = db::toCp1250(text, &lossless);
    if (!lossless)
        bytes = kUtf8Bom + text.toUtf8();
    return bytes;
}

QString decodeTextFile(const QByteArray& bytes)
{
    // The mark is stripped before decoding, and bytes with no recognised mark are read as
    // Windows-1250.
    if (bytes.startsWith(kUtf8Bom))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith(kUtf16LeBom) || bytes.startsWith(kUtf16BeBom)) {
        QStringDecoder dec(bytes.startsWith(kUtf16LeBom) ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return dec.decode(QByteArrayView(bytes).sliced(2));
    }
    return db::fromCp1250(bytes);
}

QStringList splitTextLines(const QString& text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // CR followed by LF is one break, not two. Two LFs in a row give an empty line between
        // them, and a break at the very end leaves start at n, so it adds no line.
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString joinTextLines(const QStringList& lines)
{
    QString out;
    for (const QString& l : lines)
        out += l + kCrLf;
    return out;
}

void writeTextLines(const QString& path, const QStringList& lines)
{
    const QByteArray bytes = encodeTextFile(joinTextLines(lines));
    QSaveFile f(path);
    // QSaveFile writes elsewhere and replaces the target only on commit(), so a failed or short
    // write leaves the old file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw db::DbError(QStringLiteral("Cannot write the file \"%1\": %2").arg(path, f.errorString()));
}

QStringList readTextLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("Cannot open the file \"%1\": %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    // readAll() reports no failure of its own, so the error state is checked after it.
    if (f.error() != QFileDevice::NoError)
        throw db::DbError(QStringLiteral("Cannot read the file \"%1\": %2").arg(path, f.errorString()));
    return splitTextLines(decodeTextFile(bytes));
}

} // namespace movaro
