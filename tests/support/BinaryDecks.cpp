/*
 * Builds the bytes of PowerPoint 97 decks for tests from the inside out: bodies are joined as byte
 * arrays, given an eight-byte header and nested in containers. A test makes shapes, outside
 * objects and storages with the free functions and puts them in a BinaryDeck, whose
 * documentStream() hands them to save(). That appends document, slides and storages to one stream,
 * noting each offset as it goes, then the table of places and the edit that points to it. Offsets
 * count from the stream's start, so nothing may be inserted ahead of what is already written.
 */
#include "BinaryDecks.h"

#include "FileBytes.h"
#include "PackageFiles.h"

namespace tallowmere::test {

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes;
    appendLongWord(bytes, value);
    return bytes;
}

namespace {

// The length counts the body without these eight bytes: a body of 4 gives a record of 12.
QByteArray header(quint16 versionAndInstance, quint16 type, const QByteArray& body)
{
    QByteArray bytes;
    appendWord(bytes, versionAndInstance);
    appendWord(bytes, type);
    appendLongWord(bytes, static_cast<quint32>(body.size()));
    return bytes + body;
}

QByteArray utf16(const QString& text)
{
    QByteArray bytes;
    for (const QChar unit : text)
        appendWord(bytes, unit.unicode());
    return bytes;
}

// A shape's atom: its type, its id and its flags (0x1 a group, 0x4 the drawing's own group,
// 0x10 an object, 0x20 a placeholder's master, 0x200 placed, 0x800 typed).
QByteArray shapeAtom(quint16 shapeType, quint32 flags)
{
    // Counts up through the whole program, so the first id given is 1025. An id takes four bytes
    // whatever its value, so a deck written twice differs in such ids but not in length.
    static quint32 id = 1024;
    return pptRecord(0xF00A, littleEndian32(++id) + littleEndian32(flags), shapeType);
}

// A shape's properties: each an id and a value.
QByteArray properties(const QList<std::pair<quint16, quint32>>& set, quint16 recordType = 0xF00B)
{
    QByteArray body;
    for (const auto& [id, value] : set) {
        appendWord(body, id);
        appendLongWord(body, value);
    }
    // The number of properties goes into the record's instance: two of them make a body of 12
    // bytes and an instance of 2.
    return pptRecord(recordType, body, static_cast<quint16>(set.size()));
}

QByteArray shape(const QByteArray& records)
{
    return pptContainer(0xF004, records);
}

// Two records side by side with no container round them, since they go into a shape's text
// container as well as straight into the slide list.
QByteArray text(const QString& characters)
{
    return pptRecord(0x0F9F, littleEndian32(4)) + pptRecord(0x0FA0, utf16(characters));
}

// 0x200 and 0x800 together: placed and typed.
constexpr quint32 ShapePlaced = 0xA00;

QByteArray slideContainer(const BinarySlide& slide)
{
    QByteArray shapes = shape(pptRecord(0xF009, QByteArray(16, '\0')) + shapeAtom(0, 0x5));
    for (const QByteArray& member : slide.shapes)
        shapes += member;
    const QByteArray drawing =
        pptContainer(0xF002, pptRecord(0xF008, QByteArray(8, '\0')) + pptContainer(0xF003, shapes));
    return pptContainer(0x03EE,
                        pptRecord(0x03EF, QByteArray(24, '\0')) + pptContainer(0x040C, drawing));
}

// Slides take the ids after the document's: the first is 2, the third 4. documentContainer() names
// them by these ids and save() places them by the same ones, so both must count alike.
constexpr quint32 DocumentId = 1;

// The font table in the document's environment: each face's name in 32 UTF-16 characters (and
// its character set, type and family, zero here), its index the record's instance.
QByteArray environment(const QStringList& fonts)
{
    QByteArray entities;
    for (qsizetype index = 0; index < fonts.size(); ++index) {
        // 31 characters take 62 of the name's 64 bytes, so a zero unit ends even a name that was
        // cut; the resize adds that and the last 4 bytes.
        QByteArray entity = utf16(fonts[index].left(31));
        entity.resize(68, '\0');
        entities += pptRecord(0x0FB7, entity, quint16(index));
    }
    return pptContainer(0x03F2, pptContainer(0x07D5, entities));
}

QByteArray documentContainer(const QList<BinarySlide>& slides, const QByteArray& outsideObjects,
                             const QStringList& fonts)
{
    QByteArray list;
    for (qsizetype index = 0; index < slides.size(); ++index) {
        const BinarySlide& slide = slides[index];
        // Holds the slide's id in the table of places, how many outline texts follow, and a number
        // counted from 256: the third slide has 4 and 258.
        list +=
            pptRecord(0x03F3, littleEndian32(DocumentId + 1 + quint32(index)) + littleEndian32(0) +
                                  littleEndian32(quint32(slide.outline.size())) +
                                  littleEndian32(256 + quint32(index)) + littleEndian32(0));
        for (const QString& outline : slide.outline)
            list += text(outline);
    }
    QByteArray document = pptRecord(0x03E9, QByteArray(40, '\0'));
    if (!fonts.isEmpty())
        document += environment(fonts);
    if (!outsideObjects.isEmpty())
        document += pptContainer(0x0409, pptRecord(0x040A, littleEndian32(1)) + outsideObjects);
    return pptContainer(0x03E8, document + pptContainer(0x0FF0, list));
}

// Writes the document and its slides, their places and the edit that names them; says where
// the edit is.
quint32 save(const QList<BinarySlide>& slides, const QByteArray& outsideObjects,
             const QStringList& fonts, quint32 editBefore, QByteArray& stream,
             const QList<std::pair<quint32, QByteArray>>& storages = {})
{
    // Each run of places starts with a word holding its first id in the low 20 bits and its length
    // above them, then one offset for each id. Three slides give 2 | 3 << 20, which is 0x300002,
    // and three offsets.
    QByteArray places;
    appendLongWord(places, DocumentId | (1u << 20));
    // Taken before the record is appended, while the stream's size is still the place where it
    // will begin; the same goes for each offset below.
    appendLongWord(places, quint32(stream.size()));
    stream += documentContainer(slides, outsideObjects, fonts);
    appendLongWord(places, (DocumentId + 1) | (quint32(slides.size()) << 20));
    for (const BinarySlide& slide : slides) {
        appendLongWord(places, quint32(stream.size()));
        stream += slideContainer(slide);
    }
    // Each storage gets a run of its own, as the ids need not follow one another. They must differ
    // from the document's and the slides' (four slides use 2 to 5) and stay below 1 << 20, where
    // the length begins.
    for (const auto& [id, record] : storages) {
        appendLongWord(places, id | (1u << 20));
        appendLongWord(places, quint32(stream.size()));
        stream += record;
    }
    const quint32 directory = quint32(stream.size());
    stream += pptRecord(0x1772, places);
    const quint32 edit = quint32(stream.size());
    // Last slide viewed, version, where the edit before and the places are, the document's id,
    // the next free id, the last view.
    stream += pptRecord(0x0FF5, littleEndian32(0) + littleEndian32(0x03000000) +
                                    littleEndian32(editBefore) + littleEndian32(directory) +
                                    littleEndian32(DocumentId) + littleEndian32(4096) +
                                    littleEndian32(1));
    return edit;
}

} // namespace

