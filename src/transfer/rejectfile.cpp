/*
 * Writes skipped rows as CSV lines. The constructor truncates the file and writes the header, and
 * write builds each line from the row number, entry, error and values. put appends every line with
 * CRLF and flushes it at once, throwing DbError on a short write or a failed flush.
 */
#include "transfer/rejectfile.h"
#include "db/dberror.h"

namespace movaro {

using namespace movaro::db;

RejectFile::RejectFile(const QString& path, const QStringList& columns) : path_(path), file_(path)
{
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("The reject file \"%1\" cannot be written: %2").arg(path, file_.errorString()));
    QStringList header{QStringLiteral("source_row"), QStringLiteral("mapping_entry"), QStringLiteral("error")};
    for (const QString& c : columns)
        header << quoted(c);
    put(header.join(QLatin1Char(',')));
}

QString RejectFile::quoted(const QString& text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    // Empty text is quoted so that it differs from the bare empty field NULL gives, and edge
    // spaces are kept by quoting; inner quotes are doubled, so a"b becomes "a""b".
    bool needs = text.isEmpty() || text.front().isSpace() || text.back().isSpace();
    for (const QChar c : text)
        needs = needs || special.contains(c);
    if (!needs)
        return text;
    QString t = text;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString RejectFile::field(const Value& v)
{
    if (v.isNull())
        return {};
    // Hex output holds none of the special characters, so it needs no quoting.
    if (v.kind() == Value::Kind::Binary)
        return QStringLiteral("\\x") + QString::fromLatin1(v.toBytes().toHex());
    return quoted(v.toText());
}

void RejectFile::write(qint64 sourceRow, const QString& entry, const QString& error, const Row& values)
{
    // An empty entry becomes a bare empty field; the row number is never quoted.
    QStringList f{QString::number(sourceRow), entry.isEmpty() ? QString() : quoted(entry), quoted(error)};
    for (const Value& v : values)
        f << field(v);
    put(f.join(QLatin1Char(',')));
    ++rows_;
}

void RejectFile::put(const QString& line)
{
    const QByteArray b = line.toUtf8() + "\r\n";
    if (file_.write(b) != b.size() || !file_.flush())
        throw DbError(QStringLiteral("Writing the reject file \"%1\": %2").arg(path_, file_.errorString()));
}

} // namespace movaro
