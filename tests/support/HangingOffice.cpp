/*
 * Wraps the real office in a chain of forwarding objects, so that a signal can be sent to its
 * process just before a chosen call. The service manager wraps the desktop and the desktop wraps
 * the document, while calls and results pass through to the real objects. Each wrapper keeps a
 * plain reference to the HangingOffice, which therefore has to outlive them.
 */
#include "HangingOffice.h"

#include <csignal>

namespace tallowmere::test {

namespace {

class HangingDocument : public OfficeDocument
{
public:
    HangingDocument(HangingOffice& office, std::shared_ptr<OfficeDocument> real, bool hang)
        : m_office(office), m_real(std::move(real)), m_hang(hang)
    {}
    QString documentKind() override { return m_real->documentKind(); }
    int slideCount() override { return m_real->slideCount(); }
    void setCustomProperties(const QList<PropertyValue>& properties) override
    {
        m_real->setCustomProperties(properties);
    }
    void storeToURL(const QString& url, const QList<PropertyValue>& arguments) override
    {
        // The signal goes out before the call is forwarded, so the real store is asked of an
        // office that has already been signalled.
        if (m_hang)
            m_office.interfere();
        m_real->storeToURL(url, arguments);
    }
    void close(bool deliverOwnership) override { m_real->close(deliverOwnership); }

private:
    HangingOffice& m_office;
    std::shared_ptr<OfficeDocument> m_real;
    bool m_hang;
};

class HangingDesktop : public OfficeDesktop
{
public:
    HangingDesktop(HangingOffice& office, std::shared_ptr<OfficeDesktop> real)
        : m_office(office), m_real(std::move(real))
    {}
    std::shared_ptr<OfficeDocument> loadComponentFromURL(const QString& url, const QString& frame,
                                                         qint16 flags,
                                                         const QList<PropertyValue>& args) override
    {
        // The URL being loaded decides for both phases: the document remembers the result, and the
        // target URL given to storeToURL later is not looked at.
        const bool hang = url.contains(m_office.hangOn());
        if (hang && m_office.during() == HangingOffice::During::Load)
            m_office.interfere();
        // A null document is handed back unwrapped, so callers can still test for a failed load.
        auto document = m_real->loadComponentFromURL(url, frame, flags, args);
        if (!document)
            return document;
        return std::make_shared<HangingDocument>(
            m_office, document, hang && m_office.during() == HangingOffice::During::Store);
    }

private:
    HangingOffice& m_office;
    std::shared_ptr<OfficeDesktop> m_real;
};

class HangingManager : public OfficeServiceManager
{
public:
    HangingManager(HangingOffice& office, std::shared_ptr<OfficeServiceManager> real)
        : m_office(office), m_real(std::move(real))
    {}
    std::shared_ptr<OfficeDesktop> createInstance(const QString& name) override
    {
        return std::make_shared<HangingDesktop>(m_office, m_real->createInstance(name));
    }

private:
    HangingOffice& m_office;
    std::shared_ptr<OfficeServiceManager> m_real;
};

} // namespace

HangingOffice::HangingOffice(int timeoutSeconds, QString hangOn, During during, int signal)
    : m_hangOn(std::move(hangOn)), m_during(during), m_signal(signal)
{
    UnoOffice::Options options;
    // Callers give seconds and the option takes milliseconds: 3 becomes 3000.
    options.callTimeoutMs = timeoutSeconds * 1000;
    m_real = std::make_unique<UnoOffice>(std::move(options));
}

std::shared_ptr<OfficeServiceManager> HangingOffice::createServiceManager(std::stop_token stop)
{
    return std::make_shared<HangingManager>(*this, m_real->createServiceManager(std::move(stop)));
}

// Asks for the process id at the time of the signal instead of keeping one from construction.
void HangingOffice::interfere()
{
    ::kill(static_cast<pid_t>(m_real->processId()), m_signal);
}

} // namespace tallowmere::test
