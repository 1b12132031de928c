// The content receipt of a deck and of its result, counted by the same rules from small decks
// and results the tests make, and the losses their comparison shows.
#include "ContentReceipt.h"

#include "BinaryDeckReceipt.h"
#include "BinaryDecks.h"
#include "DeckSurvey.h"
#include "FileBytes.h"
#include "PackageFiles.h"
#include "ResultContent.h"
#include "XmlParts.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

// Begins with a space, so it can follow an element's name directly, as in "<p:sld" + Namespaces.
const QByteArray Namespaces =
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main")"
    R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")";

// Paragraph texts go in as they are, so they must already be valid XML. An empty list gives a
// shape with a text body and no paragraph, which counts as a shape but adds no line. The
// placeholder element, when given, goes where PowerPoint keeps it, in p:nvPr.
QByteArray textShape(const QList<QByteArray>& paragraphs, const QByteArray& placeholder = {})
{
    QByteArray body;
    for (const QByteArray& paragraph : paragraphs)
        body += "<a:p><a:r><a:t>" + paragraph + "</a:t></a:r></a:p>";
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"s\"/><p:cNvSpPr/><p:nvPr>" + placeholder +
           "</p:nvPr></p:nvSpPr><p:txBody><a:bodyPr/>" + body + "</p:txBody></p:sp>";
}

// The uri says what the frame holds, so the same frame serves as chart, diagram, table or embedded
// object. The data is what stands inside, such as a table's rows or a diagram's relationship.
QByteArray graphicFrame(const QByteArray& uri, const QByteArray& data = {})
{
    return "<p:graphicFrame><a:graphic><a:graphicData uri=\"" + uri + "\">" + data +
           "</a:graphicData></a:graphic></p:graphicFrame>";
}

const QByteArray ChartUri = "http://schemas.openxmlformats.org/drawingml/2006/chart";
const QByteArray DiagramUri = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
const QByteArray TableUri = "http://schemas.openxmlformats.org/drawingml/2006/table";

QByteArray slide(const QByteArray& shapes)
{
    return "<p:sld" + Namespaces + "><p:cSld><p:spTree>" + shapes + "</p:spTree></p:cSld></p:sld>";
}

// An Office Open XML deck of these slides; a slide's diagram data goes in as
// ppt/diagrams/dataN.xml, related to it as "rIdDm". Other parts (masters, layouts) go in as
// they are.
QByteArray deck(const QList<QByteArray>& slides, const QList<QByteArray>& diagramData = {},
                const QList<std::pair<QByteArray, QByteArray>>& others = {})
{
    QByteArray ids, relationships;
    QList<std::pair<QByteArray, QByteArray>> parts;
    // The first slide gets id 256, the lowest the format allows, relationship rId1 and the part
    // slide1.xml. The list of ids and the relationships must agree on the rId, as the slides are
    // found and ordered through it.
    for (qsizetype index = 0; index < slides.size(); ++index) {
        const QByteArray number = QByteArray::number(index + 1);
        ids +=
            "<p:sldId id=\"" + QByteArray::number(256 + index) + "\" r:id=\"rId" + number + "\"/>";
        relationships +=
            "<Relationship Id=\"rId" + number + "\" Target=\"slides/slide" + number + ".xml\"/>";
        // The slides come before the presentation part, as in many packages.
        parts.append({"ppt/slides/slide" + number + ".xml", slides[index]});
        // The list of diagram data may be shorter than the slides, and an empty entry means no
        // diagram. {{}, data} therefore gives a diagram to the second slide alone. The target
        // starts with "../" because it is relative to ppt/slides.
        if (index < diagramData.size() && !diagramData[index].isEmpty()) {
            parts.append({"ppt/slides/_rels/slide" + number + ".xml.rels",
                          "<Relationships><Relationship Id=\"rIdDm\" "
                          "Target=\"../diagrams/data" +
                              number + ".xml\"/></Relationships>"});
            parts.append({"ppt/diagrams/data" + number + ".xml", diagramData[index]});
        }
    }
    parts.append({"ppt/presentation.xml", "<p:presentation" + Namespaces + "><p:sldIdLst>" + ids +
                                              "</p:sldIdLst></p:presentation>"});
    parts.append({"ppt/_rels/presentation.xml.rels",
                  "<Relationships>" + relationships + "</Relationships>"});
    return test::zipArchive(parts + others);
}

QByteArray diagramData(const QList<QByteArray>& nodeTexts)
{
    // The first point is the diagram's root and has no text. Each node is followed by a connection
    // point whose text, "not shown", must not turn up among the slide's lines; PowerPoint does not
    // draw it as a node.
    QByteArray points = "<dgm:pt modelId=\"0\" type=\"doc\"/>";
    for (const QByteArray& text : nodeTexts)
        points += "<dgm:pt modelId=\"1\"><dgm:t><a:bodyPr/><a:p><a:r><a:t>" + text +
                  "</a:t></a:r></a:p></dgm:t></dgm:pt><dgm:pt modelId=\"9\" type=\"parTrans\">"
                  "<dgm:t><a:p><a:r><a:t>not shown</a:t></a:r></a:p></dgm:t></dgm:pt>";
    return "<dgm:dataModel xmlns:dgm=\"d\" xmlns:a=\"a\"><dgm:ptLst>" + points +
           "</dgm:ptLst></dgm:dataModel>";
}

// A result's content.xml with these pages' drawings.
QByteArray resultContent(const QList<QByteArray>& pages)
{
    QByteArray body;
    // Every page gets speaker notes with a text of their own. Their frame and their line must stay
    // out of the slide's counts, which the exact comparisons in the tests would show.
    for (const QByteArray& page : pages)
        body += "<draw:page draw:name=\"p\">" + page +
                "<presentation:notes><draw:frame><draw:text-box><text:p>a note</text:p>"
                "</draw:text-box></draw:frame></presentation:notes></draw:page>";
    return "<office:document-content><office:body><office:presentation>" + body +
           "</office:presentation></office:body></office:document-content>";
}

