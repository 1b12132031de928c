// What a converted deck loses, told from small decks and results the tests make: one for each
// kind of warning, and clean ones that get none.
#include "BinaryDecks.h"
#include "DeckSurvey.h"
#include "EmbeddedObject.h"
#include "FakeOffice.h"
#include "FileBytes.h"
#include "FileConversion.h"
#include "FontCheck.h"
#include "OfficeProfile.h"
#include "PackageFiles.h"
#include "ResultContent.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace tallowmere;
using test::littleEndian32;
using test::outsideObjectAtom;
using test::pptContainer;
using test::pptRecord;

namespace {

// A name no machine has a font for.
const QString MissingFont = QStringLiteral("Tallowmere Missing Face 4b1e9");

// Sorted, so a test doesn't depend on the order the warnings come in. The expected lists therefore
// have to be written in alphabetical order, as "activex" before "linked-objects". Repeats stay in,
// so two warnings of one kind fail against a list that names it once.
QStringList kindsOf(const QList<MigrationWarning>& warnings)
{
    QStringList kinds;
    for (const MigrationWarning& warning : warnings)
        kinds.append(warning.kind);
    kinds.sort();
    return kinds;
}

// One warning to a line, so that a phrase searched for in the result can't match across the end of
// one warning and the start of the next.
QString textsOf(const QList<MigrationWarning>& warnings)
{
    QStringList texts;
    for (const MigrationWarning& warning : warnings)
        texts.append(warning.text);
    return texts.join(QLatin1Char('\n'));
}

// The face is a fixed field of 64 bytes filled with zeros, two bytes to a UTF-16 unit. At most 31
// units (62 bytes) are copied, which leaves the last two bytes as the terminating zero.
// MissingFont has 29 units and fits; a name over 31 would be cut, and the warning would then not
// hold the name the test looks for.
QByteArray fontEntity(const QString& face)
{
    QByteArray name(64, '\0');
    for (qsizetype i = 0; i < std::min<qsizetype>(face.size(), 31); ++i)
        qToLittleEndian<char16_t>(face[i].unicode(), name.data() + 2 * i);
    return pptRecord(0x0FB7, name + littleEndian32(0));
}

// Builds a binary deck in memory. Left as it is, it has to be a deck that gets no warning: a test
// changes the one or two fields it is about and calls file(), so whatever warning follows comes
// from that change.
struct PowerPoint97
{
    // This has to be a font the test machine has; otherwise each .ppt case would get a "fonts"
    // warning beside the one it is about.
    QString font = QStringLiteral("DejaVu Sans");
    bool macros = false;
    // Ids of outside objects, one container each. Linked objects and controls differ in the
    // container's type and in the first number of the atom inside it, 1 here and 2 for controls.
    QList<quint32> linked;
    QList<quint32> controls;
    // Hyperlinks' targets, each with a name and a place in the file.
    QStringList hyperlinks;
    // Names of further streams, written with no content: what a test learns from one rests on the
    // name being there.
    QStringList moreStreams;
    // As PowerPoint 97 and later write it: an atom of 28 bytes and the user's name.
    QByteArray currentUser = QByteArray(28, '\0') + "someone";

