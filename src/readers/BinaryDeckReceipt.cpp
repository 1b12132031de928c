#include "BinaryDeckReceipt.h"

#include "FileBytes.h"
#include "ObjectLink.h"
#include "PowerPointRecords.h"
#include "StyleRuns.h"
#include "SymbolFonts.h"

#include <QHash>
#include <QSet>

namespace tallowmere {

namespace {

// The record types read here.
namespace type {
constexpr quint16 Document = 0x03E8;
constexpr quint16 Slide = 0x03EE;
constexpr quint16 SlidePersist = 0x03F3;
constexpr quint16 Environment = 0x03F2;
constexpr quint16 FontCollection = 0x07D5;
constexpr quint16 FontEntity = 0x0FB7;
constexpr quint16 StyleText = 0x0FA1;
constexpr quint16 MainMaster = 0x03F8;
constexpr quint16 OutsideObjects = 0x0409;
constexpr quint16 Drawing = 0x040C;
constexpr quint16 OutsideObjectReference = 0x0BC1;
constexpr quint16 Placeholder = 0x0BC3;
constexpr quint16 String = 0x0FBA;
constexpr quint16 OutsideObject = 0x0FC3;
constexpr quint16 OutlineTextReference = 0x0F9E;
constexpr quint16 TextHeader = 0x0F9F;
constexpr quint16 TextChars = 0x0FA0;
constexpr quint16 TextBytes = 0x0FA8;
constexpr quint16 SlideList = 0x0FF0;
constexpr quint16 UserEdit = 0x0FF5;
constexpr quint16 OutsideMedia = 0x1004;
constexpr quint16 ObjectStorage = 0x1011;
constexpr quint16 PersistDirectory = 0x1772;
// The drawing's records.
constexpr quint16 DrawingShapes = 0xF002;
constexpr quint16 Group = 0xF003;
constexpr quint16 Shape = 0xF004;
constexpr quint16 ShapeAtom = 0xF00A;
constexpr quint16 Properties = 0xF00B;
constexpr quint16 ShapeText = 0xF00D;
constexpr quint16 ShapeData = 0xF011;
constexpr quint16 MoreProperties = 0xF122;
} // namespace type

// The atoms that mark a field's place-holding character in a text.
bool isFieldMark(quint16 recordType)
{
    return recordType == 0x0FD8 || (recordType >= 0x0FF7 && recordType <= 0x0FFA) ||
           recordType == 0x1015;
}

constexpr quint32 UnencryptedToken = 0xE391C05F;
constexpr int DeepestGroup = 32;
constexpr int CheckEvery = 4096;

// A shape's flags.
constexpr quint32 IsGroup = 0x1;
constexpr quint32 IsPatriarch = 0x4;
constexpr quint32 IsDeleted = 0x8;
constexpr quint32 IsBackground = 0x400;

constexpr quint16 PictureFrame = 75;
// The properties that say which picture a shape shows, and that a group is a table.
constexpr quint16 PictureId = 0x0104;
constexpr quint16 TablePropertiesId = 0x03A0;

// The placeholders the office turns into fields of the master page: date, slide number, footer
// and header.
bool becomesMasterField(quint8 placement)
{
    return placement >= 0x07 && placement <= 0x0A;
}

// One text of a shape or of the slide list: its characters and where its fields' marks are.
struct Text
{
    QString characters;
    QList<qint64> fieldMarks;