QByteArray pptRecord(quint16 type, const QByteArray& body, quint16 instance)
{
    // The instance has the upper 12 bits of the word, so it must stay below 4096: shape type 202
    // becomes 0xCA0. The low four bits are zero here and 0xF in a container.
    return header(static_cast<quint16>(instance << 4), type, body);
}

QByteArray pptContainer(quint16 type, const QByteArray& children, quint16 instance)
{
    return header(static_cast<quint16>(instance << 4 | 0xF), type, children);
}

QByteArray pptString(const QString& text, quint16 instance)
{
    return pptRecord(0x0FBA, utf16(text), instance);
}

QByteArray outsideObjectAtom(quint32 kind, quint32 id, quint32 holds, quint32 storage)
{
    return pptRecord(0x0FC3, littleEndian32(1) + littleEndian32(kind) + littleEndian32(id) +
                                 littleEndian32(holds) + littleEndian32(storage) +
                                 littleEndian32(0));
}

QByteArray objectStorageRecord(const QByteArray& compoundFile, bool compressed)
{
    if (!compressed)
        return pptRecord(0x1011, compoundFile);
    // qCompress writes the size big-endian before the zlib stream; PowerPoint little-endian.
    return pptRecord(
        0x1011, littleEndian32(quint32(compoundFile.size())) + qCompress(compoundFile).mid(4), 1);
}

