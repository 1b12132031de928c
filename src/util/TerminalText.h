#pragma once

#include <QString>

namespace tallowmere {

// A line as it may go to a terminal or a log: every control character (C0, DEL, C1) shown as
// "\xNN" and half a surrogate pair as "\u{XXXX}", so that no text of a deck (a name, a link
// target, a warning, an office's message) can move the cursor, set the title or start an escape
// sequence. Everything else is left as it is, so that a line already made printable stays the
// same.
QString terminalText(const QString& line);

} // namespace tallowmere
