/*
 * Works out which of a theme's fonts for single scripts a deck has text for. readTheme collects
 * pairs of script and typeface, readText collects the scripts, the languages of runs and whether
 * ideographs occur, and used() joins the two sides. Nothing is decided before used(), so themes
 * and text parts may be read in any order, and what several parts yield adds up.
 */
#include "ScriptFonts.h"

#include "XmlParts.h"

#include <algorithm>

namespace tallowmere {

namespace {

// Blocks of characters by the script code the theme names them with.
struct ScriptBlock
{
    char16_t first;
    char16_t last;
    const char* script;
};
// The ranges do not overlap, so a character falls in one block at most. Ideographs are left out on
// purpose, as they go through isIdeograph instead.
constexpr ScriptBlock Blocks[] = {
    {0x0590, 0x05FF, "Hebr"}, {0x0600, 0x06FF, "Arab"}, {0x0700, 0x074F, "Syrc"},
    {0x0750, 0x077F, "Arab"}, {0x0780, 0x07BF, "Thaa"}, {0x0900, 0x097F, "Deva"},
    {0x0980, 0x09FF, "Beng"}, {0x0A00, 0x0A7F, "Guru"}, {0x0A80, 0x0AFF, "Gujr"},
    {0x0B00, 0x0B7F, "Orya"}, {0x0B80, 0x0BFF, "Taml"}, {0x0C00, 0x0C7F, "Telu"},
    {0x0C80, 0x0CFF, "Knda"}, {0x0D00, 0x0D7F, "Mlym"}, {0x0D80, 0x0DFF, "Sinh"},
    {0x0E00, 0x0E7F, "Thai"}, {0x0E80, 0x0EFF, "Laoo"}, {0x0F00, 0x0FFF, "Tibt"},
    {0x10A0, 0x10FF, "Geor"}, {0x1100, 0x11FF, "Hang"}, {0x1200, 0x137F, "Ethi"},
    {0x13A0, 0x13FF, "Cher"}, {0x1400, 0x167F, "Cans"}, {0x1780, 0x17FF, "Khmr"},
    {0x1800, 0x18AF, "Mong"}, {0x3040, 0x30FF, "Jpan"}, {0x3130, 0x318F, "Hang"},
    {0x31F0, 0x31FF, "Jpan"}, {0xA000, 0xA4CF, "Yiii"}, {0xAC00, 0xD7AF, "Hang"},
    {0xFB1D, 0xFB4F, "Hebr"}, {0xFB50, 0xFDFF, "Arab"}, {0xFE70, 0xFEFF, "Arab"},
    {0xFF66, 0xFF9F, "Jpan"}};

bool isIdeograph(char16_t c)
{
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF);
}

// Text written in ASCII alone has no script of these: such parts are passed over.
bool mayHoldOtherScripts(const QByteArray& part)
{
    // In UTF-8 every character beyond ASCII starts with a byte above 0xC0, so looking for lead
    // bytes is enough. Accented Latin letters pass as well and are dropped later, in
    // addCharacters.
    return std::any_of(part.cbegin(), part.cend(),
                       [](char byte) { return static_cast<unsigned char>(byte) >= 0xC0; });
}

} // namespace

void ScriptFonts::readTheme(const QByteArray& part, ReadBudget& budget)
{
    forEachStartElement(part, budget, [&](const XmlElement& element) {
        if (element.localName() != "font")
            return;
        const QString script = element.attribute("script").value_or(QString());
        const QString typeface = element.attribute("typeface").value_or(QString());
        if (script.isEmpty() || typeface.isEmpty())
            return;
        // Two string objects and two bytes for each UTF-16 unit: "Jpan" with a typeface of ten
        // letters comes to 28 bytes of text.
        budget.keep(2 * qint64(sizeof(QString)) + 2 * (script.size() + typeface.size()));
        m_fonts.append({script, typeface});
    });
}

void ScriptFonts::readText(const QByteArray& part, ReadBudget& budget)
{
    if (!mayHoldOtherScripts(part))
        return;
    bool inText = false;
    walkXml(part, budget,
            {[&](const XmlElement& element) {
                 const QByteArrayView name = element.localName();
                 inText = name == "t";
                 // Lower case lets used() compare prefixes however the language was spelled:
                 // "zh-TW" is kept as "zh-tw". Once 64 different values are held no more are
                 // taken, which bounds the set.
                 if (name == "rPr" || name == "defRPr" || name == "endParaRPr")
                     for (const char* attribute : {"lang", "altLang"})
                         if (const auto language = element.attribute(attribute);
                             language && m_languages.size() < 64)
                             m_languages.insert(language->toLower());
             },
             [&](QByteArrayView) { inText = false; },
             [&](QByteArrayView raw) {
                 if (inText)
                     addCharacters(xmlUnescaped(raw));
             }});
}

void ScriptFonts::addCharacters(const QString& text)
{
    for (const QChar character : text) {
        // The text is taken one UTF-16 unit at a time. The halves of a surrogate pair fall in no
        // block, so characters beyond 0xFFFF name no script.
        const char16_t c = character.unicode();
        if (c < 0x0590)
            continue;
        if (isIdeograph(c)) {
            m_ideographs = true;
            continue;
        }
        const auto block =
            std::find_if(std::begin(Blocks), std::end(Blocks),
                         [&](const ScriptBlock& b) { return c >= b.first && c <= b.last; });
        if (block != std::end(Blocks))
            m_scripts.insert(QString::fromLatin1(block->script));
    }
}

QStringList ScriptFonts::used() const
{
    // Works on a copy, so scripts derived from languages are not stored and more parts can be read
    // after a call.
    QSet<QString> scripts = m_scripts;
    // Languages count only where ideographs were seen: a run marked "ja" that holds Latin letters
    // alone brings in no Japanese font.
    if (m_ideographs) {
        const auto spoken = [&](const char* prefix) {
            return std::any_of(m_languages.cbegin(), m_languages.cend(), [&](const QString& l) {
                return l.startsWith(QLatin1String(prefix));
            });
        };
        if (scripts.contains(QStringLiteral("Jpan")) || spoken("ja"))
            scripts.insert(QStringLiteral("Jpan"));
        if (spoken("zh-tw") || spoken("zh-hk") || spoken("zh-mo"))
            scripts.insert(QStringLiteral("Hant"));
        if (spoken("zh-cn") || spoken("zh-sg"))
            scripts.insert(QStringLiteral("Hans"));
    }
    QStringList fonts;
    // Scripts may share a typeface, which is then listed once, at its first place.
    for (const auto& [script, typeface] : m_fonts)
        if (scripts.contains(script) && !fonts.contains(typeface))
            fonts.append(typeface);
    return fonts;
}

} // namespace tallowmere
