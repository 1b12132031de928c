#include "DeckSurvey.h"

#include "BinaryDeckReceipt.h"
#include "CompoundFile.h"
#include "DeckReceipt.h"
#include "DeckThumbnail.h"
#include "FileBytes.h"
#include "PowerPointRecords.h"
#include "PresentationPackage.h"
#include "ScriptFonts.h"
#include "XmlParts.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <algorithm>

namespace tallowmere {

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

// Any part's relationships: slides', charts', layouts', masters'.
bool isRelationships(const QByteArray& name)
{
    return name.startsWith("ppt/") && name.contains("/_rels/") && name.endsWith(".rels");
}

// Where a relationship's outside target lies: on the web (or in mail), in a file named
// absolutely ("file:", "C:\", "\\server\", "/"), or in a file named relative to the deck.
enum class LinkPlace { Web, AbsoluteFile, RelativeFile };

LinkPlace placeOf(const QString& target)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    if (target.startsWith(QLatin1String("\\\\")) || target.startsWith(QLatin1Char('/')) ||
        drive.match(target).hasMatch())
        return LinkPlace::AbsoluteFile;
    if (const QRegularExpressionMatch named = scheme.match(target); named.hasMatch())
        return named.captured(1).compare(QLatin1String("file"), Qt::CaseInsensitive) == 0
                   ? LinkPlace::AbsoluteFile
                   : LinkPlace::Web;
    return target.isEmpty() || target.startsWith(QLatin1Char('#')) ? LinkPlace::Web
                                                                   : LinkPlace::RelativeFile;
}

// The files outside the deck that its links name, each once: as the user reads them, and as
// written (relative to the deck, or absolute).
class OutsideFiles
{
public:
    // A link's target, when it names a file outside the deck.
    void add(const QString& target)
    {
        const LinkPlace place = placeOf(target);
        if (place == LinkPlace::Web)
            return;
        QStringList& written = place == LinkPlace::RelativeFile ? m_relative : m_absolute;
        if (!m_written.contains(target)) {
            m_written.insert(target);
            written.append(target);
        }
        const QString shown = QUrl::fromPercentEncoding(target.toUtf8());
        if (!m_shownOnce.contains(shown)) {
            m_shownOnce.insert(shown);
            m_shown.append(shown);
        }
    }
    const QStringList& shown() const { return m_shown; }
    // Hands the written links to the deck's survey.
    void writtenInto(DeckSurvey& look) const
    {
        look.relativeLinks = m_relative;
        look.absoluteLinks = m_absolute;
    }

private:
    QStringList m_shown;
    QSet<QString> m_shownOnce;
    QStringList m_relative;
    QStringList m_absolute;
    QSet<QString> m_written;
};

// The files outside the package that the relationships name: hyperlinks, linked pictures,
// media, objects and chart data.
void addOutsideFiles(const QByteArray& relationships, ReadBudget& budget, OutsideFiles& outside)
{
    forEachStartElement(relationships, budget, [&](const XmlElement& element) {
        if (element.localName() == "Relationship" &&
            element.attribute("TargetMode") == QLatin1String("External"))
            outside.add(element.attribute("Target").value_or(QString()));
    });
}

MigrationWarning outsideFilesNamed(const QStringList& files)
{
    constexpr qsizetype Named = 10;
    QStringList named = files.first(std::min(Named, files.size()));
    if (files.size() > Named)
        named.append(QStringLiteral("and %1 more").arg(files.size() - Named));
    MigrationWarning warning{
        QString::fromLatin1(warning_kind::OutsideFiles),
        counted(files.size(),
                "The deck links to 1 file outside it, which the result reaches only where "
                "it is; carry it along: ",
                "The deck links to %1 files outside it, which the result reaches only where "
                "they are; carry them along: ") +
            named.join(QStringLiteral(", ")) + QLatin1Char('.')};
    warning.files = files;
    return warning;
}

// The parts whose text the result shows: the slides', their layouts' and masters', the theme's
// fonts, charts' and SmartArt diagrams' (as drawn), and the notes' (kept with each slide).
bool setsText(const QByteArray& name)
{
    return name.endsWith(".xml") &&
           (name.startsWith("ppt/slides/") || name.startsWith("ppt/slideLayouts/") ||
            name.startsWith("ppt/slideMasters/") || name.startsWith("ppt/theme/") ||
            name.startsWith("ppt/charts/") || name.startsWith("ppt/diagrams/drawing") ||
            name.startsWith("ppt/notesSlides/") || name.startsWith("ppt/notesMasters/"));
}

