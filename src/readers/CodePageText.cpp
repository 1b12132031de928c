/*
 * Turns bytes stored by Office into QString: one routine converts by code page with iconv, one
 * reads UTF-16LE, and one cuts single-byte text at its end mark.
 */
#include "CodePageText.h"

#include <QtEndian>
#include <iconv.h>

namespace tallowmere {

QString textInCodePage(const QByteArray& bytes, std::optional<int> codePage)
{
    constexpr int Utf8CodePage = 65001;
    if (codePage == Utf8CodePage)
        return QString::fromUtf8(bytes);
    if (!codePage || *codePage == 1252 || *codePage <= 0)
        return QString::fromLatin1(bytes);
    const QByteArray name = "CP" + QByteArray::number(*codePage);
    iconv_t converter = iconv_open("UTF-8", name.constData());
    if (converter == iconv_t(-1))
        return QString::fromLatin1(bytes);
    QByteArray in = bytes;
    // Four output bytes for each input byte plus four spare; if the text still did not fit, iconv
    // would return -1 and the Latin-1 reading be used.
    QByteArray out(bytes.size() * 4 + 4, '\0');
    char* inAt = in.data();
    char* outAt = out.data();
    size_t inLeft = size_t(in.size());
    size_t outLeft = size_t(out.size());
    const bool done = iconv(converter, &inAt, &inLeft, &outAt, &outLeft) != size_t(-1);
    iconv_close(converter);
    return done ? QString::fromUtf8(out.constData(), out.size() - qsizetype(outLeft))
                : QString::fromLatin1(bytes);
}

QString textFromUtf16(const QByteArray& bytes)
{
    QString text;
    // The bound on at + 1 leaves out an odd last byte, so five bytes give at most two characters.
    for (qsizetype at = 0; at + 1 < bytes.size(); at += 2) {
        const char16_t unit = qFromLittleEndian<char16_t>(bytes.constData() + at);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

QByteArray untilEndMark(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    return end < 0 ? bytes : bytes.first(end);
}

} // namespace tallowmere
