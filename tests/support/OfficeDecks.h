#pragma once

#include <QString>
#include <functional>

namespace tallowmere {
class OfficeSuite;
}

namespace tallowmere::test {

inline constexpr const char* PptxFilter = "Impress MS PowerPoint 2007 XML";
inline constexpr const char* PptFilter = "MS PowerPoint 97";
inline constexpr const char* FlatOdpFilter = "OpenDocument Presentation Flat XML";

// Writes a flat-XML presentation with the given number of titled slides.
void writeFlatPresentation(const QString& path, int slides);
// Has the office turn one file into another with the named export filter.
// With a password, the target is encrypted with it.
void exportWithOffice(OfficeSuite& office, const QString& source, const QString& target,
                      const QString& filterName, const QString& password = {});
// A deck of the given slide count in the format the target's filter names.
void makeDeck(OfficeSuite& office, const QString& target, const QString& filterName, int slides);
// Puts a picture on the first slide of a .pptx that the office made: embedded (the bytes given,
// a PNG) or linked (target is then the picture's URL, and nothing is embedded).
void addPictureToDeck(const QString& pptx, const QString& target, const QByteArray& png = {});
// A PNG of the given size, black or in the grey shade given for each pixel: a few hundred
// kilobytes that unpack to width x height x 3.
QByteArray largePng(int width, int height, const std::function<quint8(int x, int y)>& shade = {});
// The number of slides the office finds in a presentation.
int countSlides(OfficeSuite& office, const QString& presentation);
// The content of the package's leading "mimetype" entry, empty when there is none.
QByteArray packageMimetype(const QString& path);

} // namespace tallowmere::test
