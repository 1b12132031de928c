// The engine's parts that need no office: the package check, the call watchdog, and a batch
// over several offices (a thread-safe fake office).
#include "CallWatch.h"
#include "ChildProcess.h"
#include "Failure.h"
#include "FailureText.h"
#include "FakeOffice.h"
#include "FileConversion.h"
#include "OfficeDecks.h"
#include "OfficeMessage.h"
#include "OfficePool.h"
#include "PackageFiles.h"
#include "PresentationPackage.h"
#include "RunDriver.h"
#include "SourceRecord.h"
#include "StagedOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tallowmere;

// Runs the conversion engine against files made in temporary folders, with a fake office in place
// of the real one, so that what the office was asked can be read back from its log of calls. The
// tests go from the parts to the whole: the package check, the staged output and its commit, the
// call watchdog and the progress figures, then whole batches through a pool of workers, then
// conversions of one file. Batch tests give each worker a forwarding office over one shared fake,
// which gathers the calls of all workers in one log. Many tests are tables of cases that share one
// folder, so a result left by one case can matter to the next.
TEST(PresentationPackage, OnlyACompletePresentationPackagePasses)
{
    // The bad packages below come from this one good package, or are built by the same helper, so
    // each case differs from a passing file in one respect.
    QTemporaryDir dir;
    const QByteArray good = test::presentationPackage();
    // A torn write: the middle of the file (the content's member) is zeros.
    QByteArray torn = good;
    // The first match is taken as the member's place in the archive. The 40 zeros cover the 11
    // bytes of the name and the 29 after it, and as the length stays the same, the offsets in the
    // directory still hold.
    const qsizetype content = torn.indexOf("content.xml");
    torn.replace(content, 40, QByteArray(40, '\0'));
    // Crafted: the directory and end record are intact, but content.xml's data was changed
    // (same length), so it no longer matches its checksum.
    QByteArray altered = good;
    // Only the 6 letters of "office" change, so sizes and offsets stay right and the checksum
    // alone can give the change away.
    altered.replace(altered.indexOf("office:document-content"), 6, "xxxxxx");
    // Crafted: a member the directory lists at an offset where no header of it stands.
    QByteArray misplaced = good;
    // This is the signature of a central directory entry in a zip file, so the first match is the
    // first entry of the directory.
    const qsizetype directory = misplaced.indexOf("PK\x01\x02");
    // Byte 42 of a directory entry is the lowest byte of the offset of the member's local header.
    // An entry that pointed to offset 0 now points to 5, into the middle of a header.
    misplaced[directory + 42] = 5;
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
        {"torn", torn, false},
        {"altered content", altered, false},
        {"misplaced member", misplaced, false},
    };
    // The case's name is the file's name and has no extension, so the verdict can come only from
    // the content.
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        test::writeFile(path, c.bytes);
        EXPECT_EQ(isPresentationPackage(path), c.valid) << c.name;
    }
}

namespace {

// A process id that belonged to a process which has ended.
pid_t deadProcessId()
{
    // Stays 0 if the spawn fails. The value becomes part of folder names, so it has to be the
    // number of a process that really ran.
    pid_t child = 0;
    char program[] = "/bin/true";
    char* arguments[] = {program, nullptr};
    if (::posix_spawn(&child, program, nullptr, nullptr, arguments, environ) != 0)
        return 0;
    ::waitpid(child, nullptr, 0);
    // The child has been waited for before its number is given out. Until then an ended child
    // stays in the process table, and its number would still count as one in use.
    return child;
}

} // namespace

// Plants four folder entries beside a future output, makes a staged output there, and looks at
// which entries are gone. An entry goes only if its process has ended, it is a real folder, and it
// belongs to the current user.
TEST(StagedOutput, OnlyOurOwnAbandonedFoldersAreRemovedAndNothingIsFollowed)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    // Stands outside the output folder and is reached only through planted links, so a loss in it
    // would mean that a link was followed.
    const QString precious = dir.filePath(QStringLiteral("precious"));
    QDir().mkpath(out);
    QDir().mkpath(precious + QStringLiteral("/deeper"));
    test::writeFile(precious + QStringLiteral("/keep.txt"), "mine");
    test::writeFile(precious + QStringLiteral("/deeper/keep.txt"), "mine too");
    const QString prefix = StagedOutput::folderPrefix();
    // The process number follows the prefix directly and a dash and a suffix follow the number.
    // The sweep has to read the owner of a folder from that name.
    const QString dead = prefix + QString::number(deadProcessId());
    // The test's own process is certainly running, so a folder with its number counts as in use.
    const QString live = prefix + QString::number(::getpid());

    struct Planted
    {
        QString name;
        // Called with the full path of the entry, after the output folder has been made.
        std::function<void(const QString&)> make;
        // Whether the entry should be gone once a staged output has been made in the same folder.
        bool removed;
    };
    // Giving a folder to another user takes root's rights. Without them the "-other1" folder stays
    // the current user's and is rightly swept, so its expected result, and the count at the end,
    // depend on this.
    const bool root = ::geteuid() == 0;
    const QList<Planted> planted = {
        {dead + QStringLiteral("-link01"),
         [&](const QString& path) { QFile::link(precious, path); }, false},
        {dead + QStringLiteral("-other1"),
         [&](const QString& path) {
             QDir().mkpath(path);
             test::writeFile(path + QStringLiteral("/theirs.txt"), "theirs");
             if (root) {
                 EXPECT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
             }
         },
         !root},
        {live + QStringLiteral("-alive1"),
         [&](const QString& path) {
             QDir().mkpath(path);
             test::writeFile(path + QStringLiteral("/result.odp"), "being written");
         },
         false},
        {dead + QStringLiteral("-ours01"),
         [&](const QString& path) {
             QDir().mkpath(path + QStringLiteral("/sub"));
             test::writeFile(path + QStringLiteral("/result.odp"), "cut");
             // A link inside a folder that is to be removed: the removal has to delete the link
             // itself and not go down into the folder it points to.
             QFile::link(precious, path + QStringLiteral("/sub/link"));
         },
         true},
    };
    for (const Planted& entry : planted)
        entry.make(out + QLatin1Char('/') + entry.name);

    {
        // Making the object is what sweeps the folder. It is destroyed at once without a commit,
        // so no deck.odp appears.
        StagedOutput staged(out + QStringLiteral("/deck.odp"));
    }

    // Both questions are needed, because exists() follows a link and answers for its target. An
    // entry counts as removed only when there is neither a link nor a file or folder under its
    // name.
    for (const Planted& entry : planted)
        EXPECT_EQ(!QFileInfo(out + QLatin1Char('/') + entry.name).isSymLink() &&
                      !QFileInfo::exists(out + QLatin1Char('/') + entry.name),
                  entry.removed)
            << entry.name.toStdString();
    EXPECT_EQ(test::readFile(precious + QStringLiteral("/keep.txt")), "mine");
    EXPECT_EQ(test::readFile(precious + QStringLiteral("/deeper/keep.txt")), "mine too");
    // Our own folder is made private and goes with the transaction.
    {
        StagedOutput staged(out + QStringLiteral("/deck.odp"));
        // The staged file lies inside a folder of its own, so the parent of the staging path is
        // the folder whose permissions matter.
        const QFileInfo folder(QFileInfo(staged.stagingPath()).path());
        EXPECT_EQ(folder.permissions() &
                      (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions());
    }
    QStringList left =
        QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    // The link and the live process's folder remain in both runs, which makes 2. Under root the
    // other user's folder remains too, which makes 3. One more would be a staging folder left
    // behind by the two objects above.
    EXPECT_EQ(left.size(), root ? 3 : 2) << left.join(QLatin1Char(' ')).toStdString();
}

