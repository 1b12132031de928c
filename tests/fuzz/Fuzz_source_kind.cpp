// What kind of file a source is, from its first bytes and its zip or compound directory.
#include "FuzzInput.h"
#include "SourceContent.h"

using namespace tallowmere;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::FuzzInput input(data, size);
    ReadBudget budget = input.budget();
    fuzz::runLook([&] { identifySourceContent(input.descriptor(), input.size(), budget); });
    return 0;
}
