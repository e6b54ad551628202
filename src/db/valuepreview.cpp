/*
 * Estimates how much memory a value or a row of values holds, and builds short display text for
 * long values. Binary values are cut on a UTF-8 boundary and text on a surrogate-pair boundary.
 */
#include "db/valuepreview.h"

namespace movaro::db {

qint64 memoryBytes(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Text:
    case Value::Kind::Decimal: return 16 + 2 * qint64(v.toText().size());  // a shared copy: no characters copied
    case Value::Kind::Binary: return 16 + qint64(v.toBytes().size());
    default: return 16;
    }
}

qint64 memoryBytes(const Row& row)
{
    qint64 n = 0;
    for (const Value& v : row)
        n += memoryBytes(v);
    return n;
}

QString previewText(const Value& v, int maxChars)
{
    if (v.kind() == Value::Kind::Binary) {
        const QByteArray b = v.toBytes();
        // For a binary value, maxChars counts bytes, and a value within it is decoded whole.
        if (b.size() <= maxChars)
            return v.toText();
        // Cut before a UTF-8 sequence that would be split.
        qsizetype cut = maxChars;
        while (cut > 0 && (uchar(b[cut]) & 0xC0) == 0x80)
            --cut;
        return QString::fromUtf8(b.constData(), cut) + QStringLiteral("… (%1 bytes)").arg(b.size());
    }
    const QString t = v.toText();
    if (t.size() <= maxChars)
        return t;
    qsizetype cut = maxChars;
    // Dropping a high surrogate left at the cut keeps a pair from being split into half a
    // character.
    if (t.at(cut - 1).isHighSurrogate())
        --cut;
    return t.left(cut) + QStringLiteral("… (%1 characters)").arg(t.size());
}

} // namespace movaro::db