    QByteArray file() const
    {
        QByteArray objects;
        for (const quint32 id : linked)
            objects += pptContainer(0x0FCE, outsideObjectAtom(1, id));
        for (const quint32 id : controls)
            objects += pptContainer(0x0FEE, outsideObjectAtom(2, id));
        // The three strings of a link are told apart by their last argument: 0 for its name, 1 for
        // its target, 3 for the place in the file. The targets differ from link to link, while the
        // record number and the other two strings stay the same.
        for (const QString& target : hyperlinks)
            objects += pptContainer(0x0FD7, pptRecord(0x0FD3, littleEndian32(1)) +
                                                test::pptString(QStringLiteral("Budget"), 0) +
                                                test::pptString(target, 1) +
                                                test::pptString(QStringLiteral("Sheet1"), 3));
        // The font and the object list are written for every deck, so a deck without links or
        // controls still has an object container, an empty one.
        QByteArray document =
            pptContainer(0x07D5, fontEntity(font)) + pptContainer(0x0409, objects);
        if (macros)
            document += pptContainer(
                0x07D0,
                pptContainer(0x03FF, pptRecord(0x0400, littleEndian32(7) + littleEndian32(1) +
                                                           littleEndian32(2))));
        // A deck saved twice repeats its document: nothing is counted twice.
        const QByteArray stream = pptContainer(0x03E8, document) + pptContainer(0x03E8, document);
        QList<std::pair<QString, QByteArray>> streams = {
            {QStringLiteral("Current User"), currentUser},
            {QStringLiteral("PowerPoint Document"), stream}};
        // The two streams above come first and the extra ones after them, none replacing another.
        for (const QString& name : moreStreams)
            streams.append({name, QByteArray()});
        return test::compoundFile(streams);
    }
};

// An Office Open XML deck of these parts beside its presentation and one slide.
QByteArray openXmlDeck(const QList<std::pair<QByteArray, QByteArray>>& parts,
                       const QByteArray& face = "DejaVu Sans")
{
    // A test's parts are added after these and don't replace them, so a further slide has to be
    // slide2.xml. The face goes into the XML unescaped and must hold no quote or ampersand.
    // "+mn-ea" refers to a font of the theme and is no face name, so it must not be reported as
    // missing.
    QList<std::pair<QByteArray, QByteArray>> entries = {
        {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
        {"ppt/presentation.xml", "<?xml version=\"1.0\"?><p:presentation/>"},
        {"ppt/slides/slide1.xml", "<p:sld><a:r><a:rPr><a:latin typeface=\"" + face +
                                      "\"/><a:ea typeface=\"+mn-ea\"/></a:rPr></a:r></p:sld>"},
        // The theme's fonts for other scripts are used only for text in them.
        {"ppt/theme/theme1.xml", "<a:theme><a:minorFont><a:latin typeface=\"DejaVu Sans\"/>"
                                 "<a:font script=\"Jpan\" typeface=\"" +
                                     MissingFont.toUtf8() + "\"/></a:minorFont></a:theme>"},
    };
    return test::zipArchive(entries + parts);
}

// Two external relationships, of which one is an object. The case that uses this expects "1 linked
// object", so the web hyperlink must not be counted as a second one, though it too is marked
// External.
QByteArray externalObjectRelationship()
{
    return "<Relationships><Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/"
           "officeDocument/2006/relationships/oleObject\" Target=\"file:///C:/book.xlsx\" "
           "TargetMode=\"External\"/><Relationship Id=\"rId4\" Type=\"http://schemas."
           "openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
           "Target=\"http://example.org/\" TargetMode=\"External\"/></Relationships>";
}

// The survey reads from a descriptor, so the bytes have to go through a real file. Its name has no
// extension, which leaves the content alone to tell a .ppt from a .pptx. The folder is deleted on
// return, so the survey must hold everything the warnings need. Each call has a budget of its own,
// and a case can't use up what a later one reads.
DeckSurvey surveyOf(const QByteArray& deck)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck"));
    test::writeFile(path, deck);
    ReadBudget budget;
    return withRegularFile(
        path, [&](int descriptor, qint64 size) { return surveyDeck(descriptor, size, budget); });
}

QList<MigrationWarning> warningsOf(const QByteArray& deck)
{
    return deckWarnings(surveyOf(deck));
}

} // namespace

