#pragma once

#include <QString>
#include <QTextDocument>

namespace tallowmere {

// A tooltip that shows the text as it is: a file name or a warning that looks like markup
// ("<b>…") would otherwise be drawn as rich text.
inline QString plainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace tallowmere