    // Its paragraphs, without the fields' marks, in one pass over the text however many marks
    // it carries.
    QStringList lines() const
    {
        QList<qint64> marks = fieldMarks;
        std::sort(marks.begin(), marks.end());
        QString shown;
        shown.reserve(characters.size());
        qint64 from = 0;
        for (const qint64 mark : marks) {
            if (mark < from || mark >= characters.size())
                continue;
            shown += QStringView(characters).sliced(from, mark - from);
            from = mark + 1;
        }
        shown += QStringView(characters).sliced(std::min<qint64>(from, characters.size()));
        QStringList lines;
        for (const QStringView paragraph : QStringView(shown).split(QLatin1Char('\r'))) {
            const QString line = foldedLine(paragraph.toString());
            if (!line.isEmpty())
                lines.append(line);
        }
        return lines;
    }
};

// The deck's symbol fonts by their index in its font table.
using SymbolFonts = QHash<quint16, SymbolFont>;

// The characters of a text's runs set in a symbol font, as the symbols they show.
void showSymbols(const QByteArray& stream, const Record& styleAtom, const SymbolFonts& fonts,
                 Text& text)
{
    qint64 from = 0;
    for (const CharacterRun& run : characterRuns(stream, styleAtom, text.characters.size())) {
        const qint64 length = std::min(run.length, text.characters.size() - from);
        const SymbolFont font = run.font ? fonts.value(*run.font) : SymbolFont::None;
        const SymbolFont symbols = run.symbolFont ? fonts.value(*run.symbolFont) : SymbolFont::None;
        const QStringView characters = QStringView(text.characters).sliced(from, length);
        if (font != SymbolFont::None)
            text.characters.replace(from, length, shownInSymbolFont(font, characters));
        else if (symbols != SymbolFont::None)
            text.characters.replace(from, length, symbolsShownInSymbolFont(symbols, characters));
        from += length;
    }
}

// The texts a run of sibling records holds, each begun by its header atom.
void addText(const QByteArray& stream, const Record& record, const SymbolFonts& fonts,
             QList<Text>& texts)
{
    if (record.type == type::TextHeader) {
        texts.append(Text{});
    } else if (texts.isEmpty()) {
        return;
    } else if (record.type == type::TextChars) {
        texts.last().characters += recordText(stream, record);
    } else if (record.type == type::TextBytes) {
        texts.last().characters +=
            QString::fromLatin1(stream.constData() + record.body, record.length);
    } else if (isFieldMark(record.type) && record.length >= 4) {
        texts.last().fieldMarks.append(longWord(stream, record.body));
    } else if (record.type == type::StyleText && !fonts.isEmpty()) {
        showSymbols(stream, record, fonts, texts.last());
    }
}

enum class OutsideKind { None, Chart, Object, LinkedObject, Formula, Media, Control };

// Where the newest copy of each record the edits wrote lies, and the document's own id.
struct Edits
{
    QHash<quint32, quint32> places;
    quint32 document = 0;
};

class Receipt
{
public:
    Receipt(const QByteArray& stream, std::optional<int> codePage, ReadBudget& budget)
        : m_stream(stream), m_codePage(codePage), m_budget(budget)
    {}

    std::optional<ContentReceipt> read(quint32 newestEdit)
    {
        const std::optional<Edits> edits = followEdits(newestEdit);
        if (!edits)
            return std::nullopt;
        m_edits = *edits;
        const std::optional<Record> document = placed(m_edits.document, type::Document);
        if (!document || !document->container)
            return std::nullopt;
        // The fonts first: the texts that follow are read in them.
        forEachChild(m_stream, *document, [&](const Record& record) {
            if (record.type == type::Environment && record.container)
                readSymbolFonts(record);
        });
        forEachChild(m_stream, *document, [&](const Record& record) {
            if (record.type == type::SlideList && record.instance == 0 && record.container)
                readSlideList(record);
            else if (record.type == type::SlideList && record.instance == 1 && record.container)
                readMasterList(record);
            else if (record.type == type::OutsideObjects && record.container)
                readOutsideObjects(record);
        });
        ContentReceipt receipt;
        // A slide the list names again (only a crafted list does) is counted once.
        QSet<quint32> counted;
        for (const SlideEntry& entry : m_slides) {
            if (counted.contains(entry.id))
                continue;
            counted.insert(entry.id);
            if (const std::optional<Record> slide = placed(entry.id, type::Slide);
                slide && slide->container)
                receipt.slides.append(slideReceipt(*slide, entry.texts));
        }
        // The masters (a title master is a slide record of the list of masters): only their
        // counts are compared.
        for (const quint32 id : std::as_const(m_masters)) {
            if (counted.contains(id))
                continue;
            counted.insert(id);
            std::optional<Record> master = placed(id, type::MainMaster);
            if (!master)
                master = placed(id, type::Slide);
            if (!master || !master->container)
                continue;
            SlideReceipt content = slideReceipt(*master, {});
            content.lines.clear();
            content.parts.clear();
            receipt.masters.append(
                {QStringLiteral("master %1").arg(receipt.masters.size() + 1), content});
        }
        receipt.linkedFiles = linkedFiles();
        return receipt;
    }

private:
    struct SlideEntry
    {
        quint32 id = 0;
        QList<Text> texts;
    };

    void count()
    {
        if (++m_records % CheckEvery == 0)
            m_budget.check();
    }

