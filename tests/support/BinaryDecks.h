#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tallowmere::test {

QByteArray littleEndian32(quint32 value);

// A record of a PowerPoint 97 document stream: version and instance, type, length, body.
QByteArray pptRecord(quint16 type, const QByteArray& body, quint16 instance = 0);
QByteArray pptContainer(quint16 type, const QByteArray& children, quint16 instance = 0);
// A string record (its instance says which of a record's strings it is).
QByteArray pptString(const QString& text, quint16 instance);
// An outside object's atom: aspect, kind (0 embedded, 1 linked, 2 ActiveX control), id, what
// it holds (4 a Microsoft Graph chart), the id of its storage's record, unused.
QByteArray outsideObjectAtom(quint32 kind, quint32 id, quint32 holds = 0, quint32 storage = 5);
// An object's storage record holding the compound file, compressed as PowerPoint writes it
// (its size, then the file deflated) or as it is.
QByteArray objectStorageRecord(const QByteArray& compoundFile, bool compressed = true);

// A run of a text's characters and the fonts it names by their index in the deck's font table:
// its own and that of its symbols (private-use characters).
struct TextRun
{
    quint32 length = 0;
    std::optional<quint16> font;
    std::optional<quint16> symbolFont;
};
// The style atom of a text of one paragraph in these runs (which cover the text), as PowerPoint
// writes it after the text's characters: the paragraph aligned and given a tab stop, each run
// bold and sized.
QByteArray textStyle(const QList<TextRun>& runs);

// A moniker's class id as it is written ({000003xx-0000-0000-C000-000000000046}: 03 a file's,
// 04 an item's, 09 a composite's).
QByteArray monikerClass(quint8 kind);
// A file moniker: its path in ANSI, and in Unicode where that says more.
QByteArray fileMoniker(const QByteArray& ansi, const QString& unicode = {});
// The "\1Ole" stream of a linked object with these monikers (relative to the deck, absolute;
// either may be left empty), or of an embedded object.
QByteArray oleStream(const QByteArray& relative, const QByteArray& absolute, bool link = true);
// An object's storage: a compound file holding its "\1Ole" stream.
QByteArray objectStorageHolding(const QByteArray& ole);

// Shapes of a slide's drawing, as PowerPoint writes them.
namespace binary_shape {
// A text box; each mark is the place of a slide-number field's character; the style (see
// textStyle), when given, follows the characters.
QByteArray text(const QString& text, const QList<quint32>& fieldMarks = {},
                const QByteArray& style = {});
// A picture frame, showing a picture or (as PowerPoint leaves some) empty.
QByteArray picture(bool showsOne = true);
// An object frame referring to the outside object with this id.
QByteArray object(quint32 id);
// A placeholder of this kind (1 title, 9 footer, …) showing the slide list's outline text of
// this index.
QByteArray placeholder(quint8 placement, quint32 outlineText);
QByteArray group(const QList<QByteArray>& members, bool table = false);
} // namespace binary_shape

struct BinarySlide
{
    QList<QByteArray> shapes;
    // The outline texts the placeholders refer to, by index.
    QStringList outline;
};

// A PowerPoint 97 deck: its "Current User" and "PowerPoint Document" streams in a compound
// file. The document names its slides in a slide list and its outside objects in a list of
// records (of embedded objects: pptContainer(0x0FCC, outsideObjectAtom(…) + …)).
struct BinaryDeck
{
    QList<BinarySlide> slides;
    QByteArray outsideObjects;
    // Objects' storage records (objectStorageRecord) by their ids.
    QList<std::pair<quint32, QByteArray>> storages;
    // The font table, in order.
    QStringList fonts;
    // When given, the deck was first saved with these slides, then saved quickly with the
    // others: the stream holds both, and the newer edit places the newer slides.
    std::optional<QList<BinarySlide>> savedBefore;

    QByteArray documentStream() const;
    QByteArray currentUser() const;
    QByteArray file() const;
};

} // namespace tallowmere::test
