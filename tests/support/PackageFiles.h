#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace tallowmere::test {

// A small but complete zip package: a stored "mimetype" entry first, then "content.xml", then
// "meta.xml" when one is given.
QByteArray
presentationPackage(const QByteArray& mimeType = "application/vnd.oasis.opendocument.presentation",
                    const QByteArray& meta = {});
// A zip archive of these entries, stored (not compressed), in this order.
QByteArray zipArchive(const QList<std::pair<QByteArray, QByteArray>>& entries);
// The entries of a zip archive, unpacked, in the order of its directory.
QList<std::pair<QByteArray, QByteArray>> unzip(const QByteArray& archive);
// A meta.xml with these custom (user-defined) properties, as the office writes them.
QByteArray metaWithCustomProperties(const QList<std::pair<QString, QString>>& properties);
// Writes bytes to a file, replacing it; throws Failure when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

} // namespace tallowmere::test
