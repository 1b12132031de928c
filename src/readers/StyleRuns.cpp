#include "StyleRuns.h"

#include "FileBytes.h"
#include "PowerPointRecords.h"

namespace tallowmere {

namespace {

// Reads the fields of a style atom's runs in order, none past the atom's end.
class Fields
{
public:
    Fields(const QByteArray& stream, const Record& atom) : m_stream(stream), m_end(atom.end())
    {
        m_at = atom.body;
    }

    bool has(qint64 bytes) const { return bytes <= m_end - m_at; }
    std::optional<quint16> word()
    {
        if (!has(2))
            return std::nullopt;
        m_at += 2;
        return tallowmere::word(m_stream, m_at - 2);
    }
    std::optional<quint32> longWord()
    {
        if (!has(4))
            return std::nullopt;
        m_at += 4;
        return tallowmere::longWord(m_stream, m_at - 4);
    }
    bool skip(qint64 bytes)
    {
        if (!has(bytes))
            return false;
        m_at += bytes;
        return true;
    }
    // Passes over a field of that size when the mask has any of its bits set.
    bool skipWhen(quint32 masks, quint32 bits, qint64 bytes)
    {
        return !(masks & bits) || skip(bytes);
    }

private:
    const QByteArray& m_stream;
    const qint64 m_end;
    qint64 m_at = 0;
};

// The fields of a paragraph's formatting, by the bits of its mask that say each is there, in the
// order they are written (the tab stops, a list of their own, come between them).
bool skipParagraphFormatting(Fields& fields, quint32 masks)
{
    static constexpr std::pair<quint32, qint64> BeforeTabs[] = {
        {0x000F, 2}, // bullet flags
        {0x0080, 2}, // bullet character
        {0x0010, 2}, // bullet font
        {0x0040, 2}, // bullet size
        {0x0020, 4}, // bullet colour
        {0x0800, 2}, // alignment
        {0x1000, 2}, // line spacing
        {0x2000, 2}, // space before
        {0x4000, 2}, // space after
        {0x0100, 2}, // left margin
        {0x0400, 2}, // indent
        {0x8000, 2}, // default tab size
    };
    static constexpr std::pair<quint32, qint64> AfterTabs[] = {
        {0x10000, 2},  // font alignment
        {0xE0000, 2},  // wrapping
        {0x200000, 2}, // direction
    };
    for (const auto& [bits, bytes] : BeforeTabs)
        if (!fields.skipWhen(masks, bits, bytes))
            return false;
    if (masks & 0x100000) {
        const std::optional<quint16> tabs = fields.word();
        if (!tabs || !fields.skip(4 * qint64(*tabs)))
            return false;
    }
    for (const auto& [bits, bytes] : AfterTabs)
        if (!fields.skipWhen(masks, bits, bytes))
            return false;
    return true;
}

constexpr quint32 StyleBits = 0xFFFF;
constexpr quint32 FontBit = 0x10000;
constexpr quint32 SizeBit = 0x20000;
constexpr quint32 ColourBit = 0x40000;
constexpr quint32 PositionBit = 0x80000;
constexpr quint32 OldEastAsianFontBit = 0x200000;
constexpr quint32 AnsiFontBit = 0x400000;
constexpr quint32 SymbolFontBit = 0x800000;

// The runs cover the text and the paragraph mark after it.
std::optional<CharacterRun> characterRun(Fields& fields)
{
    const std::optional<quint32> count = fields.longWord();
    const std::optional<quint32> masks = fields.longWord();
    if (!count || !masks || *count == 0)
        return std::nullopt;
    CharacterRun run;
    run.length = *count;
    if (!fields.skipWhen(*masks, StyleBits, 2))
        return std::nullopt;
    if (*masks & FontBit) {
        run.font = fields.word();
        if (!run.font)
            return std::nullopt;
    }
    if (!fields.skipWhen(*masks, OldEastAsianFontBit, 2) ||
        !fields.skipWhen(*masks, AnsiFontBit, 2))
        return std::nullopt;
    if (*masks & SymbolFontBit) {
        run.symbolFont = fields.word();
        if (!run.symbolFont)
            return std::nullopt;
    }
    if (!fields.skipWhen(*masks, SizeBit, 2) || !fields.skipWhen(*masks, ColourBit, 4) ||
        !fields.skipWhen(*masks, PositionBit, 2))
        return std::nullopt;
    return run;
}

} // namespace

QList<CharacterRun> characterRuns(const QByteArray& stream, const Record& styleAtom,
                                  qint64 textLength)
{
    Fields fields(stream, styleAtom);
    // Each paragraph run: how many characters, the indent level, the formatting.
    for (qint64 covered = 0; covered <= textLength;) {
        const std::optional<quint32> count = fields.longWord();
        const std::optional<quint16> level = fields.word();
        const std::optional<quint32> masks = fields.longWord();
        if (!count || !level || !masks || *count == 0 || !skipParagraphFormatting(fields, *masks))
            return {};
        covered += *count;
    }
    QList<CharacterRun> runs;
    for (qint64 covered = 0; covered < textLength;) {
        const std::optional<CharacterRun> run = characterRun(fields);
        if (!run)
            break;
        runs.append(*run);
        covered += run->length;
    }
    return runs;
}

} // namespace tallowmere
