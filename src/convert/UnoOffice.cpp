#include "UnoOffice.h"

#include "ChildProcess.h"
#include "FailureText.h"
#include "OfficeProfile.h"
#include "UnoBridge.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/XDesktop.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <csignal>
#include <unistd.h>

namespace tallowmere {

// The words of a call's end are the engine's (its failure texts), not the bridge's.
void uno::OfficeCalls::throwIfFailed(CallWatch::Verdict verdict, bool stopped) const
{
    if (verdict == CallWatch::Verdict::TimedOut)
        throw OfficeFailure(OfficeFailure::Cause::TimedOut,
                            failure_text::timedOut(static_cast<int>(
                                std::chrono::duration_cast<std::chrono::seconds>(limit).count())));
    if (verdict == CallWatch::Verdict::OverMemory || (stopped && watch.grewNearCeiling()))
        throw OfficeFailure(OfficeFailure::Cause::OverMemory,
                            failure_text::needsTooMuchMemory(watch.memoryCeiling()));
    if (stopped)
        throw OfficeFailure(OfficeFailure::Cause::Stopped, failure_text::officeStopped());
}

using namespace uno;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace {

// The office asks to be started again once after it has set up a fresh profile.
constexpr int OfficeRestartRequest = 81;
// How long a healthy office takes at most to answer a question about itself.
constexpr std::chrono::milliseconds LivenessLimit{10000};
// How long an office may take to take the request to end.
constexpr std::chrono::milliseconds EndRequestLimit{1500};

} // namespace

struct UnoOffice::Impl
{
    Options options;
    std::shared_ptr<OfficeCalls> calls = std::make_shared<OfficeCalls>();
    ChildProcess process;
    std::unique_ptr<QLockFile> profileLock;
    QString profileFolder;
    QString pipeName;
    Reference<css::uno::XComponentContext> remote;

    bool alive();
    void start(const std::stop_token& halt);
    void launch(const QString& program);
    void claimProfile();
    void stop();
};

bool UnoOffice::Impl::alive()
{
    if (!remote.is() || !process.running())
        return false;
    // A call through a bridge whose office has gone throws DisposedException; one that
    // hangs has the office ended.
    bool answered = false;
    const CallWatch::Verdict verdict = calls->watch.run(LivenessLimit, [&] {
        try {
            answered = remote->getServiceManager().is();
        } catch (const css::uno::Exception&) {
            answered = false;
        }
    });
    return answered && verdict == CallWatch::Verdict::Answered;
}

void UnoOffice::Impl::claimProfile()
{
    if (profileLock)
        return;
    const QString root = officeProfilesRoot();
    // Each running office needs a profile of its own; take the first one nobody holds.
    for (int slot = 1;; ++slot) {
        const QString folder = root + QStringLiteral("/office-profile-") + QString::number(slot);
        if (!QDir().mkpath(folder))
            throw Failure(QStringLiteral("the folder for its private profile cannot be made: ") +
                          folder);
        auto lock = std::make_unique<QLockFile>(folder + QStringLiteral(".lock"));
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            profileLock = std::move(lock);
            profileFolder = folder;
            return;
        }
        if (slot > 1000)
            throw Failure(QStringLiteral("No office profile folder could be claimed in ") + root);
    }
}

namespace {

// The kernel's hold on an office's memory, a margin above the ceiling that the call watch
// enforces: the watch looks every 50 ms and says why it ended an office; the kernel holds what
// grows faster than that, or between calls.
qint64 dataLimitBytes(long ceilingMiB)
{
    if (ceilingMiB <= 0)
        return 0;
    constexpr qint64 MiB = 1024 * 1024;
    return (qint64(ceilingMiB) + std::max<qint64>(ceilingMiB / 2, 512)) * MiB;
}

} // namespace

