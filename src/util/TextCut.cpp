/*
 * Shortens text by UTF-16 units without splitting a surrogate pair.
 */
#include "TextCut.h"

namespace tallowmere {

QString textCutAt(const QString& text, qsizetype most)
{
    if (most <= 0)
        return {};
    if (text.size() <= most)
        return text;
    qsizetype end = most;
    // With most = 2, "a" and a pair (three units) give just "a".
    if (text.at(end).isLowSurrogate() && text.at(end - 1).isHighSurrogate())
        --end;
    return text.first(end);
}

QString textShortened(const QString& text, qsizetype most)
{
    if (text.size() <= most)
        return text;
    // One unit is kept back for the ellipsis.
    return textCutAt(text, most - 1) + QStringLiteral("…");
}

} // namespace tallowmere
