// The engine's parts that need no office: the package check, the call watchdog, and a batch
// over several offices (a thread-safe fake office).
#include "BatchConverter.h"
#include "CallWatch.h"
#include "ChildProcess.h"
#include "FakeOffice.h"
#include "PackageFiles.h"
#include "PresentationPackage.h"
#include "WindowFixture.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>

using namespace tallowmere;

TEST(PresentationPackage, OnlyACompletePresentationPackagePasses)
{
    QTemporaryDir dir;
    const QByteArray good = test::presentationPackage();
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {"good", good, true},
        {"empty", QByteArray(), false},
        {"cut", good.left(good.size() - 1), false},
        {"half", good.left(good.size() / 2), false},
        {"drawing", test::presentationPackage("application/vnd.oasis.opendocument.graphics"),
         false},
        {"text", QByteArray("PK\x03\x04 not really a zip"), false},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        test::writeFile(path, c.bytes);
        EXPECT_EQ(isPresentationPackage(path), c.valid) << c.name;
    }
}

TEST(CallWatch, EndsAProcessWhoseCallOverrunsAndLeavesOneThatAnswers)
{
    ChildProcess sleeper;
    sleeper.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")},
                  QProcessEnvironment::systemEnvironment());
    CallWatch watch;
    watch.setProcess(&sleeper);
    EXPECT_TRUE(watch.processAlive());

    // A call that returns in time: nothing happens to the process.
    using Verdict = CallWatch::Verdict;
    EXPECT_EQ(watch.run(std::chrono::seconds(30), [] {}), Verdict::Answered);
    EXPECT_TRUE(sleeper.running());

    // A call that waits for the process: the watch ends the process, the call returns.
    EXPECT_EQ(watch.run(std::chrono::milliseconds(100), [&] { sleeper.waitForExit(60000); }),
              Verdict::TimedOut);
    EXPECT_FALSE(sleeper.running());
    EXPECT_FALSE(watch.processAlive());

    // A failing call that overran is reported as overrun; one in time throws on.
    ChildProcess second;
    second.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")},
                 QProcessEnvironment::systemEnvironment());
    watch.setProcess(&second);
    EXPECT_EQ(watch.run(std::chrono::milliseconds(100),
                        [&] {
                            second.waitForExit(60000);
                            throw std::runtime_error("the call failed because its process ended");
                        }),
              Verdict::TimedOut);
    EXPECT_THROW(watch.run(std::chrono::seconds(30), [] { throw std::runtime_error("refused"); }),
                 std::runtime_error);
}

TEST(BatchConverter, SeveralOfficesConvertEveryFileOnceAndStopLeavesTheRest)
{
    QTemporaryDir dir;
    test::FakeOffice office; // shared by the workers; it is thread-safe
    std::vector<BatchJob> jobs;
    for (int i = 0; i < 12; ++i) {
        const QString source = dir.filePath(QStringLiteral("%1.pptx").arg(i));
        test::writeFile(source, "deck");
        jobs.push_back({source, dir.filePath(QStringLiteral("%1.odp").arg(i))});
    }
    BatchConverter converter(
        [&] {
            return std::unique_ptr<OfficeSuite>(std::make_unique<test::ForwardingOffice>(office));
        },
        3);
    std::set<std::size_t> seen;
    const std::vector<FileOutcome> outcomes =
        converter.run(jobs, [&](std::size_t index, const FileOutcome&) { seen.insert(index); });
    EXPECT_EQ(seen.size(), jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(outcomes[i].status, FileOutcome::Status::Converted) << i;
        EXPECT_TRUE(isPresentationPackage(jobs[i].output)) << i;
    }
    EXPECT_EQ(office.recorded().filter(QStringLiteral("load ")).size(), 12);

    // Stopped while the first files block: those end as failed, the rest never start.
    test::FakeOffice blocking;
    blocking.blockLoadsOf = {QUrl::fromLocalFile(jobs[0].source).toString(QUrl::FullyEncoded)};
    BatchConverter stopping(
        [&] {
            return std::unique_ptr<OfficeSuite>(std::make_unique<test::ForwardingOffice>(blocking));
        },
        1);
    std::thread stopper([&] {
        while (!blocking.isBlocked(blocking.blockLoadsOf.first()))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stopping.stop();
        blocking.interrupt();
    });
    const std::vector<FileOutcome> stopped = stopping.run(jobs, {});
    stopper.join();
    EXPECT_EQ(stopped[0].status, FileOutcome::Status::Failed);
    for (std::size_t i = 1; i < jobs.size(); ++i)
        EXPECT_EQ(stopped[i].status, FileOutcome::Status::NotStarted) << i;
}
