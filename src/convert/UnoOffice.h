#pragma once

#include "EngineDefaults.h"
#include "OfficeLocator.h"
#include "OfficeSuite.h"

#include <memory>

namespace tallowmere {

// The real office: a private headless LibreOffice started by this program (its own profile
// and pipe), reached over UNO. It is restarted when it has died, and ended with this object.
class UnoOffice : public OfficeSuite
{
public:
    struct Options
    {
        OfficeLocator locator;
        int startDeadlineMs = 60000;
        // An office call (opening, storing, closing a document) that takes longer than this
        // ends the office; the call fails and the next one starts a fresh office.
        int callTimeoutMs = engine_defaults::CallTimeoutSeconds * 1000;
        // A long-lived office keeps growing as it converts; once its memory passes this many
        // MiB it is replaced by a fresh one before the next file.
        long recycleAboveMiB = 1536;
        // An office that grows past this many MiB during a call is ended there and then: the
        // file fails with a clear message (a hostile deck cannot take the machine down) and
        // the next one gets a fresh office. 0: no ceiling.
        long memoryCeilingMiB = DefaultMemoryCeilingMiB;
    };
    static constexpr long DefaultMemoryCeilingMiB = engine_defaults::MemoryCeilingMiB;

    UnoOffice();
    explicit UnoOffice(Options options);
    ~UnoOffice() override;

    std::shared_ptr<OfficeServiceManager> createServiceManager(std::stop_token stop = {}) override;
    void interrupt() override;

    void shutdown() override;
    // The office process's id, 0 when none is running.
    qint64 processId() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tallowmere
