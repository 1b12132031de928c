// The conversion engine on the real LibreOffice: interrupted stores, locks, a full disk, files
// that are not presentations, and decks that reach outside themselves or for too much memory.
#include "FileConversion.h"
#include "FreshProcess.h"
#include "HangingOffice.h"
#include "OfficeDecks.h"
#include "PackageFiles.h"
#include "PresentationPackage.h"
#include "ProcessTable.h"
#include "SharedOffice.h"
#include "UnoOffice.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace tallowmere;

namespace {

struct EngineFixture
{
    QTemporaryDir dir;

    EngineFixture()
    {
        QDir().mkpath(at(QStringLiteral("decks")));
        QDir().mkpath(at(QStringLiteral("out")));
    }
    QString at(const QString& relative) const { return dir.filePath(relative); }
    QString deck(const QString& name, int slides)
    {
        const QString file = at(QStringLiteral("decks/") + name);
        test::makeDeck(test::sharedOffice(), file,
                       QString::fromLatin1(name.endsWith(QLatin1String(".ppt")) ? test::PptFilter
                                                                                : test::PptxFilter),
                       slides);
        return file;
    }
    QStringList entries(const QString& relative) const
    {
        QStringList names =
            QDir(at(relative))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
        names.sort();
        return names;
    }
    // An earlier, good result under the output's name.
    QByteArray earlierResult(const QString& output)
    {
        const QByteArray earlier = test::presentationPackage();
        test::writeFile(output, earlier);
        return earlier;
    }
};

} // namespace

TEST(Engine, AnOfficeKilledOrHungDuringTheStoreLeavesNothingAndKeepsTheEarlierResult)
{
    // The office is killed or stopped as the store is asked of it (not after a while, which on a
    // busy machine falls elsewhere); only a hung office needs a short time limit, and the
    // small deck loads well within it however busy the machine is.
    const struct
    {
        const char* name;
        int signal;
        int timeoutSeconds;
        const char* error;
    } cases[] = {
        // Tried once more in a fresh office, where it happens again.
        {"killed", SIGKILL, 120, "The office stopped twice on this file"},
        {"hung", SIGSTOP, 3, "No answer from the office after 3 seconds, twice"},
    };
    for (const auto& c : cases) {
        EngineFixture f;
        const QString source = f.deck(QStringLiteral("big.pptx"), 3);
        const QString output = f.at(QStringLiteral("out/big.odp"));
        const QByteArray earlier = f.earlierResult(output);
        test::HangingOffice office(c.timeoutSeconds, QStringLiteral("big.pptx"),
                                   test::HangingOffice::During::Store, c.signal);
        const FileOutcome outcome = convertFile(office, source, output);
        EXPECT_TRUE(outcome.failed()) << c.name;
        EXPECT_EQ(outcome.attempts, 2) << c.name;
        EXPECT_EQ(outcome.failedStep, ConversionStep::Store) << c.name;
        EXPECT_TRUE(outcome.error.startsWith(QString::fromLatin1(c.error)))
            << c.name << ": " << outcome.error.toStdString();
        EXPECT_EQ(test::readFile(output), earlier) << c.name;
        EXPECT_EQ(f.entries(QStringLiteral("out")), QStringList{QStringLiteral("big.odp")})
            << c.name;
        EXPECT_EQ(f.entries(QStringLiteral("decks")), QStringList{QStringLiteral("big.pptx")})
            << c.name;

        // Another office converts the same file: nothing the killed one left stands in its way.
        const FileOutcome again = convertFile(test::sharedOffice(), source, output);
        EXPECT_EQ(again.status, FileOutcome::Status::Converted)
            << c.name << ": " << again.error.toStdString();
        EXPECT_EQ(again.slides, 3);
        EXPECT_TRUE(isPresentationPackage(output));
    }
}

TEST(Engine, ADeckLockedBySomeoneElseConvertsAndKeepsTheirLock)
{
    EngineFixture f;
    const QString source = f.deck(QStringLiteral("shared deck.pptx"), 2);
    // What an office editing the deck (or one killed while it had it open) leaves beside it.
    const QString lock = f.at(QStringLiteral("decks/.~lock.shared deck.pptx#"));
    const QByteArray theirs =
        "Someone,otherhost,someone,13.12.2026 09:00,file:///home/someone/.config/libreoffice/4;";
    test::writeFile(lock, theirs);

    const FileOutcome outcome =
        convertFile(test::sharedOffice(), source, f.at(QStringLiteral("out/shared deck.odp")));
    EXPECT_EQ(outcome.status, FileOutcome::Status::Converted) << outcome.error.toStdString();
    EXPECT_EQ(test::readFile(lock), theirs);
    EXPECT_EQ(f.entries(QStringLiteral("decks")),
              QStringList({QStringLiteral(".~lock.shared deck.pptx#"),
                           QStringLiteral("shared deck.pptx")}));
    EXPECT_EQ(f.entries(QStringLiteral("out")), QStringList{QStringLiteral("shared deck.odp")});
}

