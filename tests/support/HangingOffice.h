#pragma once

#include "UnoOffice.h"

#include <memory>

namespace tallowmere::test {

// The real office, stopped (as a hung office would be) when it is asked to open a file whose
// URL holds the given text.
class HangingOffice : public OfficeSuite
{
public:
    HangingOffice(int timeoutSeconds, QString hangOn);
    std::shared_ptr<OfficeServiceManager> createServiceManager() override;

    UnoOffice& real() { return *m_real; }
    const QString& hangOn() const { return m_hangOn; }

private:
    std::unique_ptr<UnoOffice> m_real;
    QString m_hangOn;
};

} // namespace tallowmere::test