// Each case compares the whole list of kinds, so a warning too many fails it just as a missing one
// does. The text is checked for one telling phrase, which leaves the rest of the wording free to
// change.
TEST(MigrationWarnings, EachKindFromTheDeckWhereItBelongsAndNoneElsewhere)
{
    PowerPoint97 macros;
    macros.macros = true;
    PowerPoint97 objects;
    objects.linked = {1, 4};
    objects.controls = {2};
    PowerPoint97 signedDeck;
    // The literal is split because a hex escape takes in every hex digit after it: written in one
    // piece, \x05D would be read as a single character and the name would lose its D.
    signedDeck.moreStreams = {QStringLiteral("\x05"
                                             "DigitalSignature")};
    PowerPoint97 powerPoint95;
    // A count of 8 and the eight letters of the name, 12 bytes in all, in place of the 28-byte
    // atom. The rest of the file is the same as in the clean deck, so this stream alone has to
    // tell the older format.
    powerPoint95.currentUser = littleEndian32(8) + "someone!";
    PowerPoint97 hyperlinks;
    // Three links of which two are files: the web address is left out of the count. The warning
    // shows the first one decoded, as "../Budget 2024.xlsx", while the survey keeps "%20" in its
    // list of relative links.
    hyperlinks.hyperlinks = {QStringLiteral("../Budget%202024.xlsx"),
                             QStringLiteral("https://example.org/agenda"),
                             QStringLiteral("/srv/share/plan.docx")};
    PowerPoint97 missingFont;
    missingFont.font = MissingFont;
    const struct
    {
        const char* name;
        QByteArray deck;
        // In alphabetical order, to match what kindsOf returns.
        QStringList kinds;
        const char* says; // in the text of the deck's warnings
    } cases[] = {
        {"clean .pptx", openXmlDeck({}), {}, ""},
        {"clean .ppt", PowerPoint97{}.file(), {}, ""},
        {".pptm with macros",
         openXmlDeck({{"ppt/vbaProject.bin", "VBA"}}),
         {QStringLiteral("macros")},
         "kept as text only"},
        {".ppt with macros", macros.file(), {QStringLiteral("macros")}, "not kept"},
        {"signed .pptx",
         openXmlDeck({{"_xmlsignatures/sig1.xml", "<Signature/>"}}),
         {QStringLiteral("signature")},
         "signature is removed"},
        {"signed .ppt", signedDeck.file(), {QStringLiteral("signature")}, "signature is removed"},
        {"ink",
         openXmlDeck({{"ppt/ink/ink1.xml", "<inkml:ink/>"}}),
         {QStringLiteral("ink")},
         "Ink"},
        {"ActiveX in .pptx",
         openXmlDeck({{"ppt/activeX/activeX1.xml", "<ax/>"},
                      {"ppt/activeX/activeX1.bin", "bin"},
                      {"ppt/activeX/activeX2.xml", "<ax/>"}}),
         {QStringLiteral("activex")},
         "2 ActiveX controls"},
        {"linked object in .pptx",
         openXmlDeck({{"ppt/slides/_rels/slide1.xml.rels", externalObjectRelationship()}}),
         {QStringLiteral("linked-objects"), QStringLiteral("outside-files")},
         "1 linked object is frozen"},
        {"linked objects and a control in .ppt",
         objects.file(),
         {QStringLiteral("activex"), QStringLiteral("linked-objects")},
         "2 linked objects are frozen"},
        {"hyperlinks to files in .ppt",
         hyperlinks.file(),
         {QStringLiteral("outside-files")},
         "links to 2 files outside it, which the result reaches only where they are; carry "
         "them along: ../Budget 2024.xlsx, /srv/share/plan.docx."},
        {"SmartArt",
         openXmlDeck({{"ppt/diagrams/data1.xml", "<dgm/>"}, {"ppt/diagrams/layout1.xml", "<l/>"}}),
         {QStringLiteral("smartart")},
         "1 SmartArt diagram"},
        {"PowerPoint 4.0",
         test::compoundFile(QStringList{QStringLiteral("PP40")}),
         {QStringLiteral("old-format")},
         "PowerPoint 95 or earlier"},
        {"PowerPoint 95", powerPoint95.file(), {QStringLiteral("old-format")}, "old PowerPoint"},
        {"missing font in .pptx",
         openXmlDeck({}, MissingFont.toUtf8()),
         {QStringLiteral("fonts")},
         "Tallowmere Missing Face 4b1e9 (shown as "},
        {"missing font in a slide's notes",
         openXmlDeck({{"ppt/notesSlides/notesSlide1.xml", "<p:notes><a:rPr><a:latin typeface=\"" +
                                                              MissingFont.toUtf8() +
                                                              "\"/></a:rPr></p:notes>"}}),
         {QStringLiteral("fonts")},
         "Tallowmere Missing Face 4b1e9 (shown as "},
        {"missing font in a chart's and a drawn diagram's text",
         openXmlDeck({{"ppt/charts/chart1.xml",
                       "<c:chartSpace><c:txPr><a:p><a:pPr><a:defRPr><a:latin typeface=\"" +
                           MissingFont.toUtf8() +
                           "\"/></a:defRPr></a:pPr></a:p></c:txPr>"
                           "</c:chartSpace>"},
                      {"ppt/diagrams/drawing1.xml",
                       "<dsp:drawing><a:rPr><a:latin typeface=\"TradeGothic Bold 4b1e9\"/>"
                       "</a:rPr></dsp:drawing>"}}),
         {QStringLiteral("fonts")},
         "Tallowmere Missing Face 4b1e9 (shown as "},
        // The theme's font for Japanese text, where there is some (kana, or ideographs in
        // Japanese), not for ideographs in Chinese.
        {"the theme's font of Japanese text",
         openXmlDeck({{"ppt/slides/slide2.xml",
                       "<p:sld><a:p><a:r><a:t>\xE3\x81\x93\xE3\x82\x8C&#x306F;</a:t></a:r>"
                       "</a:p></p:sld>"}}),
         {QStringLiteral("fonts")},
         "Tallowmere Missing Face 4b1e9 (shown as "},
        {"the theme's font of ideographs in Japanese",
         openXmlDeck({{"ppt/slides/slide2.xml",
                       "<p:sld><a:p><a:r><a:rPr lang=\"ja-JP\"/><a:t>\xE6\x9D\xB1</a:t></a:r>"
                       "</a:p></p:sld>"}}),
         {QStringLiteral("fonts")},
         "Tallowmere Missing Face 4b1e9 (shown as "},
        {"no theme's font of ideographs in Chinese",
         openXmlDeck({{"ppt/slides/slide2.xml",
                       "<p:sld><a:p><a:r><a:rPr lang=\"zh-CN\"/><a:t>\xE6\x9D\xB1</a:t></a:r>"
                       "</a:p></p:sld>"}}),
         {},
         ""},
        {"missing font in .ppt",
         missingFont.file(),
         {QStringLiteral("fonts")},
         "Tallowmere Missing Face 4b1e9 (shown as "},
    };
    // The decks were all built with the table, so this loop does nothing but survey and compare.
    // The EXPECT checks let the remaining cases run after one fails.
    for (const auto& c : cases) {
        const QList<MigrationWarning> warnings = warningsOf(c.deck);
        // A case has room for one phrase, and the one with a chart and a drawn diagram has two
        // missing fonts to find; the second is checked here. The case is picked by the word
        // "diagram" in its name, so a new case with that word in its name would be held to this
        // font too.
        if (QByteArrayView(c.name).contains("diagram")) {
            EXPECT_TRUE(textsOf(warnings).contains(QStringLiteral("TradeGothic Bold 4b1e9")))
                << textsOf(warnings).toStdString();
        }
        // Kinds catch a warning that is missing or not wanted; the text check below catches a
        // wrong count or name inside the right kind.
        EXPECT_EQ(kindsOf(warnings), c.kinds) << c.name;
        EXPECT_TRUE(textsOf(warnings).contains(QString::fromUtf8(c.says)))
            << c.name << ": " << textsOf(warnings).toStdString();
    }
    // A link written relative to the deck is kept as written, to be written so again.
    EXPECT_EQ(surveyOf(hyperlinks.file()).relativeLinks,
              QStringList{QStringLiteral("../Budget%202024.xlsx")});
}