TEST(Engine, PicturesEmptyFilesAndOtherDocumentsAreNotPresentations)
{
    EngineFixture f;
    const QString picture = f.at(QStringLiteral("decks/photo.png"));
    // A one-pixel PNG picture.
    test::writeFile(picture,
                    QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAA"
                                           "DUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=="));
    const QString empty = f.at(QStringLiteral("decks/empty.pptx"));
    test::writeFile(empty, QByteArray());

    const struct
    {
        QString source;
        const char* error;
    } cases[] = {
        {picture, "Not a PowerPoint presentation: the file is a picture (PNG)."},
        {empty, "The file is empty."},
    };
    for (const auto& c : cases) {
        const QString output =
            f.at(QStringLiteral("out/") + QFileInfo(c.source).baseName() + QStringLiteral(".odp"));
        const FileOutcome outcome = convertFile(test::sharedOffice(), c.source, output);
        EXPECT_TRUE(outcome.failed());
        EXPECT_TRUE(outcome.error.startsWith(QString::fromLatin1(c.error)))
            << outcome.error.toStdString();
    }
    EXPECT_TRUE(f.entries(QStringLiteral("out")).isEmpty())
        << f.entries(QStringLiteral("out")).join(QLatin1Char(' ')).toStdString();
}

TEST(Engine, AFullDiskLeavesNoInvalidFileAndKeepsTheEarlierResult)
{
    EngineFixture f;
    const QString source = f.deck(QStringLiteral("photo deck.pptx"), 40);
    const QString small = f.at(QStringLiteral("small"));
    QDir().mkpath(small);
    if (::mount("tallowmere-test", small.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here (needs root)";
    // Unmounted whatever the outcome, also when an assertion below ends the test early.
    const std::unique_ptr<const QString, void (*)(const QString*)> unmount(
        &small,
        [](const QString* path) { ::umount2(path->toLocal8Bit().constData(), MNT_DETACH); });
    const QString output = small + QStringLiteral("/photo deck.odp");
    const QByteArray earlier = f.earlierResult(output);
    // Fill what is left but a few kilobytes.
    QFile filler(small + QStringLiteral("/filler"));
    filler.open(QIODevice::WriteOnly);
    while (filler.write(QByteArray(1024, 'x')) == 1024 && filler.flush())
        ;
    filler.close();
    filler.resize(filler.size() - 4096);

    const FileOutcome outcome = convertFile(test::sharedOffice(), source, output);
    EXPECT_TRUE(outcome.failed());
    EXPECT_TRUE(outcome.error.startsWith(QStringLiteral("The disk is full")))
        << outcome.error.toStdString();
    EXPECT_EQ(test::readFile(output), earlier);
    EXPECT_EQ(f.entries(QStringLiteral("small")),
              QStringList({QStringLiteral("filler"), QStringLiteral("photo deck.odp")}));
}

namespace {

// A web server on the loopback address that counts the connections made to it and answers
// each with a small picture.
class CountingServer
{
public:
    CountingServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(m_socket, 16);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~CountingServer()
    {
        m_ending = true;
        m_thread.join();
        ::close(m_socket);
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path);
    }
    int connections() const { return m_connections; }
    void reset() { m_connections = 0; }

private:
    void serve()
    {
        const QByteArray png = test::largePng(2, 2);
        const QByteArray answer = "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                  QByteArray::number(png.size()) + "\r\n\r\n" + png;
        while (!m_ending) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++m_connections;
            char request[4096];
            [[maybe_unused]] const ssize_t got = ::recv(client, request, sizeof request, 0);
            [[maybe_unused]] const ssize_t sent = ::send(
                client, answer.constData(), static_cast<size_t>(answer.size()), MSG_NOSIGNAL);
            ::close(client);
        }
    }
    int m_socket = -1;
    quint16 m_port = 0;
    std::atomic<int> m_connections = 0;
    std::atomic<bool> m_ending = false;
    std::thread m_thread;
};

// Counts the times files in a folder are opened or read.
class FolderReads
{
public:
    explicit FolderReads(const QString& folder) : m_watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(m_watch, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~FolderReads() { ::close(m_watch); }
    int count()
    {
        int events = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(m_watch, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < got; at += static_cast<ssize_t>(sizeof(inotify_event)) +
                                                 reinterpret_cast<inotify_event*>(buffer + at)->len)
                ++events;
        return events;
    }

private:
    int m_watch;
};

QByteArray unpackedContent(const QString& package)
{
    for (const auto& [name, data] : test::unzip(test::readFile(package)))
        if (name == "content.xml")
            return data;
    return {};
}

} // namespace

TEST(Engine, ADeckReachesNothingOutsideItselfAndKeepsItsLinks)
{
    EngineFixture f;
    CountingServer server;
    const QString linkedFolder = f.at(QStringLiteral("elsewhere"));
    QDir().mkpath(linkedFolder);
    const QString localPicture = linkedFolder + QStringLiteral("/secret.png");
    test::writeFile(localPicture, test::largePng(2, 2));
    FolderReads reads(linkedFolder);

    const QString web = f.deck(QStringLiteral("web bug.pptx"), 1);
    test::addPictureToDeck(web, server.url(QStringLiteral("pixel.png")));
    const QString local = f.deck(QStringLiteral("local link.pptx"), 1);
    test::addPictureToDeck(local, QUrl::fromLocalFile(localPicture).toString());

    // The watchers see what they are meant to see.
    {
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<quint16>(QUrl(server.url({})).port()));
        EXPECT_EQ(::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(probe);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connections() == 1; }, 5000));
    test::readFile(localPicture);
    ASSERT_GT(reads.count(), 0);
    server.reset();

    const std::pair<QString, QByteArray> linked[] = {
        {web, server.url(QStringLiteral("pixel.png")).toUtf8()},
        {local, QUrl::fromLocalFile(localPicture).toEncoded()},
    };
    for (const auto& [source, link] : linked) {
        const QString output =
            f.at(QStringLiteral("out/") + QFileInfo(source).baseName() + QStringLiteral(".odp"));
        const FileOutcome outcome = convertFile(test::sharedOffice(), source, output);
        EXPECT_EQ(outcome.status, FileOutcome::Status::Converted) << outcome.error.toStdString();
        // Each result keeps its own link, and only that one.
        const QByteArray content = unpackedContent(output);
        EXPECT_TRUE(content.contains(link)) << source.toStdString() << ": the link is kept";
        for (const auto& [other, otherLink] : linked) {
            if (other != source) {
                EXPECT_FALSE(content.contains(otherLink)) << source.toStdString();
            }
        }
    }
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(reads.count(), 0);
}

