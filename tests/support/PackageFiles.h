#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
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
// 4 KiB each: they live in the mini stream), or empty; a name "Storage/Stream" puts the stream
// into a storage of that name.
QByteArray compoundFile(const QList<std::pair<QString, QByteArray>>& streams);
QByteArray compoundFile(const QStringList& streamNames);
// A compound file's summary that names only the code page of its texts: a property set of one
// section holding one property (1, a 16-bit integer).
std::pair<QString, QByteArray> summaryInCodePage(quint16 codePage);
// An embedded object's compound file as a program writes it: in its "\1CompObj" stream a header,
// its type's name in the code page that its summary names (when it has one), no clipboard
// format, no identifier, and (from newer programs) the name again in Unicode.
QByteArray embeddedObject(const QByteArray& typeName, std::optional<quint16> codePage = {},
                          const QString& unicodeName = {});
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
