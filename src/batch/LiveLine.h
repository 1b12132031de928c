#pragma once

#include "RunProgress.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tallowmere {

// One line kept current at the foot of a terminal while a batch converts: how many files are
// done of how many, the counts so far, the rate, the time to go and the files in progress, as
// the run's progress last given says them. Lines printed meanwhile (failures, notes) go above
// it; it is redrawn every second (the times move on) and cleared at the end.
class LiveLine
{
public:
    using Write = std::function<void(const QByteArray& text)>;

    // The jobs' names, by index; the progress of a run that has not begun.
    LiveLine(Write write, QStringList names, int columns, RunProgress progress);
    ~LiveLine();
    LiveLine(const LiveLine&) = delete;
    LiveLine& operator=(const LiveLine&) = delete;

    // A line of its own, above the live one.
    void print(const QString& line);
    // The run's progress now (after a file has been handed out or has ended).
    void show(RunProgress progress);

    // Whether standard error is a terminal that takes a live line (not "dumb"), and its width.
    static bool terminalWanted();
    static int terminalColumns();

private:
    QString render() const; // with the lock held
    void redraw();          // with the lock held

    Write m_write;
    QStringList m_names;
    int m_columns;
    RunProgress m_progress;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_finishing = false;
    std::thread m_ticker;
};

} // namespace tallowmere
