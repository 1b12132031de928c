#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace tallowmere {

class OfficeSuite;

struct BatchJob
{
    QString source;
    QString output;
};

struct BatchOutcome
{
    bool converted = false;
    QString error; // the failure's description when not converted
    double seconds = 0;
};

// Opens, stores and closes one file: the empty text on success, else what failed first.
QString convertOneFile(OfficeSuite& office, const QString& source, const QString& output);

// Converts a batch with several offices at once: each worker thread has an office of its own
// and takes the next file whenever it is free.
class BatchConverter
{
public:
    using OfficeFactory = std::function<std::unique_ptr<OfficeSuite>()>;
    using Finished = std::function<void(std::size_t index, const BatchOutcome& outcome)>;

    BatchConverter(OfficeFactory factory, int workers);

    // onFinished runs once per job as it ends, one call at a time, from a worker thread.
    std::vector<BatchOutcome> run(const std::vector<BatchJob>& jobs, const Finished& onFinished);

private:
    OfficeFactory m_factory;
    int m_workers;
};

} // namespace tallowmere
