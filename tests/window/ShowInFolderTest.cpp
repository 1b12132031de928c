// "Show in folder" through the desktop's file manager service, on a bus of the test's own.
#include "PlatformSeams.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

// The freedesktop file manager as the desktop runs it: it shows the files it is given.
class FileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

// The window's opener without a desktop behind its own open().
class Opener : public QtDesktopOpener
{
public:
    using QtDesktopOpener::QtDesktopOpener;
    QList<QUrl> opened;
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
};

// A session bus of the test's own, ended with it.
struct PrivateBus
{
    PrivateBus()
    {
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address")});
        if (daemon.waitForStarted(10000) && daemon.waitForReadyRead(10000))
            address = QString::fromUtf8(daemon.readLine().trimmed());
    }
    ~PrivateBus()
    {
        daemon.kill();
        daemon.waitForFinished(10000);
    }
    QDBusConnection connect(const QString& name)
    {
        return QDBusConnection::connectToBus(address, name);
    }
    QProcess daemon;
    QString address;
};

} // namespace

TEST(ShowInFolder, TheFileManagerPointsAtTheFileOrTheFolderIsOpened)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no dbus-daemon";
    const QString file = QStringLiteral("/srv/talks/Budget 2024.odp");
    {
        // No file manager on the bus: the folder is opened.
        Opener opener(bus.connect(QStringLiteral("without")));
        EXPECT_TRUE(opener.showInFolder(file));
        EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/srv/talks/"))});
    }
    QDBusConnection desktop = bus.connect(QStringLiteral("desktop"));
    FileManager manager;
    ASSERT_TRUE(desktop.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    Opener opener(bus.connect(QStringLiteral("with")));
    EXPECT_TRUE(opener.showInFolder(file));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !manager.shown.isEmpty(); }, 10000));
    EXPECT_EQ(manager.shown, QStringList{QStringLiteral("file:///srv/talks/Budget%202024.odp")});
    EXPECT_TRUE(opener.opened.isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("without"));
    QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("with"));
}

#include "ShowInFolderTest.moc"
