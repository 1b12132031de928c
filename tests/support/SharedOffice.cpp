#include "SharedOffice.h"

#include "UnoOffice.h"

#include <gtest/gtest.h>
#include <memory>

namespace tallowmere::test {

namespace {

std::unique_ptr<UnoOffice> shared;

class SharedOfficeEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { shared.reset(); }
};

} // namespace

UnoOffice& sharedOffice()
{
    static const auto* const environment =
        ::testing::AddGlobalTestEnvironment(new SharedOfficeEnvironment);
    (void)environment;
    if (!shared)
        shared = std::make_unique<UnoOffice>();
    // A pool that used it (through a forwarding office) may have ended its last call; whoever
    // takes it now begins anew, as a pool's worker does before each file.
    shared->clearInterrupt();
    return *shared;
}

} // namespace tallowmere::test