// Fixes which source of a name wins: the Unicode name first, then the name in the object's own
// code page, then the same bytes in the deck's code page. A wrong choice shows, since the deck's
// page is given as 1253 where it must not be used, and these bytes are Greek letters there.
TEST(MigrationWarnings, AnObjectIsNamedInItsOwnWords)
{
    // "Документ Microsoft Word" in Windows-1251, and in Unicode.
    const QByteArray cyrillic = "\xC4\xEE\xEA\xF3\xEC\xE5\xED\xF2 Microsoft Word";
    const QString document = QStringLiteral("Документ Microsoft Word");
    const struct
    {
        const char* name;
        QByteArray object;
        // The code page to fall back on, or none where the deck gives none. Plain ASCII letters
        // need neither page, as the last case shows.
        std::optional<int> deckCodePage;
        QString named;
    } cases[] = {
        {"the object's own code page", test::embeddedObject(cyrillic, 1251), 1253, document},
        {"no code page of its own: the deck's", test::embeddedObject(cyrillic), 1251, document},
        {"its Unicode name, whatever the code pages",
         test::embeddedObject(cyrillic, std::nullopt, document), 1253, document},
        {"a name in plain letters", test::embeddedObject("Microsoft Word"), std::nullopt,
         QStringLiteral("Microsoft Word")},
    };
    for (const auto& c : cases) {
        ReadBudget budget;
        EXPECT_EQ(embeddedObjectKind(c.object, c.deckCodePage, budget).name, c.named) << c.name;
    }
    // A stream cut inside its Unicode name still gives the name in the code page.
    QByteArray cut = QByteArray(28, '\0') + littleEndian32(quint32(cyrillic.size() + 1)) +
                     cyrillic + '\0' + QByteArray(8, '\0') + littleEndian32(0x71B239F4) +
                     littleEndian32(40) + "\x14\x04";
    // The Unicode name claims a length of 40 but two bytes of it follow. It has to be dropped
    // whole, without reading past the end, and the name before it used.
    EXPECT_EQ(compObjUserType(cut, 1251), document);
    // Thirty bytes end inside the four-byte length that follows the first 28, so there is no name
    // to read and the result is empty.
    EXPECT_EQ(compObjUserType(cut.first(30), 1251), QString());
    // An old deck's code page is what its own summary says, not one in a storage inside it.
    const auto [summary, inCodePage] = test::summaryInCodePage(1251);
    const QByteArray otherSummary = test::summaryInCodePage(1253).second;
    // The summary inside "Object 1" is put first and says 1253. A survey that took the first
    // summary it met, or matched the end of a stream's name, would return that and not 1251.
    EXPECT_EQ(
        surveyOf(test::compoundFile(QList<std::pair<QString, QByteArray>>{
                     {QStringLiteral("Object 1/") + summary, otherSummary}, {summary, inCodePage}}))
            .codePage,
        1251);
}

