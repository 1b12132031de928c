#include "RunTrail.h"

#include "Failure.h"
#include "MigrationPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace tallowmere {

namespace {

// A name whose text, page and page's folder are all free.
QString freeStem(const QString& folder, const QDateTime& ended)
{
    const QString dated =
        QStringLiteral("Tallowmere run ") + ended.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString stem = dir.filePath(n == 1 ? dated : dated + QStringLiteral(" (%1)").arg(n));
        const QString page = stem + QStringLiteral(".html");
        bool taken = false;
        for (const QString& path : {stem + QStringLiteral(".txt"), page, pageFilesFolderOf(page)})
            taken = taken || QFileInfo::exists(path) || QFileInfo(path).isSymLink();
        if (!taken)
            return stem;
    }
}

} // namespace

RunTrail::RunTrail(PageWriter writer)
    : m_writer(writer ? std::move(writer) : [](const QString& page, const RunRecord& record) {
          writeMigrationPage(record, page);
      })
{}

RunTrail::~RunTrail()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    if (m_pageWriter.joinable())
        m_pageWriter.join();
}

void RunTrail::wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queued.empty() && !m_writing; });
}

RunTrail::Files RunTrail::keep(const QString& folder, const QDateTime& ended, const QString& text,
                               const RunRecord& record)
{
    // The text is written now, so the next run's name is free of it even while this run's page
    // waits in the queue.
    QDir().mkpath(folder); // the documents folder, with results beside their sources
    const QString stem = freeStem(folder, ended);
    Files files{stem + QStringLiteral(".txt"), stem + QStringLiteral(".html")};
    // Only a file made now: one that came under the name meanwhile is left as it is.
    QFile out(files.text);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        out.write(text.toUtf8()) != text.toUtf8().size() || !out.flush())
        throw Failure(files.text + QStringLiteral(": ") + out.errorString());
    out.close();
    writePage(files.page, record);
    return files;
}

void RunTrail::writePage(const QString& page, const RunRecord& record)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queued.push_back({page, record});
        if (!m_pageWriter.joinable())
            m_pageWriter = std::thread([this] { writeQueuedPages(); });
    }
    m_changed.notify_all();
}

void RunTrail::writeQueuedPages()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_queued.empty() || m_ending; });
        // The trail goes once the pages queued are written.
        if (m_queued.empty())
            return;
        const PageJob job = m_queued.front();
        m_queued.pop_front();
        m_writing = true;
        lock.unlock();
        QString why;
        try {
            m_writer(job.page, job.record);
        } catch (const Failure& failure) {
            why = failure.description();
        } catch (const std::exception& error) {
            why = QString::fromLocal8Bit(error.what());
        }
        if (!why.isEmpty())
            QMetaObject::invokeMethod(
                this, [this, page = job.page, why] { emit pageFailed(page, why); },
                Qt::QueuedConnection);
        lock.lock();
        m_writing = false;
        m_changed.notify_all();
    }
}

} // namespace tallowmere
