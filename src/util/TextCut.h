#pragma once

#include <QString>

namespace tallowmere {

// The first "most" UTF-16 units of the text at most, ended before a character that would be cut
// in half (a surrogate pair is kept whole or left out whole), so that what is shown, written to
// a report or to a terminal is always valid Unicode.
QString textCutAt(const QString& text, qsizetype most);

// The text as it is when it has at most "most" units, else cut so that it ends in "…" within
// "most" units.
QString textShortened(const QString& text, qsizetype most);

} // namespace tallowmere
