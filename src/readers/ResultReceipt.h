#pragma once

#include "ContentReceipt.h"
#include "ReadBudget.h"

#include <QByteArray>
#include <QHash>

namespace tallowmere {

// The media types the package's manifest gives its members ("Object 1/" is an
// "application/vnd.oasis.opendocument.chart"), by name as written there.
QHash<QString, QString> manifestMediaTypes(const QByteArray& manifest, ReadBudget& budget);

// True for a member the manifest says is a formula (an equation the office made editable).
bool isFormula(const QString& mediaType);

// The text of a formula's content (MathML), as equations are compared (see formulaText).
QString formulaContentText(const QByteArray& content, ReadBudget& budget);

// Counts a stored result's receipt from its content and styles: each page of the presentation
// (its notes left out), and each master page, by the rules the deck's receipt follows. A frame
// counts as what it shows first (a picture, a chart, an object, media or a table); an object is a
// chart when the manifest says its content is one. A formula is an equation: its text (by member,
// "Object 1/") is a line of the slide, and it is no object.
ContentReceipt resultReceipt(const QByteArray& content, const QByteArray& styles,
                             const QHash<QString, QString>& mediaTypes,
                             const QHash<QString, QString>& formulaTexts, ReadBudget& budget);

} // namespace tallowmere