// Paragraphs go in as markup, so a test can put a span or a page-number field inside one. An empty
// list makes an empty text box: a shape without a line.
QByteArray textFrame(const QList<QByteArray>& paragraphs)
{
    QByteArray body;
    for (const QByteArray& paragraph : paragraphs)
        body += "<text:p>" + paragraph + "</text:p>";
    return "<draw:frame><draw:text-box>" + body + "</draw:text-box></draw:frame>";
}

// The media type is what makes "Object 1" a chart; the frame that shows it says nothing of the
// kind. The equation test gives the same path the type of a formula instead.
const QByteArray Manifest =
    "<manifest:manifest><manifest:file-entry manifest:full-path=\"Object 1/\" "
    "manifest:media-type=\"application/vnd.oasis.opendocument.chart\"/></manifest:manifest>";

// An object's frame also holds a replacement picture of it. The frame has to count as one chart
// and no picture.
const QByteArray ChartFrame =
    "<draw:frame><draw:object xlink:href=\"./Object 1\"/>"
    "<draw:image xlink:href=\"./ObjectReplacements/Object 1\"/></draw:frame>";
// The same frame with the picture alone. Putting it in place of ChartFrame plays a chart that
// arrived as a plain picture.
const QByteArray PictureFrame =
    "<draw:frame><draw:image xlink:href=\"Pictures/a.png\"/></draw:frame>";

// The readers take a descriptor and a size, so the bytes are written to a real file first. Each
// call starts a budget of its own, and no test can use up another's. The file is gone when this
// returns, so a look must return results that do not need it.
template <class Look> auto lookInto(const QByteArray& bytes, Look look)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("file"));
    test::writeFile(path, bytes);
    return withRegularFile(path, [&](int descriptor, qint64 size) {
        ReadBudget budget;
        return look(descriptor, size, budget);
    });
}

// The whole survey, for tests that also want the deck's warnings; deckReceipt() keeps the receipt
// alone.
DeckSurvey deckLook(const QByteArray& bytes)
{
    return lookInto(bytes, [](int descriptor, qint64 size, ReadBudget& budget) {
        return surveyDeck(descriptor, size, budget);
    });
}

ContentReceipt deckReceipt(const QByteArray& bytes)
{
    const DeckSurvey look = deckLook(bytes);
    // EXPECT and not ASSERT, as ASSERT can only be used in a function that returns nothing.
    // Without a receipt the caller gets an empty one, so its check of the slide count fails
    // instead of the test crashing.
    EXPECT_TRUE(look.receipt.has_value());
    return look.receipt.value_or(ContentReceipt{});
}

// A result of these pages; with master pages of these drawings (in styles.xml) when given.
ContentReceipt resultReceiptOf(const QList<QByteArray>& pages,
                               const QList<QByteArray>& masterPages = {})
{
    QByteArray masters;
    // The notes of each master page hold an embedded object that is not the master's content.
    // Counted, it could pass for an object that was kept and hide the loss of a real one.
    for (const QByteArray& master : masterPages)
        masters += "<style:master-page style:name=\"m\">" + master +
                   "<presentation:notes><draw:frame><draw:object-ole/></draw:frame>"
                   "</presentation:notes></style:master-page>";
    // styles.xml is written even without master pages; its list of them is then empty.
    const QByteArray styles = "<office:document-styles><office:master-styles>" + masters +
                              "</office:master-styles></office:document-styles>";
    const QByteArray package = test::presentationPackage(
        "application/vnd.oasis.opendocument.presentation", {}, resultContent(pages),
        {{"META-INF/manifest.xml", Manifest}, {"styles.xml", styles}});
    return lookInto(package,
                    [](int descriptor, qint64 size, ReadBudget& budget) {
                        return readResultContent(descriptor, size, {}, std::nullopt, budget);
                    })
        .receipt;
}

// The deck the loss cases start from: a slide with a group of three shapes, one with a SmartArt
// diagram, and one with a chart, a table and a slide-number placeholder.
QByteArray threeSlideDeck()
{
    // The group has three shapes but three lines from only two of them: North and South, East, and
    // a shape without text. With the title the slide comes to four shapes and four lines.
    const QByteArray group = "<p:grpSp>" + textShape({"North", "South"}) + textShape({"East"}) +
                             textShape({}) + "</p:grpSp>";
    // "rIdDm" is the name deck() gives the relationship to the diagram's data. The diagram is on
    // the second slide, so the list of data begins with an empty entry.
    return deck(
        {slide(textShape({"Regions"}) + group),
         slide(textShape({"Plan"}) + graphicFrame(DiagramUri, "<dgm:relIds xmlns:dgm=\"d\" "
                                                              "r:dm=\"rIdDm\"/>")),
         slide(graphicFrame(ChartUri) +
               graphicFrame(TableUri, "<a:tbl><a:tr><a:tc><a:txBody><a:p><a:r><a:t>Cell"
                                      "</a:t></a:r></a:p></a:txBody></a:tc></a:tr></a:tbl>") +
               textShape({"7"}, "<p:ph type=\"sldNum\"/>"))},
        {{}, diagramData({"Step one", "Step two"})});
}

// The result that keeps all of it, as the office writes it.
QList<QByteArray> threeSlideResult()
{
    // A diagram arrives as a group of text frames, and a line may be cut up by spans: "Step two"
    // must still read as one line. The third page has no slide number, since that belongs to the
    // master and its absence is no loss.
    return {textFrame({"Regions"}) + "<draw:g>" + textFrame({"North", "South"}) +
                textFrame({"East"}) + "<draw:custom-shape/></draw:g>",
            textFrame({"Plan"}) + "<draw:g>" + textFrame({"Step one"}) +
                textFrame({"Step <text:span>two</text:span>"}) + "</draw:g>",
            ChartFrame +
                "<draw:frame><table:table><table:table-row><table:table-cell><text:p>Cell</text:p>"
                "</table:table-cell></table:table-row></table:table></draw:frame>"};
}

// The strings are UTF-8, so escapes such as "\xCE\xB3" stand for one character. Lists of warning
// kinds are written with it as well.
QStringList linesOf(std::initializer_list<const char*> lines)
{
    QStringList list;
    for (const char* line : lines)
        list.append(QString::fromUtf8(line));
    return list;
}

