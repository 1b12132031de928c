/*
 * Times LibreOffice's converter as a child process and prepares what such a measurement needs: a
 * profile, copies of the decks and a count of the results. The converter is started through
 * runToTheEnd, which notes the child's process group in an atomic variable that the signal handler
 * reads. Only one group is remembered, so children must run one after another.
 * startOfficeBenchmark installs the handlers and so belongs before the first conversion.
 */
#include "SofficeReference.h"

#include "OfficeLocator.h"
#include "OfficeProfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <atomic>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

qint64 runSofficeConverter(const QString& profile, const QString& outDir, const QStringList& files,
                           const QString& temporaryFolder)
{
    QStringList arguments = {QStringLiteral("-env:UserInstallation=") +
                                 QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
                             QStringLiteral("--headless"),
                             QStringLiteral("--convert-to"),
                             QStringLiteral("odp"),
                             QStringLiteral("--outdir"),
                             outDir};
    arguments += files;
    QElapsedTimer timer;
    // The time includes finding the office and starting it, not the conversion alone.
    timer.start();
    QProcess process;
    if (!temporaryFolder.isEmpty()) {
        // The environment set on a process replaces the inherited one, so TMPDIR is added to a
        // full copy of it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);
        process.setProcessEnvironment(environment);
    }
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    runToTheEnd(process, tallowmere::OfficeLocator().find(), arguments);
    return timer.nsecsElapsed();
}

namespace {

// The process group of the child that runs now (0: none).
std::atomic<pid_t> runningGroup = 0;

// A negative number makes kill reach the whole group. The default action is restored before the
// signal is raised again, so the program ends by that signal instead of entering this handler
// anew.
void endGroupAndProgram(int signal)
{
    if (const pid_t group = runningGroup.load(); group > 0)
        ::kill(-group, SIGKILL);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void runToTheEnd(QProcess& process, const QString& program, const QStringList& arguments)
{
    // Runs in the child before the program starts. The new group takes the child's own process
    // number, which is why processId serves as the group below.
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    process.start(program, arguments);
    // Stays 0 when the start failed; kill with 0 would hit the benchmark's own group, hence the
    // checks for a positive number.
    const auto group = static_cast<pid_t>(process.processId());
    runningGroup = group;
    process.waitForFinished(-1);
    if (group > 0)
        ::kill(-group, SIGKILL);
    // Forgotten once ended, as the system may give the number to another group.
    runningGroup = 0;
}

void endChildOnInterrupt()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, endGroupAndProgram);
}

void prepareReferenceProfile(const QString& profile, const QString& deck, const QString& scratch)
{
    runSofficeConverter(profile, scratch, {deck});
    // Links are resolved first, since the installation is sought one folder above the real
    // program, not above a link such as one in /usr/bin.
    const QFileInfo office(QFileInfo(tallowmere::OfficeLocator().find()).canonicalFilePath());
    tallowmere::prepareOfficeProfile(
        profile, tallowmere::installedOfficeVersion(office.dir().filePath(QStringLiteral(".."))));
    runSofficeConverter(profile, scratch, {deck});
}

int odpCount(const QString& folder)
{
    return static_cast<int>(QDir(folder).entryList({QStringLiteral("*.odp")}, QDir::Files).size());
}

QStringList copyDecks(const QString& from, const QString& into)
{
    QDir().mkpath(into);
    QStringList files;
    for (const QFileInfo& deck : QDir(from).entryInfoList(
             {QStringLiteral("*.ppt"), QStringLiteral("*.pptx"), QStringLiteral("*.pptm")},
             QDir::Files, QDir::Name)) {
        const QString copy = into + QLatin1Char('/') + deck.fileName();
        QFile::copy(deck.absoluteFilePath(), copy);
        // QFile::copy carries the permissions over, so a read-only original would leave a
        // read-only copy.
        QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        files << copy;
    }
    return files;
}

QString startOfficeBenchmark(int argc, char** argv, bool widgets)
{
    std::signal(SIGPIPE, SIG_IGN);
    endChildOnInterrupt();
    // Qt reads this variable when the application object is made, so the call must come before
    // that.
    if (widgets && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TALLOWMERE_DECKS_DIR);
}
