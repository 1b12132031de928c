/*
 * Turns raw inotify events into load and store spans for each source. The constructor places the
 * watches and then starts the reader thread, whose watch() drains the events and notes moments in
 * the hashes, handing those from temporary folders to temporaryEvent(). The hashes have no lock:
 * once that thread runs it alone touches them, until stop() has joined it and pairs sources with
 * results by name.
 */
#include "FileEventClock.h"

#include <QFile>
#include <QFileInfo>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

FileEventClock::FileEventClock(const QString& sourceFolder, const QString& outFolder,
                               const QString& temporaryFolder)
{
    // Non-blocking, so that the read loop in watch() ends once the queue is empty instead of
    // hanging there and missing the stop flag.
    m_inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    m_sourceWatch =
        ::inotify_add_watch(m_inotify, QFile::encodeName(sourceFolder).constData(), IN_OPEN);
    m_outWatch = ::inotify_add_watch(m_inotify, QFile::encodeName(outFolder).constData(),
                                     IN_CREATE | IN_CLOSE_WRITE);
    const int temporary = ::inotify_add_watch(
        m_inotify, QFile::encodeName(temporaryFolder).constData(), IN_CREATE | IN_OPEN);
    m_temporaryWatches.insert(temporary, temporaryFolder);
    m_reader = std::thread([this] { watch(); });
}

FileEventClock::~FileEventClock()
{
    // The thread is no longer joinable after an explicit stop(), so it is not joined twice.
    if (m_reader.joinable())
        stop();
    ::close(m_inotify);
}

void FileEventClock::temporaryEvent(const QString& path, quint32 mask, Clock::time_point now)
{
    if ((mask & IN_CREATE) && (mask & IN_ISDIR)) {
        const int watch = ::inotify_add_watch(m_inotify, QFile::encodeName(path).constData(),
                                              IN_CREATE | IN_OPEN);
        m_temporaryWatches.insert(watch, path);
    } else if (mask & IN_CREATE) {
        m_madeTemporary.insert(path, now);
    } else if ((mask & IN_OPEN) && !(mask & IN_ISDIR)) {
        m_lastOpenedTemporary = path;
    }
}

void FileEventClock::watch()
{
    alignas(inotify_event) char buffer[64 * 1024];
    pollfd ready{m_inotify, POLLIN, 0};
    while (true) {
        // Read before the poll: a stop seen here still gets one full drain below, so events queued
        // before stop() are not lost.
        const bool stopping = m_stopping;
        if (::poll(&ready, 1, 20) > 0 || stopping) {
            ssize_t length = 0;
            while ((length = ::read(m_inotify, buffer, sizeof buffer)) > 0) {
                // The events carry no time of their own, so all those of one read share the moment
                // it returned.
                const Clock::time_point now = Clock::now();
                for (char* at = buffer; at < buffer + length;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(at);
                    const QString name =
                        event->len > 0 ? QFile::decodeName(event->name) : QString();
                    if (event->wd == m_sourceWatch) {
                        // Later opens of the same source keep the first moment.
                        m_opened.insert(name, m_opened.value(name, now));
                    } else if (event->wd == m_outWatch && (event->mask & IN_CREATE)) {
                        Result& result = m_results[name];
                        result.created = now;
                        result.storeSeen = m_madeTemporary.contains(m_lastOpenedTemporary);
                        result.storeBegan = m_madeTemporary.value(m_lastOpenedTemporary);
                    } else if (event->wd == m_outWatch) {
                        m_results[name].written = now;
                    } else if (m_temporaryWatches.contains(event->wd) && !name.isEmpty()) {
                        temporaryEvent(m_temporaryWatches.value(event->wd) + QLatin1Char('/') +
                                           name,
                                       event->mask, now);
                    }
                    // Records vary in length: len counts the name with its padding.
                    at += sizeof(inotify_event) + event->len;
                }
            }
        }
        if (stopping)
            return;
    }
}

FileEventClock::Split FileEventClock::stop()
{
    m_stopping = true;
    m_reader.join();
    const auto seconds = [](Clock::duration span) {
        return std::chrono::duration<double>(span).count();
    };
    Split split;
    for (auto opened = m_opened.cbegin(); opened != m_opened.cend(); ++opened) {
        // Only the last suffix goes: a.b.pptx looks up a.b.odp. A missing result comes back with
        // storeSeen false and is skipped.
        const Result result =
            m_results.value(QFileInfo(opened.key()).completeBaseName() + QStringLiteral(".odp"));
        if (!result.storeSeen || result.written < result.created ||
            result.storeBegan < opened.value())
            continue;
        split.load += seconds(result.storeBegan - opened.value());
        split.store += seconds(result.written - result.storeBegan);
        ++split.files;
    }
    return split;
}
