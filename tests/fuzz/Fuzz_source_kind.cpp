// What kind of file a source is, from its first bytes and its zip or compound directory, and
// whether a PowerPoint 97 deck the office could not load is encrypted.
#include "FuzzInput.h"
#include "SourceContent.h"

using namespace tallowmere;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::FuzzInput input(data, size);
    ReadBudget budget = input.budget();
    fuzz::runLook([&] { identifySourceContent(input.descriptor(), input.size(), budget); });
    ReadBudget afterLoad = input.budget();
    fuzz::runLook([&] { isEncryptedPowerPoint97(input.descriptor(), input.size(), afterLoad); });
    return 0;
}
