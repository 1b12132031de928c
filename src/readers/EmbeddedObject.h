#pragma once

#include "ReadBudget.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tallowmere {

// What kind of object the office keeps as it came, in the user's words.
struct ObjectKind
{
    QString name;
    // A chart made with Microsoft Graph.
    bool chart = false;
};

// The kind of an embedded object from its bytes: an Office Open XML package by its parts, a
// compound file by the name its program wrote into it. A name written without a code page is
// read in the deck's, where the deck has one.
ObjectKind embeddedObjectKind(const QByteArray& bytes, std::optional<int> deckCodePage,
                              ReadBudget& budget);

// The name of the object's type that its program wrote into its "\1CompObj" stream: the Unicode
// one where the stream holds it, else the one in the code page; empty when it holds none.
QString compObjUserType(const QByteArray& compObj, std::optional<int> codePage);

} // namespace tallowmere
