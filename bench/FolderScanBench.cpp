// Scanning a generated tree of 2,000 folders and 20,000 files for presentations, next to
// find(1) on the same tree in the same run; and a deep chain of folders, where the walk's
// level-by-level design costs depth times folders.
#include "FolderIntake.h"
#include "FolderModel.h"
#include "FolderWalk.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace tallowmere;

namespace {

RowSink appendTo(QStringList& rows)
{
    return [&rows](const QStringList& found) { rows += found; };
}

void touch(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

struct Scan
{
    double seconds;
    int rows;
};

Scan scan(const QString& root)
{
    PosixFolderModel model;
    WalkContext context{model, {}};
    QStringList list;
    QElapsedTimer timer;
    timer.start();
    addFolderTree(root, QStringLiteral("*.ppt"), appendTo(list), context);
    return {static_cast<double>(timer.nsecsElapsed()) / 1e9, static_cast<int>(list.size())};
}

double findSeconds(const QString& root, int* count)
{
    QElapsedTimer timer;
    timer.start();
    QProcess find;
    find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f"),
                                        QStringLiteral("-iname"), QStringLiteral("*.ppt*")});
    find.waitForFinished(-1);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    *count = static_cast<int>(find.readAllStandardOutput().count('\n'));
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;

    // 20 x 10 x 10 folders below the root (2,000 at the deepest level, 2,220 in all), ten files
    // in each of the deepest: half presentations.
    const QString wide = work.filePath(QStringLiteral("wide"));
    int folders = 0;
    int files = 0;
    for (int a = 0; a < 20; ++a)
        for (int b = 0; b < 10; ++b)
            for (int c = 0; c < 10; ++c) {
                const QString folder =
                    QStringLiteral("%1/dept%2/team%3/project%4").arg(wide).arg(a).arg(b).arg(c);
                QDir().mkpath(folder);
                ++folders;
                for (int f = 0; f < 10; ++f, ++files)
                    touch(folder + (f % 2 ? QStringLiteral("/slides%1.pptx")
                                          : QStringLiteral("/notes%1.txt"))
                                       .arg(f));
            }

    // Warm the file-system caches once for both sides.
    int found = 0;
    findSeconds(wide, &found);
    scan(wide);

    const Scan ours = scan(wide);
    const double reference = findSeconds(wide, &found);
    std::printf("tree: %d deepest folders, %d files\n", folders, files);
    std::printf("our scan:  %7.3f s, %d rows\n", ours.seconds, ours.rows);
    std::printf("find:      %7.3f s, %d files\n", reference, found);
    std::printf("ratio (our time / find time): %.1fx\n", ours.seconds / reference);

    // Deep chains: the cost grows with depth times folders, as the walk's design makes it.
    for (int depth : {100, 200, 400}) {
        QString folder = work.filePath(QStringLiteral("deep%1").arg(depth));
        const QString root = folder;
        for (int level = 0; level < depth; ++level) {
            folder += QStringLiteral("/d");
            QDir().mkpath(folder);
            touch(folder + QStringLiteral("/x.ppt"));
        }
        const Scan deep = scan(root);
        std::printf("chain of %3d folders: %7.3f s, %d rows\n", depth, deep.seconds, deep.rows);
    }
    return 0;
}
