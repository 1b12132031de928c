#include "StagedOutput.h"

#include "Failure.h"
#include "FailureText.h"
#include "PathHelpers.h"
#include "PresentationPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallowmere {

namespace {

// ".tallowmere-HOST-PID-XXXXXX": the host and process say whose folder it is, so that a run
// removes only what a dead process of its own machine left (other machines may share the
// output folder).
QString hostPrefix()
{
    static const QString host = [] {
        char buffer[256] = {};
        ::gethostname(buffer, sizeof buffer - 1);
        QString name = QString::fromLocal8Bit(buffer);
        name.replace(QLatin1Char('-'), QLatin1Char('_'))
            .replace(QLatin1Char('/'), QLatin1Char('_'));
        return name.isEmpty() ? QStringLiteral("localhost") : name;
    }();
    return QLatin1String(PrivateFolderPrefix) + host + QLatin1Char('-');
}

} // namespace

QString StagedOutput::folderPrefix()
{
    return hostPrefix();
}

namespace {

bool processIsGone(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool ownFolder(const struct stat& info)
{
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

// Removes the folder NAME inside the open folder PARENT and everything in it, through
// descriptors and without following a link anywhere: a link is removed as a link, and a
// folder that is a link or not the user's own is never entered (it, and so its parent, stay).
void removeTreeAt(int parent, const char* name)
{
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    struct stat info
    {
    };
    if (::fstat(folder, &info) != 0 || !ownFolder(info)) {
        ::close(folder);
        return;
    }
    DIR* listing = ::fdopendir(folder); // owns the descriptor from here on
    if (listing == nullptr) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const char* entryName = entry->d_name;
        if (std::strcmp(entryName, ".") == 0 || std::strcmp(entryName, "..") == 0)
            continue;
        struct stat entryInfo
        {
        };
        if (::fstatat(folder, entryName, &entryInfo, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(entryInfo.st_mode))
            removeTreeAt(folder, entryName);
        else
            ::unlinkat(folder, entryName, 0);
    }
    ::closedir(listing);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// Removes a folder of ours given by its path, as removeTreeAt does.
void removeOwnTree(const QString& path)
{
    const QFileInfo info(path);
    const int parent = ::open(QFile::encodeName(info.absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    removeTreeAt(parent, QFile::encodeName(info.fileName()).constData());
    ::close(parent);
}

} // namespace

void StagedOutput::removeAbandoned(const QString& folder)
{
    static QMutex guard;
    static QSet<QString> cleaned;
    {
        const QMutexLocker lock(&guard);
        if (cleaned.contains(folder))
            return;
        cleaned.insert(folder);
    }
    const QString prefix = StagedOutput::folderPrefix();
    const QByteArray native = QFile::encodeName(folder);
    const int parent = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    const QStringList leftovers = QDir(folder).entryList({prefix + QLatin1Char('*')},
                                                         QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : leftovers) {
        // ".tallowmere-HOST-PID-XXXXXX", a real folder of ours whose process is gone.
        const QStringList parts = name.mid(prefix.size()).split(QLatin1Char('-'));
        bool number = false;
        const qint64 pid = parts.value(0).toLongLong(&number);
        if (parts.size() != 2 || !number || parts[1].size() != 6 || !processIsGone(pid))
            continue;
        const QByteArray entry = QFile::encodeName(name);
        struct stat info
        {
        };
        if (::fstatat(parent, entry.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            ownFolder(info))
            removeTreeAt(parent, entry.constData());
    }
    ::close(parent);
}

StagedOutput::StagedOutput(const QString& finalPath) : m_finalPath(finalPath)
{
    const QString folder = QFileInfo(finalPath).absolutePath();
    checkOutputFolder(folder);
    removeAbandoned(folder);
    QByteArray pattern = QFile::encodeName(QDir(folder).filePath(
        StagedOutput::folderPrefix() + QString::number(::getpid()) + QStringLiteral("-XXXXXX")));
    if (::mkdtemp(pattern.data()) == nullptr)
        throw Failure(errno == ENOSPC ? failure_text::diskFull(folder)
                                      : failure_text::outputFolderNotWritable(folder));
    m_stagingFolder = QFile::decodeName(pattern);
    m_stagingPath = m_stagingFolder + QStringLiteral("/result.odp");
    // Held open, so that the result is taken from this very folder even if something replaces
    // its name meanwhile.
    m_stagingDescriptor =
        ::open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_stagingDescriptor < 0)
        throw Failure(failure_text::outputFolderNotWritable(folder));
}

StagedOutput::~StagedOutput()
{
    if (m_stagingDescriptor >= 0)
        ::close(m_stagingDescriptor);
    removeOwnTree(m_stagingFolder);
}

void StagedOutput::commit()
{
    // The folder's name must still lead to the folder we made: the office stored by name.
    struct stat held
    {
    };
    struct stat named
    {
    };
    if (::fstat(m_stagingDescriptor, &held) != 0 ||
        ::lstat(QFile::encodeName(m_stagingFolder).constData(), &named) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino)
        throw Failure(failure_text::invalidResult());
    if (!isPresentationPackage(m_stagingPath))
        throw Failure(failure_text::invalidResult());
    if (::renameat(m_stagingDescriptor, "result.odp", AT_FDCWD,
                   QFile::encodeName(m_finalPath).constData()) != 0)
        throw Failure(failure_text::storeFailed(QString::fromLocal8Bit(std::strerror(errno))));
}

void syncOutputFolders(const QStringList& outputs)
{
    QSet<QString> folders;
    for (const QString& output : outputs)
        folders.insert(QFileInfo(output).absolutePath());
    QSet<dev_t> devices;
    for (const QString& folder : std::as_const(folders)) {
        struct stat info
        {
        };
        const QByteArray native = QFile::encodeName(folder);
        if (::stat(native.constData(), &info) != 0 || devices.contains(info.st_dev))
            continue;
        devices.insert(info.st_dev);
        const int descriptor = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor >= 0) {
            ::syncfs(descriptor);
            ::close(descriptor);
        }
    }
}

} // namespace tallowmere