TEST(StagedOutput, TheCommitTakesTheLastReadsWordWhileTheStagedFileIsAsItWasRead)
{
    const QByteArray good = test::presentationPackage();
    QByteArray torn = good;
    torn.replace(torn.indexOf("content.xml"), 40, QByteArray(40, '\0'));
    const struct
    {
        const char* what;
        // When set, it is both the sign to read the staged file and the verdict that the read's
        // callback gives back. The bytes on disk are good in each case, so "read incomplete" shows
        // that the verdict counts and not the content.
        std::optional<bool> readSaysComplete; // nothing: not read before the commit
        bool replacedAfterRead;
        bool committed;
    } cases[] = {
        // The commit has no budget to read the file again: the read's word is taken.
        {"read complete", true, false, true},
        {"read incomplete", false, false, false},
        // Another file under its name since: looked at again, and found torn.
        {"replaced after the read", true, true, false},
        {"never read", std::nullopt, false, true},
    };
    // The loop variable hides the namespace of the same name, yet test::writeFile still compiles:
    // a name before :: is looked up only among namespaces, types and templates.
    for (const auto& test : cases) {
        QTemporaryDir dir;
        const QString output = dir.filePath(QStringLiteral("deck.odp"));
        {
            StagedOutput staged(output);
            test::writeFile(staged.stagingPath(), good);
            ReadBudget budget;
            if (test.readSaysComplete) {
                qint64 readSize = -1;
                // The callback is given an open descriptor and the size of the staged file, and
                // its answer is kept for the commit. The size starts at -1 so that a callback that
                // was never called shows up in the check below.
                staged.read([&](int, qint64 size) {
                    readSize = size;
                    return *test.readSaysComplete;
                });
                EXPECT_EQ(readSize, good.size()) << test.what;
                // With nothing left to spend, a commit that read the package again could not
                // succeed. A commit that goes through must therefore rest on the verdict of the
                // read.
                budget.setLimits(0, 0);
            }
            if (test.replacedAfterRead) {
                const QString other = staged.stagingPath() + QStringLiteral(".other");
                test::writeFile(other, torn);
                // The rename puts a different file under the staged name in one step. The verdict
                // was given for the earlier file and no longer applies to this one.
                ASSERT_EQ(::rename(QFile::encodeName(other).constData(),
                                   QFile::encodeName(staged.stagingPath()).constData()),
                          0);
                // A fresh budget lets the commit read the new file, so that the refusal comes from
                // the torn content and not from a lack of budget.
                budget = ReadBudget();
            }
            if (test.committed)
                EXPECT_NO_THROW(staged.commit(QString(), budget)) << test.what;
            else
                EXPECT_THROW(staged.commit(QString(), budget), Failure) << test.what;
        }
        // Checked after the staged output is gone, so its cleanup has to leave a committed result
        // alone and must not bring out a refused one.
        EXPECT_EQ(QFile::exists(output), test.committed) << test.what;
    }
}

TEST(StagedOutput, AFolderReplacedByALinkDuringTheStoreIsNotFollowed)
{
    QTemporaryDir dir;
    const QString precious = dir.filePath(QStringLiteral("precious"));
    QDir().mkpath(precious);
    // A complete package under the name of a staged result: a commit that went through the link
    // would find nothing wrong with the file, so only the swapped folder can be the reason for the
    // refusal.
    test::writeFile(precious + QStringLiteral("/result.odp"), test::presentationPackage());
    const QString output = dir.filePath(QStringLiteral("deck.odp"));
    {
        StagedOutput staged(output);
        const QString folder = QFileInfo(staged.stagingPath()).path();
        // Someone swaps our folder for a link to theirs while the office works.
        ASSERT_TRUE(QDir().rename(folder, dir.filePath(QStringLiteral("moved"))));
        // The link takes the exact path that the object still holds, so both the commit and the
        // cleanup in the destructor meet it.
        ASSERT_TRUE(QFile::link(precious, folder));
        EXPECT_THROW(staged.commit(), Failure);
    }
    // The block has ended, so this also covers the destructor: it must not have deleted through
    // the link. The commit must not have moved the file away either.
    EXPECT_TRUE(QFile::exists(precious + QStringLiteral("/result.odp")));
    EXPECT_FALSE(QFile::exists(output));
}

TEST(CallWatch, EndsAProcessWhoseCallOverrunsAndLeavesOneThatAnswers)
{
    ChildProcess sleeper;
    // Sleeps far longer than the 100 ms limit below. If the process ends early, it was the watch
    // that ended it.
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
                            // This exception is a result of the watch's own action, so run() gives
                            // back TimedOut and does not let it out.
                            throw std::runtime_error("the call failed because its process ended");
                        }),
              Verdict::TimedOut);
    EXPECT_THROW(watch.run(std::chrono::seconds(30), [] { throw std::runtime_error("refused"); }),
                 std::runtime_error);
}

