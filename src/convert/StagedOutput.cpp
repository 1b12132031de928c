#include "StagedOutput.h"

#include "Failure.h"
#include "FailureText.h"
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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallowmere {

namespace {

// ".tallowmere-HOST-PID-XXXXXX": the host and process say whose folder it is, so that a run
// removes only what a dead process of its own machine left (other machines may share the
// output folder).
QString stagingPrefix()
{
    static const QString host = [] {
        char buffer[256] = {};
        ::gethostname(buffer, sizeof buffer - 1);
        QString name = QString::fromLocal8Bit(buffer);
        name.replace(QLatin1Char('-'), QLatin1Char('_'))
            .replace(QLatin1Char('/'), QLatin1Char('_'));
        return name.isEmpty() ? QStringLiteral("localhost") : name;
    }();
    return QStringLiteral(".tallowmere-") + host + QLatin1Char('-');
}

bool processIsGone(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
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
    const QString prefix = stagingPrefix();
    const QStringList leftovers =
        QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden);
    for (const QString& name : leftovers) {
        const QString pid = name.mid(prefix.size()).section(QLatin1Char('-'), 0, 0);
        if (processIsGone(pid.toLongLong()))
            QDir(QDir(folder).filePath(name)).removeRecursively();
    }
}

StagedOutput::StagedOutput(const QString& finalPath) : m_finalPath(finalPath)
{
    const QString folder = QFileInfo(finalPath).absolutePath();
    checkOutputFolder(folder);
    removeAbandoned(folder);
    QByteArray pattern = QFile::encodeName(QDir(folder).filePath(
        stagingPrefix() + QString::number(::getpid()) + QStringLiteral("-XXXXXX")));
    if (::mkdtemp(pattern.data()) == nullptr)
        throw Failure(errno == ENOSPC ? failure_text::diskFull(folder)
                                      : failure_text::outputFolderNotWritable(folder));
    m_stagingFolder = QFile::decodeName(pattern);
    m_stagingPath = m_stagingFolder + QStringLiteral("/result.odp");
}

StagedOutput::~StagedOutput()
{
    QDir(m_stagingFolder).removeRecursively();
}

void StagedOutput::commit()
{
    if (!isPresentationPackage(m_stagingPath))
        throw Failure(failure_text::invalidResult());
    if (std::rename(QFile::encodeName(m_stagingPath).constData(),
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
