#pragma once

#include "ReadBudget.h"

#include <QByteArray>
#include <QXmlStreamReader>
#include <functional>

namespace tallowmere {

// Walks an XML part (a slide, a relationship list, a result's content) with one streaming
// reader, in time linear in its length, handing every start element to the visit (the reader
// stands on it: its attributes with entities undone). Names are taken as written, prefix and
// all: the parts we read use their formats' usual prefixes, and a part whose prefixes are not
// declared is still read. Malformed XML ends the walk where it breaks. Looks at the budget's
// stop and clock as it goes.
void forEachStartElement(const QByteArray& xml, ReadBudget& budget,
                         const std::function<void(const QXmlStreamReader& element)>& visit);

// The element's name without its prefix ("latin" for "a:latin").
QStringView localName(const QXmlStreamReader& element);

} // namespace tallowmere
