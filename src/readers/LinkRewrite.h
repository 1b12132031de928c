#pragma once

#include "ReadBudget.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace tallowmere {

// The key a link is known by: the file it reaches (its absolute path, as the office writes the
// link into the result), with its fragment ("#slide=3") where it has one.
QString linkKey(const QUrl& url);

// The part with each link (an attribute "href" in XLink's namespace, whatever its prefix) to a
// local file whose key is one of the links' made that link instead; the same bytes when none is.
QByteArray relinked(const QByteArray& xml, const QHash<QString, QString>& links,
                    ReadBudget& budget);

// A member the manifest is to name: its path in the package and its media type.
struct ManifestEntry
{
    QString path;
    QString mediaType;
};

// The manifest with these entries added at the end of its root element (whatever prefix it is
// written with); nothing when it has no root element to add them to.
std::optional<QByteArray> manifestWith(const QByteArray& manifest,
                                       const QList<ManifestEntry>& entries, ReadBudget& budget);

} // namespace tallowmere
