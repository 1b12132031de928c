// Links to files outside a deck: the ones its author wrote relative to it go back into the result
// as written, through a rewrite of the stored package, and every such file is named.
#include "ResultLinks.h"

#include "DeckSurvey.h"
#include "FileBytes.h"
#include "PackageFiles.h"
#include "PackageRewrite.h"
#include "PresentationPackage.h"
#include "ReportLine.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tallowmere;

namespace {

// Takes UTF-8 bytes, so a test can spell a path with Cyrillic letters or percent escapes straight
// in a literal.
QString fromUtf8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Follows the two halves in turn: relativeLinksFrom turns the links as written into a map from
// target file to new link, and relinked then uses that map to replace matching links in the
// content.
TEST(ResultLinks, LinksWrittenRelativeGoBackAsWrittenAndOthersStay)
{
    // The result beside its source: each link reaches the same file from both.
    const QString source = QStringLiteral("/talks/2021/sub/deck.pptx");
    // The keys are absolute paths, found by resolving each link against the source's folder. The
    // values are the links as the result needs them, with one more "../" in front, because a
    // relative link inside an OpenDocument package starts from within the package. So "clip.mp4"
    // beside the deck becomes "../clip.mp4".
    const QHash<QString, QString> links =
        relativeLinksFrom(source, QStringLiteral("/talks/2021/sub/deck.odp"),
                          {fromUtf8("../%D0%A1a%D1%91,%20seven.pptx"),
                           fromUtf8("..\\data\\book.xlsx"), fromUtf8("clip.mp4")});
    // The key is the decoded path, while the value keeps the author's percent escapes. From
    // /talks/2021/sub, "../%D0%A1a..." climbs to /talks/2021, and the new link climbs twice.
    EXPECT_EQ(links.value(fromUtf8("/talks/2021/Сaё, seven.pptx")),
              fromUtf8("../../%D0%A1a%D1%91,%20seven.pptx"));
    // Backslashes count as separators: "..\data\book.xlsx" resolves like "../data/book.xlsx", and
    // the new link is written with forward slashes.
    EXPECT_EQ(links.value(QStringLiteral("/talks/2021/data/book.xlsx")),
              QStringLiteral("../../data/book.xlsx"));
    EXPECT_EQ(links.value(QStringLiteral("/talks/2021/sub/clip.mp4")),
              QStringLiteral("../clip.mp4"));

    // Two of these five links point at files in the map, one on a text:a and one on a draw:plugin.
    // The C: workbook is missing from the map, the picture lies inside the package and the last is
    // a web address, so those three must stay. No namespace is declared here, and "xlink:href"
    // still counts as a link.
    const QByteArray content =
        "<office:document-content><text:p><text:a xlink:href=\"file:///talks/2021/"
        "%D0%A1a%D1%91,%20seven.pptx\">a</text:a><text:a xlink:href=\"file:///C:/book.xlsx\">b"
        "</text:a><draw:plugin xlink:href=\"file:///talks/2021/sub/clip.mp4\"/>"
        "<draw:image xlink:href=\"Pictures/1.png\"/><text:a xlink:href='https://example.org/'>c"
        "</text:a></text:p></office:document-content>";
    ReadBudget budget;
    // The comparison is byte for byte, so all around the two replaced values must survive, down to
    // the single quotes around the web address.
    EXPECT_EQ(relinked(content, links, budget),
              "<office:document-content><text:p><text:a xlink:href=\"../../%D0%A1a%D1%91,%20seven"
              ".pptx\">a</text:a><text:a xlink:href=\"file:///C:/book.xlsx\">b</text:a>"
              "<draw:plugin xlink:href=\"../clip.mp4\"/><draw:image xlink:href=\"Pictures/1.png\"/>"
              "<text:a xlink:href='https://example.org/'>c</text:a></text:p>"
              "</office:document-content>");
    // Content without a link comes back unchanged.
    const QByteArray none = "<office:document-content/>";
    EXPECT_EQ(relinked(none, links, budget), none);
}

TEST(ResultLinks, LinksAndTheManifestAreFoundWhateverPrefixesTheyAreWrittenWith)
{
    // Written by hand rather than through relativeLinksFrom, so that this test depends on how
    // relinked and manifestWith read XML names and on nothing else.
    const QHash<QString, QString> links = {
        {QStringLiteral("/talks/clip.mp4"), QStringLiteral("../clip.mp4")}};
    ReadBudget budget;
    // XLink bound to "x"; then "xlink" bound to another namespace, which is no link.
    EXPECT_EQ(relinked("<c xmlns:x=\"http://www.w3.org/1999/xlink\"><p x:href=\"file:///talks/"
                       "clip.mp4\"/><q xmlns:xlink=\"urn:other\" xlink:href=\"file:///talks/"
                       "clip.mp4\"/></c>",
                       links, budget),
              "<c xmlns:x=\"http://www.w3.org/1999/xlink\"><p x:href=\"../clip.mp4\"/><q "
              "xmlns:xlink=\"urn:other\" xlink:href=\"file:///talks/clip.mp4\"/></c>");

    // The ampersand in the name has to come out as "&amp;" in the attribute, or the manifest would
    // no longer be well-formed XML.
    const QList<ManifestEntry> entries = {
        {QStringLiteral("Media/a&b.wav"), QStringLiteral("audio/x-wav")}};
    // New entries take the prefix the root itself uses: with "m" bound to the manifest namespace,
    // the element and both its attributes are written as "m:". An empty manifest and one whose
    // root is never closed give no result at all.
    const struct
    {
        const char* what;
        QByteArray manifest;
        const char* written; // nothing: no root element to add to
    } cases[] = {
        {"the usual prefix",
         "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
         "</manifest:manifest>",
         "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
         "<manifest:file-entry manifest:full-path=\"Media/a&amp;b.wav\" "
         "manifest:media-type=\"audio/x-wav\"/></manifest:manifest>"},
        {"another prefix",
         "<m:manifest xmlns:m=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"></m:manifest>",
         "<m:manifest xmlns:m=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"><m:file-entry "
         "m:full-path=\"Media/a&amp;b.wav\" m:media-type=\"audio/x-wav\"/></m:manifest>"},
        {"no root", "", nullptr},
        {"cut short", "<manifest:manifest>", nullptr},
    };
    for (const auto& test : cases) {
        const std::optional<QByteArray> written = manifestWith(test.manifest, entries, budget);
        // The two outcomes need separate checks, since a null pointer cannot be compared as text.
        // In the other branch "(none)" stands for a missing result, so that case fails with its
        // name shown instead of reading an empty optional.
        if (test.written == nullptr)
            EXPECT_FALSE(written) << test.what;
        else
            EXPECT_EQ(written.value_or("(none)"), test.written) << test.what;
    }
}

TEST(ResultLinks, APackageCopiedWithAMemberReplacedAndOneAddedIsCompleteAndKeepsTheRest)
{
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("a.odp"));
    const QString copy = dir.filePath(QStringLiteral("b.odp"));
    // One custom property makes this metadata recognisable, and it is compared whole with what
    // inspectPackage reads from the copy.
    const QByteArray meta =
        test::metaWithCustomProperties({{QStringLiteral("k"), QStringLiteral("v")}});
    test::writeFile(original,
                    test::presentationPackage("application/vnd.oasis.opendocument.presentation",
                                              meta, "<old/>", {{"Pictures/1.png", "PNG"}}));
    // Over 5000 bytes, far longer than the "<old/>" the original is built with, so sizes taken
    // over from the old member would not fit the new one.
    const QByteArray replacement =
        "<office:document-content>" + QByteArray(5000, 'x') + "</office:document-content>";
    // The original is open only while the callback runs, and what the callback returns becomes the
    // result of withRegularFile. The copy therefore has to be finished inside it.
    const bool copied = withRegularFile(original, [&](int descriptor, qint64 size) {
        // The encoded name is a temporary that lives until the end of this statement, long enough
        // for open to read it. This callback opens the descriptor and also closes it.
        const int out = ::open(QFile::encodeName(copy).constData(), O_WRONLY | O_CREAT, 0644);
        ReadBudget budget;
        // The first list replaces members by name, the second adds members the original lacks.
        const bool done = copyPackageReplacing(
            descriptor, size, {{"content.xml", replacement}},
            {{"Media/ring.wav", "RIFF"}, {"Media/Glocke \xC3\xA4.wav", "RIFF"}}, out, budget);
        ::close(out);
        // Returned only after the output is closed, so the checks below open a file that nothing
        // here still holds for writing.
        return done;
    });
    // The checks that follow read the copy, so there is no point in going on without one.
    ASSERT_TRUE(copied);
    ReadBudget budget;
    const PackageInspection inspected = inspectPackage(copy, budget);
    EXPECT_TRUE(inspected.complete);
    EXPECT_EQ(inspected.meta, meta);
    const QList<std::pair<QByteArray, QByteArray>> before = test::unzip(test::readFile(original));
    const QList<std::pair<QByteArray, QByteArray>> after = test::unzip(test::readFile(copy));
    // Two members were added and the replaced one still counts once. This has to hold before the
    // loop below uses the original's indexes on the copy.
    ASSERT_EQ(after.size(), before.size() + 2);
    // Ring.wav is passed first yet expected last, which fits the order of the names, "G" before
    // "r", and not the order in the call.
    EXPECT_EQ(after.last(), (std::pair<QByteArray, QByteArray>("Media/ring.wav", "RIFF")));
    // A name beyond ASCII is said to be UTF-8, in its local header and in the directory.
    const QByteArray bytes = test::readFile(copy);
    const QByteArray name = "Media/Glocke \xC3\xA4.wav";
    // Reads two bytes as a little-endian number, the byte order of zip headers: 00 08 gives
    // 0x0800. The casts to quint8 keep a byte of 0x80 or more from turning negative before the two
    // are joined.
    const auto flags = [&](qsizetype at) {
        return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
    };
    // In a local header the name follows 30 fixed bytes and the flags sit at offset 6, so they
    // start 24 bytes before the name. The first occurrence of the name is the one in the local
    // header. Bit 0x0800 marks the name as UTF-8.
    EXPECT_TRUE(flags(bytes.indexOf(name) - 30 + 6) & 0x0800);
    // The last occurrence is in the central directory, where 46 fixed bytes precede the name and
    // the flags sit at offset 8, that is 38 bytes before it.
    EXPECT_TRUE(flags(bytes.lastIndexOf(name) - 46 + 8) & 0x0800);
    // A plain ASCII name leaves the bit unset.
    EXPECT_FALSE(flags(bytes.lastIndexOf("Media/ring.wav") - 46 + 8) & 0x0800);
    // The original members come first and in their old order, with the added ones after them. Only
    // content.xml may differ in its bytes.
    for (qsizetype i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].first, before[i].first);
        EXPECT_EQ(after[i].second,
                  after[i].first == "content.xml" ? replacement : before[i].second);
    }
    // What is no zip archive is not copied.
    test::writeFile(original, "not a zip");
    // The callback returns false for bytes that are no archive, and withRegularFile passes that
    // on. No output file is opened here, hence the -1.
    EXPECT_FALSE(withRegularFile(original, [&](int descriptor, qint64 size) {
        ReadBudget fresh;
        return copyPackageReplacing(descriptor, size, {}, {}, -1, fresh);
    }));
}