// Keeps order and repeats, so comparing with an exact list also proves that no further warning was
// given.
QStringList kindsOf(const QList<MigrationWarning>& warnings)
{
    QStringList kinds;
    for (const MigrationWarning& warning : warnings)
        kinds.append(warning.kind);
    return kinds;
}

// A PowerPoint 97 deck: a title, a text with a slide number, a footer and a picture (and an
// empty picture frame) on the first slide; a group of three shapes, a table, a chart and a
// document object on the second.
test::BinaryDeck binaryDeck()
{
    namespace shape = test::binary_shape;
    test::BinaryDeck deck;
    // The 5 is the place of the "*" in "Page *", counted from 0, where the slide number is shown.
    // The placeholders hold no text themselves: title and footer are in the slide's own list of
    // texts. The "\r" in "North\rSouth" divides two paragraphs, so that shape gives two lines.
    deck.slides = {{{shape::placeholder(1, 0), shape::text(QStringLiteral("Page *"), {5}),
                     shape::placeholder(9, 1), shape::picture(), shape::picture(false)},
                    {QStringLiteral("Quarterly plan"), QStringLiteral("Confidential")}},
                   {{shape::group({shape::text(QStringLiteral("North\rSouth")),
                                   shape::text(QStringLiteral("East")), shape::picture()}),
                     shape::group({shape::text(QStringLiteral("Cell"))}, true), shape::object(7),
                     shape::object(8)},
                    {}}};
    // The 7 and 8 are the numbers by which the shapes on the second slide refer to these records.
    // The first is counted as a chart because of its last value, the second as an ordinary
    // embedded object.
    deck.outsideObjects = test::pptContainer(0x0FCC, test::outsideObjectAtom(0, 7, 4)) +
                          test::pptContainer(0x0FCC, test::outsideObjectAtom(0, 8));
    return deck;
}

// Its result as the office writes it: the slide number a field, the footer a field of the
// master page.
QList<QByteArray> binaryDeckResult()
{
    // The "1" inside the page-number field is no part of the line, which reads "Page" as in the
    // deck. The footer is on no page here, and that must not be taken for a loss.
    return {textFrame({"Quarterly plan"}) +
                textFrame({"Page <text:page-number>1</text:page-number>"}) + PictureFrame,
            "<draw:g>" + textFrame({"North", "South"}) + textFrame({"East"}) + PictureFrame +
                "</draw:g><draw:frame><table:table><table:table-row><table:table-cell>"
                "<text:p>Cell</text:p></table:table-cell></table:table-row></table:table>"
                "</draw:frame>" +
                ChartFrame +
                "<draw:frame><draw:object-ole xlink:href=\"./Object 2\"/></draw:frame>"};
}

} // namespace

TEST(ContentReceipt, APowerPoint97DeckIsCountedSlideBySlide)
{
    const ContentReceipt receipt = deckReceipt(binaryDeck().file());
    // ASSERT, because the lines below index into the list and would read past its end if a slide
    // were absent.
    ASSERT_EQ(receipt.slides.size(), 2);
    const SlideReceipt& first = receipt.slides[0];
    // The footer becomes a field of the master page and the empty frame is left out.
    EXPECT_EQ(first.shapes, 3);
    EXPECT_EQ(first.pictures, 1);
    EXPECT_EQ(first.lines, linesOf({"Quarterly plan", "Page"}));
    const SlideReceipt& second = receipt.slides[1];
    // The group's two texts and its picture, the table, the chart and the document object make
    // six. The table counts once and its cell is no shape of its own, though the cell's text is a
    // line.
    EXPECT_EQ(second.shapes, 6);
    EXPECT_EQ(second.lines, linesOf({"North", "South", "East", "Cell"}));
    // The table is built as a group too, but only the real group is a part. A part's lines are
    // also among the slide's lines, so the two lists overlap.
    ASSERT_EQ(second.parts.size(), 1);
    EXPECT_EQ(second.parts[0].shapes, 3);
    EXPECT_EQ(second.parts[0].lines, linesOf({"North", "South", "East"}));
    EXPECT_EQ(std::tuple(second.pictures, second.tables, second.charts, second.objects),
              std::tuple(1, 1, 1, 1));
}

TEST(ContentReceipt, AnEquationIsAShapeWithTextAndNoObject)
{
    // In a PowerPoint 97 deck an equation is an object that says it holds one; the office makes
    // it a formula of its own.
    test::BinaryDeck deck;
    // Object 7 is marked as an equation, object 8 is an ordinary one. Both are shapes, which makes
    // two, but only one of them is an object.
    deck.slides = {{{test::binary_shape::object(7), test::binary_shape::object(8)}, {}}};
    deck.outsideObjects = test::pptContainer(0x0FCC, test::outsideObjectAtom(0, 7, 6)) +
                          test::pptContainer(0x0FCC, test::outsideObjectAtom(0, 8));
    const SlideReceipt slide = deckReceipt(deck.file()).slides.value(0);
    EXPECT_EQ(std::tuple(slide.shapes, slide.objects), std::tuple(2, 1));

    // In a result a formula's text is a line of its slide; one that did not arrive is missing.
    const QByteArray formula = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics>"
                               "<mrow><mi>E</mi><mo>=</mo><mi>m</mi><msup><mrow><mo>(</mo>"
                               "<mi>c</mi><mo>)</mo></mrow><mn>2</mn></msup></mrow><annotation "
                               "encoding=\"StarMath 5.0\">E = m (c)^2</annotation></semantics>"
                               "</math>";
    // Builds its own package, as resultReceiptOf() declares "Object 1" a chart and here it has to
    // be a formula.
    const auto result = [&](const QByteArray& page) {
        const QByteArray package = test::presentationPackage(
            "application/vnd.oasis.opendocument.presentation", {}, resultContent({page}),
            {{"META-INF/manifest.xml",
              "<manifest:manifest><manifest:file-entry manifest:full-path=\"Object 1/\" "
              "manifest:media-type=\"application/vnd.oasis.opendocument.formula\"/>"
              "</manifest:manifest>"},
             {"Object 1/content.xml", formula}});
        return lookInto(package,
                        [](int descriptor, qint64 size, ReadBudget& budget) {
                            return readResultContent(descriptor, size, {}, std::nullopt, budget);
                        })
            .receipt;
    };
    const ContentReceipt arrived =
        result("<draw:frame><draw:object xlink:href=\"./Object 1\"/></draw:frame>");
    ASSERT_EQ(arrived.slides.size(), 1);
    // The letters and digits of the formula in their order; "=" and the brackets fall away. The
    // annotation repeats the formula in another notation and must not add a second text.
    EXPECT_EQ(arrived.slides[0].lines, linesOf({"Emc2"}));
    EXPECT_EQ(std::tuple(arrived.slides[0].shapes, arrived.slides[0].objects), std::tuple(1, 0));

    // A source receipt made by hand with another spelling of the formula. formulaText() has to
    // bring "E=m c2" to the same "Emc2", so spaces, signs and brackets that differ between deck
    // and result are no loss.
    ContentReceipt source;
    source.slides = {SlideReceipt{}};
    source.slides[0].shapes = 1;
    source.slides[0].lines = QStringList{formulaText(QStringLiteral("E=m c2"))};
    EXPECT_TRUE(receiptLosses(source, arrived).isEmpty());
    // The package still contains the formula, but the page shows a picture in its place. What
    // counts is what the page refers to, so the line is reported.
    EXPECT_EQ(kindsOf(receiptLosses(source, result(PictureFrame))), linesOf({"text-missing"}));
}

