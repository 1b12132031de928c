#pragma once

#include "Failure.h"

#include <QString>
#include <QStringList>

namespace tallowmere {

// Attribute bits of a file-system entry, composed from what the file system says.
enum Attribute : int {
    ReadOnly = 1,
    Hidden = 2,
    System = 4,
    Directory = 16,
    Archive = 32,
    ReparsePoint = 1024,
};

// Failed folder operations throw Failure with the cause and the system's error.

// What the folder walk asks of the file system. Listings come in name order.
class FolderModel
{
public:
    virtual ~FolderModel() = default;

    virtual bool isRoot(const QString& folder) = 0;
    // The attribute word; throws Failure (NotFound) when the entry is missing.
    virtual int attributes(const QString& path) = 0;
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
    int attributes(const QString& path) override;
    QStringList subfolderNames(const QString& folder) override;
    QStringList fileNames(const QString& folder) override;
    bool isOpenableFile(const QString& path) override;
    QString whyNotAFile(const QString& path) override;
};

} // namespace tallowmere