TEST(ResultLinks, TheDeckNamesEveryFileOutsideItAndKeepsTheRelativeOnes)
{
    // Of these five, r1 and r3 name files outside the deck. The web and mail addresses are
    // external but no files, and r5 has no TargetMode, which makes it a part of the deck itself.
    const QByteArray relationships =
        "<Relationships>"
        "<Relationship Id=\"r1\" Target=\"../Budget%202021.xlsx\" TargetMode=\"External\"/>"
        "<Relationship Id=\"r2\" Target=\"https://example.org/\" TargetMode=\"External\"/>"
        "<Relationship Id=\"r3\" Target=\"file://localhost/Users/a/logo.jpg\" "
        "TargetMode=\"External\"/>"
        "<Relationship Id=\"r4\" Target=\"mailto:a@example.org\" TargetMode=\"External\"/>"
        "<Relationship Id=\"r5\" Target=\"../slides/slide2.xml\"/></Relationships>";
    // A link can hang on a chart as well as on a slide, and here it is a Windows path with
    // backslashes.
    const QByteArray chartRelationships =
        "<Relationships><Relationship Id=\"r1\" Target=\"C:\\Data\\chart.xlsx\" "
        "TargetMode=\"External\"/></Relationships>";
    // The archive holds relationships for chart1.xml but not the chart itself, and their link is
    // expected in the warning all the same.
    const QByteArray deck =
        test::zipArchive({{"ppt/presentation.xml", "<p:presentation/>"},
                          {"ppt/slides/slide1.xml", "<p:sld/>"},
                          {"ppt/slides/_rels/slide1.xml.rels", relationships},
                          {"ppt/charts/_rels/chart1.xml.rels", chartRelationships}});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.pptx"));
    test::writeFile(path, deck);
    const DeckSurvey look = withRegularFile(path, [](int descriptor, qint64 size) {
        ReadBudget budget;
        return surveyDeck(descriptor, size, budget);
    });
    // Only the link written relative to the deck is kept for the result, with "%20" as the author
    // wrote it. The warning below shows the same file decoded, with a space.
    EXPECT_EQ(look.relativeLinks, QStringList{QStringLiteral("../Budget%202021.xlsx")});
    ASSERT_EQ(look.warnings.size(), 1);
    EXPECT_EQ(look.warnings[0].kind, QStringLiteral("outside-files"));
    // The three are r1 and r3 of the slide and the chart's r1, in that order.
    EXPECT_TRUE(look.warnings[0].text.contains(
        QStringLiteral("3 files outside it, which the result reaches only where they are; carry "
                       "them along: ../Budget 2021.xlsx, file://localhost/Users/a/logo.jpg, "
                       "C:\\Data\\chart.xlsx.")))
        << look.warnings[0].text.toStdString();
    // For programs, each file whole, commas and all.
    EXPECT_EQ(look.warnings[0].files,
              QStringList({QStringLiteral("../Budget 2021.xlsx"),
                           QStringLiteral("file://localhost/Users/a/logo.jpg"),
                           QStringLiteral("C:\\Data\\chart.xlsx")}));
    // Filled in by hand, without a conversion, to see how the survey's warning reaches the report.
    FileRecord file;
    file.source = path;
    file.output = path + QStringLiteral(".odp");
    file.outcome.status = FileOutcome::Status::Converted;
    file.outcome.warnings = look.warnings;
    const QJsonObject line = fileReportLine(file);
    // The files arrive as a JSON array in the same order, so a program need not split the
    // sentence, where a comma inside a name would mislead it.
    EXPECT_EQ(line.value(QStringLiteral("warnings"))[0][QStringLiteral("files")].toArray(),
              QJsonArray::fromStringList(look.warnings[0].files));
}