QByteArray textStyle(const QList<TextRun>& runs)
{
    quint32 length = 0;
    for (const TextRun& run : runs)
        length += run.length;
    // One paragraph and its mark: alignment, then one tab stop (its place and kind).
    QByteArray body = littleEndian32(length + 1);
    appendWord(body, 0);
    appendLongWord(body, 0x0800 | 0x100000);
    appendWord(body, 1);
    appendWord(body, 1);
    appendLongWord(body, 0);
    for (const TextRun& run : runs) {
        // Each bit announces a field, and the fields follow in a fixed order: the bold word, the
        // font, the symbol font, the size. A run with only its own font has the masks 0x30001 and
        // three words after them.
        const quint32 masks =
            0x1 | 0x20000 | (run.font ? 0x10000 : 0) | (run.symbolFont ? 0x800000 : 0);
        appendLongWord(body, run.length);
        appendLongWord(body, masks);
        appendWord(body, 0x1);
        if (run.font)
            appendWord(body, *run.font);
        if (run.symbolFont)
            appendWord(body, *run.symbolFont);
        appendWord(body, 24);
    }
    return pptRecord(0x0FA1, body);
}

QByteArray monikerClass(quint8 kind)
{
    // The length is given because the bytes hold zeros, at the first of which a plain C string
    // would end.
    return QByteArray(1, char(kind)) +
           QByteArray("\x03\x00\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 15);
}

QByteArray fileMoniker(const QByteArray& ansi, const QString& unicode)
{
    // How many parent folders it starts with, the path and its end mark, the server part's
    // length (none), the version, reserved fields, and the Unicode path's size.
    QByteArray moniker = monikerClass(0x03);
    appendWord(moniker, 0);
    appendLongWord(moniker, quint32(ansi.size() + 1));
    moniker += ansi + '\0';
    appendWord(moniker, 0xFFFF);
    appendWord(moniker, 0xDEAD);
    moniker += QByteArray(20, '\0');
    if (unicode.isEmpty()) {
        appendLongWord(moniker, 0);
        return moniker;
    }
    const QByteArray path = utf16(unicode);
    // The first size covers the path, its own size (4 bytes) and the word after that (2): a path
    // of 5 characters writes 16, then 10.
    appendLongWord(moniker, quint32(path.size() + 6));
    appendLongWord(moniker, quint32(path.size()));
    appendWord(moniker, 3);
    return moniker + path;
}

QByteArray oleStream(const QByteArray& relative, const QByteArray& absolute, bool link)
{
    // Version, flags, how it is updated, reserved, no reserved moniker; the monikers; the
    // source's class; its display name (none); reserved; three times.
    QByteArray ole;
    for (const quint32 field : {0x02000001u, link ? 1u : 0u, 1u, 0u, 0u})
        appendLongWord(ole, field);
    for (const QByteArray& moniker : {relative, absolute}) {
        appendLongWord(ole, quint32(moniker.size()));
        ole += moniker;
    }
    appendLongWord(ole, 0xFFFFFFFF);
    ole += QByteArray(16, '\0');
    appendLongWord(ole, 0);
    ole += QByteArray(28, '\0');
    return ole;
}

QByteArray objectStorageHolding(const QByteArray& ole)
{
    // The literal is split after \x01 because a hex escape takes in all the hex digits that
    // follow, and the C of CompObj would be one.
    return compoundFile(QList<std::pair<QString, QByteArray>>{{QStringLiteral("\x01"
                                                                              "CompObj"),
                                                               QByteArray(28, '\0')},
                                                              {QStringLiteral("\x01"
                                                                              "Ole"),
                                                               ole}});
}

namespace binary_shape {

QByteArray text(const QString& characters, const QList<quint32>& fieldMarks,
                const QByteArray& style)
{
    QByteArray marks;
    for (const quint32 mark : fieldMarks)
        marks += pptRecord(0x0FD8, littleEndian32(mark));
    // The test:: is needed: plain text would find this very function first and call itself without
    // end.
    return shape(shapeAtom(202, ShapePlaced) +
                 pptContainer(0xF00D, test::text(characters) + style + marks));
}

QByteArray picture(bool showsOne)
{
    return shape(shapeAtom(75, ShapePlaced) +
                 (showsOne ? properties({{0x4104, 1}}) : properties({{0x007F, 0x800080}})));
}

QByteArray object(quint32 id)
{
    return shape(shapeAtom(75, ShapePlaced | 0x10) + properties({{0x4104, 2}}) +
                 pptContainer(0xF011, pptRecord(0x0BC1, littleEndian32(id))));
}

// Holds no characters of its own: the last record gives only an index into its slide's outline,
// which must have a text there.
QByteArray placeholder(quint8 placement, quint32 outlineText)
{
    const QByteArray atom =
        littleEndian32(0) + QByteArray(1, char(placement)) + QByteArray(3, '\0');
    return shape(shapeAtom(1, ShapePlaced | 0x20) + pptContainer(0xF011, pptRecord(0x0BC3, atom)) +
                 pptContainer(0xF00D, pptRecord(0x0F9E, littleEndian32(outlineText))));
}

QByteArray group(const QList<QByteArray>& members, bool table)
{
    // The group's own shape comes first, marked 0x1 and 0x200; a table differs only by the extra
    // properties. The result is the same kind of container as the slide's own, so a group can be a
    // member of another.
    QByteArray own = pptRecord(0xF009, QByteArray(16, '\0')) + shapeAtom(0, 0x201);
    if (table)
        own += properties({{0x03A0, 1}}, 0xF122);
    QByteArray children = shape(own);
    for (const QByteArray& member : members)
        children += member;
    return pptContainer(0xF003, children);
}

} // namespace binary_shape

QByteArray BinaryDeck::documentStream() const
{
    QByteArray stream;
    quint32 edit = 0;
    // The earlier slides go first, and their edit's offset is passed to the second save, where 0
    // says there is none before. Both saves use the same ids, so the newer places override the
    // older; storages are placed by the newer edit alone.
    if (savedBefore)
        edit = save(*savedBefore, outsideObjects, fonts, 0, stream);
    save(slides, outsideObjects, fonts, edit, stream, storages);
    return stream;
}

// The edit's record takes 8 bytes of header and 28 of body, seven words as save() writes them; a
// field added there must be counted here too.
QByteArray BinaryDeck::currentUser() const
{
    // The newest edit is the last record of the stream.
    const quint32 newestEdit = quint32(documentStream().size()) - 8 - 28;
    const QByteArray user = "someone";
    QByteArray body = littleEndian32(20) + littleEndian32(0xE391C05F) + littleEndian32(newestEdit);
    appendWord(body, quint16(user.size()));
    appendWord(body, 0x03F4);
    body += QByteArray("\x03\0\0\0", 4) + user + littleEndian32(8);
    return pptRecord(0x0FF6, body);
}

// The stream is built twice, here and in currentUser(). Some shape ids differ between the two but
// the length does not, so the offset worked out from one holds for the other.
QByteArray BinaryDeck::file() const
{
    return compoundFile(QList<std::pair<QString, QByteArray>>{
        {QStringLiteral("Current User"), currentUser()},
        {QStringLiteral("PowerPoint Document"), documentStream()}});
}

} // namespace tallowmere::test