TEST(RunProgress, RateAndTimeToGoComeFromTheFilesThatReallyEnded)
{
    // Times are given as offsets from the recorded start, so the test needs no waiting.
    RunProgress progress;
    progress.total = 10;
    const auto twoMinutesIn = progress.started + std::chrono::seconds(120);
    // Before a file has ended there is no rate, and without a rate no estimate. Both are absent,
    // not zero.
    EXPECT_FALSE(progress.filesPerMinute(twoMinutesIn).has_value());
    EXPECT_FALSE(progress.secondsToGo(twoMinutesIn).has_value());
    progress.tally.converted = 3;
    progress.tally.failed = 1;
    progress.tally.notDone = 2; // left by a stop: no part of the rate
    // 3 converted and 1 failed make 4 files in 2 minutes, which is 2.0 a minute.
    EXPECT_DOUBLE_EQ(progress.filesPerMinute(twoMinutesIn).value_or(0), 2.0);
    // 10 files less the 4 that ended leave 6, and 6 files at 2 a minute take 3 minutes, or 180 s.
    // The 2 that were not done neither raise the rate nor shorten the time to go.
    EXPECT_DOUBLE_EQ(progress.secondsToGo(twoMinutesIn).value_or(0), 180.0);
    // The fraction of a second is cut and not rounded: 65.9 s gives 1:05. Hours appear once there
    // are any: 3723 s is 3600 + 120 + 3, so 1:02:03.
    EXPECT_EQ(clockText(65.9), QStringLiteral("1:05"));
    EXPECT_EQ(clockText(3723), QStringLiteral("1:02:03"));
    EXPECT_EQ(rateText(2.0), QStringLiteral("2.0 files/min"));
    // A high rate is shown without decimals, while the low one above keeps its one decimal.
    EXPECT_EQ(rateText(42.4), QStringLiteral("42 files/min"));
    // The window's caption says the same estimate as batch mode's live line, and the time so far.
    EXPECT_EQ(progress.timesText(twoMinutesIn),
              QStringLiteral("2:00 elapsed, 2.0 files/min, 3:00 to go"));
    // With an empty tally there is neither rate nor estimate, and the text leaves out those parts
    // with their commas.
    progress.tally = {};
    EXPECT_EQ(progress.timesText(twoMinutesIn), QStringLiteral("2:00 elapsed"));
}

TEST(RunDriver, PlanningTheOrderTakesTheRunsStop)
{
    // A deck of many charts gives more work than a larger one without: it goes first, unless
    // the run was stopped before its plan, which then looks into no deck.
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.pptx"));
    const QString charts = dir.filePath(QStringLiteral("charts.pptx"));
    // The filler makes this deck the larger one in bytes, so ordering by size alone would put it
    // first.
    test::writeFile(plain, test::fakeDeck(QByteArray(20000, 'p')));
    QList<std::pair<QByteArray, QByteArray>> parts = {{"ppt/presentation.xml", "<p/>"}};
    for (int chart = 1; chart <= 3; ++chart)
        parts.append({"ppt/charts/chart" + QByteArray::number(chart) + ".xml", "<c/>"});
    // The archive holds little more than three chart parts. No office opens it here, so it need
    // not be a whole deck.
    test::writeFile(charts, test::zipArchive(parts));
    const std::vector<RunDriver::Source> sources = {{plain, QFileInfo(plain).size()},
                                                    {charts, QFileInfo(charts).size()}};
    test::FakeOffice office;
    OfficePool pool(
        [&] {
            return std::unique_ptr<OfficeSuite>(std::make_unique<test::ForwardingOffice>(office));
        },
        2);
    for (const bool stoppedFirst : {false, true}) {
        std::vector<std::size_t> order; // a stop ends the files in the planned order
        RunDriver::Handlers handlers;
        // No result needs a name, as the run is stopped without converting a file.
        handlers.output = [](std::size_t) { return QString(); };
        handlers.ended = [&](std::size_t index, const FileRecord&) { order.push_back(index); };
        std::stop_source stop;
        if (stoppedFirst)
            stop.request_stop();
        RunDriver run(pool, sources, handlers, {}, RunDriver::Order::MostWorkFirst,
                      stop.get_token());
        // Called in place of runToEnd(): each file then ends as not started, in the planned order,
        // which makes the plan visible without an office.
        run.stop();
        // Index 1 is the deck with charts and comes first when the plan looks into the decks. With
        // the stop already requested the plan does not look, and the plain deck at index 0 comes
        // first.
        EXPECT_EQ(order, stoppedFirst ? std::vector<std::size_t>({0, 1})
                                      : std::vector<std::size_t>({1, 0}));
    }
}

