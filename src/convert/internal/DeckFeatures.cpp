/*
 * Looks into a source deck and lists, as warnings, what its conversion will change or drop.
 * lookAtDeck tells the two containers apart by their first bytes. A zip package is judged by its
 * member names and by the XML of its slides, layouts, masters and themes; a compound file by its
 * directory names and then by the records of its document stream. Both paths share the sentences
 * for signatures, controls and links, and both hand the fonts they gather to fontWarning. Damage
 * cuts a look short without an error: what was found until then is still returned.
 */
#include "DeckFeatures.h"

#include "CompoundFile.h"
#include "FileBytes.h"
#include "FontCheck.h"
#include "PresentationPackage.h"
#include "XmlText.h"

#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>

namespace tallowmere {

// Zero takes the sentence for many, so the callers here ask for a sentence only once they have
// found something.
QString counted(qsizetype count, const char* one, const char* many)
{
    return count == 1 ? QString::fromUtf8(one) : QString::fromUtf8(many).arg(count);
}

namespace {

MigrationWarning signatureRemoved()
{
    return {QString::fromLatin1(warning_kind::Signature),
            QStringLiteral("The digital signature is removed: a converted file cannot keep it.")};
}

MigrationWarning activeXReplaced(qsizetype controls)
{
    return {QString::fromLatin1(warning_kind::ActiveX),
            counted(controls, "1 ActiveX control is replaced by a picture of itself.",
                    "%1 ActiveX controls are replaced by pictures of themselves.")};
}

MigrationWarning linkedObjectsFrozen(qsizetype links)
{
    return {QString::fromLatin1(warning_kind::LinkedObjects),
            counted(links,
                    "1 linked object is frozen into a picture: its link to the file is gone.",
                    "%1 linked objects are frozen into pictures: their links to the files are "
                    "gone.")};
}

// Names are lowered before comparing, so prefix and suffix must be given in lower case:
// "ppt/activex/activex" finds "ppt/activeX/activeX1.xml". An empty suffix fits every name.
qsizetype countMembers(const QList<QByteArray>& names, const char* prefix, const char* suffix)
{
    return std::count_if(names.begin(), names.end(), [&](const QByteArray& name) {
        const QByteArray lower = name.toLower();
        return lower.startsWith(prefix) && lower.endsWith(suffix);
    });
}

bool isSlideRelationships(const QByteArray& name)
{
    return name.startsWith("ppt/slides/_rels/") && name.endsWith(".rels");
}

// Relationship parts lie under "ppt/slides/" too, but end in ".rels", so no part is taken both for
// its text and for its links.
bool setsText(const QByteArray& name)
{
    return name.endsWith(".xml") &&
           (name.startsWith("ppt/slides/") || name.startsWith("ppt/slideLayouts/") ||
            name.startsWith("ppt/slideMasters/") || name.startsWith("ppt/theme/"));
}

// Objects that slides link to from outside the package, by their relationships.
qsizetype linkedObjects(const QMap<QByteArray, QByteArray>& parts)
{
    // Counts relationships and not targets: a file linked from two slides counts twice. Malformed
    // XML ends the reading of that part, and what was counted before the error stays.
    qsizetype count = 0;
    for (auto part = parts.cbegin(); part != parts.cend(); ++part) {
        if (!isSlideRelationships(part.key()))
            continue;
        QXmlStreamReader xml(part.value());
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement ||
                xml.name() != QLatin1String("Relationship"))
                continue;
            const auto attributes = xml.attributes();
            // Only the end of the type is compared, as the address before it differs between the
            // variants of Office Open XML. An embedded object has the same type but lacks the
            // external target mode.
            if (attributes.value(QLatin1String("Type")).endsWith(QLatin1String("/oleObject")) &&
                attributes.value(QLatin1String("TargetMode")) == QLatin1String("External"))
                ++count;
        }
    }
    return count;
}

// Keeps the first spelling of a family: "Arial" followed by " arial " leaves one entry. Blank
// names, as in an empty typeface attribute, are dropped.
void addFont(QStringList& fonts, const QString& family)
{
    const QString name = family.trimmed();
    if (!name.isEmpty() && !fonts.contains(name, Qt::CaseInsensitive))
        fonts.append(name);
}

