#pragma once

#include <QByteArray>
#include <QString>

namespace tallowmere::test {

// A small but complete zip package: a stored "mimetype" entry first, then "content.xml".
QByteArray
presentationPackage(const QByteArray& mimeType = "application/vnd.oasis.opendocument.presentation");
// Writes bytes to a file, replacing it; throws Failure when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

} // namespace tallowmere::test
