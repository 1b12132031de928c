/*
 * Tells from a file's bytes what it holds, so that one that is no presentation can be described in
 * words. identifySourceContent reads the head and tries signatures in turn; zip and compound files
 * go on to a look at their member names, and text goes on to a search for markup. The first test
 * that fits decides, so the order matters, and text comes last because it has no signature. An
 * empty result ({}) covers PowerPoint's own formats as well as damaged containers, which are left
 * to the office.
 */
#include "SourceContent.h"

#include "CompoundFile.h"
#include "FileBytes.h"
#include "PresentationPackage.h"

#include <QByteArrayView>
#include <QList>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>

namespace tallowmere {

namespace {

constexpr qint64 HeadSize = 8192;

SourceContent other(const char* what)
{
    return {SourceContent::Kind::Other, QString::fromLatin1(what)};
}

bool hasPrefix(const QList<QByteArray>& names, const char* prefix)
{
    // Only the member's name is lower-cased, so the prefix must be given in lower case.
    return std::any_of(names.begin(), names.end(),
                       [&](const QByteArray& name) { return name.toLower().startsWith(prefix); });
}

// An OpenDocument file names its kind in its "mimetype" member or its root element's attribute.
SourceContent openDocument(const QByteArray& mimeType)
{
    if (mimeType.startsWith(PresentationMimeType))
        return {SourceContent::Kind::OpenDocumentPresentation, {}};
    // Comparing the start of the type lets its variants through too: one ending in "text-template"
    // is a text document here.
    if (mimeType.startsWith("application/vnd.oasis.opendocument.text"))
        return other("an OpenDocument text document");
    if (mimeType.startsWith("application/vnd.oasis.opendocument.spreadsheet"))
        return other("an OpenDocument spreadsheet");
    if (mimeType.startsWith("application/vnd.oasis.opendocument.graphics"))
        return other("an OpenDocument drawing");
    return other("an OpenDocument file that is not a presentation");
}

SourceContent zipContent(int descriptor, qint64 size, ReadBudget& budget)
{
    const QList<QByteArray> names = packageMemberNames(descriptor, size, budget);
    // No readable directory: a cut or damaged package, which the office reports as such.
    if (names.isEmpty() || hasPrefix(names, "ppt/"))
        return {};
    if (names.contains("mimetype"))
        return openDocument(storedMimeType(descriptor, budget));
    if (hasPrefix(names, "word/"))
        return other("a word-processing document");
    if (hasPrefix(names, "xl/"))
        return other("a spreadsheet");
    return other("a zip archive that holds no presentation");
}

SourceContent compoundContent(int descriptor, qint64 size, ReadBudget& budget)
{
    const std::optional<QStringList> names = compoundEntryNames(descriptor, size, budget);
    // A damaged directory: the office says what it makes of it.
    if (!names)
        return {};
    const auto has = [&](const char* name) { return names->contains(QLatin1String(name)); };
    // Asked first because an encrypted package shows this entry whatever kind of document is
    // inside it.
    if (has("EncryptedPackage"))
        return {SourceContent::Kind::Encrypted, {}};
    // PowerPoint 97 to 2003, and 95 and 4.0 before them.
    if (has("PowerPoint Document") || has("PP40"))
        return {};
    if (has("WordDocument"))
        return other("a word-processing document");
    if (has("Workbook") || has("Book"))
        return other("a spreadsheet");
    return other("a compound document that holds no presentation");
}

// Text in UTF-8 (or plain ASCII) or UTF-16 with its byte-order mark: no control characters
// but the usual white space.
bool isText(const QByteArray& head, bool cut)
{
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return true;
    QByteArrayView checked(head);
    // A character cut at the end of what was read is not a fault of the file's.
    if (cut)
        checked = checked.first(std::max<qsizetype>(0, checked.size() - 3));
    for (const char c : checked) {
        // Where char is signed, bytes from 0x80 up would be negative without the cast and would
        // count as control characters, which would turn away all text beyond ASCII.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f')
            return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)utf8.decode(checked);
    return !utf8.hasError();
}

SourceContent textContent(const QByteArray& head)
{
    // Lower-cased once for all the searches, so each pattern below must be in lower case.
    const QByteArray lower = head.toLower();
    // This has to come before the SVG test: such a file may hold elements like svg:title, which
    // the search for "<svg" would match too.
    if (lower.contains("<office:document")) {
        const qsizetype at = lower.indexOf("office:mimetype=\"");
        // Skips the 17 characters of the pattern and takes 80 bytes. These may run past the
        // closing quote, which does no harm since openDocument compares only the start. Without
        // the attribute it gets empty bytes and gives its last answer.
        return openDocument(at < 0 ? QByteArray() : lower.mid(at + 17, 80));
    }
    // PowerPoint's own XML format of 2003: the office's to read.
    if (lower.contains("progid=\"powerpoint.show\""))
        return {};
    if (lower.startsWith("{\\rtf"))
        return other("a word-processing document (RTF)");
    if (lower.contains("<svg"))
        return other("a picture (SVG)");
    if (lower.contains("<html"))
        return other("a web page");
    return other("plain text");
}

} // namespace

SourceContent identifySourceContent(int descriptor, qint64 size, ReadBudget& budget)
{
    const QByteArray head = readBytesAt(descriptor, 0, HeadSize, budget);
    const auto starts = [&](const char* magic, qsizetype at = 0) {
        return head.mid(at).startsWith(magic);
    };
    if (head.startsWith(QByteArray(CompoundFileSignature, sizeof CompoundFileSignature - 1)))
        return compoundContent(descriptor, size, budget);
    if (starts("PK\x03\x04") && head.size() >= 30)
        return zipContent(descriptor, size, budget);
    // The mark need not be the very first bytes, so it is looked for anywhere in the first 1024.
    if (head.left(1024).contains("%PDF-"))
        return other("a PDF document");
    if (starts("\x89PNG\r\n\x1A\n"))
        return other("a picture (PNG)");
    if (starts("\xFF\xD8\xFF"))
        return other("a picture (JPEG)");
    if (starts("GIF87a") || starts("GIF89a"))
        return other("a picture (GIF)");
    // The length is given because these marks contain a zero byte, at which a C string, and so the
    // starts helper, would stop.
    if (head.left(4) == QByteArray("II*\0", 4) || head.left(4) == QByteArray("MM\0*", 4))
        return other("a picture (TIFF)");
    if (starts("RIFF") && starts("WEBP", 8))
        return other("a picture (WebP)");
    // Two letters could also begin a text, so the four-byte size field at offset 2 must equal the
    // file's size as well. A text starting with "BM" goes on to the next test.
    if (starts("BM") && head.size() >= 6 && longWord(head, 2) == quint64(size))
        return other("a picture (BMP)");
    // An empty head passes this test too, so an empty file is described as plain text.
    if (isText(head, size > head.size()))
        return textContent(head);
    return other("binary data of a kind no office knows");
}

bool isEncryptedPowerPoint97(int descriptor, qint64 size, ReadBudget& budget)
{
    constexpr qint64 Largest = 4096;
    // The last field read ends at byte 16 (12 + 4), so the length test must stand before the field
    // tests. Where no stream is returned the answer is false.
    const std::optional<QByteArray> user =
        compoundStream(descriptor, size, QStringLiteral("Current User"), Largest, budget);
    // recType 0x0FF6, then the record length, the atom's size (20) and the token.
    return user && user->size() >= 16 && word(*user, 2) == 0x0FF6 && longWord(*user, 8) == 0x14 &&
           longWord(*user, 12) == 0xF3D1C4DF;
}

} // namespace tallowmere
