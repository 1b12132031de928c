/*
 * Answers questions about folders and files with POSIX calls, converting Qt paths to the system's
 * file name encoding and listed names back. Both listings share one directory pass; a folder that
 * cannot be opened makes the subfolder listing throw, but leaves the file listing empty. No state
 * is kept between calls, so an entry may change or vanish between a listing and a later question
 * about it.
 */
#include "FolderModel.h"

#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallowmere {

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

[[noreturn]] void fail(const QString& path, int error)
{
    throw Failure(QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(": ") + path,
                  failureCauseOf(error), error);
}

enum class Kind { Folders, Files };

// One pass over a folder, sorted the way a file manager shows names.
QStringList listNames(const QString& folder, Kind kind, bool throwOnError)
{
    DIR* dir = ::opendir(native(folder).constData());
    if (dir == nullptr) {
        if (throwOnError)
            fail(folder, errno);
        return {};
    }
    const int descriptor = ::dirfd(dir);
    QStringList names;
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat info
        {
        };
        // The first call follows links; when it fails, the second describes the link itself. An
        // entry that fails both, such as one just deleted, is left out.
        if (::fstatat(descriptor, name, &info, 0) != 0 &&
            ::fstatat(descriptor, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // A link to a folder counts as a folder (the walk then declines to enter it); a
        // dangling link counts as a file (which then does not open).
        const bool isFolder = S_ISDIR(info.st_mode);
        if (isFolder == (kind == Kind::Folders))
            names.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace

bool PosixFolderModel::isRoot(const QString& folder)
{
    struct stat entry
    {
    };
    struct stat root
    {
    };
    // Device and inode are compared, not text, so "/home/.." or a link to "/" counts as the root
    // too.
    return ::stat(native(folder).constData(), &entry) == 0 && ::stat("/", &root) == 0 &&
           entry.st_dev == root.st_dev && entry.st_ino == root.st_ino;
}

EntryFacts PosixFolderModel::entryFacts(const QString& path)
{
    QString plain = path;
    // With a trailing slash lstat would follow a link to a folder and hide that it is one; "/"
    // itself stays whole.
    while (plain.size() > 1 && plain.endsWith(QLatin1Char('/')))
        plain.chop(1);
    struct stat info
    {
    };
    if (::lstat(native(plain).constData(), &info) != 0)
        fail(path, errno);
    EntryFacts facts;
    if (S_ISLNK(info.st_mode)) {
        facts.link = true;
        struct stat target
        {
        };
        // When the target cannot be reached, info still describes the link, so folder and
        // regularFile both stay false.
        if (::stat(native(plain).constData(), &target) == 0)
            info = target;
    }
    facts.folder = S_ISDIR(info.st_mode);
    facts.regularFile = S_ISREG(info.st_mode);
    // For "/a/.b" the last slash is at 2, so the character at 3 decides; without a slash, -1 + 1
    // gives the first character.
    facts.hidden =
        plain.size() > 1 && plain.at(plain.lastIndexOf(QLatin1Char('/')) + 1) == QLatin1Char('.');
    // access follows links, so a dangling link counts as read-only.
    facts.readOnly = ::access(native(plain).constData(), W_OK) != 0;
    return facts;
}

QStringList PosixFolderModel::subfolderNames(const QString& folder)
{
    return listNames(folder, Kind::Folders, true);
}

QStringList PosixFolderModel::fileNames(const QString& folder)
{
    return listNames(folder, Kind::Files, false);
}

bool PosixFolderModel::isOpenableFile(const QString& path)
{
    // Without O_NONBLOCK, opening a named pipe that has no writer would hang here.
    const int descriptor = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat info
    {
    };
    // Asking the descriptor rather than the path describes the very file that was opened.
    const bool regular = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    ::close(descriptor);
    return regular;
}

QString PosixFolderModel::whyNotAFile(const QString& path)
{
    const QByteArray name = native(path);
    struct stat entry
    {
    };
    if (::lstat(name.constData(), &entry) != 0)
        return QStringLiteral("it was gone before it could be looked at");
    // An entry that is no link is judged by its own mode below.
    struct stat target = entry;
    if (S_ISLNK(entry.st_mode) && ::stat(name.constData(), &target) != 0)
        return errno == ELOOP ? QStringLiteral("a link that leads round in a loop")
                              : QStringLiteral("a link whose target does not exist");
    if (S_ISFIFO(target.st_mode))
        return QStringLiteral("a named pipe, not a presentation file");
    if (S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode))
        return QStringLiteral("a device, not a presentation file");
    if (S_ISSOCK(target.st_mode))
        return QStringLiteral("a socket, not a presentation file");
    if (S_ISDIR(target.st_mode))
        return {}; // a link to a folder: folders are walked as folders
    if (::access(name.constData(), R_OK) != 0)
        return QStringLiteral("The file cannot be read: permission denied.");
    return QStringLiteral("the file cannot be opened");
}

} // namespace tallowmere
