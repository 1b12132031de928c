// What stands under a result's name before a run writes there: its package's meta and the source
// it records (the input as a package, and as a meta.xml itself).
#include "FuzzInput.h"
#include "PresentationPackage.h"
#include "RecordedSource.h"

using namespace tallowmere;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::FuzzInput input(data, size);
    ReadBudget budget = input.budget();
    fuzz::runLook(
        [&] { recordInMeta(readPackageMeta(input.descriptor(), input.size(), budget), budget); });
    ReadBudget metaBudget = input.budget();
    fuzz::runLook([&] {
        recordInMeta(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                     metaBudget);
    });
    return 0;
}