// Objects that slides link to from outside the package, by their relationships.
qsizetype linkedObjects(const QByteArray& relationships, ReadBudget& budget)
{
    qsizetype count = 0;
    forEachStartElement(relationships, budget, [&](const XmlElement& element) {
        if (element.localName() == "Relationship" &&
            element.attribute("Type").value_or(QString()).endsWith(QLatin1String("/oleObject")) &&
            element.attribute("TargetMode") == QLatin1String("External"))
            ++count;
    });
    return count;
}

// The typefaces a part sets text in: a run's or a style's Latin, East Asian, complex-script and
// symbol text and its bullets (not the theme's table of fonts for each script, used only for text
// in those scripts). "+mn-lt" and the like name the theme's fonts, which are read from the theme.
void addTypefaces(const QByteArray& part, ReadBudget& budget, FontFamilies& fonts)
{
    // Most parts name none: those are passed over at the speed of a byte search.
    if (!part.contains("typeface"))
        return;
    forEachStartElement(part, budget, [&](const XmlElement& element) {
        const QByteArrayView name = element.localName();
        if (name != "latin" && name != "ea" && name != "cs" && name != "sym" && name != "buFont")
            return;
        const QString family = element.attribute("typeface").value_or(QString());
        if (!family.startsWith(QLatin1Char('+')))
            fonts.add(family);
    });
}

