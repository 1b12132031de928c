#include "FolderIntake.h"

#include "FolderModel.h"
#include "FolderWalk.h"
#include "PathHelpers.h"

namespace tallowmere {

namespace {
constexpr int HiddenArchiveFile = Archive | Hidden;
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
             ListFolderFiles(folder, pattern, context.model, context.skipped)) {
            if (name.startsWith(QLatin1Char('~')))
                continue;
            // The listing has opened each file already; only the attribute rule remains.
            const QString path = folder + separator() + name;
            try {
                if (context.model.attributes(path) != HiddenArchiveFile)
                    rows.append(CleanPath(path));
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
        if (FolderExists(path))
            addFolderTree(path, QStringLiteral("*.*"), add, context, onFileFailure);
        else
            add({path});
    }
}

} // namespace tallowmere