TEST(ResultLinks, EachLinkReachesTheSourcesFileFromWhereTheResultIsAndKeepsItsOwnForm)
{
    QTemporaryDir dir;
    // Creates the folders on the way before writing the file, and returns the full path.
    const auto place = [&](const QString& relative, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(dir.filePath(relative)).path());
        test::writeFile(dir.filePath(relative), bytes);
        return dir.filePath(relative);
    };
    const QString source = place(QStringLiteral("talks/2019/deck.pptx"), "deck");
    // The contents matter here, not just the names: a link stays relative only if the place it
    // reaches from the result holds the same file.
    place(QStringLiteral("talks/attachment.xls"), "figures");
    place(QStringLiteral("talks/2019/secret.txt"), "notes");
    // A tree that mirrors the sources and carries the attachment along; a folder that holds a
    // different file of that name; a folder with none.
    place(QStringLiteral("mirror/attachment.xls"), "figures");
    // Same name and same relative place as the attachment, but other bytes, so a relative link
    // from there would reach the wrong file.
    place(QStringLiteral("other/attachment.xls"), "other figures");
    // The third link takes a detour through "sub/.." and carries a fragment. Both have to come
    // back as written.
    const QStringList written = {QStringLiteral("../attachment.xls"), QStringLiteral("secret.txt"),
                                 QStringLiteral("sub/../secret.txt#frag")};
    const QString attachment =
        QDir::cleanPath(dir.filePath(QStringLiteral("talks/attachment.xls")));
    const QString secret = QDir::cleanPath(dir.filePath(QStringLiteral("talks/2019/secret.txt")));
    struct Case
    {
        const char* name;
        QString output;
        // From the target's clean path, with the fragment if the link had one, to the link the
        // result should carry.
        QHash<QString, QString> expected;
    };
    // Beside the source all three links hold. In the mirrored tree only the attachment exists, so
    // secret.txt gets no entry. The test never creates mirror/2019, so "../attachment.xls" has to
    // be worked out from the path's text.
    const QList<Case> cases = {
        {"beside the source",
         dir.filePath(QStringLiteral("talks/2019/deck.odp")),
         {{attachment, QStringLiteral("../../attachment.xls")},
          {secret, QStringLiteral("../secret.txt")},
          {secret + QStringLiteral("#frag"), QStringLiteral("../sub/../secret.txt#frag")}}},
        {"a mirrored tree that holds the file",
         dir.filePath(QStringLiteral("mirror/2019/deck.odp")),
         {{attachment, QStringLiteral("../../attachment.xls")}}},
        {"a folder whose file of that name is another",
         dir.filePath(QStringLiteral("other/2019/deck.odp")),
         {}},
        {"a folder without the files", dir.filePath(QStringLiteral("elsewhere/deck.odp")), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(relativeLinksFrom(source, c.output, written), c.expected) << c.name;

    // In the result each link is rewritten by its own text: its fragment stays its own, and a
    // file the deck also links to absolutely keeps the absolute link.
    const QHash<QString, QString> beside =
        relativeLinksFrom(source, dir.filePath(QStringLiteral("talks/2019/deck.odp")), written,
                          {QStringLiteral("file://") + attachment});
    // Once resolved, the relative and the absolute link to the attachment name the same file, and
    // relinked sees only the content and this map. It could not tell them apart, so the file is
    // left out.
    EXPECT_FALSE(beside.contains(attachment));
    // The paths are percent-encoded with their slashes kept, because the temporary folder's name
    // may hold characters that a file URL has to escape.
    const QByteArray content =
        "<office:document-content><text:a xlink:href=\"file://" +
        QUrl::toPercentEncoding(secret, "/") + "\">a</text:a><text:a xlink:href=\"file://" +
        QUrl::toPercentEncoding(secret, "/") + "#frag\">b</text:a><text:a xlink:href=\"file://" +
        QUrl::toPercentEncoding(attachment, "/") + "\">c</text:a></office:document-content>";
    ReadBudget budget;
    const QByteArray rewritten = relinked(content, beside, budget);
    // Each search includes the end of the attribute and the link's text, which ties it to one
    // link: "a" without the fragment, "b" with it.
    EXPECT_TRUE(rewritten.contains("xlink:href=\"../secret.txt\">a")) << rewritten.toStdString();
    EXPECT_TRUE(rewritten.contains("xlink:href=\"../sub/../secret.txt#frag\">b"))
        << rewritten.toStdString();
    // Link "c" keeps its absolute address, as its file has no entry in the map.
    EXPECT_TRUE(rewritten.contains("xlink:href=\"file://" +
                                   QUrl::toPercentEncoding(attachment, "/") + "\">c"))
        << rewritten.toStdString();
}