// Here the warnings come from reading the converted package, not the deck: an object the package
// holds in editable form gets none, one kept as it came is named, and media is judged by where its
// link leads.
TEST(MigrationWarnings, TheResultTellsObjectsChartsAndMediaItDoesNotHold)
{
    const QByteArray head = "<?xml version=\"1.0\"?><office:document-content "
                            "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                            "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
                            "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><office:body>";
    const QByteArray tail = "</office:body></office:document-content>";
    // Puts a fragment of a body between the fixed head and tail, and adds the members its links
    // name. A case can leave a member out on purpose, as the one with media elsewhere does.
    const auto result = [&](const QByteArray& body,
                            const QList<std::pair<QByteArray, QByteArray>>& members = {}) {
        return test::presentationPackage("application/vnd.oasis.opendocument.presentation", {},
                                         head + body + tail, members);
    };
    const auto object = [](const QByteArray& typeName, std::optional<quint16> codePage = {}) {
        return test::embeddedObject(typeName, codePage);
    };
    const QByteArray graph = object("Microsoft Graph Chart");
    // Two master pages, each with an object of its own name. The last case gives both the same
    // bytes, and they count as one: with "Other" from the body that makes 2 objects, not 3. Equal
    // bytes in the body itself are not merged, since the two workbooks of an earlier case are told
    // as "×2".
    const QByteArray styles = "<office:document-styles><office:master-styles>"
                              "<style:master-page><draw:object-ole xlink:href=\"./Object 8\"/>"
                              "</style:master-page><style:master-page>"
                              "<draw:object-ole xlink:href=\"./Object 9\"/></style:master-page>"
                              "</office:master-styles></office:document-styles>";
    // A bare zip archive without the wrapping the other objects have, so its kind has to be told
    // from the parts inside it.
    const QByteArray workbook = test::zipArchive({{"xl/workbook.xml", "<workbook/>"}});
    // The folder counted as the program's own. The media links below it are compared with this
    // path, and nothing has to exist there.
    const QString own = QStringLiteral("/home/someone/.cache/Tallowmere");
    const struct
    {
        const char* name;
        QByteArray package;
        QStringList kinds;
        const char* says;
        // A link into an own folder gets no warning but is listed apart, as convertFile fails over
        // such a link and does not merely tell of it.
        bool linksIntoOwnFolders;
    } cases[] = {
        {"media in the package",
         result("<draw:plugin xlink:href=\"Media/ring.wav\"/>", {{"Media/ring.wav", "RIFF"}}),
         {},
         "",
         false},
        {"media in the office's profile",
         result("<draw:plugin xlink:href=\"file:///home/someone/.cache/Tallowmere/"
                "office-profile-1/user/gallery/ring.wav\"/>"),
         {},
         "",
         true},
        {"media elsewhere",
         result("<draw:plugin xlink:href=\"file:///talks/clip%20one.mp4\"/>"),
         {QStringLiteral("linked-media")},
         "/talks/clip one.mp4",
         false},
        {"an editable object", result("<draw:object xlink:href=\"./Object 1\"/>"), {}, "", false},
        {"a Microsoft Graph chart",
         result("<draw:object-ole xlink:href=\"./Object 1\"/>", {{"Object 1", graph}}),
         {QStringLiteral("charts")},
         "1 chart made with Microsoft Graph",
         false},
        {"an embedded workbook",
         result("<draw:object-ole xlink:href=\"./Object 2\"/>"
                "<draw:object-ole xlink:href=\"./Object 3\"/>",
                {{"Object 2", workbook}, {"Object 3", workbook}}),
         {QStringLiteral("embedded-objects")},
         "2 embedded objects cannot be edited here: they are kept as they came and shown as "
         "pictures (Excel workbook ×2)",
         false},
        {"a CorelDRAW graphic, which is no chart",
         result("<draw:object-ole xlink:href=\"./Object 1\"/>",
                {{"Object 1", object("CorelDRAW Graphic")}}),
         {QStringLiteral("embedded-objects")},
         "(CorelDRAW drawing)",
         false},
        {"a packaged file and a Paint picture",
         result("<draw:object-ole xlink:href=\"./Object 1\"/>"
                "<draw:object-ole xlink:href=\"./Object 2\"/>",
                {{"Object 1", object("OLE Package")}, {"Object 2", object("PBrush")}}),
         {QStringLiteral("embedded-objects")},
         "(Paint picture, packaged file)",
         false},
        {"a name in the object's code page",
         result("<draw:object-ole xlink:href=\"./Object 1\"/>",
                {{"Object 1", object("\xCB\xE8\xF1\xF2 Microsoft Office Excel 2003", 1251)}}),
         {QStringLiteral("embedded-objects")},
         "(Лист Microsoft Office Excel 2003)",
         false},
        {"one object the office copied onto two master pages",
         result("<draw:object-ole xlink:href=\"./Object 1\"/>", {{"styles.xml", styles},
                                                                 {"Object 1", object("Other")},
                                                                 {"Object 8", workbook},
                                                                 {"Object 9", workbook}}),
         {QStringLiteral("embedded-objects")},
         "2 embedded objects cannot be edited here: they are kept as they came and shown as "
         "pictures (Excel workbook, Other)",
         false},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.odp"));
        test::writeFile(path, c.package);
        const ResultContent content = withRegularFile(path, [&](int descriptor, qint64 size) {
            ReadBudget budget;
            // No code page is passed for the deck, so the Cyrillic name in one of the cases can be
            // read only by the 1251 its object carries.
            return readResultContent(descriptor, size, {own}, std::nullopt, budget);
        });
        EXPECT_EQ(kindsOf(content.warnings), c.kinds) << c.name;
        // Compared in both directions: a link outside the own folders must not be listed here
        // either.
        EXPECT_EQ(!content.linksIntoOwnFolders.isEmpty(), c.linksIntoOwnFolders) << c.name;
        EXPECT_TRUE(textsOf(content.warnings).contains(QString::fromUtf8(c.says)))
            << c.name << ": " << textsOf(content.warnings).toStdString();
    }
}