TEST(ContentReceipt, ALinkedObjectThatArrivedAsAPictureIsWarnedOfByItsOwnWarningOnly)
{
    // A slide with an embedded and a linked object, in a PowerPoint 97 deck and in a .pptx.
    test::BinaryDeck old;
    old.slides = {{{test::binary_shape::object(7), test::binary_shape::object(8)}, {}}};
    // The kind of container tells the two apart: object 7 is embedded, object 8 is linked.
    old.outsideObjects = test::pptContainer(0x0FCC, test::outsideObjectAtom(0, 7)) +
                         test::pptContainer(0x0FCE, test::outsideObjectAtom(1, 8));
    // In a .pptx the element inside p:oleObj makes the difference, p:embed or p:link.
    const auto ole = [](const QByteArray& inside) {
        return "<p:graphicFrame><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats."
               "org/presentationml/2006/ole\"><p:oleObj progId=\"Excel.Sheet.12\">" +
               inside + "</p:oleObj></a:graphicData></a:graphic></p:graphicFrame>";
    };
    const QByteArray open =
        deck({slide(ole("<p:embed/>") + ole("<p:link updateAutomatic=\"1\"/>"))});
    const QList<QByteArray> bothPictures = {PictureFrame + PictureFrame};
    for (const QByteArray& source : {old.file(), open}) {
        const ContentReceipt receipt = deckReceipt(source);
        ASSERT_EQ(receipt.slides.size(), 1);
        // A linked object is counted among the objects and again as linked, so the embedded ones
        // are the difference: 2 - 1 = 1.
        EXPECT_EQ(std::tuple(receipt.slides[0].objects, receipt.slides[0].linked),
                  std::tuple(2, 1));
        const QList<MigrationWarning> losses =
            receiptLosses(receipt, resultReceiptOf(bothPictures));
        // Two objects became two pictures, yet the warning speaks of one. The linked object is
        // subtracted, or the user would be told of it twice.
        ASSERT_EQ(kindsOf(losses), linesOf({"objects-as-pictures"}));
        EXPECT_TRUE(losses[0].text.startsWith(QStringLiteral("1 embedded object arrived")))
            << losses[0].text.toStdString();
    }
}

TEST(ContentReceipt, APowerPoint97DeckSavedQuicklyIsCountedAsItsNewestEditLeftIt)
{
    test::BinaryDeck deck;
    // The file still holds both slides of the first save. The newest edit replaced "Draft" and
    // dropped "Appendix", so a count of all slide records in the stream would find too much.
    deck.savedBefore = {{{test::binary_shape::text(QStringLiteral("Draft"))}, {}},
                        {{test::binary_shape::text(QStringLiteral("Appendix"))}, {}}};
    deck.slides = {{{test::binary_shape::text(QStringLiteral("Final"))}, {}}};
    const ContentReceipt receipt = deckReceipt(deck.file());
    ASSERT_EQ(receipt.slides.size(), 1);
    EXPECT_EQ(receipt.slides[0].lines, linesOf({"Final"}));
}

TEST(ContentReceipt, APowerPoint97DecksLossesAreWarnedWithTheirSlides)
{
    const ContentReceipt source = deckReceipt(binaryDeck().file());
    // The unchanged result gives no warning, which proves that the warnings further down come from
    // the two changes made there.
    EXPECT_TRUE(receiptLosses(source, resultReceiptOf(binaryDeckResult())).isEmpty());

    // The group's text gone (its picture stayed) and the chart a picture.
    QList<QByteArray> lossy = binaryDeckResult();
    // The texts to replace are built by the same helpers as the result, so they match exactly. If
    // they ever stopped matching, nothing would be replaced and the check of the kinds would fail.
    lossy[1]
        .replace(textFrame({"North", "South"}) + textFrame({"East"}), "")
        .replace(ChartFrame, PictureFrame);
    const QList<MigrationWarning> losses = receiptLosses(source, resultReceiptOf(lossy));
    // One picture left of the group does not save it: with all three of its lines gone it is
    // reported whole. The lines are not reported a second time as lost text.
    ASSERT_EQ(kindsOf(losses), linesOf({"content-missing", "objects-as-pictures"}));
    EXPECT_TRUE(losses[0].text.contains(
        QStringLiteral("slide 2: a group of 3 shapes with 3 lines of text")))
        << losses[0].text.toStdString();
    EXPECT_EQ(losses[1].slides, QList<int>{2});
    EXPECT_TRUE(losses[1].text.startsWith(QStringLiteral("1 chart arrived as plain pictures")))
        << losses[1].text.toStdString();
}

