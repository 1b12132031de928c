#include "SymbolFonts.h"

#include <gtest/gtest.h>

using namespace tallowmere;

TEST(SymbolFonts, EachCodeComparesTheSameReadWithItsFontWithoutItAndAtItsPrivateUsePlace)
{
    // Whatever one side of a comparison knew of a run's font, the other side's text must match
    // it: a table that draws two codes alike, or a symbol that is another code's character,
    // would make one of these differ.
    for (const SymbolFont font : {SymbolFont::Symbol, SymbolFont::Wingdings}) {
        for (char16_t code = 0x20; code <= 0xFF; ++code) {
            const QString written(QChar{code});
            const QString kept(QChar(char16_t(0xF000 + code)));
            const QString shown = shownInSymbolFont(font, written);
            EXPECT_EQ(comparedLine(shown), comparedLine(written)) << int(font) << " " << int(code);
            EXPECT_EQ(comparedLine(kept), comparedLine(written)) << int(font) << " " << int(code);
            EXPECT_EQ(symbolsShownInSymbolFont(font, kept), shown) << int(font) << " " << int(code);
        }
    }
}

TEST(SymbolFonts, TextReadsAsTheSymbolsItsFontShows)
{
    const struct
    {
        const char* family;
        const char16_t* written;
        const char16_t* shown;
        const char16_t* symbolsOnly; // only the private-use characters drawn in the font
    } cases[] = {
        {"Symbol", u"g \uF061", u"γ α", u"g α"},
        {"SYMBOL", u"\u00B3 \u00AE", u"≥ →", u"\u00B3 \u00AE"},
        {"Wingdings", u"\u00FC \uF0FC l \uF04B", u"✔ ✔ ● K", u"\u00FC ✔ l K"},
        // Text already in Unicode, and fonts without a table, read as written.
        {"Symbol", u"γ → \u2200", u"γ → \u2200", u"γ → \u2200"},
        {"Arial", u"IFN-g \uF067", u"IFN-g \uF067", u"IFN-g \uF067"},
        {"Wingdings 2", u"\uF067", u"\uF067", u"\uF067"},
    };
    for (const auto& test : cases) {
        const SymbolFont font = symbolFont(QString::fromLatin1(test.family));
        const QString written = QString::fromUtf16(test.written);
        EXPECT_EQ(shownInSymbolFont(font, written), QString::fromUtf16(test.shown)) << test.family;
        EXPECT_EQ(symbolsShownInSymbolFont(font, written), QString::fromUtf16(test.symbolsOnly))
            << test.family;
    }
}
