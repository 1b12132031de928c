/*
 * Holds one office for the whole test program, created on the first request and ended by
 * googletest's global teardown instead of at static destruction.
 */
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
    // The static runs the registration once, however often this is called; googletest owns the
    // environment and deletes it.
    static const auto* const environment =
        ::testing::AddGlobalTestEnvironment(new SharedOfficeEnvironment);
    (void)environment;
    // If construction throws, the pointer stays null and the next call tries again.
    if (!shared)
        shared = std::make_unique<UnoOffice>();
    return *shared;
}

} // namespace tallowmere::test
