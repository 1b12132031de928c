#include "StagedOutput.h"

#include "Failure.h"
#include "FailureText.h"
#include "OpenDescriptor.h"
#include "PathHelpers.h"
#include "PresentationPackage.h"
#include "SourceRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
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

// Rivals placed by tests between a check and its use (none in the program).
std::function<void(StagedOutput::Moment, const QString&)>& rival()
{
    static std::function<void(StagedOutput::Moment, const QString&)> placed;
    return placed;
}

void letRivalMove(StagedOutput::Moment moment, const QString& stagingFolder)
{
    if (rival())
        rival()(moment, stagingFolder);
}

void removeTreeAt(int parent, const char* name);

// Removes everything inside the open folder, through it: a link is removed as a link, and a
// folder inside that is a link or not the user's own is never entered.
void emptyFolder(int folder)
{
    const int listed = ::dup(folder);
    DIR* listing = listed < 0 ? nullptr : ::fdopendir(listed); // owns the duplicate from here on
    if (listing == nullptr) {
        if (listed >= 0)
            ::close(listed);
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
}

// What tells one state of a file from another: which file it is, its size and the times of its
// last change of content and of anything else.
QByteArray fileState(const struct stat& info)
{
    QByteArray state;
    for (const qint64 part : {qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size),
                              qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec),
                              qint64(info.st_ctim.tv_sec), qint64(info.st_ctim.tv_nsec)})
        state.append(reinterpret_cast<const char*>(&part), sizeof part);
    return state;
}

// True when NAME in the open folder PARENT is, right now, the folder held open as HELD.
bool namesHeldFolder(int parent, const char* name, int held)
{
    struct stat named
    {
    };
    struct stat open
    {
    };
    return ::fstatat(parent, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(held, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Removes the folder NAME inside the open folder PARENT and everything in it, through
// descriptors and without following a link anywhere: a folder that is a link or not the user's
// own is never entered (it, and so its parent, stay). Its name goes only while it still names
// the folder that was emptied (removing a folder removes an empty one only, in any case).
void removeTreeAt(int parent, const char* name)
{
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    struct stat info
    {
    };
    if (::fstat(folder, &info) == 0 && ownFolder(info)) {
        emptyFolder(folder);
        if (namesHeldFolder(parent, name, folder))
            ::unlinkat(parent, name, AT_REMOVEDIR);
    }
    ::close(folder);
}

// "XXXXXX": six letters and digits from the system's random source.
QByteArray randomLetters(int count)
{
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text.append(Letters[QRandomGenerator::system()->bounded(int(sizeof Letters - 1))]);
    return text;
}

void removeAbandonedAt(int parent)
{
    const QString prefix = StagedOutput::folderPrefix();
    const int listed = ::dup(parent);
    DIR* listing = listed < 0 ? nullptr : ::fdopendir(listed);
    if (listing == nullptr) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    QList<QByteArray> leftovers;
    while (const dirent* entry = ::readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!name.startsWith(prefix))
            continue;
        // ".tallowmere-HOST-PID-XXXXXX", a real folder of ours whose process is gone.
        const QStringList parts = name.mid(prefix.size()).split(QLatin1Char('-'));
        bool number = false;
        const qint64 pid = parts.value(0).toLongLong(&number);
        if (parts.size() == 2 && number && parts[1].size() == 6 && processIsGone(pid))
            leftovers.append(QByteArray(entry->d_name));
    }
    ::closedir(listing);
    for (const QByteArray& entry : std::as_const(leftovers))
        removeTreeAt(parent, entry.constData());
}

// The sweep of abandoned folders, once per folder and process, through the open folder.
void removeAbandonedOnce(const QString& folder, int parent)
{
    static QMutex guard;
    static QSet<QString> cleaned;
    {
        const QMutexLocker lock(&guard);
        if (cleaned.contains(folder))
            return;
        cleaned.insert(folder);
    }
    removeAbandonedAt(parent);
}

// The output folder, opened once: every later step works relative to this very folder.
int openOutputFolder(const QString& folder)
{
    const int descriptor =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == EACCES)
            throw Failure(failure_text::outputFolderNotWritable(folder));
        throw Failure(failure_text::outputFolderMissing(folder));
    }
    if (::faccessat(descriptor, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        ::close(descriptor);
        throw Failure(failure_text::outputFolderNotWritable(folder));
    }
    return descriptor;
}

} // namespace

void StagedOutput::setRivalForTests(std::function<void(Moment, const QString&)> placed)
{
    rival() = std::move(placed);
}