TEST(MigrationWarnings, FontsAreAskedOfFontconfigWhateverTheMachineHas)
{
    // Which font stands in for a missing one depends on the machine, so the test checks that there
    // is one and doesn't name it.
    const FontOnThisMachine missing = fontOnThisMachine(MissingFont);
    EXPECT_FALSE(missing.installed);
    EXPECT_FALSE(missing.shownAs.isEmpty());
    EXPECT_FALSE(missing.sameWidths);
    // Installed by the set-up with the office (and asked under another case).
    EXPECT_TRUE(fontOnThisMachine(QStringLiteral("dejavu sans")).installed);
    // An installed font and a reference to the theme's font: neither is a face that could be
    // missing, so there is no warning at all.
    EXPECT_FALSE(fontWarning({QStringLiteral("DejaVu Sans"), QStringLiteral("+mn-lt")}));

    const std::optional<MigrationWarning> warning =
        fontWarning({QStringLiteral("DejaVu Sans"), MissingFont});
    // An ASSERT, because the lines below read through the optional and must not run when it is
    // empty.
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->kind, QStringLiteral("fonts"));
    // The expected text is put together from the answer above, so it holds whatever font this
    // machine shows instead.
    EXPECT_TRUE(warning->text.contains(MissingFont + QStringLiteral(" (shown as ") +
                                       missing.shownAs + QLatin1Char(')')))
        << warning->text.toStdString();
    // The bracket matters: DejaVu Sans may itself be the font shown instead, as in "(shown as
    // DejaVu Sans)", and a search for the bare name would then fail on a right answer.
    EXPECT_FALSE(warning->text.contains(QStringLiteral("DejaVu Sans (")));

    // Calibri is shown with Carlito where that is installed (no warning), and otherwise the
    // warning names the package that has it.
    const bool carlito = fontOnThisMachine(QStringLiteral("Carlito")).installed;
    // Both outcomes are right, depending on the machine, so the test first asks which one applies.
    // The message after the check reads the warning only when the check fails, which is when there
    // is one.
    const std::optional<MigrationWarning> calibri = fontWarning({QStringLiteral("Calibri")});
    if (carlito) {
        EXPECT_FALSE(calibri) << calibri->text.toStdString();
    } else {
        ASSERT_TRUE(calibri);
        EXPECT_TRUE(calibri->text.contains(QStringLiteral("fonts-crosextra-carlito")));
    }
}

