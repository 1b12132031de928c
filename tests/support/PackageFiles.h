#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace tallowmere::test {

// A small but complete zip package: a stored "mimetype" entry first, then "content.xml" (an
// empty document unless given), then "meta.xml" when one is given, then any other members.
QByteArray
presentationPackage(const QByteArray& mimeType = "application/vnd.oasis.opendocument.presentation",
                    const QByteArray& meta = {}, const QByteArray& content = {},
                    const QList<std::pair<QByteArray, QByteArray>>& others = {});
// What a fake office takes for a deck: the smallest Office Open XML package with a presentation
// part, so that the engine's look at a source's content hands it to the office. The tag goes
// into the part, so that decks can differ in content and size.
QByteArray fakeDeck(const QByteArray& tag = "deck");
// A compound file (the container of PowerPoint 97 decks, Word and Excel documents of that time)
// whose directory lists these streams behind its root entry, each with its content (less than
// 4 KiB each: they live in the mini stream), or empty.
QByteArray compoundFile(const QList<std::pair<QString, QByteArray>>& streams);
QByteArray compoundFile(const QStringList& streamNames);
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
