#pragma once

#include "UnoOffice.h"

#include <csignal>
#include <memory>

namespace tallowmere::test {

// The real office, interfered with from outside when it is asked to open, or to store, a file
// whose URL holds the given text: stopped (SIGSTOP, as a hung office would be) or killed
// (SIGKILL, as a crash would), as the call is made.
class HangingOffice : public OfficeSuite
{
public:
    enum class During { Load, Store };

    HangingOffice(int timeoutSeconds, QString hangOn, During during = During::Load,
                  int signal = SIGSTOP);
    std::shared_ptr<OfficeServiceManager> createServiceManager(std::stop_token stop = {}) override;

    UnoOffice& real() { return *m_real; }
    const QString& hangOn() const { return m_hangOn; }
    During during() const { return m_during; }
    // Sends the signal to the office now.
    void interfere();

private:
    std::unique_ptr<UnoOffice> m_real;
    QString m_hangOn;
    During m_during;
    int m_signal;
};

} // namespace tallowmere::test
