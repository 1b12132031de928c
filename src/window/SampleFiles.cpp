/*
 * Encodes and decodes text by shifting each byte by a repeating key, and works out which sample
 * paths to put in a list. Both directions run through one shift routine and differ only in its
 * sign, so decoding with the same key undoes encoding. The "|" that joins the sample paths is the
 * one at which a recorded list is split again.
 */
#include "SampleFiles.h"

#include "Failure.h"
#include "FolderWalk.h"
#include "PathHelpers.h"

namespace tallowmere {

namespace {

constexpr qsizetype CodecLimit = 32767;

// Shifts every code by the cycling key's codes, folding the result into 1..255.
QByteArray shift(const QByteArray& codes, const QString& key, int direction,
                 const std::function<void()>& yield)
{
    if (codes.size() >= CodecLimit)
        throw Failure(QStringLiteral("Overflow"));
    // An empty key would also make the modulus below a division by zero.
    if (key.isEmpty())
        throw Failure(QStringLiteral("Invalid procedure call or argument"));
    const QByteArray keyCodes = key.toLatin1();
    QByteArray result(codes.size(), '\0');
    qsizetype k = 0;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (yield)
            yield();
        const int code = static_cast<unsigned char>(codes[i]);
        const int keyCode = static_cast<unsigned char>(keyCodes[k]);
        k = (k + 1) % keyCodes.size();
        // With key code 109, 250 encodes to 359, folded to 104; decoding gives -5, folded back to
        // 250. Folding by 255 rather than 256 keeps 0 out of the result, and one fold is enough
        // for codes from 1 to 255.
        int shifted = code + direction * keyCode;
        if (shifted > 255)
            shifted -= 255;
        else if (shifted < 1)
            shifted += 255;
        result[i] = static_cast<char>(shifted);
    }
    return result;
}

} // namespace

QByteArray encodeCodes(const QByteArray& codes, const QString& key,
                       const std::function<void()>& yield)
{
    return shift(codes, key, +1, yield);
}

QByteArray decodeCodes(const QByteArray& codes, const QString& key,
                       const std::function<void()>& yield)
{
    return shift(codes, key, -1, yield);
}

QString EncodeText(const QString& text, const QString& key, const std::function<void()>& yield)
{
    return QString::fromLatin1(encodeCodes(text.toUtf8(), key, yield));
}

QString DecodeText(const QString& text, const QString& key, const std::function<void()>& yield)
{
    // Stored characters beyond U+00FF cannot come from the encoder; they decode as '?'.
    return QString::fromUtf8(decodeCodes(text.toLatin1(), key, yield));
}

QString sampleListText(const QString& programFolder, FolderModel& model)
{
    const QString folder = programFolder + separator() + QString::fromLatin1(SamplesFolderName);
    QStringList paths;
    for (const QString& name : listFolderFiles(folder, QStringLiteral("*.*"), model))
        paths.append(folder + separator() + name);
    return paths.join(QLatin1Char('|'));
}

bool ListContainsPath(const QStringList& rows, const QString& path)
{
    return rows.contains(path);
}

QStringList recordedSamplesToAdd(const QString& plainList, const QStringList& rows)
{
    // Splitting an empty list would give one empty path, so it is answered here.
    QStringList added;
    if (plainList.isEmpty())
        return added;
    for (const QString& path : plainList.split(QLatin1Char('|')))
        if (fileExists(path) && !ListContainsPath(rows, path) && !added.contains(path))
            added.append(path);
    return added;
}

} // namespace tallowmere
