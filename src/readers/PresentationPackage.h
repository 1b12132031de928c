#pragma once

#include "ReadBudget.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace tallowmere {

inline constexpr const char* PresentationMimeType =
    "application/vnd.oasis.opendocument.presentation";

// One member of a zip archive as its central directory lists it.
struct PackageEntry
{
    QByteArray name;
    quint16 flags = 0;
    quint16 method = 0;
    // The time and date of its last change, in the archive's own form.
    quint16 time = 0;
    quint16 date = 0;
    quint32 crc = 0;
    qint64 packedSize = 0;
    qint64 size = 0;
    qint64 headerOffset = 0;
    // Where its packed data starts (set by packageEntries).
    qint64 dataOffset = -1;
};

// What a look into a result file found.
struct PackageInspection
{
    // A complete OpenDocument presentation package, as a reader needs it: a zip archive whose
    // first entry is the stored "mimetype" of a presentation, whose central directory (found at
    // the end) ends where the end record starts, every member it lists is where it says, and
    // whose "content.xml" inflates and matches its checksum. A cut, torn or crafted file fails.
    bool complete = false;
    // The unpacked "meta.xml" of a complete package (empty when it has none).
    QByteArray meta;
};

// The content of a zip file's first member when that is a stored "mimetype" (as an OpenDocument
// file begins) of at most 128 bytes; empty otherwise.
QByteArray storedMimeType(int descriptor, ReadBudget& budget);

// Nothing is allocated from a size the file declares before it is checked against the file, so a
// crafted package is merely not complete; what is read, unpacked and kept is charged to the
// budget (which throws LookEnded when it runs out).
PackageInspection inspectPackage(const QString& path, ReadBudget& budget);
// The same for a file already open (read from its start, whatever its offset).
PackageInspection inspectPackage(int descriptor, qint64 size, ReadBudget& budget);
// With a budget of its own (no stop, no time limit).
bool isPresentationPackage(const QString& path);
// Only the unpacked "meta.xml" of a zip package, without checking the rest; empty when there is
// none. Quick: reads the directory and that one member.
QByteArray readPackageMeta(const QString& path, ReadBudget& budget);
QByteArray readPackageMeta(int descriptor, qint64 size, ReadBudget& budget);
// The member names a zip archive's central directory lists (an Office Open XML deck is one);
// empty when the file is no zip archive or its directory is missing, cut or malformed. Reads
// the directory only.
QList<QByteArray> packageMemberNames(const QString& path, ReadBudget& budget);
QList<QByteArray> packageMemberNames(int descriptor, qint64 size, ReadBudget& budget);

// Every member in the directory's order, with where its data lies; nothing when the archive's
// directory is missing, cut or malformed, or a member's data is not where it says.
std::optional<QList<PackageEntry>> packageEntries(int descriptor, qint64 size, ReadBudget& budget);

// A package's central directory, read once, and its members read by it: a reader that takes
// several looks into one package (a result's content, then its formulas and objects) reads the
// directory once. An archive whose directory is missing, cut or malformed lists no member.
class PackageDirectory
{
public:
    PackageDirectory(int descriptor, qint64 size, ReadBudget& budget);

    // Every member's name, in the directory's order.
    QList<QByteArray> names() const;
    // Unpacks the members the test wants (the first of each name, as a reader takes it), one at
    // a time, and hands each to the visit; a member that is damaged or larger than 64 MiB
    // unpacked is left out.
    void visit(const std::function<bool(const QByteArray& name)>& wanted,
               const std::function<void(const QByteArray& name, const QByteArray& content)>& visit);
    // Whether the package is complete as PackageInspection says, from this read of the directory
    // (and content.xml's, unless a visit has unpacked it whole already).
    bool complete();

private:
    int m_descriptor;
    qint64 m_size;
    ReadBudget& m_budget;
    QList<PackageEntry> m_members;
    bool m_listed = false;
    // content.xml unpacked and its checksum matched, by a visit.
    bool m_contentSound = false;
};

// Unpacks the members the test wants, one at a time, and hands each to the visit (so that no
// more than one is held at once); a member that is damaged or larger than 64 MiB unpacked is
// left out. Returns every member's name (as packageMemberNames gives them), from the same read
// of the directory.
using MemberVisit = std::function<void(const QByteArray& name, const QByteArray& content)>;
QList<QByteArray> visitPackageMembers(int descriptor, qint64 size,
                                      const std::function<bool(const QByteArray& name)>& wanted,
                                      const MemberVisit& visit, ReadBudget& budget);
// The same, kept by name; with names, also every member's name.
QMap<QByteArray, QByteArray>
packageMembers(int descriptor, qint64 size,
               const std::function<bool(const QByteArray& name)>& wanted, ReadBudget& budget,
               QList<QByteArray>* names = nullptr);

} // namespace tallowmere
