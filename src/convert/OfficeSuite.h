#pragma once

#include "Failure.h"
#include "FileOutcome.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <stop_token>

namespace tallowmere {

// One named argument of an office call (a media-descriptor entry).
struct PropertyValue
{
    QString name;
    QVariant value;
};

PropertyValue MakePropertyValue(const QString& name, const QVariant& value);

// The office objects the conversion run drives, in the order it drives them. Every call throws
// Failure when the office refuses or cannot be reached.
class OfficeDocument
{
public:
    virtual ~OfficeDocument() = default;
    // What the office opened: "presentation", "drawing", "text document", "spreadsheet", or
    // another short description.
    virtual QString documentKind() = 0;
    virtual int slideCount() = 0;
    // Sets custom (user-defined) document properties, kept in the stored result's meta.xml.
    virtual void setCustomProperties(const QList<PropertyValue>& properties) = 0;
    virtual void storeToURL(const QString& url, const QList<PropertyValue>& arguments) = 0;
    // Takes media that the document links to inside the folders (the office puts the sounds it
    // finds in an old deck into its profile) into the document itself, so that the next store
    // keeps it in the package. Returns how many it took in.
    virtual int embedMediaFrom(const QStringList& folders)
    {
        (void)folders;
        return 0;
    }
    // Draws the slide of this index (from 0; hidden slides count) into the file as a PNG
    // picture this many pixels wide and as high as the slide's shape asks. False when there is
    // no such slide.
    virtual bool drawSlide(int index, const QString& file, int width)
    {
        (void)index;
        (void)file;
        (void)width;
        return false;
    }
    // Whether the slide of this index (from 0) holds a sound or a video.
    virtual bool slideHoldsMedia(int index)
    {
        (void)index;
        return false;
    }
    // Draws the picture file (a Windows metafile, say) into the file as a PNG picture this many
    // pixels wide and as high as its shape asks. False when the office cannot read it.
    virtual bool drawPicture(const QString& picture, const QString& file, int width)
    {
        (void)picture;
        (void)file;
        (void)width;
        return false;
    }
    virtual void close(bool deliverOwnership) = 0;
};

class OfficeDesktop
{
public:
    virtual ~OfficeDesktop() = default;
    // Null when the office opened nothing.
    virtual std::shared_ptr<OfficeDocument>
    loadComponentFromURL(const QString& url, const QString& targetFrameName, qint16 searchFlags,
                         const QList<PropertyValue>& arguments) = 0;
};

class OfficeServiceManager
{
public:
    virtual ~OfficeServiceManager() = default;
    // Only the desktop service ("com.sun.star.frame.Desktop") is asked for.
    virtual std::shared_ptr<OfficeDesktop> createInstance(const QString& serviceName) = 0;
};

// The office suite: creating its service manager makes sure a connected office is running,
// starting a fresh one when the last one died or was ended. A stop of the token ends a start in
// progress, and no start begins once it is stopped (both throw OfficeFailure, Stopped).
class OfficeSuite
{
public:
    virtual ~OfficeSuite() = default;
    virtual std::shared_ptr<OfficeServiceManager>
    createServiceManager(std::stop_token stop = {}) = 0;
    // Ends the office at once: the call in progress fails, and so does every later call on what
    // it gave; the next createServiceManager starts a fresh office. Keeps nothing to clear.
    // Safe from any thread.
    virtual void interrupt() {}
    // Ends the office, if one is running, and waits until nothing of it is left (an office that
    // was interrupted is gone at once, not left behind as an ended process); the next
    // createServiceManager starts a fresh one. From the thread that uses the office.
    virtual void shutdown() {}
};

// A failed office call whose cause matters to the caller: the office overran its time limit
// or its memory ceiling and was ended, or it stopped (crashed or was killed) during the call.
class OfficeFailure : public Failure
{
public:
    using Cause = OfficeCause;
    OfficeFailure(Cause cause, const QString& description) : Failure(description), m_cause(cause) {}
    Cause cause() const { return m_cause; }

private:
    Cause m_cause;
};

// The office is not installed (no soffice found), as opposed to installed but failing to start.
class OfficeNotFound : public Failure
{
public:
    using Failure::Failure;
};

inline constexpr const char* PresentationKind = "presentation";

// The object behind a reference the office gave, or a failure naming what it did not give.
[[noreturn]] void throwNotGiven(const char* what);
template <class T> T& required(const std::shared_ptr<T>& object, const char* what)
{
    if (!object)
        throwNotGiven(what);
    return *object;
}

// The URL of a local file, every reserved and non-ASCII character percent-encoded.
QString fileUrl(const QString& localPath);

} // namespace tallowmere
