#include "SymbolFonts.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <optional>

namespace tallowmere {

namespace {

constexpr char16_t FirstCode = 0x20;
constexpr char16_t PrivateUse = 0xF000;
using Table = std::array<char16_t, 0x100 - FirstCode>;

// Symbol's codes 0x20 to 0xFF as Unicode has them (0: the code itself).
constexpr Table SymbolTable = {
    // 0x20
    0, 0, 0x2200, 0, 0x2203, 0, 0, 0x220B, 0, 0, 0x2217, 0, 0, 0x2212, 0, 0,
    // 0x30
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x40
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A,
    0x039B, 0x039C, 0x039D, 0x039F,
    // 0x50
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0,
    0x2234, 0, 0x22A5, 0,
    // 0x60
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA,
    0x03BB, 0x03BC, 0x03BD, 0x03BF,
    // 0x70
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0, 0, 0,
    0x223C, 0,
    // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x90
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xA0
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
    0x2190, 0x2191, 0x2192, 0x2193,
    // 0xB0
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
    0x2026, 0x23D0, 0x23AF, 0x21B5,
    // 0xC0
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284,
    0x2282, 0x2286, 0x2208, 0x2209,
    // 0xD0
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
    0x21D0, 0x21D1, 0x21D2, 0x21D3,
    // 0xE0
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3,
    0x23A7, 0x23A8, 0x23A9, 0x23AA,
    // 0xF0
    0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6,
    0x23AB, 0x23AC, 0x23AD, 0};

// The Wingdings symbols most used in slides (bullets, check marks, boxes, hands), as Unicode
// has them; the pictograms Unicode keeps outside its first plane are left as their codes.
constexpr Table wingdingsTable()
{
    Table table{};
    const std::pair<char16_t, char16_t> known[] = {
        {0x21, 0x270F}, {0x22, 0x2702}, {0x28, 0x260E}, {0x3F, 0x270D}, {0x46, 0x261E},
        {0x4A, 0x263A}, {0x4C, 0x2639}, {0x6C, 0x25CF}, {0x6E, 0x25A0}, {0x6F, 0x25A1},
        {0x71, 0x2751}, {0x75, 0x25C6}, {0x76, 0x2756}, {0xA1, 0x25CB}, {0xA7, 0x25AA},
        {0xA8, 0x25FB}, {0xD8, 0x27A2}, {0xFB, 0x2718}, {0xFC, 0x2714}, {0xFD, 0x2612},
        {0xFE, 0x2611}};
    for (const auto& [code, symbol] : known)
        table[code - FirstCode] = symbol;
    return table;
}
constexpr Table WingdingsTable = wingdingsTable();

// The code a character stands at in the font: a code from 0x20 to 0xFF or its private-use place.
std::optional<char16_t> codeOf(QChar character, bool privateUseOnly)
{
    const char16_t unit = character.unicode();
    if (unit >= PrivateUse + FirstCode && unit <= PrivateUse + 0xFF)
        return char16_t(unit - PrivateUse);
    if (!privateUseOnly && unit >= FirstCode && unit <= 0xFF)
        return unit;
    return std::nullopt;
}

QString shown(SymbolFont font, QStringView text, bool privateUseOnly)
{
    QString seen = text.toString();
    if (font == SymbolFont::None)
        return seen;
    const Table& table = font == SymbolFont::Symbol ? SymbolTable : WingdingsTable;
    for (QChar& character : seen) {
        if (const std::optional<char16_t> code = codeOf(character, privateUseOnly)) {
            const char16_t symbol = table[*code - FirstCode];
            character = QChar(symbol != 0 ? symbol : *code);
        }
    }
    return seen;
}

} // namespace

SymbolFont symbolFont(QStringView family)
{
    if (family.compare(u"Symbol", Qt::CaseInsensitive) == 0)
        return SymbolFont::Symbol;
    if (family.compare(u"Wingdings", Qt::CaseInsensitive) == 0)
        return SymbolFont::Wingdings;
    return SymbolFont::None;
}

QString shownInSymbolFont(SymbolFont font, QStringView text)
{
    return shown(font, text, false);
}

QString symbolsShownInSymbolFont(SymbolFont font, QStringView text)
{
    return shown(font, text, true);
}

QString comparedLine(const QString& line)
{
    // A code, its private-use place and the symbol each font draws at it are one character
    // here, and so is everything joined to them by another code: "g", U+F067 and γ are one, and
    // so are ® (Symbol's at 0xD2 and 0xE2), "Ò", "â", the code 0xAE ("®") and → (Symbol's at
    // 0xAE). Whatever a side knew of a run's font, the same text compares the same.
    static const QHash<char16_t, char16_t> sameAs = [] {
        QHash<char16_t, char16_t> parent;
        const auto root = [&](char16_t unit) {
            while (parent.contains(unit) && parent[unit] != unit)
                unit = parent[unit];
            return unit;
        };
        const auto join = [&](char16_t one, char16_t other) {
            parent.insert(one, parent.value(one, one));
            parent.insert(other, parent.value(other, other));
            const char16_t a = root(one);
            const char16_t b = root(other);
            parent[std::max(a, b)] = std::min(a, b);
        };
        for (const Table* table : {&SymbolTable, &WingdingsTable}) {
            for (std::size_t index = 0; index < table->size(); ++index) {
                const auto code = char16_t(FirstCode + index);
                join(code, char16_t(PrivateUse + code));
                if (const char16_t symbol = (*table)[index])
                    join(code, symbol);
            }
        }
        QHash<char16_t, char16_t> roots;
        for (auto unit = parent.keyBegin(); unit != parent.keyEnd(); ++unit)
            roots.insert(*unit, root(*unit));
        return roots;
    }();
    QString compared = line;
    for (QChar& character : compared)
        if (const auto found = sameAs.constFind(character.unicode()); found != sameAs.cend())
            character = QChar(*found);
    return compared;
}

} // namespace tallowmere
