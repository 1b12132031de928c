#include "EmbeddedObject.h"

#include "CodePageText.h"
#include "CompoundFile.h"
#include "FileBytes.h"
#include "PresentationPackage.h"

#include <QtEndian>
#include <algorithm>

namespace tallowmere {

namespace {

const QString UnknownKind = QStringLiteral("object from another program");

// The user's words for the kinds of object whose programs name them in their own.
QString userWords(const QString& name)
{
    if (name.contains(QLatin1String("Package"), Qt::CaseInsensitive))
        return QStringLiteral("packaged file");
    if (name.contains(QLatin1String("PBrush"), Qt::CaseInsensitive) ||
        name.contains(QLatin1String("Paintbrush"), Qt::CaseInsensitive) ||
        name.compare(QLatin1String("Bitmap Image"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Paint picture");
    if (name.contains(QLatin1String("CorelDRAW"), Qt::CaseInsensitive))
        return QStringLiteral("CorelDRAW drawing");
    return name;
}

// A length-prefixed text of the stream at the offset (its length counted in units of the given
// size, its end mark included), moving the offset past it; nothing when it runs past the end.
std::optional<QByteArray> lengthPrefixed(const QByteArray& stream, qint64& at, qint64 unit)
{
    if (at + 4 > stream.size())
        return std::nullopt;
    const qint64 length = qint64(longWord(stream, at)) * unit;
    at += 4;
    if (length > stream.size() - at)
        return std::nullopt;
    const QByteArray text = stream.mid(at, length);
    at += length;
    return text;
}

} // namespace

QString compObjUserType(const QByteArray& compObj, std::optional<int> codePage)
{
    // A header of 28 bytes; the type's name; the clipboard format (none, a number, or a name);
    // the program's identifier; then, from newer programs, a mark and the same in Unicode.
    constexpr qint64 HeaderSize = 28;
    constexpr quint32 NoFormat = 0;
    constexpr quint32 FormatNumbers[] = {0xFFFFFFFF, 0xFFFFFFFE};
    constexpr quint32 UnicodeMark = 0x71B239F4;
    qint64 at = HeaderSize;
    const std::optional<QByteArray> ansi = lengthPrefixed(compObj, at, 1);
    if (!ansi)
        return {};
    const QString inCodePage = textInCodePage(untilEndMark(*ansi), codePage).trimmed();
    if (at + 4 > compObj.size())
        return inCodePage;
    const quint32 format = longWord(compObj, at);
    if (format == FormatNumbers[0] || format == FormatNumbers[1])
        at += 8;
    else if (format == NoFormat)
        at += 4;
    else if (!lengthPrefixed(compObj, at, 1))
        return inCodePage;
    if (!lengthPrefixed(compObj, at, 1) || at + 4 > compObj.size() ||
        longWord(compObj, at) != UnicodeMark)
        return inCodePage;
    at += 4;
    const std::optional<QByteArray> unicode = lengthPrefixed(compObj, at, 2);
    const QString name = unicode ? textFromUtf16(*unicode).trimmed() : QString();
    return name.isEmpty() ? inCodePage : name;
}

ObjectKind embeddedObjectKind(const QByteArray& bytes, std::optional<int> deckCodePage,
                              ReadBudget& budget)
{
    if (bytes.startsWith("PK\x03\x04")) {
        const QList<QByteArray> names = inMemoryFile(bytes, [&](int descriptor, qint64 size) {
            return packageMemberNames(descriptor, size, budget);
        });
        const auto has = [&](const char* prefix) {
            return std::any_of(names.begin(), names.end(),
                               [&](const QByteArray& name) { return name.startsWith(prefix); });
        };
        if (has("xl/"))
            return {QStringLiteral("Excel workbook")};
        if (has("word/"))
            return {QStringLiteral("Word document")};
        if (has("ppt/"))
            return {QStringLiteral("PowerPoint presentation")};
        return {UnknownKind};
    }
    // Its two streams (at most 64 KiB each), from one open of its compound file.
    std::optional<QByteArray> description;
    std::optional<QByteArray> summary;
    inMemoryFile(bytes, [&](int descriptor, qint64 size) {
        std::optional<CompoundFile> file = CompoundFile::open(descriptor, size, budget);
        if (file) {
            description = file->stream(QStringLiteral("\x01"
                                                      "CompObj"),
                                       64 * 1024);
            summary = file->stream(QStringLiteral("\x05"
                                                  "SummaryInformation"),
                                   64 * 1024);
        }
        return true;
    });
    if (!description)
        return {UnknownKind};
    std::optional<int> codePage = summary ? summaryCodePage(*summary) : std::nullopt;
    if (!codePage)
        codePage = deckCodePage;
    const QString name = compObjUserType(*description, codePage);
    // Told by the program's identifier, whatever the language of its name.
    const bool chart =
        description->contains("MSGraph.Chart") || name.contains(QLatin1String("Microsoft Graph"));
    return {name.isEmpty() ? UnknownKind : userWords(name), chart};
}

} // namespace tallowmere
