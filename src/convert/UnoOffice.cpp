#include "UnoOffice.h"

#include "CallWatch.h"
#include "Failure.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XDesktop.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/exc_hlp.hxx>
#include <atomic>
#include <csignal>
#include <mutex>
#include <rtl/ustring.hxx>
#include <sys/prctl.h>
#include <unistd.h>

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace tallowmere {

namespace {

OUString toOUString(const QString& text)
{
    return OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()),
                    static_cast<sal_Int32>(text.size()));
}

QString fromUno(const OUString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getStr()), text.getLength());
}

// Turns the UNO exception being handled into the program's own failure.
[[noreturn]] void rethrowAsFailure()
{
    const css::uno::Any caught = cppu::getCaughtException();
    css::uno::Exception error;
    caught >>= error;
    QString description = fromUno(error.Message).trimmed();
    if (description.isEmpty())
        description = fromUno(caught.getValueTypeName());
    throw Failure(description);
}

css::uno::Any toAny(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return css::uno::Any(value.toBool());
    case QMetaType::Int:
        return css::uno::Any(static_cast<sal_Int32>(value.toInt()));
    default:
        return css::uno::Any(toOUString(value.toString()));
    }
}

css::uno::Sequence<css::beans::PropertyValue> toArguments(const QList<PropertyValue>& arguments)
{
    css::uno::Sequence<css::beans::PropertyValue> sequence(
        static_cast<sal_Int32>(arguments.size()));
    auto* out = sequence.getArray();
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        out[i].Name = toOUString(arguments[i].name);
        out[i].Value = toAny(arguments[i].value);
    }
    return sequence;
}

// Our own end of the bridge, bootstrapped from the office's installation so that it knows
// every office type.
Reference<css::uno::XComponentContext> localContext(const QString& officeProgramFolder)
{
    // Kept to the end of the process on purpose: released during static destruction, after
    // the UNO runtime itself has gone, it would crash the exit.
    static auto& context = *new Reference<css::uno::XComponentContext>();
    static std::mutex guard;
    const std::lock_guard lock(guard);
    if (!context.is()) {
        const QString fundamental =
            QDir(officeProgramFolder).filePath(QStringLiteral("fundamentalrc"));
        qputenv("URE_BOOTSTRAP",
                QByteArray("vnd.sun.star.pathname:") + QFile::encodeName(fundamental));
        try {
            context = cppu::defaultBootstrap_InitialComponentContext();
        } catch (const cppu::BootstrapException& error) {
            throw Failure(QStringLiteral("The office's UNO runtime could not be started: ") +
                          fromUno(error.getMessage()));
        } catch (const css::uno::Exception&) {
            rethrowAsFailure();
        }
    }
    return context;
}

// Every call into the office runs under a time limit: an office that does not answer in time
// is ended, the call fails, and the next call starts a fresh office.
struct OfficeCalls
{
    CallWatch watch;
    std::chrono::milliseconds limit{std::chrono::seconds(120)};

    template <class Call> void run(const QString& what, Call&& call)
    {
        const bool overran = watch.run(limit, [&] {
            try {
                call();
            } catch (const css::uno::Exception&) {
                rethrowAsFailure();
            }
        });
        if (overran)
            throw Failure(QStringLiteral("The office did not finish %1 within %2 seconds; it was "
                                         "ended and will be started again.")
                              .arg(what)
                              .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
    }
};

class UnoDocument : public OfficeDocument
{
public:
    UnoDocument(std::shared_ptr<OfficeCalls> calls, Reference<css::lang::XComponent> component)
        : m_calls(std::move(calls)), m_component(std::move(component))
    {
    }

    void storeToURL(const QString& url, const QList<PropertyValue>& arguments) override
    {
        m_calls->run(QStringLiteral("storing the document"), [&] {
            Reference<css::frame::XStorable> storable(m_component, UNO_QUERY);
            if (!storable.is())
                throw Failure(QStringLiteral("The document cannot be stored."));
            storable->storeToURL(toOUString(url), toArguments(arguments));
        });
    }

    void close(bool deliverOwnership) override
    {
        m_calls->run(QStringLiteral("closing the document"), [&] {
            Reference<css::util::XCloseable> closeable(m_component, UNO_QUERY);
            if (closeable.is())
                closeable->close(deliverOwnership);
            else
                m_component->dispose();
        });
    }

private:
    std::shared_ptr<OfficeCalls> m_calls;
    Reference<css::lang::XComponent> m_component;
};

class UnoDesktop : public OfficeDesktop
{
public:
    UnoDesktop(std::shared_ptr<OfficeCalls> calls, Reference<css::frame::XComponentLoader> loader)
        : m_calls(std::move(calls)), m_loader(std::move(loader))
    {
    }

    std::shared_ptr<OfficeDocument>
    loadComponentFromURL(const QString& url, const QString& targetFrameName, qint16 searchFlags,
                         const QList<PropertyValue>& arguments) override
    {
        Reference<css::lang::XComponent> component;
        m_calls->run(QStringLiteral("opening the document"), [&] {
            component = m_loader->loadComponentFromURL(toOUString(url), toOUString(targetFrameName),
                                                       searchFlags, toArguments(arguments));
        });
        if (!component.is())
            return nullptr;
        return std::make_shared<UnoDocument>(m_calls, component);
    }

private:
    std::shared_ptr<OfficeCalls> m_calls;
    Reference<css::frame::XComponentLoader> m_loader;
};

class UnoServiceManager : public OfficeServiceManager
{
public:
    UnoServiceManager(std::shared_ptr<OfficeCalls> calls,
                      Reference<css::uno::XComponentContext> context)
        : m_calls(std::move(calls)), m_context(std::move(context))
    {
    }