    std::optional<Edits> followEdits(quint32 newest)
    {
        Edits edits;
        QSet<quint32> passed;
        quint32 at = newest;
        for (bool first = true; first || at != 0; first = false) {
            if (passed.contains(at))
                throw LookEnded(LookEnd::Loop);
            passed.insert(at);
            count();
            const std::optional<Record> edit = recordAt(m_stream, at, m_stream.size());
            if (!edit || edit->type != type::UserEdit || edit->length < 20)
                return std::nullopt;
            if (first)
                edits.document = longWord(m_stream, edit->body + 16);
            const std::optional<Record> directory =
                recordAt(m_stream, longWord(m_stream, edit->body + 12), m_stream.size());
            if (!directory || directory->type != type::PersistDirectory)
                return std::nullopt;
            addPlaces(*directory, edits.places);
            at = longWord(m_stream, edit->body + 8);
        }
        return edits;
    }

    // Each entry: the first id (20 bits) and how many follow (12 bits), then their places. An
    // id a newer edit placed keeps that place.
    void addPlaces(const Record& directory, QHash<quint32, quint32>& places)
    {
        qint64 at = directory.body;
        while (at + 4 <= directory.end()) {
            count();
            const quint32 entry = longWord(m_stream, at);
            const quint32 first = entry & 0xFFFFF;
            const qint64 many = entry >> 20;
            at += 4;
            if (many * 4 > directory.end() - at)
                return;
            for (qint64 index = 0; index < many; ++index, at += 4)
                if (!places.contains(first + quint32(index)))
                    places.insert(first + quint32(index), longWord(m_stream, at));
        }
    }

    std::optional<Record> placed(quint32 id, quint16 recordType)
    {
        const auto place = m_edits.places.constFind(id);
        if (place == m_edits.places.cend())
            return std::nullopt;
        const std::optional<Record> record = recordAt(m_stream, *place, m_stream.size());
        if (!record || record->type != recordType)
            return std::nullopt;
        return record;
    }

    // Which entries of the deck's font table are symbol fonts.
    void readSymbolFonts(const Record& environment)
    {
        forEachChild(m_stream, environment, [&](const Record& collection) {
            if (collection.type != type::FontCollection || !collection.container)
                return;
            forEachChild(m_stream, collection, [&](const Record& entity) {
                count();
                if (entity.type != type::FontEntity || entity.length < FontEntityNameSize)
                    return;
                if (const SymbolFont font = symbolFont(fontEntityName(m_stream, entity.body));
                    font != SymbolFont::None)
                    m_symbolFonts.insert(entity.instance, font);
            });
        });
    }

    // The slides in order, each with the outline texts its placeholders refer to.
    void readSlideList(const Record& list)
    {
        forEachChild(m_stream, list, [&](const Record& record) {
            count();
            if (record.type == type::SlidePersist && record.length >= 4)
                m_slides.append(SlideEntry{longWord(m_stream, record.body), {}});
            else if (!m_slides.isEmpty())
                addText(m_stream, record, m_symbolFonts, m_slides.last().texts);
        });
    }

    void readMasterList(const Record& list)
    {
        forEachChild(m_stream, list, [&](const Record& record) {
            count();
            if (record.type == type::SlidePersist && record.length >= 4)
                m_masters.append(longWord(m_stream, record.body));
        });
    }

    // The files the linked objects were made from, each once, in the list's order.
    QStringList linkedFiles()
    {
        constexpr qint64 LargestLinkStorage = 16 << 20;
        QStringList files;
        for (const quint32 id : std::as_const(m_linkStorages)) {
            const std::optional<Record> record = placed(id, type::ObjectStorage);
            if (!record)
                continue;
            const std::optional<QByteArray> storage =
                objectStorage(m_stream, *record, LargestLinkStorage, m_budget);
            const QString file =
                storage ? linkSourceFile(*storage, m_codePage, m_budget) : QString();
            if (!file.isEmpty() && !files.contains(file))
                files.append(file);
        }
        return files;
    }