// The answer belongs to the pair, not to either font: Liberation Sans keeps the widths of Arial
// but not those of Calibri or Arial Narrow. Names are passed in as a deck may write them, so
// "helvetica" in small letters has to match too.
TEST(MigrationWarnings, SameWidthsByFontconfigsMetricAliasesAndOneRuleForSymbolFonts)
{
    const struct
    {
        const char* family;
        const char* shownAs;
        bool same;
    } cases[] = {
        {"Times", "Nimbus Roman", true},           {"Times New Roman", "Liberation Serif", true},
        {"helvetica", "Nimbus Sans", true},        {"Arial", "Liberation Sans", true},
        {"Courier New", "Nimbus Mono PS", true},   {"Calibri", "Carlito", true},
        {"Calibri", "Liberation Sans", false},     {"Arial", "DejaVu Sans", false},
        {"Times New Roman", "Nimbus Sans", false}, {"Arial Narrow", "Liberation Sans", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keepsWidths(QString::fromUtf8(c.family), QString::fromUtf8(c.shownAs)), c.same)
            << c.family << " as " << c.shownAs;

    // A numbered member of a family and another case count as well, as "wingdings 3" does.
    for (const char* symbols : {"Symbol", "Wingdings", "wingdings 3", "Webdings"})
        EXPECT_TRUE(isSymbolFont(QString::fromUtf8(symbols))) << symbols;
    EXPECT_FALSE(isSymbolFont(QStringLiteral("Arial")));
    // The set-up installs the office, and with it OpenSymbol.
    ASSERT_TRUE(fontOnThisMachine(QStringLiteral("OpenSymbol")).installed);
    // Symbol fonts get no warning although they may not be installed, on the ground that
    // OpenSymbol is there. That is why its presence is asserted first: without it a failure here
    // would say nothing about the rule.
    EXPECT_FALSE(fontWarning(
        {QStringLiteral("Symbol"), QStringLiteral("Wingdings"), QStringLiteral("Webdings")}));
}

// Takes the same path twice through convertFile, first with a link to a sound in the gallery, then
// with one to another file of the same profile. The first must be copied into the result and the
// second must make the conversion fail.
TEST(MigrationWarnings, OnlyTheOfficesGalleryIsTakenIntoAResult)
{
    // A profile of the tests' own beside the offices' profiles, with a sound in its gallery and
    // another file of the program's.
    const QString profile =
        officeProfilesRoot() +
        QStringLiteral("/office-profile-test-%1").arg(QCoreApplication::applicationPid());
    // Also makes the "user" folder above it, where private.xcu is written. The process number in
    // the profile's name keeps test programs that run at the same time out of each other's files.
    QDir().mkpath(profile + QStringLiteral("/user/gallery"));
    test::writeFile(profile + QStringLiteral("/user/gallery/ring.wav"), "RIFF");
    test::writeFile(profile + QStringLiteral("/user/private.xcu"), "settings of ours");
    EXPECT_TRUE(isOfficeGalleryFile(profile + QStringLiteral("/user/gallery/ring.wav")));
    // The path begins like one in the gallery but leads out of it by "..", so comparing the
    // beginning of the text as written is not enough.
    EXPECT_FALSE(isOfficeGalleryFile(profile + QStringLiteral("/user/gallery/../private.xcu")));
    EXPECT_FALSE(isOfficeGalleryFile(officeProfilesRoot() + QStringLiteral("/ring.wav")));
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("sound.pptx"));
    test::writeFile(source, openXmlDeck({}));
    for (const QString& linked :
         {QStringLiteral("/user/gallery/ring.wav"), QStringLiteral("/user/private.xcu")}) {
        SCOPED_TRACE(linked.toStdString());
        test::FakeOffice office;
        // What the office is made to store: a document whose only content is a link to the file.
        // The path is encoded as a URL, so that a space or other special character in the user's
        // folders can't break the link or the XML.
        office.storedContent =
            "<?xml version=\"1.0\"?><office:document-content "
            "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
            "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><office:body><draw:plugin xlink:href=\"" +
            QUrl::fromLocalFile(profile + linked).toString(QUrl::FullyEncoded).toUtf8() +
            "\"/></office:body></office:document-content>";
        const QString output = dir.filePath(QStringLiteral("sound.odp"));
        const FileOutcome outcome = convertFile(office, source, output);
        // Stays empty when there is no output file, which is what the failing case expects.
        QStringList members;
        if (QFile::exists(output))
            for (const auto& [name, content] : test::unzip(test::readFile(output)))
                members.append(QString::fromUtf8(name));
        if (linked.contains(QLatin1String("gallery"))) {
            EXPECT_EQ(outcome.status, FileOutcome::Status::Converted)
                << outcome.error.toStdString();
            EXPECT_TRUE(members.contains(QStringLiteral("Media/ring.wav")))
                << members.join(u' ').toStdString();
        } else {
            EXPECT_TRUE(outcome.failed());
            EXPECT_TRUE(members.isEmpty()) << members.join(u' ').toStdString();
        }
        // Both rounds write to the same name. A result left from the first would make the second
        // seem to have written one.
        QFile::remove(output);
    }
    // The profile lies outside the temporary folder and has to be removed by hand. The checks
    // above are EXPECTs, so a failed one still gets here; an ASSERT would return early and leave
    // the folder behind.
    QDir(profile).removeRecursively();
}

