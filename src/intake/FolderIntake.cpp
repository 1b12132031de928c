#include "FolderIntake.h"

#include "FolderModel.h"
#include "FolderWalk.h"
#include "PathHelpers.h"

namespace tallowmere {

namespace {

// A hidden file is left out as the folder search always has: a plain, writable file whose
// name starts with a dot (a read-only one, or a link, is listed).
bool leftOutAsHidden(const EntryFacts& facts)
{
    return facts.hidden && facts.regularFile && !facts.link && !facts.readOnly;
}

} // namespace

void addFilesOfFolders(const QStringList& folders, const QString& pattern, const RowSink& add,
                       WalkContext& context, const FileFailure& onFileFailure)
{
    for (const QString& entry : folders) {
        if (context.stop.stop_requested())
            return;
        const QString folder = entry.chopped(1);
        QStringList rows;
        for (const QString& name :
             listFolderFiles(folder, pattern, context.model, context.skipped)) {
            if (name.startsWith(QLatin1Char('~')))
                continue;
            // The listing has opened each file already; only the hidden-file rule remains.
            const QString path = folder + separator() + name;
            try {
                if (!leftOutAsHidden(context.model.entryFacts(path)))
                    rows.append(collapseSeparators(path));
            } catch (const std::exception& failure) {
                if (!onFileFailure) {
                    add(rows);
                    throw;
                }
                onFileFailure(failure);
            }
        }
        add(rows);
    }
}

void addFolderTree(const QString& folder, const QString& pattern, const RowSink& add,
                   WalkContext& context, const FileFailure& onFileFailure)
{
    QStringList folders{folder + separator()};
    collectSubfolders(folders, true, context);
    addFilesOfFolders(folders, pattern, add, context, onFileFailure);
}

void addDroppedPaths(const QStringList& paths, const RowSink& add, WalkContext& context,
                     const FileFailure& onFileFailure)
{
    for (const QString& path : paths) {
        if (context.stop.stop_requested())
            return;
        if (folderExists(path))
            addFolderTree(path, QStringLiteral("*.*"), add, context, onFileFailure);
        else
            add({path});
    }
}

} // namespace tallowmere