TEST(ContentReceipt, APowerPoint95DeckWithANewerCopyIsCountedByTheCopyAndSaidToBeOld)
{
    // Saved for PowerPoint 95 and 97 at once: the old deck at the root, where the newer one's
    // streams come first in the directory; the newer one in a storage of its own.
    const test::BinaryDeck newer = binaryDeck();
    // The old deck's streams are filler that holds no slides, so the two slides found can only
    // come from the storage of the newer deck. The old user stream is a length of 8 followed by
    // the eight characters of "someone!".
    const QByteArray dual = test::compoundFile(QList<std::pair<QString, QByteArray>>{
        {QStringLiteral("PP97_DUALSTORAGE/PowerPoint Document"), newer.documentStream()},
        {QStringLiteral("PP97_DUALSTORAGE/Current User"), newer.currentUser()},
        {QStringLiteral("PowerPoint Document"), QByteArray(300, '\x0F')},
        {QStringLiteral("Current User"), test::littleEndian32(8) + "someone!"}});
    const DeckSurvey look = deckLook(dual);
    ASSERT_TRUE(look.receipt.has_value());
    EXPECT_EQ(look.receipt->slides.size(), 2);
    EXPECT_EQ(look.receipt->slides[0].lines, linesOf({"Quarterly plan", "Page"}));
    // The slides are read from the newer copy, but the warning of the old format must still be
    // given.
    EXPECT_EQ(kindsOf(look.warnings), linesOf({"old-format"}));
}

TEST(ContentReceipt, APowerPoint97DeckWhoseEditsCannotBeFollowedHasNoReceipt)
{
    const test::BinaryDeck deck = binaryDeck();
    const QByteArray stream = deck.documentStream();
    const QByteArray user = deck.currentUser();
    // The newest edit is the last record of the stream, 36 bytes: a header of 8 and a body of 28.
    // The places changed below are counted from the body, hence the "+ 8" in front of each.
    const qsizetype newestEdit = stream.size() - 36;
    QByteArray encrypted = user;
    // Bytes 12 to 15 of the user stream hold the mark that tells an encrypted deck from a plain
    // one.
    encrypted.replace(12, 4, test::littleEndian32(0xF3D1C4DF));
    QByteArray lost = user;
    // Bytes 16 to 19 say where the newest edit begins. The stream's size is the first place behind
    // its end, so no record can be there.
    lost.replace(16, 4, test::littleEndian32(quint32(stream.size())));
    QByteArray misplaced = stream;
    // At byte 12 of its body the edit names the place of its directory of records. Byte 3 lies
    // inside the first record's header, so no directory starts there.
    misplaced.replace(newestEdit + 8 + 12, 4, test::littleEndian32(3));
    const struct
    {
        const char* what;
        QByteArray stream;
        QByteArray user;
    } cases[] = {{"an encrypted deck", stream, encrypted},
                 {"an edit past the end", stream, lost},
                 {"places that are no directory", misplaced, user},
                 {"a cut current user", stream, user.first(18)}};
    // Called on the streams directly, without a compound file around them. These cases must end
    // without a receipt and without an exception; the loop below is the one that throws. The cut
    // user stream has 18 bytes, so the place of the newest edit, bytes 16 to 19, is only half
    // there.
    for (const auto& test : cases) {
        ReadBudget budget;
        EXPECT_FALSE(binaryDeckReceipt(test.stream, test.user, budget).has_value()) << test.what;
    }
    // An edit that names itself as the one before it loops: the deck is damaged.
    QByteArray looping = stream;
    // At byte 8 of its body an edit names the edit before it. Pointing it at itself makes a chain
    // that would be followed forever if visited places were not noticed.
    looping.replace(newestEdit + 8 + 8, 4, test::littleEndian32(quint32(newestEdit)));
    ReadBudget budget;
    // Caught by hand because the reason is checked too, not just the type. Returning normally is a
    // failure as well, even without a receipt.
    try {
        binaryDeckReceipt(looping, user, budget);
        ADD_FAILURE() << "a looping chain of edits was followed";
    } catch (const LookEnded& ended) {
        EXPECT_EQ(ended.why(), LookEnd::Loop);
    }
}

TEST(ContentReceipt, ADeckIsCountedSlideBySlide)
{
    const ContentReceipt receipt = deckReceipt(threeSlideDeck());
    ASSERT_EQ(receipt.slides.size(), 3);
    const SlideReceipt& first = receipt.slides[0];
    EXPECT_EQ(first.shapes, 4); // the group's three and the title
    // The lines come in the order of the slide's shapes, with those of the group in their place
    // among them.
    EXPECT_EQ(first.lines, (linesOf({"Regions", "North", "South", "East"})));
    ASSERT_EQ(first.parts.size(), 1);
    EXPECT_EQ(first.parts[0].shapes, 3);
    // The diagram's nodes, not its connections.
    EXPECT_EQ(receipt.slides[1].lines, (linesOf({"Plan", "Step one", "Step two"})));
    // A diagram is a part of its slide like a group, so its loss can be reported as a whole. Its
    // kind lets the warning call it a SmartArt diagram.
    ASSERT_EQ(receipt.slides[1].parts.size(), 1);
    EXPECT_EQ(receipt.slides[1].parts[0].kind, SlideReceipt::Part::Kind::SmartArt);
    EXPECT_EQ(receipt.slides[1].diagrams, 1);
    // The deck's warning of its diagrams says where they are.
    const QList<MigrationWarning> warnings = deckLook(threeSlideDeck()).warnings;
    // The same deck looked at again for its warnings; deckReceipt() gives back the receipt alone.
    ASSERT_EQ(kindsOf(warnings), linesOf({"smartart"}));
    EXPECT_EQ(warnings[0].slides, QList<int>{2});
    // The slide number becomes a field of the master: not counted.
    const SlideReceipt& third = receipt.slides[2];
    EXPECT_EQ(third.shapes, 2);
    EXPECT_EQ(third.charts, 1);
    EXPECT_EQ(third.tables, 1);
    // A table's cell text counts as a line of the slide, while the "7" of the slide number does
    // not.
    EXPECT_EQ(third.lines, linesOf({"Cell"}));
}