StagedOutput::StagedOutput(const QString& finalPath) : m_finalPath(finalPath)
{
    const QString folder = QFileInfo(finalPath).absolutePath();
    m_folderDescriptor = openOutputFolder(folder);
    removeAbandonedOnce(folder, m_folderDescriptor);
    // A name of our own (the process's, then random letters), made and then opened without
    // following anything: a folder that is not the one just made is refused.
    const QByteArray start =
        QFile::encodeName(folderPrefix() + QString::number(::getpid()) + QLatin1Char('-'));
    int attempts = 0;
    while (true) {
        m_stagingName = start + randomLetters(6);
        if (::mkdirat(m_folderDescriptor, m_stagingName.constData(), 0700) == 0)
            break;
        if (errno != EEXIST || ++attempts == 100)
            throw Failure(errno == ENOSPC ? failure_text::diskFull(folder)
                                          : failure_text::outputFolderNotWritable(folder));
    }
    m_stagingDescriptor = ::openat(m_folderDescriptor, m_stagingName.constData(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info
    {
    };
    if (m_stagingDescriptor < 0 || ::fstat(m_stagingDescriptor, &info) != 0 || !ownFolder(info))
        throw Failure(failure_text::outputFolderNotWritable(folder));
    m_stagingFolder = QDir(folder).filePath(QFile::decodeName(m_stagingName));
    m_resultName = "result-" + randomLetters(12) + ".odp";
    m_stagingPath = m_stagingFolder + QLatin1Char('/') + QFile::decodeName(m_resultName);
}

StagedOutput::~StagedOutput()
{
    if (m_stagingDescriptor >= 0) {
        letRivalMove(Moment::BeforeRemoval, m_stagingFolder);
        emptyFolder(m_stagingDescriptor);
        if (namesHeldFolder(m_folderDescriptor, m_stagingName.constData(), m_stagingDescriptor))
            ::unlinkat(m_folderDescriptor, m_stagingName.constData(), AT_REMOVEDIR);
        ::close(m_stagingDescriptor);
    }
    if (m_folderDescriptor >= 0)
        ::close(m_folderDescriptor);
}

bool StagedOutput::rewrite(const std::function<bool(int staged, qint64 size, int copy)>& copy)
{
    m_read.reset();
    const QByteArray copyName = m_resultName + ".rewritten";
    const int staged =
        ::openat(m_stagingDescriptor, m_resultName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const int written = ::openat(m_stagingDescriptor, copyName.constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    struct stat info
    {
    };
    bool done = false;
    try {
        done = staged >= 0 && written >= 0 && ::fstat(staged, &info) == 0 &&
               S_ISREG(info.st_mode) && copy(staged, info.st_size, written);
    } catch (...) {
        done = false;
    }
    if (staged >= 0)
        ::close(staged);
    if (written >= 0)
        done = ::close(written) == 0 && done;
    if (done)
        done = ::renameat(m_stagingDescriptor, copyName.constData(), m_stagingDescriptor,
                          m_resultName.constData()) == 0;
    if (!done && written >= 0)
        ::unlinkat(m_stagingDescriptor, copyName.constData(), 0);
    return done;
}

void StagedOutput::read(const std::function<bool(int descriptor, qint64 size)>& look)
{
    m_read.reset();
    const OpenDescriptor staged(::openat(m_stagingDescriptor, m_resultName.constData(),
                                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info
    {
    };
    if (staged.get() < 0 || ::fstat(staged.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    const bool complete = look(staged.get(), info.st_size);
    m_read = Read{fileState(info), complete};
}

void StagedOutput::commit(const QString& keepOthersThan, ReadBudget budget)
{
    // The office stored by name: that name must still lead to the folder we made.
    if (!namesHeldFolder(m_folderDescriptor, m_stagingName.constData(), m_stagingDescriptor))
        throw Failure(failure_text::invalidResult());
    // The result, through the folder we hold: as the last read found it, unless it has changed
    // since.
    const OpenDescriptor result(::openat(m_stagingDescriptor, m_resultName.constData(),
                                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info
    {
    };
    ReadBudget resultBudget = budget; // its own count, with the same stop and clock
    bool complete = false;
    try {
        if (result.get() >= 0 && ::fstat(result.get(), &info) == 0 && S_ISREG(info.st_mode))
            complete = m_read && m_read->file == fileState(info)
                           ? m_read->complete
                           : inspectPackage(result.get(), info.st_size, resultBudget).complete;
    } catch (const LookEnded&) {
        // Past what a result of ours can hold: not complete.
    }
    if (!complete)
        throw Failure(failure_text::invalidResult());

    letRivalMove(Moment::BeforeCommit, m_stagingFolder);
    const QByteArray finalName = QFile::encodeName(QFileInfo(m_finalPath).fileName());
    const auto failed = [] {
        return Failure(failure_text::storeFailed(QString::fromLocal8Bit(std::strerror(errno))));
    };
    // Into a free name: never over anything that has come there meanwhile.
    int moved = ::renameat2(m_stagingDescriptor, m_resultName.constData(), m_folderDescriptor,
                            finalName.constData(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without that kind of rename: a link that fails where the name is taken.
        moved = ::linkat(m_stagingDescriptor, m_resultName.constData(), m_folderDescriptor,
                         finalName.constData(), 0);
        if (moved == 0)
            ::unlinkat(m_stagingDescriptor, m_resultName.constData(), 0);
    }
    if (moved == 0)
        return;
    if (errno != EEXIST)
        throw failed();
    // The name is taken: looked at through the held folder, and replaced only when it holds
    // an earlier result of this very source.
    if (!keepOthersThan.isEmpty()) {
        const int existing = ::openat(m_folderDescriptor, finalName.constData(),
                                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat existingInfo
        {
        };
        std::optional<SourceRecord> record;
        if (existing >= 0 && ::fstat(existing, &existingInfo) == 0 &&
            S_ISREG(existingInfo.st_mode)) {
            try {
                record =
                    recordInMeta(readPackageMeta(existing, existingInfo.st_size, budget), budget);
            } catch (const LookEnded& end) {
                // Past what a result of ours can hold: it records no source. A stop is no answer.
                if (end.why() == LookEnd::Stopped) {
                    ::close(existing);
                    throw;
                }
            }
        }
        if (existing >= 0)
            ::close(existing);
        if (!record)
            throw Failure(failure_text::notOurResult(m_finalPath));
        if (record->path != QFileInfo(keepOthersThan).absoluteFilePath())
            throw Failure(failure_text::resultOfAnotherSource(m_finalPath, record->path));
    }
    if (::renameat(m_stagingDescriptor, m_resultName.constData(), m_folderDescriptor,
                   finalName.constData()) != 0)
        throw failed();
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
