/*
 * Copies a line unit by unit, writing control characters and lone surrogates as visible escapes;
 * ESC (27) becomes "\x1b".
 */
#include "TerminalText.h"

namespace tallowmere {

QString terminalText(const QString& line)
{
    QString text;
    text.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        const char16_t code = c.unicode();
        // Whole pairs must be tested first, or the next branch would escape both halves of a valid
        // character.
        if (c.isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
            text += c;
            text += line[++i];
        } else if (c.isSurrogate()) {
            text += QStringLiteral("\\u{%1}").arg(static_cast<int>(code), 4, 16, QLatin1Char('0'));
        } else if (code < 32 || code == 127 || (code >= 128 && code < 160)) {
            text += QStringLiteral("\\x%1").arg(static_cast<int>(code), 2, 16, QLatin1Char('0'));
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace tallowmere
