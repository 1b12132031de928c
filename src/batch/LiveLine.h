#pragma once

#include "FileConversion.h"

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

    // The jobs' names in the order they are handed out to "workers" offices at once.
    LiveLine(Write write, QStringList names, int workers, int columns);
    ~LiveLine();
    LiveLine(const LiveLine&) = delete;
    LiveLine& operator=(const LiveLine&) = delete;

    // A line of its own, above the live one.
    void print(const QString& line);
    void ended(std::size_t index, FileOutcome::Status status);

    // Whether standard error is a terminal that takes a live line (not "dumb"), and its width.
    static bool terminalWanted();
    static int terminalColumns();

private:
    QString render() const; // with the lock held
    void redraw();          // with the lock held

    Write m_write;
    QStringList m_names;
    int m_workers;
    int m_columns;
    QElapsedTimer m_clock;
    std::vector<bool> m_ended;
    int m_done = 0;
    int m_converted = 0;
    int m_upToDate = 0;
    int m_failed = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_finishing = false;
    std::thread m_ticker;
};

} // namespace tallowmere