TEST(RunDriver, SeveralOfficesConvertEveryFileOnceAndStopLeavesTheRest)
{
    QTemporaryDir dir;
    test::FakeOffice office; // shared by the workers; it is thread-safe
    std::vector<RunDriver::Source> sources;
    for (int i = 0; i < 12; ++i) {
        const QString source = dir.filePath(QStringLiteral("%1.pptx").arg(i));
        // The product binds before the sum, so the filler has 1, 5001, 10001 or 15001 bytes, each
        // with a letter of its own from a to l. File 5, for example, gets 5001 times the letter f.
        // The sizes give the ordering something to sort.
        test::writeFile(source, test::fakeDeck(QByteArray(1 + i % 4 * 5000, char(0x61 + i))));
        sources.push_back({source, QFileInfo(source).size()});
    }
    // Index 12 repeats index 3, so there are 13 entries but 12 different files. The numbers 13 and
    // 12 below rest on this.
    sources.push_back(sources[3]); // listed twice: converted once, back twice
    // Named from the source's path, so entries 3 and 12 get the same output.
    const auto outputOf = [&](std::size_t index) {
        return QString(sources[index].path)
            .replace(QStringLiteral(".pptx"), QStringLiteral(".odp"));
    };
    // The pool calls this to make an office of its own for each worker. The forwarding offices
    // lead to one fake, which must outlive the pool.
    OfficePool pool(
        [&] {
            return std::unique_ptr<OfficeSuite>(std::make_unique<test::ForwardingOffice>(office));
        },
        3);
    std::map<std::size_t, FileOutcome::Status> back;
    RunDriver::Handlers handlers;
    handlers.output = outputOf;
    handlers.ended = [&](std::size_t index, const FileRecord& file) {
        // emplace() refuses an index that is already there, which reveals a file reported twice.
        // The map has no lock, so calls of this handler must not overlap.
        EXPECT_TRUE(back.emplace(index, file.outcome.status).second) << "twice: " << index;
    };
    {
        RunDriver run(pool, sources, handlers, {}, RunDriver::Order::MostWorkFirst);
        run.runToEnd();
        // The repeated entry counts as converted like the others, although the office loads its
        // file only once.
        EXPECT_EQ(run.tally().converted, 13);
        EXPECT_EQ(run.tally().ended(), 13);
        EXPECT_EQ(run.progress().total, 13);
        EXPECT_TRUE(run.progress().inProgress.empty());
        // The run's record: each source once, in the order listed, with where its result went
        // (a source listed twice: the result it shares).
        const RunRecord record = run.record();
        ASSERT_EQ(record.files.size(), qsizetype(sources.size()));
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const FileRecord& file = record.files[qsizetype(i)];
            EXPECT_EQ(file.source, sources[i].path) << i;
            EXPECT_EQ(file.output, outputOf(i)) << i;
            EXPECT_EQ(file.status(), QStringLiteral("converted")) << i;
            EXPECT_EQ(run.file(i)->source, sources[i].path) << i;
        }
    }
    // A stop here keeps the loop below from reading missing entries: the map's [] would add them
    // with a default status and hide the gap.
    ASSERT_EQ(back.size(), sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(back[i], FileOutcome::Status::Converted) << i;
        EXPECT_TRUE(isPresentationPackage(outputOf(i))) << i;
    }
    // 12 loads for 13 entries show that the repeated source took the result of its twin.
    EXPECT_EQ(office.recorded().filter(QStringLiteral("load ")).size(), 12);

    // Stopped while the first file blocks: it ends as stopped, the rest never start.
    test::FakeOffice blocking;
    // The fake office compares addresses as the engine hands them over, so the path has to be
    // encoded in the same way.
    blocking.blockLoadsOf = {QUrl::fromLocalFile(sources[0].path).toString(QUrl::FullyEncoded)};
    // With one worker and the listed order, source 0 is the only file in work when it blocks, so
    // the others cannot have begun before the stop.
    OfficePool one(
        [&] {
            return std::unique_ptr<OfficeSuite>(std::make_unique<test::ForwardingOffice>(blocking));
        },
        1);
    std::stop_source stop;
    std::thread stopper([&] {
        // Waits until the load is really blocked. An earlier stop would leave the first file as
        // not started and not as stopped.
        while (!blocking.isBlocked(blocking.blockLoadsOf.first()))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stop.request_stop();
    });
    // The handlers are used again and refer to this map. Entries of the first run would make each
    // report look like a second one.
    back.clear();
    RunDriver stopping(one, sources, handlers, {}, RunDriver::Order::AsListed, stop.get_token());
    stopping.runToEnd();
    stopper.join();
    ASSERT_EQ(back.size(), sources.size());
    EXPECT_EQ(back[0], FileOutcome::Status::Stopped);
    for (std::size_t i = 1; i < sources.size(); ++i)
        EXPECT_EQ(back[i], FileOutcome::Status::NotStarted) << i;
    // One stopped file and 12 that never started make 13. A stop by the user is not a failure, so
    // that count stays 0.
    EXPECT_EQ(stopping.tally().notDone, 13);
    EXPECT_EQ(stopping.tally().failed, 0);
}

TEST(RunDriver, ASourceWhoseResultCannotBeNamedFailsWithTheReasonAndTheRestGoOn)
{
    QTemporaryDir dir;
    test::FakeOffice office;
    std::vector<RunDriver::Source> sources;
    for (const char* name : {"a", "b", "c"}) {
        sources.push_back({dir.filePath(QStringLiteral("%1.pptx").arg(QLatin1String(name)))});
        test::writeFile(sources.back().path, test::fakeDeck(name));
    }
    // Index 3 repeats index 1, the entry whose output cannot be named, so the failure has to be
    // shared just as a result is.
    sources.push_back(sources[1]); // listed twice: it fails twice, named once
    OfficePool pool(
        [&] {
            return std::unique_ptr<OfficeSuite>(std::make_unique<test::ForwardingOffice>(office));
        },
        2);
    int named = 0;
    std::map<std::size_t, FileOutcome> ended;
    RunDriver::Handlers handlers;
    handlers.output = [&](std::size_t index) {
        ++named;
        // A handler may throw. The run turns the exception into the outcome of this one file and
        // goes on with the others.
        if (index == 1)
            throw Failure(QStringLiteral("The result's name is too long for the output folder."));
        return dir.filePath(QStringLiteral("%1.odp").arg(index));
    };
    handlers.ended = [&](std::size_t index, const FileRecord& file) {
        ended.emplace(index, file.outcome);
    };
    RunDriver run(pool, sources, handlers, {});
    run.runToEnd();
    // Each entry must have come back before the checks below use the map's [], which would
    // otherwise add an empty outcome.
    ASSERT_EQ(ended.size(), 4U);
    for (const std::size_t index : {1, 3}) {
        EXPECT_EQ(ended[index].status, FileOutcome::Status::Failed) << index;
        // The failure is laid to the output step, as it arose while the result was being named,
        // before an office was involved.
        EXPECT_EQ(ended[index].failedStep, ConversionStep::Output) << index;
        EXPECT_EQ(ended[index].error,
                  QStringLiteral("The result's name is too long for the output folder."));
    }
    EXPECT_EQ(ended[0].status, FileOutcome::Status::Converted);
    EXPECT_EQ(ended[2].status, FileOutcome::Status::Converted);
    // Asked for indexes 0, 1 and 2 only. Index 3 takes over the failure of index 1 without a
    // second question, yet both count in the tally below.
    EXPECT_EQ(named, 3);
    EXPECT_EQ(run.tally().failed, 2);
    // No result was named for it: its record names none.
    EXPECT_TRUE(run.file(1)->output.isEmpty());
    EXPECT_TRUE(run.file(3)->output.isEmpty());
    EXPECT_EQ(run.file(2)->output, dir.filePath(QStringLiteral("2.odp")));
    // Only the first and third files reached the office, so a file without a name for its result
    // costs no load.
    EXPECT_EQ(office.recorded().filter(QStringLiteral("load ")).size(), 2);
}

