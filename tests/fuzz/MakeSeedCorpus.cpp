// Writes the fuzz targets' seed corpus into a folder: the files of the given folders (the
// repository's decks, the inputs that once broke a reader, the crafted reports), the packages and
// compound files the tests make, and the crafted files.
#include "BinaryDecks.h"
#include "CraftedFiles.h"
#include "PackageFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cstdio>

using namespace tallowmere;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_seed_corpus FOLDER [SEED-FOLDER...]\n");
        return 2;
    }
    QDir out(QFile::decodeName(argv[1]));
    out.removeRecursively();
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    int written = 0;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        test::writeFile(out.filePath(QStringLiteral("%1-%2").arg(written++).arg(name)), bytes);
    };
    for (int i = 2; i < argc; ++i)
        for (QDirIterator it(QFile::decodeName(argv[i]), QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString path = it.next();
            if (!path.endsWith(QLatin1String(".md")))
                write(QFileInfo(path).fileName(), test::readFile(path));
        }
    for (const test::CraftedFile& crafted : test::craftedFiles())
        write(crafted.name, crafted.bytes);
    write(QStringLiteral("result.odp"), test::resultWithManyReferences());
    write(QStringLiteral("meta.odp"),
          test::presentationPackage(
              "application/vnd.oasis.opendocument.presentation",
              test::metaWithCustomProperties({{QStringLiteral("Source"), QStringLiteral("a")}})));
    write(QStringLiteral("formula.odp"),
          test::presentationPackage(
              "application/vnd.oasis.opendocument.presentation", {},
              "<office:document-content><draw:page><draw:frame><draw:object xlink:href=\"./Object "
              "1\"/></draw:frame></draw:page></office:document-content>",
              {{"META-INF/manifest.xml",
                "<manifest:manifest><manifest:file-entry manifest:full-path=\"Object 1/\" "
                "manifest:media-type=\"application/vnd.oasis.opendocument.formula\"/>"
                "</manifest:manifest>"},
               {"Object 1/content.xml", "<math><mi>E</mi><mo>=</mo><mn>2</mn></math>"}}));
    write(QStringLiteral("deck.pptx"), test::fakeDeck());
    write(QStringLiteral("streams.ppt"),
          test::compoundFile(QList<std::pair<QString, QByteArray>>{
              {QStringLiteral("PowerPoint Document"), QByteArray(300, '\x0F')},
              {QStringLiteral("Current User"), QByteArray(40, '\0')}}));
    write(QStringLiteral("dual.ppt"),
          test::compoundFile(QList<std::pair<QString, QByteArray>>{
              {QStringLiteral("PP97_DUALSTORAGE/PowerPoint Document"), QByteArray(300, '\x0F')},
              {QStringLiteral("PowerPoint Document"), QByteArray(100, '\x0F')}}));
    // An embedded object: its type's name in a code page and in Unicode, and the code page.
    write(QStringLiteral("object.bin"),
          test::embeddedObject("\xC4\xEE\xEA Word", 1251, QStringLiteral("Word")));
    namespace shape = test::binary_shape;
    test::BinaryDeck slides;
    slides.savedBefore = {{{shape::text(QStringLiteral("Draft"))}, {}}};
    slides.slides = {{{shape::placeholder(1, 0), shape::text(QStringLiteral("Page *"), {5}),
                       shape::group({shape::picture(), shape::object(7)}),
                       shape::group({shape::text(QStringLiteral("Cell"))}, true)},
                      {QStringLiteral("Title")}}};
    slides.outsideObjects = test::pptContainer(0x0FCC, test::outsideObjectAtom(0, 7, 4));
    write(QStringLiteral("slides.ppt"), slides.file());
    // Linked objects and the files they name, in a storage written as it is and in a compressed
    // one.
    test::BinaryDeck links;
    links.slides = {{{shape::object(8), shape::object(9)}, {}}};
    links.outsideObjects = test::pptContainer(0x0FCE, test::outsideObjectAtom(1, 8, 0, 40)) +
                           test::pptContainer(0x0FCE, test::outsideObjectAtom(1, 9, 0, 41));
    const QByteArray linkStorage = test::objectStorageHolding(test::oleStream(
        test::fileMoniker("a.xls"), test::fileMoniker("C:\\a.xls", QStringLiteral("C:\\a.xls"))));
    links.storages = {{40, test::objectStorageRecord(linkStorage, false)},
                      {41, test::objectStorageRecord(linkStorage)}};
    write(QStringLiteral("links.ppt"), links.file());
    // Files that repeat what a look acts on, small; the PowerPoint 97 ones as their document
    // streams (the compound file target walks an input that is no compound file as records).
    namespace growing = test::growing;
    write(QStringLiteral("ampersands.pptx"), growing::ampersandText(1));
    write(QStringLiteral("repeated-slide.pptx"), growing::repeatedSlide(1));
    write(QStringLiteral("repeated-diagram.pptx"), growing::repeatedDiagram(1));
    write(QStringLiteral("many-fonts.pptx"), growing::manyFonts(1));
    write(QStringLiteral("recorded-ampersands.odp"), growing::resultRecordingAmpersands(1));
    write(QStringLiteral("field-marks.records"), growing::fieldMarks(1).documentStream());
    write(QStringLiteral("shared-outline.records"), growing::sharedOutlineText(1).documentStream());
    std::printf("%d seeds in %s\n", written, argv[1]);
    return 0;
}