// The typefaces the slides, their layouts and masters and the theme set text in.
QStringList packageFonts(const QMap<QByteArray, QByteArray>& parts)
{
    // The typeface of a run's or a style's Latin, East Asian, complex-script and symbol text
    // (not the theme's table of fonts for each script, used only for text in those scripts).
    static const QRegularExpression typeface(
        QStringLiteral(R"re(<(?:\w+:)?(?:latin|ea|cs|sym)\b[^>]*?\btypeface="([^"]*)")re"));
    QStringList fonts;
    for (auto part = parts.cbegin(); part != parts.cend(); ++part) {
        if (!setsText(part.key()))
            continue;
        const QString text = QString::fromUtf8(part.value());
        for (auto match = typeface.globalMatch(text); match.hasNext();) {
            // The expression runs over raw XML, so the captured name may still hold escaped
            // characters.
            const QString family = xmlUnescaped(match.next().captured(1).toUtf8());
            // "+mn-lt" and the like name the theme's fonts, which are read from the theme.
            if (!family.startsWith(QLatin1Char('+')))
                addFont(fonts, family);
        }
    }
    return fonts;
}

QList<MigrationWarning> packageWarnings(int descriptor, qint64 size)
{
    QList<MigrationWarning> found;
    QList<QByteArray> names;
    // Contents are needed for slide relationships and text parts alone. The other checks, such as
    // those for macros or ink, go by names that this filter does not select, and so use "names".
    const QMap<QByteArray, QByteArray> parts = packageMembers(
        descriptor, size,
        [](const QByteArray& name) { return isSlideRelationships(name) || setsText(name); },
        &names);
    // A zip without a "ppt/" folder is no presentation, so not even its signature is reported.
    if (countMembers(names, "ppt/", "") == 0)
        return found;
    if (countMembers(names, "ppt/", "vbaproject.bin") > 0)
        found.append({QString::fromLatin1(warning_kind::Macros),
                      QStringLiteral("Macros are kept as text only: the result holds their code "
                                     "as comments in a Basic module, and it cannot run.")});
    if (countMembers(names, "_xmlsignatures/", ".xml") > 0)
        found.append(signatureRemoved());
    if (countMembers(names, "ppt/ink/", "") > 0)
        found.append({QString::fromLatin1(warning_kind::Ink),
                      QStringLiteral("Ink (pen strokes drawn on the slides) is removed.")});
    if (const qsizetype controls = countMembers(names, "ppt/activex/activex", ".xml"))
        found.append(activeXReplaced(controls));
    if (const qsizetype links = linkedObjects(parts))
        found.append(linkedObjectsFrozen(links));
    // A diagram is spread over several parts; counting just the data parts gives one for each
    // diagram.
    if (const qsizetype diagrams = countMembers(names, "ppt/diagrams/data", ".xml"))
        found.append({QString::fromLatin1(warning_kind::SmartArt),
                      counted(diagrams,
                              "1 SmartArt diagram is flattened into plain shapes: it can no "
                              "longer be edited as a diagram.",
                              "%1 SmartArt diagrams are flattened into plain shapes: they can no "
                              "longer be edited as diagrams.")});
    if (std::optional<MigrationWarning> fonts = fontWarning(packageFonts(parts)))
        found.append(*fonts);
    return found;
}

// What the records of a PowerPoint 97 document stream say.
struct DocumentRecords
{
    bool macros = false;
    // Objects by their ids (a deck saved more than once repeats its records).
    QSet<quint32> linked;
    QSet<quint32> controls;
    QStringList fonts;
    bool sounds = false;
};

constexpr quint16 VbaInfoAtom = 0x0400;
constexpr quint16 ExternalObjectAtom = 0x0FC3;
constexpr quint16 FontEntityAtom = 0x0FB7;
constexpr quint16 SoundDataAtom = 0x07E7;

// Bounds the recursion on damaged or hostile nesting. A container at this depth is not opened but
// stepped over by its length.
constexpr int DeepestContainer = 32;

// Walks the records between two offsets, which must lie within the stream, and calls itself for
// the inside of containers. Each record has an 8-byte header: flags, type and the length of what
// follows. A record at 0 with length 20 has its body at 8 and its successor at 28; even an empty
// one moves the walk on by 8.
void walkRecords(const QByteArray& stream, qint64 from, qint64 to, int depth,
                 DocumentRecords& found)
{
    constexpr qint64 HeaderSize = 8;
    qint64 at = from;
    while (at + HeaderSize <= to) {
        const bool container = (word(stream, at) & 0xF) == 0xF;
        const quint16 type = word(stream, at + 2);
        const qint64 length = longWord(stream, at + 4);
        const qint64 body = at + HeaderSize;
        // A length that overruns the range leaves no way to find the next record here. Only this
        // level is given up: the caller goes on behind the container, whose own length did fit.
        if (length > to - body)
            return;
        if (container && depth < DeepestContainer) {
            walkRecords(stream, body, body + length, depth + 1, found);
        } else if (type == VbaInfoAtom && length >= 12) {
            found.macros = found.macros || longWord(stream, body + 4) == 1;
        } else if (type == SoundDataAtom) {
            found.sounds = true;
        } else if (type == FontEntityAtom && length >= 64) {
            // The face's name: up to 32 UTF-16 characters, ended by a zero when shorter.
            QString name = QString::fromUtf16(
                reinterpret_cast<const char16_t*>(stream.constData() + body), 32);
            // Without a zero, indexOf gives -1, and left(-1) returns the whole string, so a name
            // of full 32 characters survives. The length check above guarantees the 64 bytes read.
            addFont(found.fonts, name.left(name.indexOf(QChar(0))));
        } else if (type == ExternalObjectAtom && length >= 16) {
            // Kinds other than these two are passed over. Two records of kind 1 with id 5 leave a
            // single linked object in the set.
            const quint32 kind = longWord(stream, body + 4);
            const quint32 id = longWord(stream, body + 8);
            if (kind == 1)
                found.linked.insert(id);
            else if (kind == 2)
                found.controls.insert(id);
        }
        at = body + length;
    }
}

// PowerPoint 95 writes a "Current User" stream of its own: its length, then that many bytes,
// where PowerPoint 97 and later write an atom of 28 bytes or more.
bool writtenBy95(int descriptor, qint64 size)
{
    constexpr qint64 SmallestCurrentUserAtom = 28;
    // The limit of 27 bytes does half the test: a stream with the longer atom is refused and gives
    // false. A stream of 14 bytes whose first four hold 10 passes, since 10 + 4 = 14.
    const std::optional<QByteArray> user = compoundStream(
        descriptor, size, QStringLiteral("Current User"), SmallestCurrentUserAtom - 1);
    return user && user->size() >= 4 && longWord(*user, 0) + 4 == quint64(user->size());
}

// Goes from cheap to costly: warnings that need only the directory come first, then the document
// stream is read whole and walked. Each early return keeps the warnings found so far and leaves
// soundsInside false.
DeckLook compoundLook(int descriptor, qint64 size)
{
    DeckLook look;
    QList<MigrationWarning>& found = look.warnings;
    const std::optional<QStringList> names = compoundEntryNames(descriptor, size);
    if (!names)
        return look;
    const auto has = [&](const QString& name) { return names->contains(name); };
    if (has(QStringLiteral("PP40")) || writtenBy95(descriptor, size))
        found.append({QString::fromLatin1(warning_kind::OldFormat),
                      QStringLiteral("An old PowerPoint format (PowerPoint 95 or earlier): the "
                                     "office reads its text and shapes, but compare the result "
                                     "with the original.")});
    // The third name starts with the character 5. Its literal is in two pieces because the "D"
    // would otherwise be read as another hex digit of the escape.
    if (has(QStringLiteral("_signatures")) || has(QStringLiteral("_xmlsignatures")) ||
        has(QStringLiteral("\x05"
                           "DigitalSignature")))
        found.append(signatureRemoved());
    // Other compound files end here, such as Word documents or password-protected packages.
    if (!has(QStringLiteral("PowerPoint Document")))
        return look;
    // 512 << 20 is 536870912 bytes, or 512 MiB. A larger stream is not loaded, and its records go
    // unreported.
    constexpr qint64 LargestDocumentStream = qint64(512) << 20;
    const std::optional<QByteArray> stream = compoundStream(
        descriptor, size, QStringLiteral("PowerPoint Document"), LargestDocumentStream);
    if (!stream)
        return look;
    DocumentRecords records;
    walkRecords(*stream, 0, stream->size(), 0, records);
    // Put in front, so that macros lead the list here as they do for packages, though they are
    // found after the format and signature.
    if (records.macros)
        found.prepend(
            {QString::fromLatin1(warning_kind::Macros),
             QStringLiteral("Macros are not kept: the result holds none of their code.")});
    if (!records.controls.isEmpty())
        found.append(activeXReplaced(records.controls.size()));
    if (!records.linked.isEmpty())
        found.append(linkedObjectsFrozen(records.linked.size()));
    if (std::optional<MigrationWarning> fonts = fontWarning(records.fonts))
        found.append(*fonts);
    look.soundsInside = records.sounds;
    return look;
}

} // namespace

DeckLook lookAtDeck(int descriptor, qint64 size)
{
    // Eight bytes cover the longer of the two signatures. A shorter or unreadable file matches
    // neither and yields an empty look.
    const QByteArray head = readBytesAt(descriptor, 0, 8);
    if (head.startsWith(QByteArray(CompoundFileSignature, sizeof CompoundFileSignature - 1)))
        return compoundLook(descriptor, size);
    if (head.startsWith("PK\x03\x04"))
        return {packageWarnings(descriptor, size), false};
    return {};
}

// Does the full look and drops the sound flag; a caller that needs both should use lookAtDeck
// once, as each call reads the deck again.
QList<MigrationWarning> sourceWarnings(int descriptor, qint64 size)
{
    return lookAtDeck(descriptor, size).warnings;
}

} // namespace tallowmere
