#pragma once

#include "ReadBudget.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>

namespace tallowmere {

// The fonts a deck's theme gives text of one script each (a:font script="Jpan" and the like):
// a font of a script is used only when the deck has text in that script, so only those are
// named. Ideographs alone say no script: they are Japanese beside kana or where a run's language
// says Japanese, Chinese (simplified or traditional) by its language.
class ScriptFonts
{
public:
    // A theme part: the font it gives each script.
    void readTheme(const QByteArray& part, ReadBudget& budget);
    // A part that shows text (a slide, a layout, a master, notes): the scripts of its text.
    void readText(const QByteArray& part, ReadBudget& budget);
    // The theme's fonts of the scripts the deck's text is written in, in the theme's order.
    QStringList used() const;

private:
    void addCharacters(const QString& text);

    QList<std::pair<QString, QString>> m_fonts; // script, typeface
    QSet<QString> m_scripts;
    bool m_ideographs = false;
    QSet<QString> m_languages; // of runs ("ja", "zh-TW"), where ideographs are
};

} // namespace tallowmere
