/*
 * Makes and inspects presentations for tests, partly through the office and partly by handling the
 * file bytes directly. A deck starts as hand-written flat XML that the office converts to the
 * wanted format, and slides are counted by converting back to flat XML and counting page elements.
 * Pictures are added by unpacking a .pptx, editing its parts and packing it again.
 */
#include "OfficeDecks.h"

#include "Failure.h"
#include "OfficeSuite.h"
#include "PackageFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <zlib.h>

namespace tallowmere::test {

void writeFlatPresentation(const QString& path, int slides)
{
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
        " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
        " xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\""
        " office:version=\"1.2\""
        " office:mimetype=\"application/vnd.oasis.opendocument.presentation\">\n"
        " <office:body><office:presentation>\n";
    // The first arg replaces both %1 markers and the second fills %2, so slide 2 of 3 is named
    // "Slide 2" and reads "Slide 2 of 3".
    for (int slide = 1; slide <= slides; ++slide)
        xml += QStringLiteral("  <draw:page draw:name=\"Slide %1\"><draw:frame svg:x=\"2cm\" "
                              "svg:y=\"2cm\" svg:width=\"20cm\" svg:height=\"3cm\"><draw:text-box>"
                              "<text:p>Slide %1 of %2</text:p><text:p>• point</text:p>"
                              "</draw:text-box></draw:frame></draw:page>\n")
                   .arg(slide)
                   .arg(slides)
                   .toUtf8();
    xml += " </office:presentation></office:body>\n</office:document>\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        throw Failure(QStringLiteral("cannot write ") + path);
}

void exportWithOffice(OfficeSuite& office, const QString& source, const QString& target,
                      const QString& filterName, const QString& password)
{
    auto desktop =
        office.createServiceManager()->createInstance(QStringLiteral("com.sun.star.frame.Desktop"));
    auto document =
        desktop->loadComponentFromURL(fileUrl(source), QStringLiteral("_blank"), 0,
                                      {MakePropertyValue(QStringLiteral("Hidden"), true)});
    if (!document)
        throw Failure(QStringLiteral("the office opened nothing from ") + source);
    QList<PropertyValue> arguments = {MakePropertyValue(QStringLiteral("FilterName"), filterName)};
    if (!password.isEmpty())
        arguments.append(MakePropertyValue(QStringLiteral("Password"), password));
    document->storeToURL(fileUrl(target), arguments);
    document->close(false);
}

void makeDeck(OfficeSuite& office, const QString& target, const QString& filterName, int slides)
{
    // The folder and the flat file in it are deleted when this returns, by which time the export
    // has finished.
    QTemporaryDir scratch;
    const QString flat = scratch.filePath(QStringLiteral("deck.fodp"));
    writeFlatPresentation(flat, slides);
    exportWithOffice(office, flat, target, filterName);
}

// The picture in the slide and the entry in the slide's relationships are tied by the id rIdTest,
// so both have to change together. An empty png selects the linked form. The package is rewritten
// in place.
void addPictureToDeck(const QString& pptx, const QString& target, const QByteArray& png)
{
    QFile file(pptx);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("cannot read ") + pptx);
    QList<std::pair<QByteArray, QByteArray>> entries = unzip(file.readAll());
    file.close();
    const bool linked = png.isEmpty();
    // The relative target counts from ppt/slides, so ../media leads to ppt/media/test-picture.png,
    // the entry added below. A linked URL is escaped because a bare & would break the XML
    // attribute.
    const QByteArray relationship =
        "<Relationship Id=\"rIdTest\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
        "2006/relationships/image\" Target=\"" +
        (linked ? target.toHtmlEscaped().toUtf8() + "\" TargetMode=\"External\"/>"
                : QByteArray("../media/test-picture.png\"/>"));
    const QByteArray picture =
        "<p:pic><p:nvPicPr><p:cNvPr id=\"99\" name=\"Test picture\"/><p:cNvPicPr/><p:nvPr/>"
        "</p:nvPicPr><p:blipFill><a:blip " +
        QByteArray(linked ? "r:link" : "r:embed") +
        "=\"rIdTest\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm>"
        "<a:off x=\"914400\" y=\"914400\"/><a:ext cx=\"1828800\" cy=\"1828800\"/></a:xfrm>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
    bool hasRelationships = false;
    for (auto& [name, data] : entries) {
        if (name == "ppt/slides/slide1.xml") {
            // Inserted before the closing tag, the picture becomes the last shape of the tree and
            // so is drawn on top.
            data.replace("</p:spTree>", picture + "</p:spTree>");
            // The picture uses the r: prefix, which has to be declared for the slide's XML to be
            // valid.
            if (!data.contains("xmlns:r="))
                data.replace("<p:sld ", "<p:sld xmlns:r=\"http://schemas.openxmlformats.org/"
                                        "officeDocument/2006/relationships\" ");
        } else if (name == "ppt/slides/_rels/slide1.xml.rels") {
            data.replace("</Relationships>", relationship + "</Relationships>");
            hasRelationships = true;
        } else if (name == "[Content_Types].xml" && !data.contains("Extension=\"png\"")) {
            data.replace("<Default ",
                         "<Default Extension=\"png\" ContentType=\"image/png\"/><Default ");
        }
    }
    // A slide without a relationships part needs one made, or rIdTest would point nowhere.
    if (!hasRelationships)
        entries.append({"ppt/slides/_rels/slide1.xml.rels",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\""
                        "http://schemas.openxmlformats.org/package/2006/relationships\">" +
                            relationship + "</Relationships>"});
    if (!linked)
        entries.append({"ppt/media/test-picture.png", png});
    writeFile(pptx, zipArchive(entries));
}