TEST(Engine, APictureBombFailsAtTheMemoryCeilingAndTheNextFileConverts)
{
    EngineFixture f;
    const QString bomb = f.deck(QStringLiteral("bomb.pptx"), 1);
    test::addPictureToDeck(bomb, {}, test::largePng(14000, 14000));
    const QString plain = f.deck(QStringLiteral("plain.pptx"), 2);
    UnoOffice::Options options;
    options.memoryCeilingMiB = 400; // an office with a small deck stays well below
    UnoOffice office(options);

    const FileOutcome outcome = convertFile(office, bomb, f.at(QStringLiteral("out/bomb.odp")));
    EXPECT_TRUE(outcome.failed());
    EXPECT_EQ(outcome.error,
              QStringLiteral("The presentation needs more memory than allowed (400 MiB); the "
                             "office was ended and will be started again."));
    EXPECT_EQ(outcome.slides, 0);
    EXPECT_EQ(f.entries(QStringLiteral("out")), QStringList());

    const FileOutcome next = convertFile(office, plain, f.at(QStringLiteral("out/plain.odp")));
    EXPECT_EQ(next.status, FileOutcome::Status::Converted) << next.error.toStdString();
    EXPECT_EQ(next.slides, 2);
}

namespace {

// The fields of /proc/PID/status, by name.
QMap<QString, QString> processStatus(qint64 pid)
{
    QMap<QString, QString> status;
    for (const QString& line :
         QString::fromLatin1(test::readFile(QStringLiteral("/proc/%1/status").arg(pid)))
             .split(QLatin1Char('\n')))
        status.insert(line.section(QLatin1Char(':'), 0, 0),
                      line.section(QLatin1Char(':'), 1).trimmed());
    return status;
}

} // namespace

