#include "OfficeDecks.h"

#include "Failure.h"
#include "OfficeSuite.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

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
                      const QString& filterName)
{
    auto desktop =
        office.createServiceManager()->createInstance(QStringLiteral("com.sun.star.frame.Desktop"));
    auto document =
        desktop->loadComponentFromURL(fileUrl(source), QStringLiteral("_blank"), 0,
                                      {MakePropertyValue(QStringLiteral("Hidden"), true)});
    if (!document)
        throw Failure(QStringLiteral("the office opened nothing from ") + source);
    document->storeToURL(fileUrl(target),
                         {MakePropertyValue(QStringLiteral("FilterName"), filterName)});
    document->close(false);
}

void makeDeck(OfficeSuite& office, const QString& target, const QString& filterName, int slides)
{
    QTemporaryDir scratch;
    const QString flat = scratch.filePath(QStringLiteral("deck.fodp"));
    writeFlatPresentation(flat, slides);
    exportWithOffice(office, flat, target, filterName);
}

int countSlides(OfficeSuite& office, const QString& presentation)
{
    QTemporaryDir scratch;
    const QString flat = scratch.filePath(QStringLiteral("count.fodp"));
    exportWithOffice(office, presentation, flat, QString::fromLatin1(FlatOdpFilter));
    QFile file(flat);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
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
    const auto size = qFromLittleEndian<quint32>(head.constData() + 18);
    const auto nameLength = qFromLittleEndian<quint16>(head.constData() + 26);
    const auto extraLength = qFromLittleEndian<quint16>(head.constData() + 28);
    if (method != 0 || file.read(nameLength) != "mimetype")
        return {};
    file.skip(extraLength);
    return file.read(size);
}

} // namespace tallowmere::test