QByteArray largePng(int width, int height, const std::function<quint8(int x, int y)>& shade)
{
    // A chunk is length, type, data and checksum. The length counts the data alone, whereas the
    // checksum also covers the type; the empty IEND thus has length 0 and a checksum over its four
    // type bytes.
    auto chunk = [](const QByteArray& type, const QByteArray& data) {
        QByteArray out(4, Qt::Uninitialized);
        qToBigEndian(static_cast<quint32>(data.size()), out.data());
        out += type + data;
        const QByteArray checked = type + data;
        char crc[4];
        qToBigEndian(
            static_cast<quint32>(::crc32(0, reinterpret_cast<const Bytef*>(checked.constData()),
                                         static_cast<uInt>(checked.size()))),
            crc);
        return out + QByteArray(crc, 4);
    };
    QByteArray header(13, '\0');
    qToBigEndian(static_cast<quint32>(width), header.data());
    qToBigEndian(static_cast<quint32>(height), header.data() + 4);
    header[8] = 8; // bits per channel
    header[9] = 2; // RGB
    // A row starts with a filter byte, left at 0 for no filter, then has three bytes per pixel: a
    // width of 4 gives 13 bytes. One row is reused throughout, so without a shade it stays black.
    QByteArray row(1 + 3 * qsizetype(width), '\0');
    QByteArray packed;
    z_stream stream{};
    deflateInit(&stream, 9);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    // The extra pass at y == height supplies no input and only tells deflate to finish, which
    // flushes what it still holds.
    for (int y = 0; y <= height; ++y) {
        for (int x = 0; shade && y < height && x < width; ++x)
            std::fill_n(row.begin() + 1 + 3 * x, 3, char(shade(x, y)));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        stream.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
        // A completely filled buffer may mean that more output is waiting, so deflate runs again
        // until it leaves room.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, y < height ? Z_NO_FLUSH : Z_FINISH);
            packed.append(buffer.constData(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) +
           chunk("IEND", {});
}

int countSlides(OfficeSuite& office, const QString& presentation)
{
    QTemporaryDir scratch;
    const QString flat = scratch.filePath(QStringLiteral("count.fodp"));
    exportWithOffice(office, presentation, flat, QString::fromLatin1(FlatOdpFilter));
    QFile file(flat);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The space after the name keeps longer element names, such as draw:page-thumbnail, out of the
    // count.
    return static_cast<int>(file.readAll().count("<draw:page "));
}

QByteArray packageMimetype(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The first local header of a zip: signature, ..., method at 8, sizes at 18 and 22,
    // name length at 26, extra length at 28, then the name and the (stored) data.
    const QByteArray head = file.read(30);
    if (head.size() < 30 || !head.startsWith("PK\x03\x04"))
        return {};
    const auto method = qFromLittleEndian<quint16>(head.constData() + 8);
    // This is the packed size, which is sure to equal the content's size only for a stored entry;
    // hence the check for method 0 below.
    const auto size = qFromLittleEndian<quint32>(head.constData() + 18);
    const auto nameLength = qFromLittleEndian<quint16>(head.constData() + 26);
    const auto extraLength = qFromLittleEndian<quint16>(head.constData() + 28);
    // Reading the name also moves the file on to the extra field, so the order of these reads
    // matters. With the 8-byte name and no extra field the content begins at byte 38.
    if (method != 0 || file.read(nameLength) != "mimetype")
        return {};
    file.skip(extraLength);
    return file.read(size);
}

} // namespace tallowmere::test