    std::shared_ptr<OfficeDesktop> createInstance(const QString& serviceName) override
    {
        Reference<css::frame::XComponentLoader> loader;
        m_calls->run(QStringLiteral("creating ") + serviceName, [&] {
            loader.set(m_context->getServiceManager()->createInstanceWithContext(
                           toOUString(serviceName), m_context),
                       UNO_QUERY);
        });
        if (!loader.is())
            throw Failure(QStringLiteral("The office service ") + serviceName +
                          QStringLiteral(" cannot load documents."));
        return std::make_shared<UnoDesktop>(m_calls, loader);
    }

private:
    std::shared_ptr<OfficeCalls> m_calls;
    Reference<css::uno::XComponentContext> m_context;
};

// The office asks to be started again once after it has set up a fresh profile.
constexpr int OfficeRestartRequest = 81;
// How long a healthy office takes at most to answer a question about itself.
constexpr std::chrono::milliseconds LivenessLimit{10000};

} // namespace

struct UnoOffice::Impl
{
    Options options;
    std::shared_ptr<OfficeCalls> calls = std::make_shared<OfficeCalls>();
    QProcess process;
    std::unique_ptr<QLockFile> profileLock;
    QString profileFolder;
    Reference<css::uno::XComponentContext> remote;

    bool alive();
    void start();
    void launch(const QString& program, const QString& pipeName);
    void claimProfile();
    void stop();
};

bool UnoOffice::Impl::alive()
{
    if (!remote.is() || process.state() != QProcess::Running || process.waitForFinished(0))
        return false;
    // A call through a bridge whose office has gone throws DisposedException; one that
    // hangs has the office ended.
    bool answered = false;
    const bool overran = calls->watch.run(LivenessLimit, [&] {
        try {
            answered = remote->getServiceManager().is();
        } catch (const css::uno::Exception&) {
            answered = false;
        }
    });
    return answered && !overran;
}

void UnoOffice::Impl::claimProfile()
{
    if (profileLock)
        return;
    const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                         QStringLiteral("/Tallowmere");
    // Each running office needs a profile of its own; take the first one nobody holds.
    for (int slot = 1;; ++slot) {
        const QString folder = root + QStringLiteral("/office-profile-") + QString::number(slot);
        QDir().mkpath(folder);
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

void UnoOffice::Impl::launch(const QString& program, const QString& pipeName)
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
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The office must never outlive this program, not even when it crashes.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.start();
    if (!process.waitForStarted(10000))
        throw Failure(QStringLiteral("The office could not be started: ") + process.errorString());
    calls->watch.setProcess(static_cast<pid_t>(process.processId()));
}

void UnoOffice::Impl::start()
{
    stop();
    const QString soffice = options.locator.find();
    if (soffice.isEmpty())
        throw Failure(QStringLiteral("LibreOffice (soffice) was not found."));
    claimProfile();

    // Start the office binary itself rather than its launcher script, so that the process
    // we watch and end is the office.
    const QFileInfo real(QFileInfo(soffice).canonicalFilePath());
    const QString binary = real.dir().filePath(QStringLiteral("soffice.bin"));
    const QString program = QFileInfo(binary).isExecutable() ? binary : soffice;

    static std::atomic<int> instance = 0;
    const QString pipeName = QStringLiteral("tallowmere-%1-%2").arg(::getpid()).arg(++instance);
    const OUString unoUrl = toOUString(QStringLiteral("uno:pipe,name=") + pipeName +
                                       QStringLiteral(";urp;StarOffice.ComponentContext"));

    launch(program, pipeName);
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
        try {
            remote.set(resolver->resolve(unoUrl), UNO_QUERY_THROW);
            return;
        } catch (const css::connection::NoConnectException&) {
        } catch (const css::uno::Exception&) {
            rethrowAsFailure();
        }
        if (process.state() != QProcess::Running || process.waitForFinished(0)) {
            if (process.exitCode() == OfficeRestartRequest && !restarted) {
                restarted = true;
                launch(program, pipeName);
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
    if (remote.is() && process.state() == QProcess::Running) {
        calls->watch.run(LivenessLimit, [&] {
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
        });
    }
    remote.clear();
    if (process.state() != QProcess::NotRunning) {
        if (!process.waitForFinished(3000)) {
            process.terminate();
            if (!process.waitForFinished(3000)) {
                process.kill();
                process.waitForFinished(3000);
            }
        }
    }
}

UnoOffice::UnoOffice() : UnoOffice(Options{}) {}

UnoOffice::UnoOffice(Options options) : d(std::make_unique<Impl>())
{
    d->options = std::move(options);
    d->calls->limit = std::chrono::milliseconds(d->options.callTimeoutMs);
}

UnoOffice::~UnoOffice()
{
    shutdown();
}

std::shared_ptr<OfficeServiceManager> UnoOffice::createServiceManager()
{
    if (!d->alive())
        d->start();
    return std::make_shared<UnoServiceManager>(d->calls, d->remote);
}

void UnoOffice::shutdown()
{
    d->stop();
}

qint64 UnoOffice::processId() const
{
    return d->process.state() == QProcess::NotRunning ? 0 : d->process.processId();
}

} // namespace tallowmere
