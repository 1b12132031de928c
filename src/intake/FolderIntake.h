#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

namespace tallowmere {

struct WalkContext;

// Where intake puts the rows it finds, a folder's worth at a time.
using RowSink = std::function<void(const QStringList& rows)>;

// Adds every file of the walked folders (each ending in a separator) that matches the
// pattern: names starting with "~", files that do not open (the listing tests that) and
// plain writable dot-files are left out.
// A file that cannot be looked at (it vanished after the listing, say) is told to
// onFileFailure and left out; the others are added. Without onFileFailure the failure ends the
// listing, with the rows of the folders before it added.
using FileFailure = std::function<void(const std::exception& failure)>;
void addFilesOfFolders(const QStringList& folders, const QString& pattern, const RowSink& add,
                       WalkContext& context, const FileFailure& onFileFailure = {});

// Adds everything below one folder (given without a trailing separator).
void addFolderTree(const QString& folder, const QString& pattern, const RowSink& add,
                   WalkContext& context, const FileFailure& onFileFailure = {});

// Dropped items in order: a file exactly as dropped, a folder as every file below it.
void addDroppedPaths(const QStringList& paths, const RowSink& add, WalkContext& context,
                     const FileFailure& onFileFailure = {});

} // namespace tallowmere
