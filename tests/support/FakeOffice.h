#pragma once

#include "OfficeSuite.h"

#include <QStringList>
#include <functional>

namespace tallowmere::test {

// An office that records every call and fails where the test tells it to. A load hands back
// a document unless the URL is listed in loadThrows or loadReturnsNothing.
class FakeOffice : public OfficeSuite
{
public:
    bool unreachable = false; // createServiceManager throws
    bool noDesktop = false;   // createInstance throws
    QStringList loadThrows;   // source URLs whose load throws
    QStringList loadReturnsNothing;
    QStringList storeThrows;      // output URLs whose store throws (after writing half a package)
    QStringList storeWritesJunk;  // output URLs whose store "succeeds" with a cut package
    QStringList notPresentations; // source URLs that open as a drawing
    int slides = 1;
    bool closeThrows = false;
    std::function<void()> onLoad; // runs inside every load (to change the window meanwhile)

    // "createServiceManager", "createInstance <name>", "load <url> ...", "store <url> [...]"
    // (the URL of a staged result reads "<folder>/<staged>"), "close false".
    QStringList calls;

    std::shared_ptr<OfficeServiceManager> createServiceManager() override;
};

} // namespace tallowmere::test
