#pragma once

#include "FileConversion.h"
#include "RunTally.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tallowmere {

// One line kept current at the foot of a terminal while a batch converts: how many files are
// done of how many, the counts so far, the rate, the time to go and the files in progress.
// Lines printed meanwhile (failures, notes) go above it; it is redrawn every second and
// cleared at the end.
class LiveLine
{
public:
    using Write = std::function<void(const QByteArray& text)>;

    // The jobs' names, by index.
    LiveLine(Write write, QStringList names, int columns);
    ~LiveLine();
    LiveLine(const LiveLine&) = delete;
    LiveLine& operator=(const LiveLine&) = delete;

    // A line of its own, above the live one.
    void print(const QString& line);
    void started(std::size_t index);
    void ended(std::size_t index, const FileOutcome& outcome);

    // Whether standard error is a terminal that takes a live line (not "dumb"), and its width.
    static bool terminalWanted();
    static int terminalColumns();

private:
    QString render() const; // with the lock held
    void redraw();          // with the lock held

    Write m_write;
    QStringList m_names;
    int m_columns;
    QElapsedTimer m_clock;
    std::vector<std::size_t> m_inProgress; // in the order they were handed out
    RunTally m_tally;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_finishing = false;
    std::thread m_ticker;
};

} // namespace tallowmere
