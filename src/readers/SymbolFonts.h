#pragma once

#include <QString>

namespace tallowmere {

// Fonts that draw symbols at the codes of letters: Symbol draws "g" as γ, Wingdings draws "ü" as
// a check mark. PowerPoint keeps a run's codes (or their places in the private-use range, U+F020
// to U+F0FF), the office keeps those places, and a person sees the symbols.
enum class SymbolFont { None, Symbol, Wingdings };

// The symbol font a family names (regardless of case); None for any other font.
SymbolFont symbolFont(QStringView family);

// The text as a person sees it in that font: each code from 0x20 to 0xFF, and each of their
// private-use places, as the character Unicode has for its symbol; a code whose symbol Unicode
// lacks as the code (and text in a font that is none of these as it is).
QString shownInSymbolFont(SymbolFont font, QStringView text);

// The same, for the characters of the private-use range only: those a run draws in its symbol
// font, where its other characters are drawn in its own font.
QString symbolsShownInSymbolFont(SymbolFont font, QStringView text);

// A line as lines are compared: each symbol as the code a symbol font draws it at, and each
// private-use place as its code, so that a line read with its font ("IFN-γ") and one read without
// ("IFN-\uF067") are the same line.
QString comparedLine(const QString& line);

} // namespace tallowmere