void UnoOffice::Impl::launch(const QString& program)
{
    const QStringList arguments = {
        QStringLiteral("--headless"),
        QStringLiteral("--invisible"),
        QStringLiteral("--nologo"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nodefault"),
        QStringLiteral("--nolockcheck"),
        QStringLiteral("-env:UserInstallation=") +
            QUrl::fromLocalFile(profileFolder).toString(QUrl::FullyEncoded),
        QStringLiteral("--accept=pipe,name=") + pipeName + QStringLiteral(";urp;"),
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("URE_BOOTSTRAP"));
    // The office's temporary files stay inside its profile, which is emptied of them at every
    // start: nothing it leaves when it is killed remains in the system's temporary folder.
    const QString temporary = QDir(profileFolder).filePath(QStringLiteral("tmp"));
    QDir(temporary).removeRecursively();
    QDir().mkpath(temporary);
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    // The office's memory, file after file: it does our work on the thread that serves our
    // calls, not on its main thread as its own converter does, and glibc gives that thread an
    // arena of its own, which it hands back to the system and takes again, zeroed, file after
    // file (a tenth of the office's time). One arena for all its threads, large blocks (the
    // pictures it draws) taken from it rather than mapped and unmapped each time, and free
    // memory kept up to a bound: the page faults cost most when two offices work side by side.
    // What an office keeps counts against its memory limits as before. Not the heap in huge
    // pages: it faults less, but the largest decks then need a third more memory than the
    // office's own converter gives them (a 68-slide deck: 2.1 GB instead of 1.6 GB, over the
    // ceiling).
    QString tunables = environment.value(QStringLiteral("GLIBC_TUNABLES"));
    if (!tunables.isEmpty())
        tunables += QLatin1Char(':');
    tunables += QStringLiteral("glibc.malloc.arena_max=1:"
                               "glibc.malloc.mmap_threshold=67108864:"  // 64 MiB
                               "glibc.malloc.trim_threshold=268435456:" // 256 MiB
                               "glibc.malloc.top_pad=67108864");
    environment.insert(QStringLiteral("GLIBC_TUNABLES"), tunables);
    process.start(program, arguments, environment, dataLimitBytes(options.memoryCeilingMiB));
    calls->watch.setProcess(&process);
}

void UnoOffice::Impl::start(const std::stop_token& halt)
{
    stop();
    const QString soffice = options.locator.find();
    if (soffice.isEmpty())
        throw OfficeNotFound(QStringLiteral("LibreOffice (soffice) was not found."));
    claimProfile();

    // Start the office binary itself rather than its launcher script, so that the process
    // we watch and end is the office.
    const QFileInfo real(QFileInfo(soffice).canonicalFilePath());
    const QString binary = real.dir().filePath(QStringLiteral("soffice.bin"));
    const QString program = QFileInfo(binary).isExecutable() ? binary : soffice;

    static std::atomic<int> instance = 0;
    pipeName = QStringLiteral("tallowmere-%1-%2").arg(::getpid()).arg(++instance);
    const OUString unoUrl = toOUString(QStringLiteral("uno:pipe,name=") + pipeName +
                                       QStringLiteral(";urp;StarOffice.ComponentContext"));

    prepareOfficeProfile(profileFolder,
                         installedOfficeVersion(real.dir().absolutePath() + QStringLiteral("/..")));
    launch(program);
    Reference<css::bridge::XUnoUrlResolver> resolver;
    try {
        resolver = css::bridge::UnoUrlResolver::create(localContext(real.absolutePath()));
    } catch (const css::uno::Exception&) {
        rethrowAsFailure();
    }
    QElapsedTimer clock;
    clock.start();
    bool restarted = false;
    while (true) {
        if (halt.stop_requested()) {
            stop();
            throw OfficeFailure(OfficeFailure::Cause::Stopped, failure_text::officeStopped());
        }
        // An office that takes the connection and then does not answer is ended by the watch.
        bool connected = false;
        const auto left = std::chrono::milliseconds(
            std::max<qint64>(1, options.startDeadlineMs - clock.elapsed()));
        try {
            const CallWatch::Verdict verdict = calls->watch.run(left, [&] {
                try {
                    remote.set(resolver->resolve(unoUrl), UNO_QUERY_THROW);
                    connected = true;
                } catch (const css::connection::NoConnectException&) {
                }
            });
            if (verdict != CallWatch::Verdict::Answered) {
                stop();
                throw Failure(QStringLiteral("The office did not answer in time."));
            }
        } catch (const css::uno::Exception&) {
            rethrowAsFailure();
        }
        if (connected)
            return;
        if (!process.running()) {
            if (process.exitCode() == OfficeRestartRequest && !restarted) {
                restarted = true;
                launch(program);
                continue;
            }
            throw Failure(QStringLiteral("The office ended while starting (exit code ") +
                          QString::number(process.exitCode()) + QStringLiteral(")."));
        }
        if (clock.elapsed() > options.startDeadlineMs) {
            stop();
            throw Failure(QStringLiteral("The office did not answer in time."));
        }
        QThread::msleep(10);
    }
}

void UnoOffice::Impl::stop()
{
    // An office that answers is asked to end and given a moment for it; one still starting, or
    // one that does not answer the request, is ended at once with its helpers: nobody waits
    // for an office that will never answer (closing the window waits for this).
    bool asked = false;
    if (remote.is() && process.running()) {
        asked = calls->watch.run(EndRequestLimit, [&] {
            try {
                Reference<css::frame::XDesktop> desktop(
                    remote->getServiceManager()->createInstanceWithContext(
                        OUString("com.sun.star.frame.Desktop"), remote),
                    UNO_QUERY);
                if (desktop.is())
                    desktop->terminate();
            } catch (const css::uno::Exception&) {
                // A dead or dying office is ended below.
            }
        }) == CallWatch::Verdict::Answered;
    }
    remote.clear();
    if (process.running() && !(asked && process.waitForExit(3000))) {
        process.kill();
        process.waitForExit(3000);
    }
    // An office that was killed cannot remove its pipe's socket file.
    if (!pipeName.isEmpty())
        QFile::remove(QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::getuid()).arg(pipeName));
}

UnoOffice::UnoOffice() : UnoOffice(Options{}) {}

UnoOffice::UnoOffice(Options options) : d(std::make_unique<Impl>())
{
    d->options = std::move(options);
    d->calls->limit = std::chrono::milliseconds(d->options.callTimeoutMs);
    d->calls->watch.setMemoryCeiling(d->options.memoryCeilingMiB);
}

UnoOffice::~UnoOffice()
{
    shutdown();
    d->calls->watch.setProcess(nullptr); // documents may keep the calls a little longer
}

std::shared_ptr<OfficeServiceManager> UnoOffice::createServiceManager(std::stop_token stop)
{
    if (stop.stop_requested())
        throw OfficeFailure(OfficeFailure::Cause::Stopped, failure_text::officeStopped());
    if (!d->alive() || d->process.residentMiB() > d->options.recycleAboveMiB)
        d->start(stop);
    return makeServiceManager(d->calls, d->remote);
}

void UnoOffice::interrupt()
{
    d->process.kill();
}

void UnoOffice::shutdown()
{
    d->stop();
}

qint64 UnoOffice::processId() const
{
    return d->process.running() ? d->process.pid() : 0;
}

} // namespace tallowmere