DeckSurvey packageLook(int descriptor, qint64 size, ReadBudget& budget)
{
    DeckSurvey look;
    QList<MigrationWarning>& found = look.warnings;
    qsizetype links = 0;
    FontFamilies fonts;
    ScriptFonts scriptFonts;
    DeckReceiptReader receipt;
    OutsideFiles outside;
    // One part at a time: none is kept after its look.
    const QList<QByteArray> names = visitPackageMembers(
        descriptor, size,
        [](const QByteArray& name) {
            return isRelationships(name) || setsText(name) || DeckReceiptReader::wants(name) ||
                   isThumbnailMember(name);
        },
        [&](const QByteArray& name, const QByteArray& content) {
            if (isThumbnailMember(name))
                takeThumbnailMember(look.picture, name, content);
            if (isSlideRelationships(name))
                links += linkedObjects(content, budget);
            if (isRelationships(name))
                addOutsideFiles(content, budget, outside);
            else if (setsText(name))
                addTypefaces(content, budget, fonts);
            if (name.startsWith("ppt/theme/"))
                scriptFonts.readTheme(content, budget);
            else if (setsText(name))
                scriptFonts.readText(content, budget);
            if (DeckReceiptReader::wants(name))
                receipt.read(name, content, budget);
        },
        budget);
    if (countMembers(names, "ppt/", "") == 0)
        return look;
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
    if (links > 0)
        found.append(linkedObjectsFrozen(links));
    if (!outside.shown().isEmpty())
        found.append(outsideFilesNamed(outside.shown()));
    outside.writtenInto(look);
    if (const qsizetype diagrams = countMembers(names, "ppt/diagrams/data", ".xml"))
        found.append({QString::fromLatin1(warning_kind::SmartArt),
                      counted(diagrams,
                              "1 SmartArt diagram is flattened into plain shapes: it can no "
                              "longer be edited as a diagram.",
                              "%1 SmartArt diagrams are flattened into plain shapes: they can no "
                              "longer be edited as diagrams.")});
    for (const QString& family : scriptFonts.used())
        fonts.add(family);
    look.fonts = fonts.names();
    look.receipt = receipt.receipt(budget);
    // The slides the diagrams are on, where the receipt knows them.
    for (MigrationWarning& warning : found) {
        if (warning.kind != QLatin1String(warning_kind::SmartArt) || !look.receipt)
            continue;
        QStringList numbers;
        for (qsizetype slide = 0; slide < look.receipt->slides.size(); ++slide)
            if (look.receipt->slides[slide].diagrams > 0) {
                warning.slides.append(int(slide) + 1);
                numbers.append(QString::number(slide + 1));
            }
        if (!numbers.isEmpty())
            warning.text += (numbers.size() == 1 ? QStringLiteral(" On slide ")
                                                 : QStringLiteral(" On slides ")) +
                            numbers.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    return look;
}

// PowerPoint 95 writes a "Current User" stream of its own: its length, then that many bytes,
// where PowerPoint 97 and later write an atom of 28 bytes or more.
bool writtenBy95(CompoundFile& file)
{
    constexpr qint64 SmallestCurrentUserAtom = 28;
    const std::optional<QByteArray> user =
        file.stream(QStringLiteral("Current User"), SmallestCurrentUserAtom - 1);
    return user && user->size() >= 4 && longWord(*user, 0) + 4 == quint64(user->size());
}

DeckSurvey compoundLook(int descriptor, qint64 size, ReadBudget& budget)
{
    DeckSurvey look;
    QList<MigrationWarning>& found = look.warnings;
    std::optional<CompoundFile> file = CompoundFile::open(descriptor, size, budget);
    if (!file)
        return look;
    const QStringList names = file->entryNames();
    const auto has = [&](const QString& name) { return names.contains(name); };
    // A deck saved for PowerPoint 95 and 97 at once is a PowerPoint 95 deck with the newer one in
    // a storage of its own: the office reads that one, and so does the look.
    const QString newer =
        has(QStringLiteral("PP97_DUALSTORAGE")) ? QStringLiteral("PP97_DUALSTORAGE/") : QString();
    if (has(QStringLiteral("PP40")) || !newer.isEmpty() || writtenBy95(*file))
        found.append({QString::fromLatin1(warning_kind::OldFormat),
                      QStringLiteral("An old PowerPoint format (PowerPoint 95 or earlier): the "
                                     "office reads its text and shapes, but compare the result "
                                     "with the original.")});
    if (has(QStringLiteral("_signatures")) || has(QStringLiteral("_xmlsignatures")) ||
        has(QStringLiteral("\x05"
                           "DigitalSignature")))
        found.append(signatureRemoved());
    if (const std::optional<QByteArray> summary = file->stream(QStringLiteral("\x05"
                                                                              "SummaryInformation"),
                                                               MostThumbnail)) {
        look.codePage = summaryCodePage(*summary);
        look.picture = summaryThumbnail(*summary);
    }
    if (!has(QStringLiteral("PowerPoint Document")))
        return look;
    const std::optional<QByteArray> stream =
        file->stream(newer + QStringLiteral("PowerPoint Document"), ReadBudget::DefaultMostKept);
    if (!stream)
        return look;
    const DocumentRecords records = walkDocumentRecords(*stream, budget);
    if (records.macros)
        found.prepend(
            {QString::fromLatin1(warning_kind::Macros),
             QStringLiteral("Macros are not kept: the result holds none of their code.")});
    if (!records.controls.isEmpty())
        found.append(activeXReplaced(records.controls.size()));
    if (!records.linked.isEmpty())
        found.append(linkedObjectsFrozen(records.linked.size()));
    look.fonts = records.fonts.names();
    look.soundsInside = records.sounds;
    constexpr qint64 LargestCurrentUser = 4096;
    // Edits that cannot be followed leave the deck without a receipt, and the rest of what was
    // found stands; the office reads the newest edit its own way.
    const std::optional<LookEnd> ended = lookEndedEarly([&] {
        if (const std::optional<QByteArray> user =
                file->stream(newer + QStringLiteral("Current User"), LargestCurrentUser))
            look.receipt = binaryDeckReceipt(*stream, *user, budget, look.codePage);
    });
    OutsideFiles outside;
    for (const QString& target : records.hyperlinkTargets)
        outside.add(target);
    if (look.receipt)
        for (const QString& linked : look.receipt->linkedFiles)
            outside.add(linked);
    if (!outside.shown().isEmpty())
        found.append(outsideFilesNamed(outside.shown()));
    outside.writtenInto(look);
    if (ended)
        found.append(uncheckedWarning(*ended));
    return look;
}

} // namespace

MigrationWarning uncheckedWarning(LookEnd why)
{
    QString reason;
    switch (why) {
    case LookEnd::Loop:
        reason = QStringLiteral("its internal tables loop");
        break;
    case LookEnd::TooLarge:
        reason = QStringLiteral("its internal tables ask for more than a presentation holds");
        break;
    case LookEnd::TimedOut:
    case LookEnd::Stopped:
        reason = QStringLiteral("reading them took longer than the file's time limit");
        break;
    }
    return {QString::fromLatin1(warning_kind::Unchecked),
            QStringLiteral("The deck is damaged (") + reason +
                QStringLiteral("): the office converted it, but what it holds was not checked, so "
                               "what the result may have lost is not known; compare the result "
                               "with the original.")};
}

DeckSurvey surveyDeck(int descriptor, qint64 size, ReadBudget& budget)
{
    const QByteArray head = readBytesAt(descriptor, 0, 8, budget);
    if (head.startsWith(QByteArray(CompoundFileSignature, sizeof CompoundFileSignature - 1)))
        return compoundLook(descriptor, size, budget);
    if (head.startsWith("PK\x03\x04"))
        return packageLook(descriptor, size, budget);
    return {};
}

} // namespace tallowmere