    // What each outside object is, by its id: an embedded or linked object (a chart when made
    // with Microsoft Graph or as an Excel chart), a control, or a sound or video.
    void readOutsideObjects(const Record& list)
    {
        forEachChild(m_stream, list, [&](const Record& object) {
            if (!object.container)
                return;
            std::optional<std::pair<quint32, OutsideKind>> found;
            QString program;
            forEachChild(m_stream, object, [&](const Record& part) {
                count();
                if (part.type == type::OutsideObject && part.length >= 16) {
                    found = {longWord(m_stream, part.body + 8),
                             outsideObjectKind(longWord(m_stream, part.body + 4),
                                               longWord(m_stream, part.body + 12))};
                    if (found->second == OutsideKind::LinkedObject && part.length >= 20 &&
                        !m_linkStorages.contains(longWord(m_stream, part.body + 16)))
                        m_linkStorages.append(longWord(m_stream, part.body + 16));
                } else if (part.type == type::String && part.instance == 2)
                    program = recordText(m_stream, part);
                else if (part.type == type::OutsideMedia && part.length >= 4)
                    found = {longWord(m_stream, part.body), OutsideKind::Media};
                else if (part.container)
                    forEachChild(m_stream, part, [&](const Record& inner) {
                        if (inner.type == type::OutsideMedia && inner.length >= 4)
                            found = {longWord(m_stream, inner.body), OutsideKind::Media};
                    });
            });
            if (found && found->second == OutsideKind::Object &&
                (program.startsWith(QLatin1String("MSGraph.Chart")) ||
                 program.startsWith(QLatin1String("Excel.Chart"))))
                found->second = OutsideKind::Chart;
            if (found && found->second == OutsideKind::Object &&
                program.startsWith(QLatin1String("Equation.")))
                found->second = OutsideKind::Formula;
            if (found)
                m_outside.insert(found->first, found->second);
        });
    }

    // By the object's type (embedded, linked or control) and the kind of content it says it
    // holds (4 a Microsoft Graph chart, 14 an Excel chart, 6 an equation: the office makes an
    // equation a formula of its own, which is a shape with text and no object).
    static OutsideKind outsideObjectKind(quint32 objectType, quint32 content)
    {
        if (objectType == 2)
            return OutsideKind::Control;
        if (objectType == 1)
            return OutsideKind::LinkedObject;
        if (content == 6)
            return OutsideKind::Formula;
        return content == 4 || content == 14 ? OutsideKind::Chart : OutsideKind::Object;
    }

    SlideReceipt slideReceipt(const Record& slide, const QList<Text>& outline)
    {
        m_budget.read(slide.length);
        m_receipt = {};
        m_outline = &outline;
        m_outlineShown.clear();
        forEachChild(m_stream, slide, [&](const Record& drawing) {
            if (drawing.type != type::Drawing || !drawing.container)
                return;
            forEachChild(m_stream, drawing, [&](const Record& shapes) {
                if (shapes.type != type::DrawingShapes || !shapes.container)
                    return;
                forEachChild(m_stream, shapes, [&](const Record& group) {
                    if (group.type == type::Group && group.container)
                        walkGroup(group, 0, -1);
                });
            });
        });
        return m_receipt;
    }

    // A group's first shape describes the group itself; the others are its members. A group
    // directly on the slide is a part of its own.
    void walkGroup(const Record& group, int depth, qsizetype part)
    {
        bool first = true;
        forEachChild(m_stream, group, [&](const Record& member) {
            count();
            if (!member.container)
                return;
            if (member.type == type::Shape) {
                if (!first)
                    countShape(member, part);
            } else if (member.type == type::Group && depth < DeepestGroup) {
                if (isTable(member)) {
                    countTable(member, part);
                } else if (depth == 0) {
                    m_receipt.parts.append({SlideReceipt::Part::Kind::Group, 0, {}});
                    walkGroup(member, depth + 1, m_receipt.parts.size() - 1);
                } else {
                    walkGroup(member, depth + 1, part);
                }
            }
            first = false;
        });
    }

    // A group whose own shape carries the table's properties.
    bool isTable(const Record& group)
    {
        const std::optional<Record> own = recordAt(m_stream, group.body, group.end());
        return own && own->type == type::Shape && own->container &&
               shapeRecords(*own).properties.contains(TablePropertiesId);
    }

    void countTable(const Record& group, qsizetype part)
    {
        // Its cells are counted for their text only.
        const SlideReceipt before = m_receipt;
        walkGroup(group, DeepestGroup, part);
        const QStringList lines = m_receipt.lines;
        m_receipt = before;
        m_receipt.lines = lines;
        if (part >= 0)
            m_receipt.parts[part].lines += lines.mid(before.lines.size());
        addShape(part);
        ++m_receipt.tables;
    }

    struct ShapeRecords
    {
        quint16 shapeType = 0;
        quint32 flags = 0;
        std::optional<quint8> placement;
        std::optional<quint32> outside;
        std::optional<quint32> outlineText;
        QList<Text> texts;
        // The ids of the properties the shape sets.
        QSet<quint16> properties;
    };

