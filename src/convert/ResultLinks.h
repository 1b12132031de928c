#pragma once

#include "ReadBudget.h"
#include "StagedOutput.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

namespace tallowmere {

// The links a deck's author wrote relative to the deck ("../Budget.xlsx"), by the file each
// reaches from the source (its absolute path, as the office writes the link into the result),
// each with the link a result is to hold instead: the same, seen from the package as a folder,
// as OpenDocument takes relative links ("../../Budget.xlsx" from a result beside the source).
QHash<QString, QString> relativeLinksFrom(const QString& source, const QStringList& written);

// The part with each xlink:href that names one of those files (absolute) made the relative link
// again; the same bytes when none does.
QByteArray relinked(const QByteArray& xml, const QHash<QString, QString>& links,
                    ReadBudget& budget);

// Rewrites the staged result: its content and styles with those links changed, and each file
// of the program's own folders that the result would link to taken into the package (under
// Media/, named in the manifest, the links naming it there), so that the result holds all it
// shows. False when the result could not be rewritten: it stays as the office stored it.
bool rewriteResultLinks(StagedOutput& staged, QHash<QString, QString> links,
                        const QStringList& filesTakenIn, ReadBudget budget);

} // namespace tallowmere
