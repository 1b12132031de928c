/*
 * Plays an office in memory: a start gives a service manager, which gives a desktop, which gives
 * documents, and each of them keeps a reference to the one FakeOffice, which must outlive them.
 * The test's settings are read through that reference at the moment of a call, so a change also
 * affects documents already loaded. Logged calls are logged first, then run their hook, then fail
 * if interrupted or scripted to. One mutex guards the log, the interruption and the waits; hooks
 * run without it, so they may call back into the office.
 */
#include "FakeOffice.h"

#include "Failure.h"
#include "FailureText.h"
#include "PackageFiles.h"
#include "PresentationPackage.h"

#include <QRegularExpression>
#include <QUrl>

namespace tallowmere::test {

namespace {

// Keeps the order given, so tests compare the log as plain text: one argument Hidden with the
// value true reads "[Hidden=true]", and no arguments read "[]".
QString describe(const QList<PropertyValue>& arguments)
{
    QStringList parts;
    for (const PropertyValue& argument : arguments)
        parts.append(argument.name + QLatin1Char('=') + argument.value.toString());
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

class FakeDocument : public OfficeDocument
{
public:
    FakeDocument(FakeOffice& office, QString url) : m_office(office), m_url(std::move(url)) {}
    QString documentKind() override
    {
        return m_office.notPresentations.contains(m_url) ? QStringLiteral("a drawing or an image")
                                                         : QString::fromLatin1(PresentationKind);
    }
    int slideCount() override { return m_office.slides; }
    bool drawSlide(int index, const QString& file, int width) override
    {
        (void)width;
        m_office.record(QStringLiteral("draw ") + QString::number(index));
        // Tested after the logging, so a draw tried on an ended office still shows in the log.
        if (m_office.interrupted())
            throw OfficeFailure(OfficeFailure::Cause::Stopped, QStringLiteral("Fake office ended"));
        // Only the ending of the URL tells a stored result from a source, so a source that is
        // itself an .odp also draws storedSlidePicture when that is set.
        const QByteArray& picture =
            m_url.endsWith(QLatin1String(".odp")) && !m_office.storedSlidePicture.isEmpty()
                ? m_office.storedSlidePicture
                : m_office.slidePicture;
        // Slides count from 0: with slides at 1, index 1 gives false and no file is written.
        if (picture.isEmpty() || index >= m_office.slides)
            return false;
        writeFile(file, picture);
        return true;
    }
    bool slideHoldsMedia(int index) override { return m_office.slidesWithMedia.contains(index); }
    void setCustomProperties(const QList<PropertyValue>& properties) override
    {
        // Calls add up: nothing is replaced, and the list reaches the package only at the next
        // store.
        for (const PropertyValue& property : properties)
            m_properties.append({property.name, property.value.toString()});
    }
    void storeToURL(const QString& url, const QList<PropertyValue>& arguments) override
    {
        // The result is staged in a private folder beside the output; the log names it
        // "<folder>/<staged>" so that tests can compare it.
        const QString local = QUrl(url).toLocalFile();
        static const QRegularExpression staging(
            QStringLiteral("/\\.tallowmere-[^/]*/result-[A-Za-z0-9]*\\.odp$"));
        QString shown = url;
        shown.replace(staging, QStringLiteral("/<staged>"));
        const QString target = shown;
        m_office.record(QStringLiteral("store ") + shown + QLatin1Char(' ') + describe(arguments));
        // Runs before the interruption is tested, so a hook that calls interrupt() makes this very
        // store fail with no file written.
        if (m_office.onStore)
            m_office.onStore();
        if (m_office.interrupted())
            throw OfficeFailure(OfficeFailure::Cause::Stopped, QStringLiteral("Fake office ended"));
        // A manifest, as the office writes one, so that members can be added to the result.
        const QByteArray package = presentationPackage(
            PresentationMimeType, metaWithCustomProperties(m_properties), m_office.storedContent,
            {{"META-INF/manifest.xml",
              "<?xml version=\"1.0\"?><manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:"
              "opendocument:xmlns:manifest:1.0\"><manifest:file-entry manifest:full-path=\"/\" "
              "manifest:media-type=\"application/vnd.oasis.opendocument.presentation\"/>"
              "</manifest:manifest>"}});
        // A test can't know a staged name beforehand, so it may list the "<staged>" form; the
        // exact URL works too.
        if (m_office.storeThrows.contains(target) || m_office.storeThrows.contains(url)) {
            writeFile(local, package.left(package.size() / 2));
            throw Failure(QStringLiteral("Fake store failure"));
        }
        // The cut package lacks its last 10 bytes yet the call returns normally, so the caller can
        // notice only by examining the file.
        writeFile(local, m_office.storeWritesJunk.contains(target)
                             ? package.left(package.size() - 10)
                             : package);
    }
    void close(bool deliverOwnership) override
    {
        m_office.record(QStringLiteral("close ") +
                        (deliverOwnership ? QStringLiteral("true") : QStringLiteral("false")));
        if (m_office.onClose)
            m_office.onClose();
        if (m_office.interrupted())
            throw OfficeFailure(OfficeFailure::Cause::Stopped, QStringLiteral("Fake office ended"));
        if (m_office.closeThrows)
            throw Failure(QStringLiteral("Fake close failure"));
    }

private:
    FakeOffice& m_office;
    QString m_url;
    QList<std::pair<QString, QString>> m_properties;
};

class FakeDesktop : public OfficeDesktop
{
public:
    explicit FakeDesktop(FakeOffice& office) : m_office(office) {}
    std::shared_ptr<OfficeDocument>
    loadComponentFromURL(const QString& url, const QString& frame, qint16 flags,
                         const QList<PropertyValue>& arguments) override
    {
        // One arg() call with all four texts fills the places in a single pass, so a "%3A" within
        // the URL is not taken for place 3.
        m_office.record(QStringLiteral("load %1 %2 %3 %4")
                            .arg(url, frame, QString::number(flags), describe(arguments)));
        if (m_office.onLoad)
            m_office.onLoad();
        // Comes before the scripted failures: a released load can still crash or throw, and one
        // that fails by interruption uses up none of crashingLoads.
        m_office.waitIfBlocked(url);
        // With crashingLoads at 2, two loads fail and the third goes on. The office is not marked
        // as interrupted, so no new start is needed in between.
        if (m_office.crashingLoads > 0) {
            --m_office.crashingLoads;
            throw OfficeFailure(OfficeFailure::Cause::Stopped, failure_text::officeStopped());
        }
        if (m_office.loadThrows.contains(url))
            throw Failure(QStringLiteral("Fake load failure"));
        if (m_office.loadReturnsNothing.contains(url))
            return nullptr;
        return std::make_shared<FakeDocument>(m_office, url);
    }

private:
    FakeOffice& m_office;
};

class FakeServiceManager : public OfficeServiceManager
{
public:
    explicit FakeServiceManager(FakeOffice& office) : m_office(office) {}
    std::shared_ptr<OfficeDesktop> createInstance(const QString& name) override
    {
        m_office.record(QStringLiteral("createInstance ") + name);
        if (m_office.noDesktop)
            throw Failure(QStringLiteral("Fake desktop failure"));
        return std::make_shared<FakeDesktop>(m_office);
    }

private:
    FakeOffice& m_office;
};

} // namespace

std::shared_ptr<OfficeServiceManager> FakeOffice::createServiceManager(std::stop_token stop)
{
    record(QStringLiteral("createServiceManager"));
    {
        const std::lock_guard lock(m_mutex);
        // Kept before onStart runs, so that the hook, or another thread meanwhile, can ask
        // startStopRequested() about this start.
        m_startStop = stop;
    }
    if (onStart)
        onStart();
    {
        // As the real office: a stopped start fails; any other starts an ended office afresh.
        const std::lock_guard lock(m_mutex);
        // Read after onStart, so a stop requested during the hook counts. A stopped start leaves
        // an earlier interruption in place.
        if (stop.stop_requested())
            throw OfficeFailure(OfficeFailure::Cause::Stopped, QStringLiteral("Fake office ended"));
        m_interrupted = false;
    }
    // Reached only by a start that was not stopped, so a stop takes precedence over an unreachable
    // office.
    if (unreachable)
        throw OfficeNotFound(QStringLiteral("Fake office unreachable"));
    return std::make_shared<FakeServiceManager>(*this);
}

bool FakeOffice::startStopRequested() const
{
    const std::lock_guard lock(m_mutex);
    return m_startStop.stop_requested();
}

void FakeOffice::record(const QString& call)
{
    const std::lock_guard lock(m_mutex);
    calls.append(call);
}

QStringList FakeOffice::recorded() const
{
    // Hands out a copy made under the lock, which can be read while another thread goes on
    // recording.
    const std::lock_guard lock(m_mutex);
    return calls;
}

void FakeOffice::release(const QString& url)
{
    {
        const std::lock_guard lock(m_mutex);
        // Never removed again: a release ahead of the load lets it pass without waiting, and so do
        // later loads of the same URL.
        m_released.append(url);
    }
    // Loads of different URLs share this condition, so all are woken and each checks for its own.
    m_changed.notify_all();
}

bool FakeOffice::isBlocked(const QString& url) const
{
    const std::lock_guard lock(m_mutex);
    // Stays true after release() until the waiting thread has woken and taken its entry out.
    return m_waiting.contains(url);
}

void FakeOffice::interrupt()
{
    {
        const std::lock_guard lock(m_mutex);
        m_interrupted = true;
    }
    m_changed.notify_all();
}

void FakeOffice::shutdown()
{
    const std::lock_guard lock(m_mutex);
    // Only counts: waiting loads are not woken and the office is not marked as interrupted.
    ++m_shutdowns;
}

int FakeOffice::shutdowns() const
{
    const std::lock_guard lock(m_mutex);
    return m_shutdowns;
}

bool FakeOffice::interrupted() const
{
    const std::lock_guard lock(m_mutex);
    return m_interrupted;
}

void FakeOffice::waitIfBlocked(const QString& url)
{
    std::unique_lock lock(m_mutex);
    // Tested before the list of blocked URLs, so that a load of any URL fails on an ended office.
    if (m_interrupted)
        throw OfficeFailure(OfficeFailure::Cause::Stopped, QStringLiteral("Fake office ended"));
    if (!blockLoadsOf.contains(url))
        return;
    m_waiting.append(url);
    // Gives up the mutex while it waits, without which release() and interrupt() could never get
    // in.
    m_changed.wait(lock, [&] { return m_released.contains(url) || m_interrupted; });
    m_waiting.removeAll(url);
    // When both happened before this thread woke, the release wins and the load goes on.
    if (m_interrupted && !m_released.contains(url))
        throw OfficeFailure(OfficeFailure::Cause::Stopped, QStringLiteral("Fake office ended"));
}

} // namespace tallowmere::test
