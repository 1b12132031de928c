#include "CraftedFiles.h"

#include "PackageFiles.h"

#include <QtEndian>
#include <zlib.h>

namespace tallowmere::test {

namespace {

constexpr qint64 SectorSize = 512;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 Free = 0xFFFFFFFF;

const QString Loops = QStringLiteral("The file's internal tables loop: it is damaged.");
const QString TooLarge = QStringLiteral("The file's internal tables ask for far more than a "
                                        "presentation holds: it is damaged.");

void set16(QByteArray& bytes, qint64 at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void set32(QByteArray& bytes, qint64 at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Sector n of a compound file with 512-byte sectors starts here.
qint64 sectorAt(quint32 sector)
{
    return (qint64(sector) + 1) * SectorSize;
}

// A version 3 compound file header, the allocation table in the given sectors, the directory
// from the given sector, no mini stream, and this many sectors after the header (all zero).
QByteArray compoundSkeleton(int sectors, const QList<quint32>& tableSectors, quint32 directory)
{
    QByteArray file(SectorSize * (sectors + 1), '\0');
    file.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    set16(file, 0x18, 0x3E);
    set16(file, 0x1A, 3);
    set16(file, 0x1C, 0xFFFE);
    set16(file, 0x1E, 9);
    set16(file, 0x20, 6);
    set32(file, 0x2C, static_cast<quint32>(tableSectors.size()));
    set32(file, 0x30, directory);
    set32(file, 0x38, 4096);
    set32(file, 0x3C, EndOfChain);
    set32(file, 0x44, EndOfChain);
    for (int i = 0; i < 109; ++i)
        set32(file, 0x4C + i * 4, i < tableSectors.size() ? tableSectors[i] : Free);
    return file;
}

// The file as its own reader first saw it: 1,536 bytes, an allocation table that claims to be
// larger than the file, a chain of further table sectors that points at itself, and a directory
// chain that loops.
QByteArray selfPointingTables()
{
    QByteArray file = compoundSkeleton(2, {0}, 1);
    set32(file, 0x2C, 0x00FFFFFF); // table sectors
    set32(file, 0x44, 1);          // the further table sectors start at sector 1...
    set32(file, 0x48, 1);
    for (qint64 i = 0; i < SectorSize / 4; ++i)
        set32(file, sectorAt(1) + i * 4, 1); // ...which names itself, and next itself
    set32(file, sectorAt(0), 0xFFFFFFFD);
    set32(file, sectorAt(0) + 4, 1); // directory sector 1 is followed by itself
    return file;
}

// Enough table sectors that the chain of further ones is needed, and that chain loops.
QByteArray loopingTableChain()
{
    constexpr int Sectors = 300;
    QList<quint32> table;
    for (quint32 i = 0; i < 240; ++i)
        table.append(i);
    QByteArray file = compoundSkeleton(Sectors, table.mid(0, 109), 0);
    set32(file, 0x2C, 240);
    set32(file, 0x44, 250);
    set32(file, 0x48, 2);
    for (qint64 i = 0; i < SectorSize / 4 - 1; ++i)
        set32(file, sectorAt(250) + i * 4, quint32(109 + i));
    set32(file, sectorAt(250) + SectorSize - 4, 250); // the next is itself
    return file;
}

// A directory chain that comes back to its first sector.
QByteArray loopingDirectory()
{
    QByteArray file = compoundSkeleton(4, {0}, 1);
    set32(file, sectorAt(0), 0xFFFFFFFD);
    set32(file, sectorAt(0) + 4, 2);
    set32(file, sectorAt(0) + 8, 1);
    return file;
}

// A real-looking deck whose "PowerPoint Document" stream (in the mini stream) chains back on
// itself.
QByteArray loopingMiniStream()
{
    QByteArray records(300, '\0');
    QByteArray file = compoundFile(QList<std::pair<QString, QByteArray>>{
        {QStringLiteral("PowerPoint Document"), records},
        {QStringLiteral("Current User"), QByteArray(40, '\0')}});
    // The mini allocation table is the sector after the directory (one sector for three
    // entries): the stream's second mini sector leads back to its first.
    const qint64 table = sectorAt(2);
    set32(file, table + 4, 0);
    return file;
}

QByteArray hugeSectorShift()
{
    QByteArray file = compoundFile(QStringList{QStringLiteral("PowerPoint Document")});
    set16(file, 0x1E, 0xFFFF);
    return file;
}

// A zip archive of 8 KB whose end record declares a central directory of 3 GiB.
QByteArray hugeDirectory()
{
    QByteArray file = fakeDeck();
    file.append(8192 - file.size() - 22, '\0');
    QByteArray end("PK\x05\x06", 4);
    end.append(6, '\0');
    end.append("\x01\x00", 2);
    QByteArray numbers(10, '\0');
    set32(numbers, 0, 0xC0000000u); // the directory's size
    set32(numbers, 4, 0x10);        // and where it starts
    end += numbers;
    return file + end;
}

// Deflated, as a zip member holds it.
QByteArray deflated(const QByteArray& bytes)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, uLong(bytes.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A zip archive whose members are deflated.
QByteArray deflatedArchive(const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    QByteArray archive;
    QByteArray directory;
    const char* last = nullptr;
    QByteArray packed;
    quint32 crc = 0;
    for (const auto& [name, data] : entries) {
        // Members that share their content are packed once.
        if (data.constData() != last) {
            last = data.constData();
            packed = deflated(data);
            crc = static_cast<quint32>(
                ::crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        }
        QByteArray local(30, '\0');
        set32(local, 0, 0x04034b50);
        set16(local, 4, 20);
        set16(local, 8, Z_DEFLATED);
        set32(local, 14, crc);
        set32(local, 18, static_cast<quint32>(packed.size()));
        set32(local, 22, static_cast<quint32>(data.size()));
        set16(local, 26, static_cast<quint16>(name.size()));
        QByteArray central(46, '\0');
        set32(central, 0, 0x02014b50);
        set16(central, 4, 20);
        set16(central, 6, 20);
        set16(central, 10, Z_DEFLATED);
        set32(central, 16, crc);
        set32(central, 20, static_cast<quint32>(packed.size()));
        set32(central, 24, static_cast<quint32>(data.size()));
        set16(central, 28, static_cast<quint16>(name.size()));
        set32(central, 42, static_cast<quint32>(archive.size()));
        archive += local + name + packed;
        directory += central + name;
    }
    QByteArray end(22, '\0');
    set32(end, 0, 0x06054b50);
    set16(end, 8, static_cast<quint16>(entries.size()));
    set16(end, 10, static_cast<quint16>(entries.size()));
    set32(end, 12, static_cast<quint32>(directory.size()));
    set32(end, 16, static_cast<quint32>(archive.size()));
    return archive + directory + end;
}

// Eight slides no presentation part names, each unpacking to 64 MiB.
QByteArray orphanSlides()
{
    QList<std::pair<QByteArray, QByteArray>> entries = {
        {"[Content_Types].xml", "<Types/>"},
        {"ppt/presentation.xml", "<p:presentation/>"},
    };
    const QByteArray slide = "<p:sld>" + QByteArray((qint64(64) << 20) - 16, ' ') + "</p:sld>";
    for (int i = 2; i < 10; ++i)
        entries.append({"ppt/slides/slide" + QByteArray::number(i) + ".xml", slide});
    return deflatedArchive(entries);
}

// 576 KB of a slide's XML that made a pattern match over font elements take minutes.
QByteArray slowFonts()
{
    QByteArray slide = "<p:sld xmlns:a=\"a\" xmlns:p=\"p\">";
    while (slide.size() < 576 * 1024)
        slide += "<a:latin x=\"1\" ";
    return zipArchive({{"[Content_Types].xml", "<Types/>"},
                       {"ppt/presentation.xml", "<p:presentation/>"},
                       {"ppt/slides/slide1.xml", slide}});
}

} // namespace

QList<CraftedFile> craftedFiles()
{
    return {
        {QStringLiteral("self-pointing-tables.ppt"), selfPointingTables(), {}, {}},
        {QStringLiteral("looping-table-chain.ppt"), loopingTableChain(), Loops, {}},
        {QStringLiteral("looping-directory.ppt"), loopingDirectory(), Loops, {}},
        {QStringLiteral("looping-mini-stream.ppt"), loopingMiniStream(), {}, Loops},
        {QStringLiteral("huge-sector-shift.ppt"), hugeSectorShift(), {}, {}},
        {QStringLiteral("huge-directory.pptx"), hugeDirectory(), {}, {}},
        {QStringLiteral("orphan-slides.pptx"), orphanSlides(), {}, TooLarge},
        {QStringLiteral("slow-fonts.pptx"), slowFonts(), {}, {}},
    };
}

QByteArray resultWithManyReferences()
{
    QList<std::pair<QByteArray, QByteArray>> objects;
    for (int i = 0; i < 400; ++i)
        objects.append({"Object " + QByteArray::number(i), QByteArray("not an object")});
    QByteArray content = "<office:document-content><office:body><office:presentation>";
    for (int i = 0; content.size() < 1024 * 1024; ++i)
        content += "<draw:object-ole xlink:href=\"./Object " + QByteArray::number(i % 400) +
                   "\"/><draw:plugin xlink:href=\"Missing " + QByteArray::number(i) + "\"/>";
    content += "</office:presentation></office:body></office:document-content>";
    return presentationPackage("application/vnd.oasis.opendocument.presentation", {}, content,
                               objects);
}

} // namespace tallowmere::test

namespace tallowmere::test::growing {

namespace {

// A deck of one slide whose shape tree is given, its relationships too.
QByteArray deckWithSlide(const QByteArray& slideIds, const QByteArray& shapes,
                         const QList<std::pair<QByteArray, QByteArray>>& more = {},
                         const QByteArray& slideRelationships = "<Relationships/>")
{
    QList<std::pair<QByteArray, QByteArray>> entries = {
        {"[Content_Types].xml", "<Types/>"},
        {"ppt/presentation.xml", "<p:presentation xmlns:p=\"p\" "
                                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                 "relationships\"><p:sldIdLst>" +
                                     slideIds + "</p:sldIdLst></p:presentation>"},
        {"ppt/_rels/presentation.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Target=\"slides/slide1.xml\"/>"
         "</Relationships>"},
        {"ppt/slides/slide1.xml", "<p:sld xmlns:p=\"p\" xmlns:a=\"a\" "
                                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                  "relationships\"><p:cSld><p:spTree>" +
                                      shapes + "</p:spTree></p:cSld></p:sld>"},
        {"ppt/slides/_rels/slide1.xml.rels", slideRelationships},
    };
    return deflatedArchive(entries + more);
}

QByteArray paragraphs(int count, const QByteArray& word)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "<a:p><a:r><a:t>" + word + ' ' + QByteArray::number(i) + "</a:t></a:r></a:p>";
    return text;
}

QByteArray textShape(const QByteArray& paragraphsXml)
{
    return "<p:sp><p:txBody>" + paragraphsXml + "</p:txBody></p:sp>";
}

const QByteArray OneSlide = "<p:sldId id=\"256\" r:id=\"rId1\"/>";

} // namespace

QByteArray ampersandText(int scale)
{
    return deckWithSlide(OneSlide,
                         textShape("<a:p><a:r><a:t>" + QByteArray(qint64(16 << 10) * scale, '&') +
                                   "</a:t></a:r></a:p>"));
}

BinaryDeck fieldMarks(int scale)
{
    const int marks = 1000 * scale;
    QList<quint32> places;
    places.reserve(marks);
    for (int i = 0; i < marks; ++i)
        places.append(quint32(2 * i));
    BinaryDeck deck;
    deck.slides = {{{binary_shape::text(QString(2 * marks, QLatin1Char('x')), places)}, {}}};
    return deck;
}

BinaryDeck sharedOutlineText(int scale)
{
    QStringList lines;
    for (int i = 0; i < 50 * scale; ++i)
        lines.append(QStringLiteral("Line %1 of the outline").arg(i));
    BinarySlide slide;
    slide.outline = {lines.join(QLatin1Char('\r'))};
    for (int i = 0; i < 20 * scale; ++i)
        slide.shapes.append(binary_shape::placeholder(2, 0));
    BinaryDeck deck;
    deck.slides = {slide};
    return deck;
}

QByteArray repeatedSlide(int scale)
{
    QByteArray ids;
    for (int i = 0; i < 100 * scale; ++i)
        ids += OneSlide;
    return deckWithSlide(ids, textShape(paragraphs(5 * scale, "Slide text")));
}

QByteArray repeatedDiagram(int scale)
{
    QByteArray frames;
    for (int i = 0; i < 100 * scale; ++i)
        frames += "<p:graphicFrame><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats."
                  "org/drawingml/2006/diagram\"><dgm:relIds r:dm=\"rId2\"/></a:graphicData>"
                  "</a:graphic></p:graphicFrame>";
    QByteArray points;
    for (int i = 0; i < 5 * scale; ++i)
        points += "<dgm:pt><dgm:t><a:p><a:r><a:t>Node " + QByteArray::number(i) +
                  "</a:t></a:r></a:p></dgm:t></dgm:pt>";
    return deckWithSlide(
        OneSlide, frames,
        {{"ppt/diagrams/data1.xml",
          "<dgm:dataModel><dgm:ptLst>" + points + "</dgm:ptLst></dgm:dataModel>"}},
        "<Relationships><Relationship Id=\"rId2\" Target=\"../diagrams/data1.xml\"/>"
        "</Relationships>");
}

QByteArray manyFonts(int scale)
{
    QByteArray runs;
    for (int i = 0; i < 20000 * scale; ++i)
        runs += "<a:r><a:rPr><a:latin typeface=\"Crafted Face " + QByteArray::number(i) +
                "\"/></a:rPr><a:t>x</a:t></a:r>";
    return deckWithSlide(OneSlide, textShape("<a:p>" + runs + "</a:p>"));
}

QByteArray resultRecordingAmpersands(int scale)
{
    const QByteArray meta =
        "<office:document-meta><office:meta><meta:user-defined meta:name=\"TallowmereSource\">" +
        QByteArray(qint64(1 << 20) * scale, '&') +
        "</meta:user-defined></office:meta></office:document-meta>";
    return presentationPackage("application/vnd.oasis.opendocument.presentation", meta);
}

} // namespace tallowmere::test::growing
