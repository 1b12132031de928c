// A compound file's directory, every stream it lists, the record walk of a PowerPoint 97
// document stream (taken from the stream of that name, or from the whole input), and the kind
// of object it would be inside a result (its "\1CompObj" name, its summary's code page).
#include "CompoundFile.h"
#include "EmbeddedObject.h"
#include "FuzzInput.h"
#include "PowerPointRecords.h"

using namespace tallowmere;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::FuzzInput input(data, size);
    ReadBudget budget = input.budget();
    fuzz::runLook([&] {
        std::optional<CompoundFile> file =
            CompoundFile::open(input.descriptor(), input.size(), budget);
        if (!file) {
            walkDocumentRecords(
                QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                budget);
            return;
        }
        for (const QString& name : file->entryNames())
            if (const std::optional<QByteArray> stream = file->stream(name, qint64(16) << 20);
                stream && name == QLatin1String("PowerPoint Document"))
                walkDocumentRecords(*stream, budget);
        embeddedObjectKind(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), 1251,
            budget);
    });
    return 0;
}
