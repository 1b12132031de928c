#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tallowmere::test {

// Files made to hold or break a reader, as an attacker or a damaged archive would supply them:
// tables that loop, header fields out of range, declared sizes far beyond the file, parts that
// unpack to far more than they take, XML that made a pattern match slow down. Each says what a
// reader of ours must make of it.
struct CraftedFile
{
    QString name; // with the extension it would have
    QByteArray bytes;
    // What the check before the office says: empty when it hands the file on to the office
    // (which says what it makes of a damaged file), else the failure's text.
    QString check;
    // What the look for the warnings says after a check that passed: empty when it ends
    // normally, else the failure's text.
    QString look;
};

QList<CraftedFile> craftedFiles();

// A result whose content.xml (about 1 MiB) refers to members of the package many thousand times.
QByteArray resultWithManyReferences();

} // namespace tallowmere::test