TEST(RunDriver, TheRecordKeepsThePicturesTheDecksCarryUpToItsBound)
{
    // Decks with pictures as large as a deck's picture may be: the record keeps those of the
    // first up to its bound, and the page reads the rest from the files.
    QTemporaryDir dir;
    // Three bytes of a JPEG's start plus filler come to exactly MostThumbnail bytes, the largest
    // picture still taken from a deck.
    const QByteArray picture = "\xFF\xD8\xFF" + QByteArray(int(MostThumbnail) - 3, 'j');
    // The deck is unpacked and packed again because the picture has to be a member of the archive.
    // The other members stay as they were.
    QList<std::pair<QByteArray, QByteArray>> members = test::unzip(test::fakeDeck());
    members.append({"docProps/thumbnail.jpeg", picture});
    const QByteArray deck = test::zipArchive(members);
    // Whole pictures only, as the division drops the rest: a bound of ten and a half pictures
    // would keep ten.
    const int kept = int(RunDriver::MostPictureBytesKept / picture.size());
    std::vector<RunDriver::Source> sources;
    // Two decks more than fit, so that the bound is really passed and the files after it can be
    // seen to go without.
    for (int i = 0; i < kept + 2; ++i) {
        sources.push_back({dir.filePath(QStringLiteral("%1.pptx").arg(i))});
        test::writeFile(sources.back().path, deck);
    }
    test::FakeOffice office;
    // A single worker ends the files one after another, so it is certain which of them reach the
    // record before the bound is met.
    OfficePool pool(
        [&] {
            return std::unique_ptr<OfficeSuite>(std::make_unique<test::ForwardingOffice>(office));
        },
        1);
    RunDriver::Handlers handlers;
    handlers.output = [&](std::size_t index) {
        return dir.filePath(QStringLiteral("%1.odp").arg(index));
    };
    RunDriver run(pool, sources, handlers, {});
    run.runToEnd();
    const RunRecord record = run.record();
    ASSERT_EQ(record.files.size(), kept + 2);
    for (int i = 0; i < kept + 2; ++i) {
        const std::optional<FileOutcome::CarriedPictures>& carried =
            record.files[i].outcome.carriedPictures;
        // Past the bound a file is still converted and recorded, and only its pictures are left
        // out.
        EXPECT_EQ(carried.has_value(), i < kept) << i;
        if (carried) {
            EXPECT_EQ(carried->deck.value_or(Thumbnail{}).bytes, picture) << i;
        }
    }
}

TEST(FileConversion, AFailedLoadOfAnEncryptedPowerPoint97FileReadsAsProtected)
{
    QTemporaryDir dir;
    // A compound file whose "Current User" record carries the encrypted header token.
    const QByteArray currentUser("\x00\x00\xF6\x0F\x14\x00\x00\x00\x14\x00\x00\x00\xDF\xC4\xD1\xF3",
                                 16);
    // Differs from the bytes above only in the last four, the token. The length is given because
    // the data holds zero bytes, at which a plain C string would end.
    const QByteArray plainUser("\x00\x00\xF6\x0F\x14\x00\x00\x00\x14\x00\x00\x00\x5F\xC0\x91\xE3",
                               16);
    // Both streams are present in each file, so the token is the only thing that can tell the
    // locked deck from the damaged one.
    const auto deck = [](const QByteArray& user) {
        return test::compoundFile({{QStringLiteral("PowerPoint Document"), QByteArray(700, 'p')},
                                   {QStringLiteral("Current User"), user + QByteArray(40, 'u')}});
    };
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"locked.ppt", deck(currentUser), "The presentation is password-protected"},
        {"damaged.ppt", deck(plainUser), "The office could not read the file; it is damaged"},
        // The token outside the record says nothing.
        {"token elsewhere.ppt",
         test::compoundFile({{QStringLiteral("PowerPoint Document"), currentUser},
                             {QStringLiteral("Current User"), plainUser}}),
         "The office could not read the file; it is damaged"},
    };
    for (const auto& c : cases) {
        const QString source = dir.filePath(QString::fromLatin1(c.name));
        test::writeFile(source, c.bytes);
        test::FakeOffice office;
        // The load fails in each case, as it would for a locked or a damaged file. The difference
        // in the message must therefore come from looking into the source and not from the office.
        office.loadThrows = {QUrl::fromLocalFile(source).toString(QUrl::FullyEncoded)};
        const FileOutcome outcome =
            convertFile(office, source, dir.filePath(QStringLiteral("out.odp")));
        EXPECT_TRUE(outcome.error.startsWith(QString::fromLatin1(c.error)))
            << c.name << ": " << outcome.error.toStdString();
    }
}

TEST(FailureText, OfficeMessagesLoseTheOfficesSourceLocations)
{
    // The location at the end goes together with its " at ", while the address in angle brackets,
    // which tells the user something, stays.
    EXPECT_EQ(withoutOfficeSourceLocations(QStringLiteral(
                  "Unsupported URL <file:///tmp/a.ppt>: \"type detection failed\" at "
                  "/build/libreoffice/framework/source/loadenv/loadenv.cxx:189")),
              QStringLiteral("Unsupported URL <file:///tmp/a.ppt>: \"type detection failed\""));
    // Here the location stands in front, and the colon and space after it go too.
    EXPECT_EQ(withoutOfficeSourceLocations(QStringLiteral("loadenv.cxx:189: General Error")),
              QStringLiteral("General Error"));
    // Not a location: the office's doubled "0x" before a number is reduced to one.
    EXPECT_EQ(withoutOfficeSourceLocations(QStringLiteral("failed: 0x0x20d(Error Area:Io)")),
              QStringLiteral("failed: 0x20d(Error Area:Io)"));
}

