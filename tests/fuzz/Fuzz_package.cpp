// A result's package: the complete-package check, its meta.xml, and what its content and styles
// refer to and hold.
#include "FuzzInput.h"
#include "PresentationPackage.h"
#include "ResultContent.h"

using namespace tallowmere;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::FuzzInput input(data, size);
    ReadBudget budget = input.budget();
    fuzz::runLook([&] { inspectPackage(input.descriptor(), input.size(), budget); });
    fuzz::runLook([&] { readPackageMeta(input.descriptor(), input.size(), budget); });
    fuzz::runLook([&] {
        readResultContent(input.descriptor(), input.size(), {QStringLiteral("/tmp")}, 1251, budget);
    });
    return 0;
}