TEST(Engine, AnOfficeStartsCleanInItsOwnProcessGroup)
{
    // A fresh process that, before any thread of it exists, blocks the interrupts as batch mode
    // does, ignores SIGPIPE as the program does and holds a descriptor that is not closed on
    // exec: every thread it starts later, the one that starts offices among them, has all that.
    if (test::freshProcessRole() != QLatin1String("office starter")) {
        test::expectPassesInFreshProcess(QStringLiteral("office starter"));
        return;
    }
    sigset_t interrupts;
    sigemptyset(&interrupts);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&interrupts, signal);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &interrupts, nullptr), 0);
    std::signal(SIGPIPE, SIG_IGN);
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("marker"));
    const int inherited = ::open(QFile::encodeName(marker).constData(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(inherited, 0);

    // The real office: a process group of its own, none of our descriptors, no interrupt
    // blocked or ignored.
    UnoOffice office;
    office.createServiceManager();
    const qint64 pid = office.processId();
    ASSERT_GT(pid, 0);
    const QMap<QString, QString> status = processStatus(pid);
    const quint64 interruptBits = (1ULL << (SIGINT - 1)) | (1ULL << (SIGTERM - 1));
    EXPECT_EQ(status.value(QStringLiteral("SigBlk")).toULongLong(nullptr, 16), 0u);
    EXPECT_EQ(status.value(QStringLiteral("SigIgn")).toULongLong(nullptr, 16) & interruptBits, 0u);
    EXPECT_EQ(::getpgid(static_cast<pid_t>(pid)), pid);
    for (const QFileInfo& descriptor :
         QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryInfoList(QDir::System | QDir::Files))
        EXPECT_NE(descriptor.symLinkTarget(), marker) << descriptor.fileName().toStdString();
    // What an office is given, seen by an "office" that records it and ends (the real one
    // sets up signal handling of its own as it starts). After the real one: the UNO runtime is
    // started once, from the first office's installation.
    const QString fakeFolder = dir.filePath(QStringLiteral("fake"));
    QDir().mkpath(fakeFolder);
    const QString seen = dir.filePath(QStringLiteral("seen"));
    // Perl, unlike a shell, keeps the signal mask and dispositions it was started with.
    test::writeFile(
        fakeFolder + QStringLiteral("/soffice"),
        "#!/usr/bin/perl\n"
        "open(my $out, '>', '" +
            QFile::encodeName(seen) +
            "') or die;\n"
            "open(my $in, '<', \"/proc/$$/status\") or die;\n"
            "while (<$in>) { print $out $_ if /^Sig(Blk|Ign):/; }\n"
            "opendir(my $fds, \"/proc/$$/fd\") or die;\n"
            "print $out readlink(\"/proc/$$/fd/$_\") // '', \"\\n\" for readdir $fds;\n");
    QFile::setPermissions(fakeFolder + QStringLiteral("/soffice"),
                          QFile::ReadOwner | QFile::ExeOwner);
    {
        UnoOffice::Options options{OfficeLocator({fakeFolder})};
        options.startDeadlineMs = 30000;
        UnoOffice recorder(options);
        EXPECT_THROW(recorder.createServiceManager(), std::exception);
    }
    const QString given = QString::fromLatin1(test::readFile(seen));
    const auto signalSet = [&](const char* field) {
        const QString prefix = QString::fromLatin1(field) + QLatin1Char(':');
        for (const QString& line : given.split(QLatin1Char('\n')))
            if (line.startsWith(prefix))
                return line.mid(prefix.size()).trimmed().toULongLong(nullptr, 16);
        return ~0ULL;
    };
    // Nothing blocked; none of the signals this program blocks or ignores is ignored (perl
    // ignores SIGFPE of its own accord).
    const quint64 ours = test::signalBit(SIGINT) | test::signalBit(SIGTERM) |
                         test::signalBit(SIGHUP) | test::signalBit(SIGPIPE);
    EXPECT_EQ(signalSet("SigBlk"), 0u) << given.toStdString();
    EXPECT_EQ(signalSet("SigIgn") & ours, 0u) << given.toStdString();
    EXPECT_FALSE(given.contains(marker)) << given.toStdString();

    ::close(inherited);
}