TEST(FileConversion, WhatIsNotAPowerPointFileIsToldByItsContentWithoutAnOffice)
{
    QTemporaryDir dir;
    const QByteArray deck = test::fakeDeck();
    // The archives differ only in the name of one part, so that name decides what kind of document
    // the file is taken for.
    const auto zip = [](const char* part) {
        return test::zipArchive({{"[Content_Types].xml", "<Types/>"}, {part, "<x/>"}});
    };
    const auto openDocument = [](const char* mimeType) {
        return test::zipArchive({{"mimetype", mimeType}, {"content.xml", "<x/>"}});
    };
    const auto compound = [](const char* stream) {
        return test::compoundFile({QString::fromLatin1(stream)});
    };
    QByteArray binary(4096, '\0');
    // The values run from 0 to 250 in a scattered but repeatable order: 0, 138, 25 and so on.
    // Zeros and control bytes among them keep the data from passing as text.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 7919) % 251);
    // An error that starts so, or none: the office is asked and the fake one converts it.
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"empty.pptx", QByteArray(), "The file is empty."},
        {"text.pptx", "not a deck", "Not a PowerPoint presentation: the file is plain text."},
        {"utf8.ppt", "Pr\xC3\xA4sentation\n",
         "Not a PowerPoint presentation: the file is plain text."},
        {"report.pptx", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj",
         "Not a PowerPoint presentation: the file is a PDF"},
        {"photo.ppt", test::largePng(2, 2),
         "Not a PowerPoint presentation: the file is a picture (PNG)"},
        {"photo.pptx", QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11),
         "Not a PowerPoint presentation: the file is a picture (JPEG)"},
        {"letter.pptx", zip("word/document.xml"),
         "Not a PowerPoint presentation: the file is a word-processing document"},
        {"letter.ppt", compound("WordDocument"),
         "Not a PowerPoint presentation: the file is a word-processing document"},
        {"sums.pptx", zip("xl/workbook.xml"),
         "Not a PowerPoint presentation: the file is a spreadsheet"},
        {"sums.ppt", compound("Workbook"),
         "Not a PowerPoint presentation: the file is a spreadsheet"},
        {"text.ppt", openDocument("application/vnd.oasis.opendocument.text"),
         "Not a PowerPoint presentation: the file is an OpenDocument text document"},
        {"slides.ppt", openDocument(PresentationMimeType), "Already an OpenDocument presentation"},
        {"flat.ppt",
         "<?xml version=\"1.0\"?><office:document "
         "office:mimetype=\"application/vnd.oasis.opendocument.presentation\">",
         "Already an OpenDocument presentation"},
        {"archive.pptx", zip("readme.txt"),
         "Not a PowerPoint presentation: the file is a zip archive"},
        {"mail.ppt", compound("__substg1.0_0037001F"),
         "Not a PowerPoint presentation: the file is a compound document"},
        {"noise.ppt", binary, "Not a PowerPoint presentation: the file is binary data"},
        {"locked.ppt", compound("EncryptedPackage"), "The presentation is password-protected"},
        // PowerPoint containers, whole or damaged, are the office's.
        {"deck.pptx", deck, ""},
        {"cut.pptx", deck.left(deck.size() / 2), ""},
        {"deck.ppt", compound("PowerPoint Document"), ""},
        {"old.ppt", compound("PP40"), ""},
        {"torn.ppt", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x'), ""},
    };
    // Many names carry an extension that does not fit the content, so a check by extension would
    // fail here.
    for (const auto& c : cases) {
        const QString source = dir.filePath(QString::fromLatin1(c.name));
        test::writeFile(source, c.bytes);
        test::FakeOffice office;
        const FileOutcome outcome =
            convertFile(office, source, dir.filePath(QStringLiteral("out.odp")));
        // An empty expectation marks a file the office must be asked about. The fake converts even
        // the damaged ones, which shows that the check beforehand leaves the judgement on them to
        // the office.
        if (*c.error == '\0') {
            EXPECT_EQ(outcome.status, FileOutcome::Status::Converted)
                << c.name << ": " << outcome.error.toStdString();
            EXPECT_EQ(office.recorded().filter(QStringLiteral("load ")).size(), 1) << c.name;
        } else {
            EXPECT_TRUE(outcome.error.startsWith(QString::fromLatin1(c.error)))
                << c.name << ": " << outcome.error.toStdString();
            // An empty log shows that the file was refused from its content alone, without the
            // start of an office.
            EXPECT_TRUE(office.recorded().isEmpty()) << c.name << ": the office was asked";
        }
        // The cases share one output path, so the result is removed and each case begins without
        // one.
        QFile::remove(dir.filePath(QStringLiteral("out.odp")));
    }
}

TEST(FileConversion, APlanIsTheDecisionTheConversionMakesBeforeItAsksTheOffice)
{
    QTemporaryDir dir;
    const QString deck = dir.filePath(QStringLiteral("deck.pptx"));
    const QString other = dir.filePath(QStringLiteral("other.pptx"));
    const QString text = dir.filePath(QStringLiteral("text.pptx"));
    test::writeFile(deck, test::fakeDeck());
    test::writeFile(other, test::fakeDeck("other"));
    test::writeFile(text, "not a deck");
    ConversionSettings settings;
    // The first setting makes a current result count as done, the second protects a result made
    // from another deck. The cases "up to date" and "another deck's result" need them.
    settings.skipUpToDate = true;
    settings.keepResultsOfOtherSources = true;
    // Results made before: the deck's, up to date, and one of another deck.
    test::FakeOffice first;
    // The conversion writes the record of its source into the result, which is what later tells
    // whose result it is and whether it is current.
    ASSERT_EQ(convertFile(first, deck, dir.filePath(QStringLiteral("done.odp")), settings).status,
              FileOutcome::Status::Converted);
    ASSERT_EQ(convertFile(first, other, dir.filePath(QStringLiteral("taken.odp")), settings).status,
              FileOutcome::Status::Converted);
    const struct
    {
        const char* what;
        // One case gives the source's own path as the output. Another uses a name of 300 letters
        // plus ".odp", 304 in all, where common file systems allow 255.
        QString source;
        QString output;
        FilePlan::Decision decision;
    } cases[] = {
        {"a deck", deck, dir.filePath(QStringLiteral("new.odp")), FilePlan::Decision::Convert},
        {"up to date", deck, dir.filePath(QStringLiteral("done.odp")),
         FilePlan::Decision::UpToDate},
        {"no deck", text, dir.filePath(QStringLiteral("text.odp")), FilePlan::Decision::Fail},
        {"over its source", deck, deck, FilePlan::Decision::Fail},
        {"another deck's result", deck, dir.filePath(QStringLiteral("taken.odp")),
         FilePlan::Decision::Fail},
        {"a name too long", deck,
         dir.filePath(QString(300, QLatin1Char('n')) + QStringLiteral(".odp")),
         FilePlan::Decision::Fail},
    };
    // Each round starts with five files in the folder: three sources and the two results made
    // above. The count taken after the plan relies on it.
    for (const auto& c : cases) {
        const FilePlan plan = planFile(c.source, c.output, settings);
        EXPECT_EQ(plan.decision, c.decision) << c.what << ": " << plan.reason.toStdString();
        // Nothing is written by the plan.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5) << c.what;
        test::FakeOffice office;
        const FileOutcome outcome = convertFile(office, c.source, c.output, settings);
        // Indexed by the plan's decision, so the order has to follow that enum: Convert, UpToDate,
        // Fail.
        const FileOutcome::Status expected[] = {FileOutcome::Status::Converted,
                                                FileOutcome::Status::UpToDate,
                                                FileOutcome::Status::Failed};
        EXPECT_EQ(outcome.status, expected[static_cast<int>(plan.decision)]) << c.what;
        // The plan's reason and the conversion's error must be the same text, so that a preview of
        // the run tells the user just what the run will say.
        EXPECT_EQ(outcome.error, plan.reason) << c.what;
        // Brings the folder back to five files. The other outputs must stay, as they are the
        // results made before or even the source itself.
        if (c.decision == FilePlan::Decision::Convert)
            QFile::remove(c.output);
    }
}