    ShapeRecords shapeRecords(const Record& shape)
    {
        ShapeRecords found;
        forEachChild(m_stream, shape, [&](const Record& record) {
            count();
            if (record.type == type::ShapeAtom && record.length >= 8) {
                found.shapeType = record.instance;
                found.flags = longWord(m_stream, record.body + 4);
            } else if (record.type == type::Properties || record.type == type::MoreProperties) {
                const qint64 properties = std::min<qint64>(record.instance, record.length / 6);
                for (qint64 index = 0; index < properties; ++index)
                    found.properties.insert(word(m_stream, record.body + 6 * index) & 0x3FFF);
            } else if (record.type == type::ShapeText && record.container) {
                forEachChild(m_stream, record, [&](const Record& text) {
                    if (text.type == type::OutlineTextReference && text.length >= 4)
                        found.outlineText = longWord(m_stream, text.body);
                    else
                        addText(m_stream, text, m_symbolFonts, found.texts);
                });
            } else if (record.type == type::ShapeData && record.container) {
                forEachChild(m_stream, record, [&](const Record& data) {
                    if (data.type == type::Placeholder && data.length >= 5)
                        found.placement = quint8(m_stream[data.body + 4]);
                    else if (data.type == type::OutsideObjectReference && data.length >= 4)
                        found.outside = longWord(m_stream, data.body);
                });
            }
        });
        return found;
    }

    void countShape(const Record& shape, qsizetype part)
    {
        const ShapeRecords found = shapeRecords(shape);
        if (found.flags & (IsGroup | IsPatriarch | IsDeleted | IsBackground))
            return;
        if (found.placement && becomesMasterField(*found.placement))
            return;
        const OutsideKind outside =
            found.outside ? m_outside.value(*found.outside, OutsideKind::None) : OutsideKind::None;
        const bool pictureFrame = outside == OutsideKind::None && found.shapeType == PictureFrame;
        // A picture frame with no picture and no object shows nothing: the office leaves it out.
        if (pictureFrame && !found.properties.contains(PictureId))
            return;
        addShape(part);
        if (outside == OutsideKind::LinkedObject)
            ++m_receipt.linked;
        if (outside == OutsideKind::Chart)
            ++m_receipt.charts;
        else if (outside == OutsideKind::Object || outside == OutsideKind::LinkedObject)
            ++m_receipt.objects;
        else if (outside == OutsideKind::Media)
            ++m_receipt.media;
        else if (pictureFrame)
            ++m_receipt.pictures;
        QList<Text> texts = found.texts;
        // An outline text is shown by its placeholder: more shapes that refer to it (only a
        // crafted slide has them) show it no more.
        if (texts.isEmpty() && found.outlineText &&
            *found.outlineText < quint32(m_outline->size()) &&
            !m_outlineShown.contains(*found.outlineText)) {
            m_outlineShown.insert(*found.outlineText);
            texts.append(m_outline->at(*found.outlineText));
        }
        for (const Text& text : texts) {
            const QStringList lines = text.lines();
            keepLines(m_budget, lines, part >= 0 ? 2 : 1);
            m_receipt.lines += lines;
            if (part >= 0)
                m_receipt.parts[part].lines += lines;
        }
    }

    void addShape(qsizetype part)
    {
        ++m_receipt.shapes;
        if (part >= 0)
            ++m_receipt.parts[part].shapes;
    }

    const QByteArray& m_stream;
    std::optional<int> m_codePage;
    ReadBudget& m_budget;
    qint64 m_records = 0;
    Edits m_edits;
    QList<SlideEntry> m_slides;
    QList<quint32> m_masters; // the ids of the masters, in the list's order
    QHash<quint32, OutsideKind> m_outside;
    QList<quint32> m_linkStorages; // the linked objects' storages, by their ids
    SymbolFonts m_symbolFonts;
    SlideReceipt m_receipt;
    const QList<Text>* m_outline = nullptr;
    QSet<quint32> m_outlineShown;
};

} // namespace

std::optional<ContentReceipt> binaryDeckReceipt(const QByteArray& document,
                                                const QByteArray& currentUser, ReadBudget& budget,
                                                std::optional<int> codePage)
{
    // The current user's atom: its header, its size, a token that says whether the document is
    // encrypted, and where the newest edit lies.
    if (currentUser.size() < 20 || longWord(currentUser, 12) != UnencryptedToken)
        return std::nullopt;
    return Receipt(document, codePage, budget).read(longWord(currentUser, 16));
}

} // namespace tallowmere
