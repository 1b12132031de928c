#include "HangingOffice.h"

#include <csignal>

namespace tallowmere::test {

namespace {

class HangingDesktop : public OfficeDesktop
{
public:
    HangingDesktop(HangingOffice& office, std::shared_ptr<OfficeDesktop> real)
        : m_office(office), m_real(std::move(real))
    {
    }
    std::shared_ptr<OfficeDocument> loadComponentFromURL(const QString& url, const QString& frame,
                                                         qint16 flags,
                                                         const QList<PropertyValue>& args) override
    {
        if (url.contains(m_office.hangOn()))
            ::kill(static_cast<pid_t>(m_office.real().processId()), SIGSTOP);
        return m_real->loadComponentFromURL(url, frame, flags, args);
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
    {
    }
    std::shared_ptr<OfficeDesktop> createInstance(const QString& name) override
    {
        return std::make_shared<HangingDesktop>(m_office, m_real->createInstance(name));
    }

private:
    HangingOffice& m_office;
    std::shared_ptr<OfficeServiceManager> m_real;
};

} // namespace

HangingOffice::HangingOffice(int timeoutSeconds, QString hangOn) : m_hangOn(std::move(hangOn))
{
    UnoOffice::Options options;
    options.callTimeoutMs = timeoutSeconds * 1000;
    m_real = std::make_unique<UnoOffice>(std::move(options));
}

std::shared_ptr<OfficeServiceManager> HangingOffice::createServiceManager()
{
    return std::make_shared<HangingManager>(*this, m_real->createServiceManager());
}

} // namespace tallowmere::test