// This test makes no file at the linked path, unlike the test above. The link can't be replaced by
// a copy, and the conversion has to fail as a whole.
TEST(MigrationWarnings, AResultThatWouldLinkIntoTheOfficesProfileFailsAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("sound.pptx"));
    const QString output = dir.filePath(QStringLiteral("sound.odp"));
    // The deck has macros so that the missing warnings below mean something: the same deck does
    // get one when it converts.
    test::writeFile(source, openXmlDeck({{"ppt/vbaProject.bin", "VBA"}}));
    test::FakeOffice office;
    const QString sound =
        QUrl::fromLocalFile(officeProfilesRoot() +
                            QStringLiteral("/office-profile-1/user/gallery/r.wav"))
            .toString(QUrl::FullyEncoded);
    office.storedContent =
        "<?xml version=\"1.0\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><office:body><draw:plugin xlink:href=\"" +
        sound.toUtf8() + "\"/></office:body></office:document-content>";
    const FileOutcome failed = convertFile(office, source, output);
    EXPECT_TRUE(failed.failed());
    // The error names the file as a plain path, not as the encoded URL that stood in the document.
    EXPECT_TRUE(failed.error.contains(officeProfilesRoot() +
                                      QStringLiteral("/office-profile-1/user/gallery/r.wav")))
        << failed.error.toStdString();
    EXPECT_TRUE(failed.warnings.isEmpty());
    // Hidden files are listed too, so a half-written result or a temporary file left beside the
    // output fails the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("sound.pptx")});

    // The same deck with a result that holds all it shows converts, with its warning.
    office.storedContent.clear();
    // The same office, deck and output name as before; only the stored content has changed. The
    // earlier failure must leave nothing that gets in the way of a second try.
    const FileOutcome converted = convertFile(office, source, output);
    EXPECT_EQ(converted.status, FileOutcome::Status::Converted) << converted.error.toStdString();
    EXPECT_EQ(kindsOf(converted.warnings), QStringList{QStringLiteral("macros")});
}
