#pragma once

#include "OfficeSuite.h"

#include <QStringList>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace tallowmere::test {

// An office that records every call and fails where the test tells it to. A load hands back
// a document unless the URL is listed in loadThrows or loadReturnsNothing.
class FakeOffice : public OfficeSuite
{
public:
    bool unreachable = false; // createServiceManager throws: no office is installed
    bool noDesktop = false;   // createInstance throws
    QStringList loadThrows;   // source URLs whose load throws
    QStringList loadReturnsNothing;
    int crashingLoads = 0;        // the next loads that fail as an office that crashed
    QStringList storeThrows;      // output URLs whose store throws (after writing half a package)
    QStringList storeWritesJunk;  // output URLs whose store "succeeds" with a cut package
    QStringList notPresentations; // source URLs that open as a drawing
    // The content.xml of every stored result (an empty document when empty).
    QByteArray storedContent;
    int slides = 1;
    // What each slide drawn is (a PNG); when empty, the office draws nothing. A drawing is
    // recorded "draw <index>".
    QByteArray slidePicture;
    // What each slide of a stored result (an .odp opened again) draws, when not the same.
    QByteArray storedSlidePicture;
    // The slides (from 0) that hold a sound or a video.
    QList<int> slidesWithMedia;
    // Called at every load, before anything else happens to it.
    std::function<void()> onLoad;
    // Called at every store, before anything is written; as with the real office, a store
    // (as every other call) of an office interrupted meanwhile fails.
    std::function<void()> onStore;
    // Called at every close, before anything else; a close of an office interrupted meanwhile
    // fails, as with the real office.
    std::function<void()> onClose;
    bool closeThrows = false;
    // Called when an office is asked for (each file's first call), before anything else.
    std::function<void()> onStart;
    // Whether the caller of the start now under way (or the last one) has stopped it.
    bool startStopRequested() const;
    // Loads of these URLs wait until release() lets them go, or interrupt() makes them fail as
    // an office that was ended. As with the real office, an interruption ends the office: the
    // call in progress fails and so does every later call on what it gave, until the next
    // createServiceManager starts it afresh (unless its token is stopped).
    QStringList blockLoadsOf;
    void release(const QString& url);
    bool isBlocked(const QString& url) const; // a load of the URL is waiting now
    void interrupt() override;
    void shutdown() override;
    // How many times the office was shut down.
    int shutdowns() const;
    // Ended by interrupt() and not started again since.
    bool interrupted() const;
    void record(const QString& call);
    QStringList recorded() const;

    // "createServiceManager", "createInstance <name>", "load <url> ...", "store <url> [...]"
    // (the URL of a staged result reads "<folder>/<staged>"), "close false".
    QStringList calls;

    std::shared_ptr<OfficeServiceManager> createServiceManager(std::stop_token stop = {}) override;

    // Waits while the URL's load is blocked; throws when the office is interrupted meanwhile.
    void waitIfBlocked(const QString& url);

private:
    mutable std::mutex m_mutex;
    std::stop_token m_startStop;
    std::condition_variable m_changed;
    QStringList m_released;
    QStringList m_waiting;
    bool m_interrupted = false;
    int m_shutdowns = 0;
};

// Hands every call to another office: what the run's pool gets in tests, so that its offices
// are the fixture's fake (or the shared real) office.
class ForwardingOffice : public OfficeSuite
{
public:
    explicit ForwardingOffice(OfficeSuite& target) : m_target(target) {}
    std::shared_ptr<OfficeServiceManager> createServiceManager(std::stop_token stop = {}) override
    {
        return m_target.createServiceManager(std::move(stop));
    }
    void interrupt() override { m_target.interrupt(); }
    void shutdown() override { m_target.shutdown(); }

private:
    OfficeSuite& m_target;
};

} // namespace tallowmere::test