TEST(ContentReceipt, SlidesAreFoundWhateverPrefixesThePartsDeclare)
{
    // The presentation's list names its slides with a prefix of its own for relationships, and
    // "r" stands for another namespace there.
    const QByteArray presentation =
        "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
        " xmlns:rel=\"" +
        RelationshipsNamespace.toByteArray() +
        "\" xmlns:r=\"urn:not-relationships\"><p:sldIdLst><p:sldId id=\"256\" rel:id=\"rId1\"/>"
        "<p:sldId id=\"257\" rel:id=\"rId2\"/><p:sldId id=\"258\" r:id=\"rId1\"/>"
        "</p:sldIdLst></p:presentation>";
    const ContentReceipt receipt = deckReceipt(test::zipArchive(
        {{"ppt/slides/slide1.xml", slide(textShape({"One"}))},
         {"ppt/slides/slide2.xml", slide(textShape({"Two"}))},
         {"ppt/presentation.xml", presentation},
         {"ppt/_rels/presentation.xml.rels",
          "<Relationships><Relationship Id=\"rId1\" Target=\"slides/slide1.xml\"/>"
          "<Relationship Id=\"rId2\" Target=\"slides/slide2.xml\"/></Relationships>"}}));
    // The third entry has its r:id in a namespace that is not the one for relationships, so it
    // names no slide. Matching by the prefix "r" would find that one and miss the two real ones.
    ASSERT_EQ(receipt.slides.size(), 2);
    EXPECT_EQ(receipt.slides[1].lines, linesOf({"Two"}));
}

TEST(ContentReceipt, WhatIsWrittenTwiceForOldReadersIsCountedOnceAndMediaIsNoPicture)
{
    // A sound is written as a picture element with an audio file in its properties. It has to
    // count as media, or its icon would be taken for a picture.
    const QByteArray pictureWithSound =
        "<p:pic><p:nvPicPr><p:nvPr><a:audioFile r:link=\"rId2\"/></p:nvPr></p:nvPicPr></p:pic>";
    // Choice and Fallback hold the same shape for newer and older readers, and just one of the two
    // may count. The three spaces in the Choice text are read as one, so both spellings give the
    // same line.
    const ContentReceipt receipt = deckReceipt(deck({slide(
        "<mc:AlternateContent><mc:Choice Requires=\"p14\">" + textShape({"Twice   written"}) +
        "</mc:Choice><mc:Fallback>" + textShape({"Twice written"}) +
        "</mc:Fallback></mc:AlternateContent><p:pic/>" + pictureWithSound)}));
    ASSERT_EQ(receipt.slides.size(), 1);
    EXPECT_EQ(receipt.slides[0].lines, linesOf({"Twice written"}));
    // The text shape, the plain picture and the sound are three shapes; only the second of them is
    // a picture.
    EXPECT_EQ(receipt.slides[0].shapes, 3);
    EXPECT_EQ(receipt.slides[0].pictures, 1);
    EXPECT_EQ(receipt.slides[0].media, 1);
}

TEST(ContentReceipt, AResultIsCountedByTheSameRulesAndAMatchingOneIsWarnedOfNothing)
{
    const ContentReceipt source = deckReceipt(threeSlideDeck());
    const ContentReceipt result = resultReceiptOf(threeSlideResult());
    ASSERT_EQ(result.slides.size(), 3);
    EXPECT_EQ(result.slides[2].charts, 1);
    EXPECT_EQ(result.slides[2].pictures, 0); // the chart's stand-in picture is the chart's
    EXPECT_EQ(result.slides[2].tables, 1);
    // The lines are sorted before they are compared, since the office may write a slide's shapes
    // in another order. What has to agree is which lines there are and how often.
    for (qsizetype slide = 0; slide < 3; ++slide) {
        QStringList sourceLines = source.slides[slide].lines,
                    resultLines = result.slides[slide].lines;
        sourceLines.sort();
        resultLines.sort();
        EXPECT_EQ(sourceLines, resultLines) << "slide " << slide + 1;
    }
    EXPECT_TRUE(receiptLosses(source, result).isEmpty());
}

TEST(ContentReceipt, EachLossIsWarnedWithItsSlides)
{
    const ContentReceipt source = deckReceipt(threeSlideDeck());
    // The text in "says" has to appear somewhere in the warning, while the kind and the slides
    // must match exactly.
    struct Case
    {
        const char* what;
        QList<QByteArray> result;
        const char* kind;
        QList<int> slides;
        const char* says;
    };
    // Each case changes one thing in a result that gives no warning, so exactly one warning may
    // follow.
    QList<QByteArray> groupGone = threeSlideResult();
    groupGone[0] = textFrame({"Regions"});
    QList<QByteArray> diagramEmpty = threeSlideResult();
    // The diagram's group is still there with a shape in it, but without its text. An empty group
    // must not pass for a diagram that arrived.
    diagramEmpty[1] = textFrame({"Plan"}) + "<draw:g><draw:custom-shape/></draw:g>";
    QList<QByteArray> lineGone = threeSlideResult();
    // The group is dissolved and East's frame is empty. Two of the group's three lines are still
    // on the page, so the group is not reported as gone; the one lost line of the slide's four is
    // reported by itself.
    lineGone[0] = textFrame({"Regions"}) + textFrame({"North", "South"}) + textFrame({});
    QList<QByteArray> chartAsPicture = threeSlideResult();
    chartAsPicture[2].replace(ChartFrame, PictureFrame);
    const Case cases[] = {
        {"a group gone",
         groupGone,
         "content-missing",
         {1},
         "slide 1: a group of 3 shapes with 3 lines of text"},
        {"a diagram's text gone",
         diagramEmpty,
         "content-missing",
         {2},
         "slide 2: a SmartArt diagram with 2 lines of SmartArt text"},
        {"a line gone", lineGone, "text-missing", {1}, "slide 1: 1 of 4 lines (“East”)"},
        {"a chart as a picture",
         chartAsPicture,
         "objects-as-pictures",
         {3},
         "1 chart arrived as plain pictures (slide 3)"},
        {"a slide gone",
         threeSlideResult().first(2),
         "content-missing",
         {3},
         "The result has 2 of the deck's 3 slides."},
    };
    for (const Case& test : cases) {
        // With the third page cut off, its chart, table and line are gone too. They must not be
        // warned of again beside the absent slide, which the count of one below makes sure of.
        const QList<MigrationWarning> losses = receiptLosses(source, resultReceiptOf(test.result));
        ASSERT_EQ(losses.size(), 1) << test.what;
        EXPECT_EQ(losses[0].kind, QString::fromUtf8(test.kind)) << test.what;
        EXPECT_EQ(losses[0].slides, test.slides) << test.what;
        EXPECT_TRUE(losses[0].text.contains(QString::fromUtf8(test.says)))
            << test.what << ": " << losses[0].text.toStdString();
    }
}

