#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace tallowmere {

struct Record;

// One run of characters of a PowerPoint 97 text and the fonts it names by their index in the
// deck's font table: its own, and the one its symbols (private-use characters) are drawn in.
struct CharacterRun
{
    qint64 length = 0;
    std::optional<quint16> font;
    std::optional<quint16> symbolFont;
};

// The character runs of a text's style atom (which follows the text's characters), for a text of
// that many characters: the paragraph runs come first and are passed over. Runs that would go
// past the atom's end are left out, and so is what follows them.
QList<CharacterRun> characterRuns(const QByteArray& stream, const Record& styleAtom,
                                  qint64 textLength);

} // namespace tallowmere