TEST(FileConversion, AFileWhoseOfficeCrashedIsTriedOnceMoreInAFreshOffice)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("deck.pptx"));
    test::writeFile(source, test::fakeDeck());
    const struct
    {
        const char* name;
        // How many loads in a row make the fake office crash before it works again.
        int crashes;
        bool damaged;
        FileOutcome::Status status;
        // Counts each try, the first included. A crash earns one more try, while a file the office
        // merely refuses is not tried again.
        int attempts;
        const char* error;
    } cases[] = {
        {"crashed once", 1, false, FileOutcome::Status::Converted, 2, ""},
        {"crashed twice", 2, false, FileOutcome::Status::Failed, 2,
         "The office stopped twice on this file"},
        {"damaged", 0, true, FileOutcome::Status::Failed, 1, "The office could not read the file"},
    };
    for (const auto& c : cases) {
        test::FakeOffice office;
        office.crashingLoads = c.crashes;
        if (c.damaged)
            office.loadThrows = {QUrl::fromLocalFile(source).toString(QUrl::FullyEncoded)};
        const FileOutcome outcome =
            convertFile(office, source, dir.filePath(QStringLiteral("deck.odp")));
        EXPECT_EQ(outcome.status, c.status) << c.name;
        EXPECT_EQ(outcome.attempts, c.attempts) << c.name;
        EXPECT_TRUE(*c.error == '\0' ? outcome.error.isEmpty()
                                     : outcome.error.startsWith(QString::fromLatin1(c.error)))
            << c.name << ": " << outcome.error.toStdString();
        // Each attempt is one load, so the reported number is checked against what the office
        // really saw.
        EXPECT_EQ(office.recorded().filter(QStringLiteral("load ")).size(), c.attempts) << c.name;
    }
}

TEST(FileConversion, ADeckWhoseFirstSlideHoldsMediaGetsAPreviewOfOurOwnDrawing)
{
    // The office's own preview would wait for a frame of the sound; the program draws the slide
    // without it and puts that in instead (see the real office's test). Other decks keep the
    // office's.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("deck.pptx"));
    // The deck's own picture is read with the rest of the deck, for the run's page.
    const QByteArray jpeg("\xFF\xD8\xFF\xE0 the deck's picture");
    QList<std::pair<QByteArray, QByteArray>> members = test::unzip(test::fakeDeck());
    // This picture is what the outcome should carry as the deck's own. It differs from the one the
    // fake office draws, so a mix-up of the two would show.
    members.append({"docProps/thumbnail.jpeg", jpeg});
    test::writeFile(source, test::zipArchive(members));
    // A picture with a gradient across its width. The largest value is 63 times 3, or 189, which
    // fits in a byte.
    const QByteArray drawn = test::largePng(64, 48, [](int x, int) { return quint8(x * 3); });
    const struct
    {
        const char* name;
        // Slide numbers count from 0, so {0} is the first slide. Only there does media matter, as
        // the preview shows the first slide.
        QList<int> slidesWithMedia;
        bool preview;
        bool ours;
    } cases[] = {
        {"sound on the first slide", {0}, true, true},
        {"sound on the second slide", {1}, true, false},
        {"no media", {}, true, false},
        {"no previews asked", {0}, false, false},
    };
    for (const auto& c : cases) {
        test::FakeOffice office;
        office.slides = 2;
        office.slidePicture = drawn;
        office.slidesWithMedia = c.slidesWithMedia;
        ConversionSettings settings;
        settings.preview = c.preview;
        const QString output = dir.filePath(QStringLiteral("deck.odp"));
        const FileOutcome outcome = convertFile(office, source, output, settings);
        ASSERT_EQ(outcome.status, FileOutcome::Status::Converted) << c.name;
        ASSERT_TRUE(outcome.carriedPictures.has_value()) << c.name;
        ASSERT_TRUE(outcome.carriedPictures->deck.has_value()) << c.name;
        // Holds in the case without previews too: the deck's own picture is read whatever the
        // preview setting says.
        EXPECT_EQ(outcome.carriedPictures->deck->bytes, jpeg) << c.name;
        // The result's preview, where it has one (this office draws none of its own).
        EXPECT_EQ(outcome.carriedPictures->result.has_value(), c.ours) << c.name;
        if (c.ours) {
            QByteArray preview;
            // Looks up the preview in the written package, so that the picture reported in the
            // outcome is compared with the one really stored there.
            for (const auto& [name, content] : test::unzip(test::readFile(output)))
                if (name == "Thumbnails/thumbnail.png")
                    preview = content;
            EXPECT_EQ(outcome.carriedPictures->result->bytes, preview) << c.name;
        }
        const QStringList stores = office.recorded().filter(QStringLiteral("store "));
        ASSERT_EQ(stores.size(), 1) << c.name;
        // The office is told to leave out its preview in two cases: when the program puts in its
        // own, and when none was asked for. With media only on the second slide the office makes
        // it as usual.
        EXPECT_EQ(stores.first().contains(QStringLiteral("NoThumbnail=true")), c.ours || !c.preview)
            << c.name;
        // Drawing a slide is extra work for the office, so it may be asked for only when needed,
        // and then once, for slide 0.
        EXPECT_EQ(office.recorded().filter(QStringLiteral("draw ")),
                  c.ours ? QStringList{QStringLiteral("draw 0")} : QStringList())
            << c.name;
    }
}