TEST(ContentReceipt, ObjectsOnMastersAndLayoutsThatArrivedAsPicturesAreWarnedWithTheirPlaces)
{
    // An embedded object on the master (beside its title placeholder) and a chart on layout 3.
    const QByteArray master =
        "<p:sldMaster" + Namespaces + "><p:cSld><p:spTree>" +
        textShape({"Click to edit the title"}, "<p:ph type=\"title\"/>") +
        graphicFrame("http://schemas.openxmlformats.org/presentationml/2006/ole") +
        "</p:spTree></p:cSld></p:sldMaster>";
    // A chart on a layout, written under the number 3 to show that the warning takes its number
    // from the part's name and not from a count.
    const QByteArray layout = "<p:sldLayout" + Namespaces + "><p:cSld><p:spTree>" +
                              graphicFrame(ChartUri) + "</p:spTree></p:cSld></p:sldLayout>";
    const ContentReceipt source =
        deckReceipt(deck({slide(textShape({"Plain"}))}, {},
                         {{"ppt/slideMasters/slideMaster1.xml", master},
                          {"ppt/slideLayouts/slideLayout3.xml", layout},
                          {"ppt/slideLayouts/slideLayout1.xml", slide({})}}));
    // The master comes first, then the layouts by number, although layout 3 stands before layout 1
    // in the package. Layout 1 is empty and is listed all the same.
    ASSERT_EQ(source.masters.size(), 3);
    EXPECT_EQ(source.masters[0].name, QStringLiteral("master 1"));
    EXPECT_EQ(source.masters[0].content.objects, 1);
    EXPECT_EQ(source.masters[2].name, QStringLiteral("layout 3"));
    EXPECT_EQ(source.masters[2].content.charts, 1);

    const QList<QByteArray> page = {textFrame({"Plain"})};
    const QByteArray object = "<draw:frame><draw:object-ole xlink:href=\"./Object 2\"/>"
                              "</draw:frame>";
    // In the kept case a single master page holds both objects while the source had them on two
    // parts, so kinds are compared over all master pages together. A result without master pages
    // gives nothing to compare and no warning.
    const struct
    {
        const char* what;
        QList<QByteArray> masterPages;
        const char* says; // nothing: no warning
    } cases[] = {
        // The office's master pages (one for each layout used) show pictures in their place.
        {"as pictures",
         {PictureFrame + PictureFrame, PictureFrame},
         "1 chart and 1 embedded object arrived as plain pictures (master 1, layout 3)"},
        {"kept", {object + ChartFrame + PictureFrame}, nullptr},
        {"no master pages", {}, nullptr},
    };
    for (const auto& test : cases) {
        const ContentReceipt result = resultReceiptOf(page, test.masterPages);
        EXPECT_EQ(result.masters.size(), test.masterPages.size()) << test.what;
        const QList<MigrationWarning> losses = receiptLosses(source, result);
        // No warning is expected here, and losses[0] would not exist, so the rest of the loop is
        // skipped.
        if (test.says == nullptr) {
            EXPECT_TRUE(losses.isEmpty()) << test.what;
            continue;
        }
        ASSERT_EQ(losses.size(), 1) << test.what;
        EXPECT_EQ(losses[0].kind, QStringLiteral("objects-as-pictures"));
        // Masters and layouts have no slide number. Their places are named in the text of the
        // warning instead, and the list of slides stays empty.
        EXPECT_TRUE(losses[0].slides.isEmpty());
        EXPECT_TRUE(losses[0].text.startsWith(QString::fromUtf8(test.says)))
            << losses[0].text.toStdString();
    }
}

// A paragraph's runs as PowerPoint writes them: each an a:r with its properties, if any.
QByteArray runs(const QList<std::pair<QByteArray, QByteArray>>& properties_text)
{
    QByteArray paragraph;
    // A run without properties is written without an a:rPr element, as plain text has none.
    for (const auto& [properties, text] : properties_text)
        paragraph += "<a:r>" + (properties.isEmpty() ? "" : "<a:rPr>" + properties + "</a:rPr>") +
                     "<a:t>" + text + "</a:t></a:r>";
    return paragraph;
}

