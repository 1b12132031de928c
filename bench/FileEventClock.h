#pragma once

#include <QHash>
#include <QString>
#include <atomic>
#include <chrono>
#include <thread>

// Times what a converter we cannot instrument does with each file, from outside, by the files it
// touches: it first opens a source (the load begins); it stores the result into a temporary
// file of its own, which it reads back (the last temporary file it opens before the result
// appears) and copies into the output folder, where it closes it written (the store has ended).
// The load ends when that temporary file was made. Watches the source, output and temporary
// folders (and the folders made in the last) with inotify from a thread of its own.
class FileEventClock
{
public:
    FileEventClock(const QString& sourceFolder, const QString& outFolder,
                   const QString& temporaryFolder);
    ~FileEventClock();
    FileEventClock(const FileEventClock&) = delete;
    FileEventClock& operator=(const FileEventClock&) = delete;

    struct Split
    {
        double load = 0; // seconds, summed over the files seen whole
        double store = 0;
        int files = 0;
    };
    // Stops watching and sums the load and store of every source whose moments were all seen
    // (a result is named after its source: NAME.odp for NAME.pptx).
    Split stop();

private:
    using Clock = std::chrono::steady_clock;
    struct Result
    {
        Clock::time_point storeBegan;
        Clock::time_point created;
        Clock::time_point written;
        bool storeSeen = false;
    };
    void watch();
    void temporaryEvent(const QString& path, quint32 mask, Clock::time_point now);

    int m_inotify = -1;
    int m_sourceWatch = -1;
    int m_outWatch = -1;
    QHash<int, QString> m_temporaryWatches; // watch -> folder
    std::atomic<bool> m_stopping = false;
    QHash<QString, Clock::time_point> m_opened;        // source name -> first open
    QHash<QString, Clock::time_point> m_madeTemporary; // temporary file -> made
    QString m_lastOpenedTemporary;
    QHash<QString, Result> m_results; // by result name
    std::thread m_reader;
};
