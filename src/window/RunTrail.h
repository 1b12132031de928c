#pragma once

#include "RunRecord.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tallowmere {

// Every run leaves its report where its results are, without being asked: its text and its
// migration page, under a name dated with the run's end ("Tallowmere run 2026-12-15 09.30.12"),
// a number added when that name is taken. Nothing already there is written over. The text is
// written at once; the page (which writes each deck's pictures) on a thread of its own, one
// page after the other, so the window goes on answering.
class RunTrail : public QObject
{
    Q_OBJECT
public:
    struct Files
    {
        QString text; // ".txt"
        QString page; // ".html", its pictures beside it
    };
    // How a page is written (the migration page; a test's writer may take its time).
    using PageWriter = std::function<void(const QString& page, const RunRecord& record)>;

    explicit RunTrail(PageWriter writer = {});
    // Waits for the pages still to be written.
    ~RunTrail() override;

    // Writes the text now and queues the page. Throws Failure when the text cannot be written.
    Files keep(const QString& folder, const QDateTime& ended, const QString& text,
               const RunRecord& record);
    // Queues the page of the record there, written after the pages queued before it on the
    // trail's own thread: a page the user asked for, too. Never waits for a page.
    void writePage(const QString& page, const RunRecord& record);
    // Waits until every page queued is written.
    void wait();

signals:
    // The page could not be written (told on this object's thread).
    void pageFailed(const QString& page, const QString& why);

private:
    struct PageJob
    {
        QString page;
        RunRecord record;
    };
    // The writer's thread: the pages in the order they were queued, until the trail goes.
    void writeQueuedPages();

    PageWriter m_writer;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<PageJob> m_queued;
    bool m_writing = false;
    bool m_ending = false;
    std::thread m_pageWriter; // last: started once the rest is there
};

} // namespace tallowmere