TEST(FileConversion, ANamedPipeSwappedInForTheSourceAfterItsCheckHoldsNoWorker)
{
    // The deck is checked and read through the descriptor it was opened with: a pipe put under
    // its name once the office has it is never opened (it would wait for a writer for good).
    for (const bool checkLook : {false, true}) {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("deck.pptx"));
        test::writeFile(source, test::fakeDeck());
        test::FakeOffice office;
        // Runs inside the office's load, after the check of the source and before the result is
        // finished, which is the moment when opening the name again would hang.
        office.onLoad = [&] {
            QFile::remove(source);
            ASSERT_EQ(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
        };
        ConversionSettings settings;
        settings.checkLook = checkLook;
        // Runs on a thread of its own, so that a hang can be noticed. Without the async policy the
        // call might be deferred until get(), and the wait would never report it ready.
        std::future<FileOutcome> converted = std::async(std::launch::async, [&] {
            return convertFile(office, source, dir.filePath(QStringLiteral("deck.odp")), settings);
        });
        const bool held = converted.wait_for(std::chrono::seconds(30)) != std::future_status::ready;
        // The future of std::async waits in its destructor for the call to end, so a worker that
        // hangs has to be released or the test itself would never finish.
        if (held) {
            // A writer that comes and goes lets the reader go, for the test to end.
            const int writer = ::open(QFile::encodeName(source).constData(), O_WRONLY | O_NONBLOCK);
            // Without blocking, the open fails if no reader waits at the pipe. If one does, the
            // open sets it going and the close gives it the end of the file.
            if (writer >= 0)
                ::close(writer);
        }
        EXPECT_FALSE(held) << "checkLook " << checkLook;
        EXPECT_EQ(converted.get().status, FileOutcome::Status::Converted)
            << "checkLook " << checkLook;
    }
}

TEST(SourceRecord, AResultIsUpToDateToTheNanosecondAndOlderRecordsToTheSecond)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("deck.pptx"));
    test::writeFile(source, test::fakeDeck());
    // A time with a fraction of a second, as file systems keep it.
    const int descriptor = ::open(QFile::encodeName(source).constData(), O_RDONLY);
    // Access time and modification time, in that order. 1700000000 seconds are 22:13:20 UTC on 14
    // November 2023, the time in the cases below, and the rest is the fraction in nanoseconds.
    const timespec times[2] = {{1700000000, 123456789}, {1700000000, 123456789}};
    ASSERT_EQ(::futimens(descriptor, times), 0);
    ::close(descriptor);
    // The true size goes into each record, so the time alone decides the outcome.
    const QString size = QString::number(QFileInfo(source).size());
    const struct
    {
        const char* name;
        // A time with a fraction must match to the last digit. One without is compared in whole
        // seconds, so 22:13:20 matches the source's 20.123456789 while 22:13:21 does not.
        const char* modified;
        bool upToDate;
    } cases[] = {
        {"this version's record", "2023-11-14T22:13:20.123456789Z", true},
        {"another nanosecond", "2023-11-14T22:13:20.123456788Z", false},
        {"an older version's record, to the second", "2023-11-14T22:13:20Z", true},
        {"an older version's record, another second", "2023-11-14T22:13:21Z", false},
    };
    for (const auto& c : cases) {
        const QString output = dir.filePath(QStringLiteral("deck.odp"));
        // Writes a result as an earlier run would have left it, with the source's path, size and
        // time as custom properties of its metadata.
        test::writeFile(
            output, test::presentationPackage(PresentationMimeType,
                                              test::metaWithCustomProperties(
                                                  {{QStringLiteral("TallowmereSource"), source},
                                                   {QStringLiteral("TallowmereSourceSize"), size},
                                                   {QStringLiteral("TallowmereSourceModified"),
                                                    QString::fromLatin1(c.modified)}})));
        EXPECT_EQ(isUpToDate(source, output), c.upToDate) << c.name;
    }
    // What this version writes is read back as it was.
    const std::optional<SourceRecord> now = recordOfSource(source);
    ASSERT_TRUE(now.has_value());
    QList<std::pair<QString, QString>> properties;
    // Turns the properties the engine would hand to the office into the metadata a result would
    // hold, so that writing and reading are checked against each other, nanoseconds included.
    for (const PropertyValue& property : sourceRecordProperties(*now))
        properties.append({property.name, property.value.toString()});
    ReadBudget budget;
    EXPECT_EQ(recordInMeta(test::metaWithCustomProperties(properties), budget), now);
}

TEST(FileConversion, AFileTheStopEndsIsNotDoneAndNeverTriedAgain)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("deck.pptx"));
    const QString output = dir.filePath(QStringLiteral("deck.odp"));
    test::writeFile(source, test::fakeDeck());
    const QString url = QUrl::fromLocalFile(source).toString(QUrl::FullyEncoded);
    test::FakeOffice office;
    office.blockLoadsOf = {url};
    std::stop_source stop;
    // The stop comes while the office loads the file, and ends its call (as the pool's does).
    std::thread user([&] {
        while (!office.isBlocked(url))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The stop is requested before the call is ended. In the other order the conversion could
        // see a call cut short without a stop, take it for a crash and try the file again.
        stop.request_stop();
        office.interrupt();
    });
    const FileOutcome stopped = convertFile(office, source, output, {}, stop.get_token());
    user.join();
    EXPECT_EQ(stopped.status, FileOutcome::Status::Stopped);
    EXPECT_TRUE(stopped.notDone());
    // A stop is the user's wish, so the outcome carries no error text for it.
    EXPECT_TRUE(stopped.error.isEmpty()) << stopped.error.toStdString();
    EXPECT_EQ(stopped.attempts, 1);
    // One service manager means one office session: no fresh office was set up for a second try.
    EXPECT_EQ(office.recorded().filter(QStringLiteral("createServiceManager")).size(), 1);
    // Hidden entries and folders are listed too, so this also shows that the staging folder is
    // gone and no partial result remains.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("deck.pptx")});

    // Stopped before it begins, a file is not begun.
    const qsizetype calls = office.recorded().size();
    // The token comes from the same source and stays stopped, so the file is turned away before
    // the first call to the office, as the unchanged length of the log shows.
    EXPECT_EQ(convertFile(office, source, output, {}, stop.get_token()).status,
              FileOutcome::Status::NotStarted);
    EXPECT_EQ(office.recorded().size(), calls);
}
