#pragma once

#include "Failure.h"

#include <QString>
#include <QStringList>

namespace tallowmere {

// What the folder walk needs to know of an entry. A link is described by what it points to,
// and said to be a link.
struct EntryFacts
{
    bool folder = false;
    bool regularFile = false;
    bool link = false;
    // Its name starts with a dot.
    bool hidden = false;
    // This user may not write it.
    bool readOnly = false;
};

// Failed folder operations throw Failure with the cause and the system's error.

// What the folder walk asks of the file system. Listings come in name order.
class FolderModel
{
public:
    virtual ~FolderModel() = default;

    virtual bool isRoot(const QString& folder) = 0;
    // Throws Failure (NotFound) when the entry is missing.
    virtual EntryFacts entryFacts(const QString& path) = 0;
    // The names of the folder's subfolders; throws Failure when it cannot be listed.
    virtual QStringList subfolderNames(const QString& folder) = 0;
    // The names of every non-folder entry directly in the folder; empty when unreadable.
    virtual QStringList fileNames(const QString& folder) = 0;
    // True for an existing regular file (links followed) that opens for reading.
    virtual bool isOpenableFile(const QString& path) = 0;
    // For an entry that is no such file, what it is instead, in the user's words ("a named
    // pipe", "a link whose target does not exist"); empty when there is nothing to say.
    virtual QString whyNotAFile(const QString& /*path*/) { return {}; }
};

// The real file system.
class PosixFolderModel : public FolderModel
{
public:
    bool isRoot(const QString& folder) override;
    EntryFacts entryFacts(const QString& path) override;
    QStringList subfolderNames(const QString& folder) override;
    QStringList fileNames(const QString& folder) override;
    bool isOpenableFile(const QString& path) override;
    QString whyNotAFile(const QString& path) override;
};

} // namespace tallowmere