TEST(ContentReceipt, SymbolFontTextReadsAsTheSymbolsItShowsAndArrivesAsTheOfficeStoresIt)
{
    // "IFN-g" with its "g" in Symbol (γ), a Wingdings check mark kept at its private-use place,
    // "a-helix" with its "a" in Symbol (α), and plain text.
    QByteArray paragraphs;
    // The font may be named as the latin or as the symbol font of a run, and "symbol" in small
    // letters must be recognised too. The check mark is stored as U+F0FC, which is the font's
    // character 0xFC moved up by 0xF000.
    for (const QByteArray& paragraph :
         {runs({{{}, "IFN-"}, {"<a:latin typeface=\"Symbol\"/>", "g"}}),
          runs({{"<a:sym typeface=\"Wingdings\"/>", "\xEF\x83\xBC"}, {{}, " Done"}}),
          runs({{"<a:latin typeface=\"symbol\"/>", "a"}, {{}, "-helix"}}), runs({{{}, "Gone"}})})
        paragraphs += "<a:p>" + paragraph + "</a:p>";
    const ContentReceipt source = deckReceipt(
        deck({slide("<p:sp><p:txBody><a:bodyPr/>" + paragraphs + "</p:txBody></p:sp>")}));
    ASSERT_EQ(source.slides.size(), 1);
    // The receipt holds what the reader of the slide sees: "g" in Symbol is γ, 0xFC in Wingdings
    // is ✔, and "a" in Symbol is α. Text outside those runs is unchanged.
    EXPECT_EQ(source.slides[0].lines,
              linesOf({"IFN-\xCE\xB3", "\xE2\x9C\x94 Done", "\xCE\xB1-helix", "Gone"}));

    struct Case
    {
        const char* what;
        QList<QByteArray> lines;
        const char* lost; // the lines quoted as lost, or nothing
    };
    // One symbol may arrive in three forms, and none of them is a loss: the "g" as U+F067, which
    // is 0xF000 plus its code 0x67, as the letter "g", or as γ. The last case stores U+F064, the
    // "d" of the font and so δ, which matches no form of γ. A lost line is quoted as it was shown,
    // with its symbol.
    const Case cases[] = {
        {"as the office stores them",
         {"IFN-\xEF\x81\xA7", "\xEF\x83\xBC Done", "\xEF\x81\xA1-helix", "Gone"},
         nullptr},
        {"as written", {"IFN-g", "\xC3\xBC Done", "a-helix", "Gone"}, nullptr},
        {"as shown", {"IFN-\xCE\xB3", "\xE2\x9C\x94 Done", "\xCE\xB1-helix", "Gone"}, nullptr},
        {"a plain line lost",
         {"IFN-\xEF\x81\xA7", "\xEF\x83\xBC Done", "\xEF\x81\xA1-helix"},
         "\xE2\x80\x9CGone\xE2\x80\x9D"},
        {"a symbol line lost",
         {"IFN-\xEF\x81\xA7", "\xEF\x83\xBC Done", "Gone"},
         "\xE2\x80\x9C\xCE\xB1-helix\xE2\x80\x9D"},
        {"another symbol",
         {"IFN-\xEF\x81\xA4", "\xEF\x83\xBC Done", "\xEF\x81\xA1-helix", "Gone"},
         "\xE2\x80\x9CIFN-\xCE\xB3\xE2\x80\x9D"},
    };
    // The lines arrive in one text frame although the deck has them as paragraphs of one shape
    // too, so the cases differ in their text alone.
    for (const Case& c : cases) {
        const QList<MigrationWarning> losses =
            receiptLosses(source, resultReceiptOf({textFrame(c.lines)}));
        if (c.lost == nullptr) {
            EXPECT_TRUE(losses.isEmpty()) << c.what;
            continue;
        }
        ASSERT_EQ(losses.size(), 1) << c.what;
        EXPECT_TRUE(losses[0].text.contains(QString::fromUtf8(c.lost)))
            << c.what << ": " << losses[0].text.toStdString();
    }
}

TEST(ContentReceipt, PowerPoint97SymbolFontRunsReadAsTheSymbolsTheyShow)
{
    // The font table names Symbol second; "IFN-g" has its "g" in it, "≥75" keeps its symbol at
    // the private-use place with Symbol as the font of its symbols, and a text without a style
    // reads as written.
    namespace shape = test::binary_shape;
    test::BinaryDeck deck;
    // The style runs name fonts by their place in this table, counted from 0: 0 is Arial and 1 is
    // Symbol.
    deck.fonts = {QStringLiteral("Arial"), QStringLiteral("Symbol")};
    deck.slides = {
        {{shape::text(QStringLiteral("IFN-g"), {}, test::textStyle({{4, 0, {}}, {1, 1, {}}})),
          shape::text(QStringLiteral(u"\uF0B375 years"), {},
                      test::textStyle({{1, {}, 1}, {8, 0, {}}})),
          shape::text(QStringLiteral("plain g"))},
         {}}};
    const ContentReceipt source = deckReceipt(deck.file());
    ASSERT_EQ(source.slides.size(), 1);
    // The literal is split after "\xA5" because a \x escape takes in as many hex digits as follow,
    // and "75" would become part of it.
    EXPECT_EQ(source.slides[0].lines, linesOf({"IFN-\xCE\xB3",
                                               "\xE2\x89\xA5"
                                               "75 years",
                                               "plain g"}));
    // The office stores both symbols at private-use places: U+F067 for the "g" that the deck wrote
    // as a letter, and U+F0B3 for the sign that was there already.
    const ContentReceipt result = resultReceiptOf({textFrame({"IFN-\xEF\x81\xA7"}) +
                                                   textFrame({"\xEF\x82\xB3"
                                                              "75 years"}) +
                                                   textFrame({"plain g"})});
    EXPECT_TRUE(receiptLosses(source, result).isEmpty());
}

TEST(ContentReceipt, ADeckWithoutSlidesIsSaid)
{
    const ContentReceipt source = deckReceipt(deck({}));
    EXPECT_TRUE(source.slides.isEmpty());
    // The result has an empty page while the deck has no slide. The one warning says so, and the
    // differing number of pages must not bring a second.
    EXPECT_EQ(kindsOf(receiptLosses(source, resultReceiptOf({{}}))), linesOf({"no-slides"}));
}

TEST(ContentReceipt, TheReportCarriesTotalsAndEachSlidesCounts)
{
    const QJsonObject json = receiptJson(deckReceipt(threeSlideDeck()));
    EXPECT_EQ(json.value(QLatin1String("slides")).toInt(), 3);
    // Four lines on the first slide, three on the second and one on the third make 8. Lines inside
    // the group and the diagram are not added again for their parts.
    EXPECT_EQ(json.value(QLatin1String("text-lines")).toInt(), 8);
    EXPECT_EQ(json.value(QLatin1String("charts")).toInt(), 1);
    EXPECT_EQ(json.value(QLatin1String("per-slide")).toArray().size(), 3);
    EXPECT_EQ(json.value(QLatin1String("per-slide"))
                  .toArray()[2]
                  .toObject()
                  .value(QLatin1String("tables"))
                  .toInt(),
              1);
    // A count of zero is left out of a slide's object, so whoever reads the report must take an
    // absent name as none.
    EXPECT_FALSE(json.value(QLatin1String("per-slide"))
                     .toArray()[2]
                     .toObject()
                     .contains(QLatin1String("media")));
}
