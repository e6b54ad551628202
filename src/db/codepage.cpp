#include "db/codepage.h"
#include <QStringDecoder>
#include "db/dberror.h"
#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace movaro::db {

namespace {

// One converter per direction and thread: opening a converter loads a glibc
// module, which is far dearer than converting a short text.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw DbError(QStringLiteral("The system has no converter from %1 to %2 (glibc iconv)")
                              .arg(QLatin1String(from), QLatin1String(to)));
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; on a sequence the target cannot take, appends `substitute`
    // and skips `skip(rest)` input bytes. Returns the number of substitutions.
    template <typename Skip>
    int convert(const QByteArray& in, QByteArray* out, const QByteArray& substitute, Skip skip)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out->clear();
        out->reserve(in.size() + 16);
        char* src = const_cast<char*>(in.constData());
        size_t srcLeft = size_t(in.size());
        char buf[1024];
        int substitutions = 0;
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out->append(buf, int(dst - buf));
            if (r != size_t(-1))
                continue;
            if (errno == E2BIG)
                continue;
            // EILSEQ, or EINVAL for a cut sequence at the end: replace and go on.
            ++substitutions;
            out->append(substitute);
            size_t n = std::min(srcLeft, size_t(skip(reinterpret_cast<const unsigned char*>(src), srcLeft)));
            src += n;
            srcLeft -= n;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return substitutions;
    }

private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence that starts at `p` (at least 1).
int utf8Length(const unsigned char* p, size_t left)
{
    int n = *p < 0x80 ? 1 : *p >= 0xF0 ? 4 : *p >= 0xE0 ? 3 : *p >= 0xC0 ? 2 : 1;
    return int(std::min(size_t(n), left));
}

bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

QByteArray toCp1250(const QString& text, bool* lossless)
{
    if (lossless)
        *lossless = true;
    if (isAscii(text))
        return text.toLatin1();
    thread_local Converter conv("CP1250", "UTF-8");
    QByteArray out;
    int subs = conv.convert(text.toUtf8(), &out, QByteArrayLiteral("?"), utf8Length);
    if (lossless)
        *lossless = subs == 0;
    return out;
}

QString fromCp1250(const QByteArray& bytes)
{
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes);
    thread_local Converter conv("UTF-8", "CP1250");
    QByteArray out;
    conv.convert(bytes, &out, QByteArrayLiteral("\xEF\xBF\xBD"), [](const unsigned char*, size_t) { return 1; });
    return QString::fromUtf8(out);
}

QString fromUtf8Value(QByteArrayView bytes, bool* hasError)
{
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (!hasError && !bom)
        return QString::fromUtf8(bytes);
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString s = dec(bytes);
    if (hasError)
        *hasError = dec.hasError();
    return s;
}

} // namespace movaro::db
