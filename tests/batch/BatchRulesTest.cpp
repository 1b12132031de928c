// Batch mode's rules about what it may write, on a fake office that writes a package recording
// its source (results of other sources, reports, OpenDocument files among the sources), and its
// bookkeeping when a signal stops it at a chosen moment.
#include "BatchMode.h"
#include "BatchReport.h"
#include "BatchSources.h"
#include "CraftedFiles.h"
#include "ExpectedWork.h"
#include "FakeOffice.h"
#include "FileConversion.h"
#include "FreshProcess.h"
#include "MigrationPage.h"
#include "PackageFiles.h"
#include "PageMarkup.h"
#include "PresentationPackage.h"
#include "ResultNames.h"
#include "SourceRecord.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tallowmere;

namespace {

// Runs batch mode inside the test process against a fake office in a temporary folder, so that a
// test can check the exit status, the lines told and the files left behind. A test writes its
// sources with source() or deck(), calls run() with the arguments a user would give, then reads
// lines, loads and the recorded sources. The callbacks in options hold this object's address, so
// it has to stay where it was made. Some stop tests put their own callbacks into options first and
// then keep their own counts.
struct RulesFixture
{
    QTemporaryDir dir;
    QStringList lines;
    // Counts the loads of every office the factory below makes, since the last run() began. Zero
    // after a run shows that nothing was handed to an office, which the exit status alone cannot
    // tell.
    int loads = 0;
    BatchOptions options{[this](int) {
                             auto office = std::make_unique<test::FakeOffice>();
                             office->onLoad = [this] { ++loads; };
                             return std::unique_ptr<OfficeSuite>(std::move(office));
                         },
                         [this](const QString& line) { lines.append(line); },
                         {}};

    QString at(const QString& relative) const { return dir.filePath(relative); }
    // A source with the given content, modified the given number of days ago.
    QString source(const QString& relative, const QByteArray& content, int daysAgo = 0)
    {
        // The folder has to exist before the file can be written. A second call for the same name
        // replaces both content and time, which is how a test makes a source "changed since".
        QDir().mkpath(QFileInfo(at(relative)).path());
        test::writeFile(at(relative), content);
        QFile file(at(relative));
        // A file's time can only be set through an open QFile, and it is set after the content is
        // written, as writing would move it back to now.
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo),
                         QFileDevice::FileModificationTime);
        return at(relative);
    }
    // A deck the fake office converts, its content told apart by the tag.
    QString deck(const QString& relative, const QByteArray& tag, int daysAgo = 0)
    {
        return source(relative, test::fakeDeck(tag), daysAgo);
    }
    int run(QStringList arguments)
    {
        // Lines and loads start afresh here, so what a test reads afterwards belongs to the latest
        // run alone. Anything needed from an earlier run has to be copied before the next call.
        lines.clear();
        loads = 0;
        // Prepended in reverse: "--convert" first, then the program's name, so {"deck.pptx"}
        // becomes "tallowmere --convert deck.pptx".
        arguments.prepend(QStringLiteral("--convert"));
        arguments.prepend(QStringLiteral("tallowmere"));
        return runBatch(arguments, options);
    }
    QString recordedSource(const QString& relative) const
    {
        // A budget of its own for every call, so that reading one result takes nothing from the
        // next. A file that is missing or records no source gives a null string, which equals no
        // real source path.
        ReadBudget budget;
        const auto record = recordInMeta(readPackageMeta(at(relative), budget), budget);
        return record ? record->path : QString();
    }
    QStringList entries(const QString& relative) const
    {
        // Hidden entries are listed too, so a comparison with the exact names also catches a
        // temporary file or folder left behind.
        QStringList names =
            QDir(at(relative)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Plain string order: "deck (2).odp" comes before "deck.odp", as a space sorts before a
        // full stop. Expected lists have to be written in that order.
        names.sort();
        return names;
    }
    // The summary is the last line told. With no lines the index is -1, for which value() gives an
    // empty string instead of failing.
    QString summary() const { return lines.value(lines.size() - 1); }
};

} // namespace

TEST(BatchRules, AResultOfAnotherSourceIsNeverTakenAsUpToDateNorOverwritten)
{
    // Two sources of one name into one folder, the second one older and added later; and two
    // kinds of one name beside each other.
    struct Case
    {
        const char* name;
        QString first;
        QString later;
        // Empty means no --out argument, so that the results go beside their sources.
        QString out;
        QString firstResult;
        QString laterResult;
    };
    RulesFixture f;
    // Made beforehand, for the case that names it with --out.
    QDir().mkpath(f.at(QStringLiteral("out")));
    const QList<Case> cases = {
        {"same name, two folders", QStringLiteral("b/deck.pptx"), QStringLiteral("a/deck.pptx"),
         f.at(QStringLiteral("out")), QStringLiteral("out/deck.odp"),
         QStringLiteral("out/deck (2).odp")},
        {"two kinds beside", QStringLiteral("talks/Talk.pptx"), QStringLiteral("talks/Talk.ppt"),
         QString(), QStringLiteral("talks/Talk.odp"), QStringLiteral("talks/Talk (2).odp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString first = f.deck(c.first, "first", 0);
        QStringList outArguments;
        if (!c.out.isEmpty())
            outArguments = {QStringLiteral("--out"), c.out};
        EXPECT_EQ(f.run(outArguments + QStringList{first}), 0);
        EXPECT_EQ(f.recordedSource(c.firstResult), first);

        // Three days old, so its time is before that of the result already standing at the plain
        // name. Comparing times alone would call this deck up to date with the other deck's
        // result; the recorded source is what tells them apart.
        const QString later = f.deck(c.later, "later", 3); // older than the first's result
        for (int round = 0; round < 2; ++round) {
            // The later source is named first on purpose: giving out names by the order of the
            // arguments alone would hand it the plain name and overwrite the first deck's result.
            EXPECT_EQ(f.run(outArguments + QStringList{later, first}), 0);
            EXPECT_EQ(f.recordedSource(c.firstResult), first);
            EXPECT_EQ(f.recordedSource(c.laterResult), later);
            // In round 0 only the later deck is converted, into the numbered name; in round 1 both
            // results record their own source and are new enough, so the office loads nothing.
            EXPECT_EQ(f.loads, round == 0 ? 1 : 0) << f.lines.join(QLatin1Char('\n')).toStdString();
        }
        // The later one alone keeps its name too.
        EXPECT_EQ(f.run(outArguments + QStringList{later}), 0);
        EXPECT_EQ(f.loads, 0);
        // Without the first source in the run nothing else in it claims the plain name, yet the
        // result under the numbered name must still be found and reused.
        EXPECT_TRUE(f.summary().startsWith(QStringLiteral("0 converted, 1 up to date")));
    }
}

TEST(BatchRules, AFileThatRecordsNoSourceIsKeptAndTheDeckTakesTheNextName)
{
    RulesFixture f;
    // A day old, hence older than the file written at deck.odp below: going by time alone, that
    // file would pass for a current result.
    const QString deck = f.deck(QStringLiteral("deck.pptx"), "deck", 1);
    const QList<std::pair<const char*, QByteArray>> earlier = {
        {"a presentation that records no source", test::presentationPackage()},
        {"a torn package",
         [] {
             QByteArray torn = test::presentationPackage();
             // Thirty bytes are overwritten by thirty zeros, starting at the first mention of
             // content.xml. The length stays the same, so the archive's offsets still point where
             // they did and only those bytes are damaged.
             torn.replace(torn.indexOf("content.xml"), 30, QByteArray(30, '\0'));
             return torn;
         }()},
        {"no presentation at all", QByteArray("a file of the user's")},
    };
    for (const auto& [name, bytes] : earlier) {
        // Without this the second case would find the numbered result of the first, take it as up
        // to date and load nothing where one load is expected.
        QFile::remove(f.at(QStringLiteral("deck (2).odp")));
        test::writeFile(f.at(QStringLiteral("deck.odp")), bytes);
        EXPECT_EQ(f.run({deck}), 0) << name;
        EXPECT_EQ(f.loads, 1) << name;
        // The second run has to pass over the kept file again and recognise "deck (2).odp" by its
        // record. Were it to look at the plain name only, it would convert once more and add "deck
        // (3).odp".
        EXPECT_EQ(f.run({deck}), 0) << name;
        EXPECT_EQ(f.loads, 0) << name;
        EXPECT_EQ(test::readFile(f.at(QStringLiteral("deck.odp"))), bytes) << name;
        EXPECT_EQ(f.recordedSource(QStringLiteral("deck (2).odp")), deck) << name;
        EXPECT_EQ(f.entries({}),
                  QStringList({QStringLiteral("deck (2).odp"), QStringLiteral("deck.odp"),
                               QStringLiteral("deck.pptx")}))
            << name;
    }
}

TEST(BatchRules, EarlierResultsAreNeverTakenAsSources)
{
    RulesFixture f;
    f.deck(QStringLiteral("talks/deck.pptx"), "deck");
    f.deck(QStringLiteral("talks/old/notes.ppt"), "notes");
    // With "*" every extension is a candidate, so the results of the first run, which stand among
    // the sources, are found by the second one.
    const QStringList everything = {QStringLiteral("--ext"), QStringLiteral("*"),
                                    f.at(QStringLiteral("talks"))};
    EXPECT_EQ(f.run(everything), 0);
    const QStringList afterFirst = f.entries(QStringLiteral("talks"));
    EXPECT_EQ(f.run(everything), 0);
    EXPECT_EQ(f.loads, 0);
    EXPECT_EQ(f.entries(QStringLiteral("talks")), afterFirst);
    EXPECT_EQ(f.entries(QStringLiteral("talks/old")),
              QStringList({QStringLiteral("notes.odp"), QStringLiteral("notes.ppt")}));
    // Two decks are up to date and their two results, talks/deck.odp and talks/old/notes.odp, are
    // skipped. Taken as sources, they would have been loaded and given results of their own.
    EXPECT_TRUE(
        f.summary().startsWith(QStringLiteral("0 converted, 2 up to date, 0 failed, 2 skipped")));
    EXPECT_TRUE(f.lines.contains(QStringLiteral("skipped: ") +
                                 f.at(QStringLiteral("talks/deck.odp")) +
                                 QStringLiteral(": already an OpenDocument presentation")));
    // Named as a source, an OpenDocument presentation is left out the same way.
    EXPECT_EQ(f.run({f.at(QStringLiteral("talks/deck.odp"))}), 0);
    EXPECT_EQ(f.loads, 0);
}

TEST(BatchRules, TheReportNeverWritesOverAnythingButAReportAndFailsLoudly)
{
    RulesFixture f;
    const QString deck = f.deck(QStringLiteral("deck.pptx"), "deck");
    const QString other = f.source(QStringLiteral("notes.txt"), "my notes");
    struct Case
    {
        const char* name;
        QString report;
        int status;
        // Empty for the case where the trouble shows only when the report is written, after the
        // run has started; the check below then looks at the last line instead of the first.
        QString firstLine;
    };
    const QList<Case> cases = {
        {"a source", deck, 2,
         QStringLiteral("tallowmere: the report would write over a file to "
                        "convert: ") +
             deck},
        {"an unrelated file", other, 2,
         QStringLiteral("tallowmere: the report would write over a file that is not a report: ") +
             other},
        {"a full disk", QStringLiteral("/dev/full"), 1, {}},
    };
    for (const Case& c : cases) {
        // A refused report path gives 2 and has to be noticed before the office is asked. On Linux
        // /dev/full opens normally and fails the write with "no space left", so that case gets
        // further and ends with 1.
        EXPECT_EQ(f.run({QStringLiteral("--report"), c.report, deck}), c.status) << c.name;
        if (!c.firstLine.isEmpty()) {
            EXPECT_EQ(f.lines.value(0), c.firstLine) << c.name;
            EXPECT_EQ(f.loads, 0) << c.name;
        } else {
            EXPECT_TRUE(f.lines.last().startsWith(
                QStringLiteral("tallowmere: the report could not be written: /dev/full")))
                << c.name;
        }
    }
    // Checked after all the cases, so it also covers what the later runs could have done to the
    // two files.
    EXPECT_EQ(test::readFile(deck), test::fakeDeck("deck"));
    EXPECT_EQ(test::readFile(other), "my notes");

    // A report of ours is replaced; standard output is written.
    const QString report = f.at(QStringLiteral("report.jsonl"));
    EXPECT_EQ(f.run({QStringLiteral("--force"), QStringLiteral("--report"), report, deck}), 0);
    EXPECT_EQ(f.run({QStringLiteral("--force"), QStringLiteral("--report"), report, deck}), 0);
    // One line for the deck and one for the summary. Had the second run appended to the first
    // one's report, there would be four.
    EXPECT_EQ(test::readFile(report).count('\n'), 2);
    const QString captured = f.at(QStringLiteral("stdout"));
    // Whatever the test program has buffered so far has to leave through the real standard output.
    // Left in the buffer, it would end up in the captured file.
    std::fflush(stdout);
    // Keeps the real standard output open under another number while STDOUT_FILENO points at the
    // file. No check is made until it is restored, as the message of a failing one would go into
    // the file.
    const int saved = ::dup(STDOUT_FILENO);
    const int into = ::open(QFile::encodeName(captured).constData(), O_CREAT | O_WRONLY, 0600);
    ::dup2(into, STDOUT_FILENO);
    const int status = f.run({QStringLiteral("--report"), QStringLiteral("-"), deck});
    // Flushed before the descriptors are switched back, otherwise buffered report text would go to
    // the real output and be missing from the file.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(into);
    ::close(saved);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(test::readFile(captured).contains("\"summary\":true"));
}

TEST(BatchRules, NamesTooLongAndMemoryLimits)
{
    RulesFixture f;
    // Two sources of the longest name into one folder: the second's numbered result name is
    // over the limit, and it fails before the office is asked.
    const QString longName = QString(251, QLatin1Char('n')) + QStringLiteral(".ppt");
    const QString deck = f.deck(QStringLiteral("a/") + longName, "deck");
    const QString other = f.deck(QStringLiteral("b/") + longName, "other");
    QDir().mkpath(f.at(QStringLiteral("out")));
    // One source failing gives status 1 but does not keep the other from being converted, hence
    // exactly one load.
    EXPECT_EQ(f.run({QStringLiteral("--out"), f.at(QStringLiteral("out")), deck, other}), 1);
    EXPECT_EQ(f.loads, 1);
    EXPECT_EQ(f.lines.filter(QStringLiteral("The result's name is too long for the output folder"))
                  .size(),
              1);
    // Status 2 marks a usage error: the value is refused when the arguments are read, not when an
    // office is started.
    EXPECT_EQ(f.run({QStringLiteral("--office-memory"), QStringLiteral("100"), deck}), 2);
}

namespace {

// Sends the signal to this process (batch mode's watch takes it) and waits until the office has
// been told to stop: a stop placed at a chosen moment.
void signalAndWaitForStop(test::FakeOffice& office, int signal)
{
    ::kill(::getpid(), signal);
    // Called from inside the office's start or load hook, so the office cannot go on until the
    // stop has reached it. Returning right after kill() would leave it to chance whether the step
    // ended before the signal was taken.
    while (!office.interrupted())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

TEST(BatchOrder, ChartsCountAsMuchWorkAsTheirBytesDoNot)
{
    RulesFixture f;
    const QByteArray slide = "<p:sld/>";
    const struct
    {
        const char* name;
        QByteArray content;
        // How many charts have to be counted, which is not the number of entries below ppt/charts:
        // chart1.xml and chart12.xml count, while the relationships part and the embedded workbook
        // do not.
        int charts;
    } cases[] = {
        {"plain.pptx", test::zipArchive({{"ppt/slides/slide1.xml", slide}}), 0},
        {"charts.pptx",
         test::zipArchive({{"ppt/slides/slide1.xml", slide},
                           {"ppt/charts/chart1.xml", "<c/>"},
                           {"ppt/charts/chart12.xml", "<c/>"},
                           {"ppt/charts/_rels/chart1.xml.rels", "<r/>"},
                           {"ppt/embeddings/Book1.xlsx", "PK"}}),
         2},
        {"binary.ppt", QByteArray(5000, 'x'), 0},
        {"cut.pptx", test::zipArchive({{"ppt/charts/chart1.xml", "<c/>"}}).chopped(10), 0},
    };
    for (const auto& c : cases) {
        const QString path = f.source(QString::fromLatin1(c.name), c.content);
        // For charts.pptx this is its size plus 2 * ChartWork. The binary file and the cut archive
        // come to their size alone; the cut one does hold a chart, but without its last 10 bytes
        // the archive's end record is incomplete, so its entries cannot be listed and the estimate
        // falls back to the bytes.
        EXPECT_EQ(expectedWork(path, c.content.size()), c.content.size() + c.charts * ChartWork)
            << c.name;
    }
}

TEST(BatchStop, AStopAtAnyMomentEndsTheRunWithCountsThatAddUp)
{
    // Four sources, handed out largest first: the damaged one, then a, b, c. One office.
    enum class At { Start, Load };
    const struct
    {
        const char* name;
        // Counted from 0 over the starts or the loads, whichever the case uses. In these runs
        // every source gets a start of its own: 0 is the damaged deck, 1 is a, 2 is b and 3 is c.
        int file; // in hand-out order
        At at;
        int signal;
        int converted;
        int failed;
        // The three counts add up to the four sources in every row. Stopped while loading file 2,
        // the run has one failure (the damaged deck), one result (a) and two not done: b, which
        // was under way, and c, which was still queued.
        int notDone;
    } cases[] = {
        {"while the first office starts", 0, At::Start, SIGINT, 0, 0, 4},
        {"between offices, after a failure", 1, At::Start, SIGTERM, 0, 1, 3},
        {"while converting, the rest queued", 2, At::Load, SIGHUP, 1, 1, 2},
        {"while the last office starts", 3, At::Start, SIGINT, 2, 1, 1},
    };
    // Each case in a fresh process of its own, which has no thread but the test's: there the
    // signal reaches batch mode's watch as it does in the program.
    const QString role = test::freshProcessRole();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const QString caseRole = QStringLiteral("stop case %1").arg(i);
        if (role.isEmpty())
            test::expectPassesInFreshProcess(caseRole);
        if (role != caseRole)
            continue;
        RulesFixture f;
        // The lengths 400, 300, 200 and 100 fix the order of handing out, largest first. Changing
        // them would move the stops to other files and make the table above wrong.
        const QStringList sources = {
            f.deck(QStringLiteral("bad.pptx"), QByteArray(400, 'x')),
            f.deck(QStringLiteral("a.pptx"), QByteArray(300, 'a')),
            f.deck(QStringLiteral("b.pptx"), QByteArray(200, 'b')),
            f.deck(QStringLiteral("c.pptx"), QByteArray(100, 'c')),
        };
        // These counters live outside the factory because they run on across offices; kept in an
        // office, they would begin at 0 with every new one.
        int started = 0;
        int loaded = 0;
        test::FakeOffice* office = nullptr;
        // Takes the place of the fixture's factory, so f.loads stays 0 in this test. The hooks
        // reach the office through the pointer to the latest one made, which is the running one
        // because --jobs 1 allows a single office at a time.
        f.options.makeOffice = [&](int) {
            auto fake = std::make_unique<test::FakeOffice>();
            office = fake.get();
            // The fake office compares URLs as text, so the path has to be turned into its fully
            // encoded form to match.
            fake->loadThrows = {QUrl::fromLocalFile(sources[0]).toString(QUrl::FullyEncoded)};
            fake->onStart = [&] {
                if (c.at == At::Start && started++ == c.file)
                    signalAndWaitForStop(*office, c.signal);
            };
            fake->onLoad = [&] {
                if (c.at == At::Load && loaded++ == c.file)
                    signalAndWaitForStop(*office, c.signal);
            };
            return std::unique_ptr<OfficeSuite>(std::move(fake));
        };
        const QString report = f.at(QStringLiteral("report.jsonl"));
        // The shell's convention for a run ended by a signal: 130 for SIGINT, 143 for SIGTERM and
        // 129 for SIGHUP. It wins over the 1 that the failed deck would give otherwise.
        EXPECT_EQ(f.run(QStringList{QStringLiteral("--jobs"), QStringLiteral("1"),
                                    QStringLiteral("--report"), report} +
                        sources),
                  128 + c.signal);
        const QString summaryLine = f.summary();
        EXPECT_TRUE(summaryLine.startsWith(
            QStringLiteral(
                "%1 converted, 0 up to date, %2 failed, 0 skipped, %3 not done (interrupted by ")
                .arg(c.converted)
                .arg(c.failed)
                .arg(c.notDone)))
            << summaryLine.toStdString();
        // One report line for every source, and a summary that says the same.
        QMap<QString, QString> statuses;
        QJsonObject summary;
        // The report ends with a newline, so the last piece is empty. It parses to an empty
        // object, which the isEmpty() test below leaves out.
        for (const QByteArray& line : test::readFile(report).split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            if (object.contains(QStringLiteral("summary")))
                summary = object;
            else if (!object.isEmpty())
                statuses.insert(object.value(QStringLiteral("source")).toString(),
                                object.value(QStringLiteral("status")).toString());
        }
        // The map is keyed by source, so its size equals the number of sources only if each of
        // them has a line, the ones not reached included.
        EXPECT_EQ(statuses.size(), sources.size());
        EXPECT_EQ(statuses.values().count(QStringLiteral("not-done")), c.notDone);
        EXPECT_EQ(summary.value(QStringLiteral("failed")).toInt(), c.failed);
        EXPECT_EQ(summary.value(QStringLiteral("not-done")).toInt(), c.notDone);
        EXPECT_EQ(summary.value(QStringLiteral("converted")).toInt(), c.converted);
        // Nothing partial: only the converted ones have results, and no private folder is left.
        const QStringList results =
            QDir(f.dir.path())
                .entryList({QStringLiteral("*.odp"), QStringLiteral(".tall*")},
                           QDir::AllEntries | QDir::Hidden);
        EXPECT_EQ(results.size(), c.converted) << results.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(BatchArchive, AMirroredTreeKeepsTheFoldersAndNumbersOnlyKindsOfOneName)
{
    RulesFixture f;
    // The two kinds of q3 in 2019 compete for one result name, while the q3 in 2020/deep lies in
    // another folder and must not be numbered because of them.
    const QStringList names = {QStringLiteral("talks/2019/q3.pptx"),
                               QStringLiteral("talks/2019/q3.ppt"),
                               QStringLiteral("talks/2020/deep/q3.pptx")};
    for (const QString& name : names)
        f.deck(name, name.toUtf8());
    const QString out = f.at(QStringLiteral("odp"));
    QDir().mkpath(out);
    const QStringList tree = {QStringLiteral("--out"), out, QStringLiteral("--tree"),
                              f.at(QStringLiteral("talks"))};
    // Two shares give what one run gives, and a second run converts nothing.
    for (const char* shard : {"1/2", "2/2"})
        EXPECT_EQ(f.run(tree + QStringList{QStringLiteral("--shard"), QString::fromLatin1(shard),
                                           f.at(QStringLiteral("talks"))}),
                  0);
    // The .ppt gets the plain name and the .pptx the numbered one, although they may fall into
    // different shares. Names therefore have to be worked out from the whole tree before it is
    // shared out; a share that looked only at its own sources could give both the same name.
    EXPECT_EQ(f.recordedSource(QStringLiteral("odp/2019/q3.odp")),
              f.at(QStringLiteral("talks/2019/q3.ppt")));
    EXPECT_EQ(f.recordedSource(QStringLiteral("odp/2019/q3 (2).odp")),
              f.at(QStringLiteral("talks/2019/q3.pptx")));
    EXPECT_EQ(f.recordedSource(QStringLiteral("odp/2020/deep/q3.odp")),
              f.at(QStringLiteral("talks/2020/deep/q3.pptx")));
    // Run without --shard, so it has to work out the very names the two shares used. Any
    // difference would show as a load.
    EXPECT_EQ(f.run(tree + QStringList{f.at(QStringLiteral("talks"))}), 0);
    EXPECT_EQ(f.loads, 0);

    // A source outside the root is a usage error before anything is done.
    const QString outside = f.deck(QStringLiteral("elsewhere/x.pptx"), "x");
    // One bad source refuses the whole run with status 2: outside the root it has no relative path
    // that could be mirrored below the output folder.
    EXPECT_EQ(f.run(tree + QStringList{f.at(QStringLiteral("talks")), outside}), 2);
    EXPECT_EQ(f.loads, 0);
    EXPECT_FALSE(QFile::exists(f.at(QStringLiteral("odp/x.odp"))));
}

TEST(BatchArchive, ADryRunSaysWhatWouldHappenAndDoesNothing)
{
    RulesFixture f;
    const QString a = f.deck(QStringLiteral("talks/a.pptx"), "a");
    const QString b = f.deck(QStringLiteral("talks/b.ppt"), "b");
    const QString report = f.at(QStringLiteral("plan.jsonl"));
    const QStringList dry = {QStringLiteral("--dry-run"), QStringLiteral("--report"), report,
                             f.at(QStringLiteral("talks"))};
    // Planned work is not a failure, so the status is 0 even though nothing was written but the
    // report.
    EXPECT_EQ(f.run(dry), 0);
    EXPECT_EQ(f.loads, 0);
    EXPECT_EQ(
        f.lines,
        QStringList({QStringLiteral("convert: ") + a + QStringLiteral(" -> ") +
                         f.at(QStringLiteral("talks/a.odp")),
                     QStringLiteral("convert: ") + b + QStringLiteral(" -> ") +
                         f.at(QStringLiteral("talks/b.odp")),
                     QStringLiteral("dry run: 2 to convert, 0 up to date, 0 failed, 0 skipped")}));
    EXPECT_EQ(f.entries(QStringLiteral("talks")),
              QStringList({QStringLiteral("a.pptx"), QStringLiteral("b.ppt")}));
    // The text is a status on the two decks' lines and a key in the summary, which makes three.
    EXPECT_EQ(test::readFile(report).count("\"to-convert\""), 3); // two lines and the summary

    // A real run for one of the two decks: the same plan afterwards has to see that result and
    // move the deck from "to convert" to "up to date".
    EXPECT_EQ(f.run({a}), 0);
    EXPECT_EQ(f.run(dry), 0);
    EXPECT_EQ(f.lines.last(),
              QStringLiteral("dry run: 1 to convert, 1 up to date, 0 failed, 0 skipped"));

    // What the run's own checks refuse fails in the plan as in the run, before any office.
    const QString notes = f.source(QStringLiteral("talks/notes.pptx"), "just notes");
    // One file that is no presentation despite its extension, one that does not exist and one
    // already converted: two failures and one up to date, both in the plan and in the run.
    const QStringList named = {notes, f.at(QStringLiteral("missing.pptx")), a};
    EXPECT_EQ(f.run(QStringList{QStringLiteral("--dry-run")} + named), 1);
    EXPECT_EQ(f.loads, 0);
    EXPECT_EQ(f.lines.filter(QStringLiteral("would fail: ")).size(), 2)
        << f.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(f.lines.last(),
              QStringLiteral("dry run: 0 to convert, 1 up to date, 2 failed, 0 skipped"));
    // The same arguments without --dry-run must give the same status and counts; that agreement is
    // what makes a plan worth reading.
    EXPECT_EQ(f.run(named), 1);
    EXPECT_TRUE(f.lines.last().startsWith(QStringLiteral("0 converted, 1 up to date, 2 failed")))
        << f.lines.last().toStdString();
    EXPECT_EQ(f.loads, 0);
}

TEST(BatchRules, CraftedFilesGoToTheOfficeUncheckedAndTheRestConvert)
{
    RulesFixture f;
    const QList<test::CraftedFile> crafted = test::craftedFiles();
    QStringList sources;
    // Kept in the same order as crafted, as the checks below pair the two lists by index.
    for (const test::CraftedFile& file : crafted)
        sources.append(f.source(QStringLiteral("talks/") + file.name, file.bytes));
    const QString good = f.deck(QStringLiteral("talks/zz-good.pptx"), "good");
    const QString report = f.at(QStringLiteral("report.jsonl"));
    // The plan has to come first. After the real run every source has a result, and a plan made
    // then would say "up to date" for all of them.
    for (const bool dry : {true, false}) {
        QStringList arguments = {QStringLiteral("--jobs"), QStringLiteral("1"),
                                 QStringLiteral("--report"), report, f.at(QStringLiteral("talks"))};
        if (dry)
            arguments.prepend(QStringLiteral("--dry-run"));
        // Status 0 means that not even one crafted file counts as failed, neither in the plan nor
        // in the run.
        EXPECT_EQ(f.run(arguments), 0);
        QSet<QString> converted;
        QSet<QString> unchecked;
        for (const QByteArray& line : test::readFile(report).split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            const QString status = object.value(QStringLiteral("status")).toString();
            const QString source = object.value(QStringLiteral("source")).toString();
            // A plan and a run use different words for the same outcome, so both go into one set
            // and the checks below serve both rounds.
            if (status == QLatin1String("converted") || status == QLatin1String("to-convert"))
                converted.insert(source);
            for (const QJsonValue& warning : object.value(QStringLiteral("warnings")).toArray())
                if (warning.toObject().value(QStringLiteral("kind")).toString() ==
                    QLatin1String("unchecked"))
                    unchecked.insert(source);
        }
        // Our look does not judge what the office can read: every file is handed on, and one
        // whose look ended early is said to be unchecked.
        for (qsizetype i = 0; i < crafted.size(); ++i) {
            const test::CraftedFile& file = crafted[i];
            EXPECT_TRUE(converted.contains(sources[i]))
                << file.name.toStdString() << " dry " << dry;
            if (!dry) {
                // Compared for equality, so it fails both ways: when a look that ended early is
                // not mentioned and when a file looked at in full is called unchecked. Asked of
                // the real run only.
                EXPECT_EQ(unchecked.contains(sources[i]),
                          !file.check.isEmpty() || !file.look.isEmpty())
                    << file.name.toStdString();
            }
        }
        // An ordinary deck among the crafted ones shows that they do not spoil the rest of the
        // run.
        EXPECT_TRUE(converted.contains(good)) << "dry " << dry;
    }
}

TEST(BatchRules, DecksThatRepeatWhatALookActsOnEndWithALineAndTheRestConvert)
{
    RulesFixture f;
    namespace growing = test::growing;
    // Small files that make a reader repeat or expand far more than their size suggests. They
    // share one run with an ordinary deck, so that a look that took too much would hold up that
    // deck as well.
    const QStringList sources = {
        f.source(QStringLiteral("talks/ampersands.pptx"), growing::ampersandText(1024)),
        f.source(QStringLiteral("talks/repeated-slide.pptx"), growing::repeatedSlide(100)),
        f.source(QStringLiteral("talks/repeated-diagram.pptx"), growing::repeatedDiagram(100)),
        f.source(QStringLiteral("talks/many-fonts.pptx"), growing::manyFonts(10)),
        f.deck(QStringLiteral("talks/zz-good.pptx"), "good"),
    };
    // A result of ours (by its look) at a source's output path, recording 16 MiB of '&'.
    const QString blocked = f.deck(QStringLiteral("talks/blocked.pptx"), "blocked");
    test::writeFile(f.at(QStringLiteral("talks/blocked.odp")),
                    growing::resultRecordingAmpersands(16));
    const QString report = f.at(QStringLiteral("report.jsonl"));
    // Plan before run, since a finished run would leave every deck up to date.
    for (const bool dry : {true, false}) {
        QStringList arguments = {QStringLiteral("--jobs"),     QStringLiteral("1"),
                                 QStringLiteral("--timeout"),  QStringLiteral("60"),
                                 QStringLiteral("--report"),   report,
                                 f.at(QStringLiteral("talks"))};
        if (dry)
            arguments.prepend(QStringLiteral("--dry-run"));
        // No deck may fail here: a look that gives up early still hands the deck to the office.
        EXPECT_EQ(f.run(arguments), 0) << f.lines.join(QLatin1Char('\n')).toStdString();
        QMap<QString, QString> statuses;
        for (const QByteArray& line : test::readFile(report).split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            if (object.contains(QStringLiteral("source")))
                statuses.insert(object.value(QStringLiteral("source")).toString(),
                                object.value(QStringLiteral("status")).toString());
        }
        const QString done = dry ? QStringLiteral("to-convert") : QStringLiteral("converted");
        // A source without a line in the report gives an empty status and fails the comparison, so
        // this also checks that none was dropped.
        for (const QString& source : sources + QStringList{blocked})
            EXPECT_EQ(statuses.value(source), done) << source.toStdString() << " dry " << dry;
    }
    // The result that records another source stays; the deck got a name of its own.
    EXPECT_EQ(test::readFile(f.at(QStringLiteral("talks/blocked.odp"))),
              growing::resultRecordingAmpersands(16));
    // The recorded text is not this deck's path, so the file at the plain name counts as another
    // source's result and the deck moves on to the next number.
    EXPECT_TRUE(QFile::exists(f.at(QStringLiteral("talks/blocked (2).odp"))));
}

TEST(BatchRules, ADecksTextsReachTheTerminalAsText)
{
    // A link whose target, as the warning names it, holds an escape sequence and a bell.
    RulesFixture f;
    // In the target %1B is an escape and %07 a bell once decoded. Written to a terminal as they
    // are, "ESC ]0;...BEL" would set the window's title.
    const QString deck =
        f.source(QStringLiteral("talks/links.pptx"),
                 test::zipArchive(
                     {{"[Content_Types].xml", "<Types/>"},
                      {"ppt/presentation.xml", "<p:presentation/>"},
                      {"ppt/slides/slide1.xml", "<p:sld/>"},
                      {"ppt/slides/_rels/slide1.xml.rels",
                       "<Relationships><Relationship Id=\"r1\" Target=\"evil%1B]0;owned%07.xlsx\" "
                       "TargetMode=\"External\"/></Relationships>"}}));
    // A link to an outside file gives a warning, and a warning leaves the status at 0.
    EXPECT_EQ(f.run({QStringLiteral("--progress"), QStringLiteral("never"), deck}), 0);
    const QString said = f.lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(said.contains(QStringLiteral("evil\\x1b]0;owned\\x07.xlsx"))) << said.toStdString();
    for (const QString& line : std::as_const(f.lines))
        for (const QChar c : line)
            EXPECT_FALSE(c.unicode() < 32 || (c.unicode() >= 127 && c.unicode() < 160))
                << line.toStdString();
}

TEST(BatchArchive, EveryPowerPointKindIsFoundAndListsAreTidy)
{
    RulesFixture f;
    // All nine share the name "deck" in one folder, so the count of 9 also shows that kinds of one
    // name are numbered and not dropped as duplicates.
    for (const char* kind : {"ppt", "pptx", "pptm", "pps", "ppsx", "ppsm", "pot", "potx", "potm"})
        f.deck(QStringLiteral("all/deck.") + QString::fromLatin1(kind), "deck");
    f.source(QStringLiteral("all/notes.txt"), "notes");
    EXPECT_EQ(f.run({QStringLiteral("--dry-run"), f.at(QStringLiteral("all"))}), 0);
    // notes.txt is not among the skipped: without "--ext *" a file of another kind in a folder is
    // passed over and not counted.
    EXPECT_EQ(f.lines.last(),
              QStringLiteral("dry run: 9 to convert, 0 up to date, 0 failed, 0 skipped"));

    // Blank lines in a list are no paths; an option given twice is a usage error.
    const QString list = f.at(QStringLiteral("list.txt"));
    // After the one path come an empty line, one of two spaces and one holding only a carriage
    // return, as a list saved with Windows line ends would have. Taken as paths, they would show
    // up as failures.
    test::writeFile(
        list, (f.at(QStringLiteral("all/deck.ppt")) + QStringLiteral("\n\n  \n\r\n")).toUtf8());
    EXPECT_EQ(f.run({QStringLiteral("--dry-run"), QStringLiteral("--files-from"), list}), 0);
    EXPECT_EQ(f.lines.last(),
              QStringLiteral("dry run: 1 to convert, 0 up to date, 0 failed, 0 skipped"));
    // Both values are the same folder, and it is still refused: the option may be given once,
    // whatever it says.
    EXPECT_EQ(f.run({QStringLiteral("--out"), f.at(QStringLiteral("all")), QStringLiteral("--out"),
                     f.at(QStringLiteral("all")), list}),
              2);
    EXPECT_TRUE(f.lines.value(0).contains(QStringLiteral("--out is given more than once")));

    // A control character in a name is printed escaped.
    const QString odd = f.deck(QStringLiteral("odd/two\nlines.pptx"), "odd");
    EXPECT_EQ(f.run({odd}), 0);
    // Printed raw, the newline would break one message into two lines, and the second could pass
    // for a message of its own.
    EXPECT_TRUE(f.lines.value(0).contains(QStringLiteral("two\\x0alines.pptx")))
        << f.lines.value(0).toStdString();
}

TEST(BatchReport, AFileSwappedInAfterItsLookIsNeverEmptied)
{
    // The report's name is looked at (an earlier report of ours), then someone else's file
    // takes the name before the report is emptied: theirs stays whole, the run goes on.
    RulesFixture f;
    const QString deck = f.deck(QStringLiteral("deck.pptx"), "deck");
    const QString report = f.at(QStringLiteral("report.jsonl"));
    const QString theirs = f.at(QStringLiteral("notes.txt"));
    // Looks like an earlier report, so the first look accepts the name; otherwise the run would
    // end with a usage error before the moment this test is about.
    test::writeFile(report, "{\"summary\":true}\n");
    test::writeFile(theirs, "my notes\n");
    // Runs between the look and the emptying. rename() puts the other file in the report's place
    // in one step, so the same name now leads to a different file, and only a check on the opened
    // file itself can notice.
    BatchReport::setRivalForTests(
        [&] { ASSERT_EQ(::rename(qPrintable(theirs), qPrintable(report)), 0); });
    const int status = f.run({QStringLiteral("--report"), report, deck});
    // The hook is set on the class, not on one report, and it refers to this test's locals. Left
    // in place, it would be called by the next test that writes a report, after those locals are
    // gone.
    BatchReport::setRivalForTests({});
    EXPECT_EQ(status, 0) << f.lines.join(QLatin1Char('\n')).toStdString();
    // Nothing may be appended either: the file has to be exactly as its owner left it.
    EXPECT_EQ(test::readFile(report), "my notes\n");
    EXPECT_TRUE(isPresentationPackage(f.at(QStringLiteral("deck.odp"))));
}

TEST(BatchNames, AResultUnderANumberedNameThatRecordsItsSourceIsReused)
{
    RulesFixture f;
    const QString ppt = f.deck(QStringLiteral("talks/backgrounds.ppt"), "old");
    const QString pptx = f.deck(QStringLiteral("talks/backgrounds.pptx"), "new");
    // Both in one run: the .ppt takes backgrounds.odp and the .pptx backgrounds (2).odp, the state
    // the cases start from.
    EXPECT_EQ(f.run({ppt, pptx}), 0);
    EXPECT_EQ(f.recordedSource(QStringLiteral("talks/backgrounds (2).odp")), pptx);
    const struct
    {
        const char* name;
        // The cases build on one another. The second removes the plain result, which stays away
        // for the rest of the test, so their order matters.
        std::function<void()> before;
    } cases[] = {
        {"the other result still there", [] {}},
        {"the other result gone",
         [&] { QFile::remove(f.at(QStringLiteral("talks/backgrounds.odp"))); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        EXPECT_EQ(f.run({pptx}), 0);
        EXPECT_EQ(f.loads, 0) << f.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(f.lines.last().startsWith(QStringLiteral("0 converted, 1 up to date")));
        // With the plain name free again, the deck must not move there, as that would leave two
        // results of one source. A missing file records nothing, so this holds in the second case
        // too.
        EXPECT_NE(f.recordedSource(QStringLiteral("talks/backgrounds.odp")), pptx);
    }
    // Changed since, it is converted again in its place.
    f.deck(QStringLiteral("talks/backgrounds.pptx"), "newer");
    EXPECT_EQ(f.run({pptx}), 0);
    EXPECT_EQ(f.loads, 1);
    EXPECT_EQ(f.recordedSource(QStringLiteral("talks/backgrounds (2).odp")), pptx);
    EXPECT_FALSE(QFile::exists(f.at(QStringLiteral("talks/backgrounds.odp"))));
}

TEST(BatchAccounting, EveryNameGivenOrFoundIsAccountedForOnceInEveryKindOfRun)
{
    RulesFixture f;
    const QString tree = f.at(QStringLiteral("tree"));
    // The bytes the system uses for the path. The entries below are made with system calls, as
    // some of their names or depths cannot be expressed through a QString path.
    const QByteArray native = QFile::encodeName(tree);
    f.deck(QStringLiteral("tree/good.pptx"), "good");
    f.deck(QStringLiteral("tree/twin.pptx"), "twin");
    // Two names for one file. Each has to be accounted for and converted under its own name, not
    // merged as one source.
    ASSERT_EQ(::link((native + "/twin.pptx").constData(), (native + "/hard link.pptx").constData()),
              0);
    // Opening a pipe that has no writer blocks, so it has to be recognised by its type and skipped
    // without being opened.
    ASSERT_EQ(::mkfifo((native + "/pipe.pptx").constData(), 0600), 0);
    ASSERT_EQ(::symlink("nowhere.pptx", (native + "/dangling.pptx").constData()), 0);
    // A link to itself: following it ends in an error from the system and not in a file.
    ASSERT_EQ(::symlink("loop.pptx", (native + "/loop.pptx").constData()), 0);
    ::close(::open((native + "/caf\xE9.pptx").constData(), O_CREAT | O_WRONLY, 0644));
    // Folders nested past the system's limit on a path, a deck at the bottom; made and removed
    // through descriptors, as no path reaches the bottom (removed with the odd name above).
    const QByteArray deepName(200, 'd');
    int folder = ::open(native.constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < 22; ++i) {
        ASSERT_EQ(::mkdirat(folder, deepName.constData(), 0755), 0) << i;
        // Opened relative to its parent's descriptor, so the length of the whole path does not
        // matter. The parent is closed straight after, which keeps one descriptor open however
        // deep it goes.
        const int inner = ::openat(folder, deepName.constData(), O_RDONLY | O_DIRECTORY);
        ::close(folder);
        folder = inner;
    }
    ::close(::openat(folder, "deep.pptx", O_CREAT | O_WRONLY, 0644));
    ::close(folder);
    const auto removeDeep = [&] {
        // Goes down first and removes on the way back, as a folder can be removed only once it is
        // empty. Levels 0 to 21 are the 22 folders made above; deep.pptx is unlinked at every
        // level, which simply fails where there is none.
        std::function<void(int, int)> remove = [&](int parent, int level) {
            const int inner = ::openat(parent, deepName.constData(), O_RDONLY | O_DIRECTORY);
            if (inner < 0)
                return;
            if (level < 21)
                remove(inner, level + 1);
            ::unlinkat(inner, "deep.pptx", 0);
            ::close(inner);
            ::unlinkat(parent, deepName.constData(), AT_REMOVEDIR);
        };
        const int top = ::open(native.constData(), O_RDONLY | O_DIRECTORY);
        remove(top, 0);
        ::close(top);
        ::unlink((native + "/caf\xE9.pptx").constData()); // a name the temporary folder cannot
        ::unlink(QFile::encodeName(f.at(QStringLiteral("named"))).append("\xE9.pptx").constData());
    };
    // A guard that runs removeDeep when the test ends, also when an ASSERT leaves it early. The
    // address of folder is just a pointer that is not null, since the deleter is called for no
    // other; nothing is freed. Declared after f, it is destroyed first, so the deep folders are
    // gone before the temporary folder removes itself.
    const std::unique_ptr<void, std::function<void(void*)>> removed(&folder,
                                                                    [&](void*) { removeDeep(); });
    // A numbered result that records its source (another source took the plain name once).
    f.deck(QStringLiteral("tree/back.ppt"), "other");
    f.deck(QStringLiteral("tree/back.pptx"), "back");
    EXPECT_EQ(
        f.run({f.at(QStringLiteral("tree/back.ppt")), f.at(QStringLiteral("tree/back.pptx"))}), 0);
    // Leaves back.pptx with its result under "back (2).odp" and nothing at the plain name. Every
    // kind of run below has to find that result and call the deck up to date.
    QFile::remove(f.at(QStringLiteral("tree/back.odp")));
    QFile::remove(f.at(QStringLiteral("tree/back.ppt")));
    ::close(::open(QFile::encodeName(f.at(QStringLiteral("named"))).append("\xE9.pptx").constData(),
                   O_CREAT | O_WRONLY, 0644));
    // The list: the tree, a name that is not there, and one the system's encoding cannot read.
    const QString list = f.at(QStringLiteral("list"));
    // Written as raw bytes, since converting the path with the byte E9 to a QString and back would
    // lose that byte.
    test::writeFile(list, native + '\n' + QFile::encodeName(f.at(QStringLiteral("gone.pptx"))) +
                              '\n' + QFile::encodeName(f.at(QStringLiteral("named"))) +
                              "\xE9.pptx\n");

    // What each name comes to, read from the report: the same in every kind of run.
    const auto outcomes = [&](const QString& report) {
        QMap<QString, QString> byName;
        int summaries = 0;
        for (const QByteArray& line : test::readFile(report).split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            if (object.contains(QStringLiteral("summary"))) {
                ++summaries;
                continue;
            }
            if (object.isEmpty())
                continue;
            QString source = object.value(QStringLiteral("source")).toString();
            // With the slash left on, fileName() would be empty for a folder.
            while (source.endsWith(QLatin1Char('/'))) // a folder
                source.chop(1);
            // Cut to 20 characters so that the folder of 200 letters stays readable in a failure.
            // The expected names are cut the same way, and no two of them become equal by it.
            const QString name = QFileInfo(source).fileName().left(20);
            // A name the system's encoding cannot read keeps its bytes in the report.
            if (name.contains(QChar(0xFFFD))) {
                EXPECT_TRUE(object.value(QStringLiteral("source-bytes"))
                                .toString()
                                .endsWith(QStringLiteral("\\xE9.pptx")))
                    << line.toStdString();
            }
            // Checked before the insert, as the map would silently replace the first entry and
            // hide a name reported twice.
            EXPECT_FALSE(byName.contains(name)) << name.toStdString() << " twice";
            QString status = object.value(QStringLiteral("status")).toString();
            // A plan says what the run will do.
            if (status == QLatin1String("to-convert"))
                status = QStringLiteral("converted");
            byName.insert(name, status);
        }
        EXPECT_EQ(summaries, 1);
        QStringList shown;
        for (auto [name, status] : byName.asKeyValueRange())
            shown.append(name + QLatin1Char('=') + status);
        return shown.join(QStringLiteral("; ")).toStdString();
    };
    // Eleven names: three converted, one up to date, one failed and six skipped, the same numbers
    // the summaries below have to show. Only gone.pptx fails, because it was named but does not
    // exist; what is there but unusable is skipped.
    const QMap<QString, QString> expectedByName = {
        {QStringLiteral("good.pptx"), QStringLiteral("converted")},
        {QStringLiteral("twin.pptx"), QStringLiteral("converted")},
        {QStringLiteral("hard link.pptx"), QStringLiteral("converted")},
        {QStringLiteral("back.pptx"), QStringLiteral("up-to-date")},
        {QStringLiteral("pipe.pptx"), QStringLiteral("skipped")},
        {QStringLiteral("dangling.pptx"), QStringLiteral("skipped")},
        {QStringLiteral("loop.pptx"), QStringLiteral("skipped")},
        {QString::fromUtf8("caf\xEF\xBF\xBD.pptx"), QStringLiteral("skipped")},
        {QString(200, QLatin1Char('d')).left(20), QStringLiteral("skipped")},
        {QStringLiteral("gone.pptx"), QStringLiteral("failed")},
        {QString::fromUtf8("named\xEF\xBF\xBD.pptx"), QStringLiteral("skipped")},
    };
    QStringList shownExpected;
    for (auto [name, status] : expectedByName.asKeyValueRange())
        shownExpected.append(name + QLatin1Char('=') + status);
    const std::string expected = shownExpected.join(QStringLiteral("; ")).toStdString();
    const QStringList common = {QStringLiteral("--files-from"), list};
    const QString dryReport = f.at(QStringLiteral("dry.jsonl"));
    // The one failure, gone.pptx, makes the status 1 in a plan too.
    EXPECT_EQ(f.run(common + QStringList{QStringLiteral("--dry-run"), QStringLiteral("--report"),
                                         dryReport}),
              1);
    EXPECT_EQ(outcomes(dryReport), expected);
    EXPECT_EQ(f.lines.last(),
              QStringLiteral("dry run: 3 to convert, 1 up to date, 1 failed, 6 skipped"));
    // Every share of 2: each name in exactly one share, with the same outcome.
    QStringList shared;
    for (int share = 1; share <= 2; ++share) {
        const QString report = f.at(QStringLiteral("share%1.jsonl").arg(share));
        // Planned only, so that the first share leaves no results that would change the second
        // one's outcomes. The status is not checked, since it depends on which share gets the
        // failing name.
        f.run(common + QStringList{QStringLiteral("--dry-run"), QStringLiteral("--shard"),
                                   QStringLiteral("%1/2").arg(share), QStringLiteral("--report"),
                                   report});
        const QString found = QString::fromStdString(outcomes(report));
        if (!found.isEmpty())
            shared += found.split(QStringLiteral("; "));
    }
    // Sorting whole "name=status" strings gives the map's order here because no name is the
    // beginning of another. A name in both shares would appear twice and one in neither would be
    // missing; either breaks the comparison.
    shared.sort();
    EXPECT_EQ(shared.join(QStringLiteral("; ")).toStdString(), expected);
    // The real run comes last, as its results would turn "converted" into "up to date" for any
    // plan made after it.
    const QString runReport = f.at(QStringLiteral("run.jsonl"));
    EXPECT_EQ(f.run(common + QStringList{QStringLiteral("--report"), runReport}), 1);
    EXPECT_EQ(outcomes(runReport), expected);
    EXPECT_TRUE(
        f.summary().startsWith(QStringLiteral("3 converted, 1 up to date, 1 failed, 6 skipped")))
        << f.summary().toStdString();
    // The progress counts what the summary counts.
    EXPECT_EQ(f.lines.filter(QStringLiteral("/5] ")).size(), 5)
        << f.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFile::exists(f.at(QStringLiteral("tree/hard link.odp"))));
    // The numbered result was reused, so nothing was written to the free plain name.
    EXPECT_FALSE(QFile::exists(f.at(QStringLiteral("tree/back.odp"))));
}

TEST(BatchWarnings, EachDeckSaysWhatItLosesOnItsLinesInTheReportAndInTheSummary)
{
    RulesFixture f;
    // A macro project and one diagram, each a reason for a warning of its own.
    const QString macros = f.source(QStringLiteral("talks/macros.pptm"),
                                    test::zipArchive({{"ppt/presentation.xml", "<p/>"},
                                                      {"ppt/vbaProject.bin", "VBA"},
                                                      {"ppt/diagrams/data1.xml", "<d/>"}}));
    const QString clean = f.deck(QStringLiteral("talks/clean.pptx"), "clean");
    const QString report = f.at(QStringLiteral("run.jsonl"));
    // Warnings tell; they do not fail the run.
    EXPECT_EQ(f.run({QStringLiteral("--report"), report, macros, clean}), 0);
    const QStringList warnings = f.lines.filter(QStringLiteral("warning: "));
    // ASSERT, as the lines below index the list. Exactly two also means that the clean deck got
    // none.
    ASSERT_EQ(warnings.size(), 2) << f.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("warning: ") + macros +
                                       QStringLiteral(": Macros are kept as text only")))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].startsWith(QStringLiteral("warning: ") + macros +
                                       QStringLiteral(": 1 SmartArt diagram")))
        << warnings[1].toStdString();
    // The count in brackets is of decks and not of warnings: one deck with two warnings gives 1.
    EXPECT_TRUE(f.summary().startsWith(
        QStringLiteral("2 converted (1 with warnings), 0 up to date, 0 failed, 0 skipped")))
        << f.summary().toStdString();

    QList<QJsonObject> objects;
    for (const QByteArray& line : test::readFile(report).split('\n'))
        if (!line.isEmpty())
            objects.append(QJsonDocument::fromJson(line).object());
    // Two decks and then the summary as the last line, which the indexes below rely on.
    ASSERT_EQ(objects.size(), 3);
    for (const QJsonObject& object : objects.mid(0, 2)) {
        const bool warned = object.value(QStringLiteral("source")).toString() == macros;
        // An empty list stays out of the line.
        EXPECT_EQ(object.contains(QStringLiteral("warnings")), warned);
        if (warned) {
            const QJsonArray list = object.value(QStringLiteral("warnings")).toArray();
            ASSERT_EQ(list.size(), 2);
            EXPECT_EQ(list[0].toObject().value(QStringLiteral("kind")).toString(),
                      QStringLiteral("macros"));
            EXPECT_EQ(list[1].toObject().value(QStringLiteral("kind")).toString(),
                      QStringLiteral("smartart"));
            EXPECT_TRUE(list[1]
                            .toObject()
                            .value(QStringLiteral("text"))
                            .toString()
                            .contains(QStringLiteral("SmartArt")));
        }
    }
    // The default of -1 tells a missing key from a real count of 0.
    EXPECT_EQ(objects[2].value(QStringLiteral("with-warnings")).toInt(-1), 1);

    // A result that is up to date is not converted again, and says nothing.
    EXPECT_EQ(f.run({macros}), 0);
    EXPECT_TRUE(f.lines.filter(QStringLiteral("warning: ")).isEmpty());
}

TEST(BatchStop, CtrlCDuringADryRunEndsItWith130)
{
    // In a fresh process of its own, where the signal reaches batch mode's watch.
    const QString role = test::freshProcessRole();
    // The ordinary process starts the fresh one and then leaves at the next check; only the
    // process that was given this role runs the rest.
    if (role.isEmpty())
        test::expectPassesInFreshProcess(QStringLiteral("dry run stop"));
    if (role != QLatin1String("dry run stop"))
        return;
    RulesFixture f;
    // Numbered 00 to 19. There have to be enough decks for a plan that stops after its first line
    // to be clearly shorter than a finished one.
    for (int i = 0; i < 20; ++i)
        f.deck(QStringLiteral("talks/%1.pptx").arg(i, 2, 10, QLatin1Char('0')), "deck");
    // Ctrl-C as the plan's first line is told; the plan goes on once the watch has taken it.
    std::atomic<bool> stopAsked = false;
    f.options.interrupted = [&](int) { stopAsked = true; };
    // Replaces the fixture's callback, so it has to append the line itself; lines would stay empty
    // otherwise. run() clears the list first, so a size of 1 marks the first line of this run.
    f.options.report = [&](const QString& line) {
        f.lines.append(line);
        if (f.lines.size() != 1)
            return;
        ::kill(::getpid(), SIGINT);
        // Holds the plan at its first line until the signal has been taken, else all 20 lines
        // might be out before it is. The wait ends after 10000 sleeps of a millisecond, so a
        // signal that does not arrive fails the test and does not hang it.
        for (int waited = 0; !stopAsked && waited < 10000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    // 128 plus 2, the number of SIGINT.
    EXPECT_EQ(f.run({QStringLiteral("--dry-run"), f.at(QStringLiteral("talks"))}), 130);
    EXPECT_LT(f.lines.filter(QStringLiteral("convert: ")).size(), 20)
        << f.lines.join(u'\n').toStdString();
    EXPECT_EQ(f.lines.last(), QStringLiteral("dry run interrupted by SIGINT"));
}

TEST(BatchStop, TheFolderSearchEndsAtTheStop)
{
    RulesFixture f;
    for (int i = 0; i < 20; ++i)
        f.deck(QStringLiteral("talks/%1/deck.pptx").arg(i), "deck");
    // An earlier result in the first folder: the walk tells of it as it lists that folder.
    test::writeFile(f.at(QStringLiteral("talks/0/deck.odp")), "result");
    const QStringList items = {f.at(QStringLiteral("talks"))};
    const auto nothing = [](const QString&, const QString&) {};
    // 21 files are found and 20 returned: the earlier result goes to the callback instead of the
    // list. This is the count to compare the stopped walk with.
    EXPECT_EQ(gatherSources(items, QStringLiteral("*"), nothing).size(), 20);

    // A stop (Ctrl-C) while the first folder is listed: the walk ends there, with what it found.
    std::stop_source stop;
    // The stop is requested from inside the walk, through the callback for the earlier result,
    // which places it in the middle of listing a folder without a second thread.
    const auto stopNow = [&](const QString&, const QString&) { stop.request_stop(); };
    // At most one, because the deck beside the earlier result may be listed before it or after it.
    EXPECT_LE(gatherSources(items, QStringLiteral("*"), stopNow, stop.get_token()).size(), 1);
}

TEST(BatchStop, NamesAreNotLookedAtOnceStopped)
{
    RulesFixture f;
    const QStringList sources = {f.deck(QStringLiteral("a/deck.pptx"), "a"),
                                 f.deck(QStringLiteral("b/deck.pptx"), "b")};
    int looks = 0;
    OutputAssignment assignment;
    // Counts the looks and passes them on to the real function, so the names come out as in a run.
    assignment.lookAtResult = [&](const QString& output) {
        ++looks;
        return lookAtExistingResult(output);
    };
    QStringList notes;
    // This folder is not made, so the number in "deck (2).odp" comes from the two sources meeting
    // in one run and not from a file that is already there.
    const QString out = f.at(QStringLiteral("out"));
    EXPECT_EQ(assignOutputs(sources, out, &notes, assignment).back().output,
              out + QStringLiteral("/deck (2).odp"));
    // Without this the 0 expected after the stop would prove nothing, as the counter might not be
    // reached at all.
    EXPECT_GT(looks, 0);

    // Stopped: every source keeps its plain name (none of them is converted), and nothing is
    // looked at.
    looks = 0;
    std::stop_source stop;
    stop.request_stop();
    assignment.stop = stop.get_token();
    const std::vector<BatchJob> jobs = assignOutputs(sources, out, &notes, assignment);
    // The jobs are still all there after a stop: the run needs one for every source to count it as
    // not done.
    ASSERT_EQ(jobs.size(), 2U);
    EXPECT_EQ(jobs[1].output, out + QStringLiteral("/deck.odp"));
    EXPECT_EQ(looks, 0);
}

TEST(BatchStrict, WarningsOfTheKindsAskedForAreLossesThatMakeTheExitStatusThree)
{
    RulesFixture f;
    const QString macros = f.source(
        QStringLiteral("talks/macros.pptm"),
        test::zipArchive({{"ppt/presentation.xml", "<p/>"}, {"ppt/vbaProject.bin", "VBA"}}));
    const QString clean = f.deck(QStringLiteral("talks/clean.pptx"), "clean");
    // Fails batch mode's own check, and is used only by the case that mixes a failure with losses.
    const QString broken = f.source(QStringLiteral("talks/broken.pptx"), "not a presentation");
    const struct
    {
        const char* strict; // nullptr: not strict
        bool withFailure;
        int status;
        // How many decks count as converted with losses. -1 stands for a run without --strict,
        // whose summary does not speak of losses at all; 0 is a strict run in which none of the
        // chosen kinds came up.
        int losses;
    } cases[] = {
        {nullptr, false, 0, -1},   // warnings alone never fail a run
        {"--strict", false, 3, 1}, // every kind
        {"--strict=macros", false, 3, 1},
        {"--strict=fonts,ink", false, 0, 0}, // other kinds than the deck's
        {"--strict", true, 1, 1},            // a failure still says 1
    };
    for (const auto& c : cases) {
        const QString report = f.at(QStringLiteral("run.jsonl"));
        QFile::remove(report);
        // Forced, because after the first case both results are up to date, and a deck that is not
        // converted gives no warnings and so no losses.
        QStringList arguments{QStringLiteral("--force"), QStringLiteral("--report"), report, macros,
                              clean};
        if (c.strict)
            arguments.prepend(QString::fromLatin1(c.strict));
        if (c.withFailure)
            arguments.append(broken);
        EXPECT_EQ(f.run(arguments), c.status) << (c.strict ? c.strict : "not strict");
        // A strict run names its losses even when there are none: "0 converted with losses". The
        // warnings are counted in both, so strictness adds to the summary and takes nothing away.
        const QString expected =
            c.losses < 0 ? QStringLiteral("2 converted (1 with warnings), 0 up to date")
                         : QStringLiteral("2 converted (1 with warnings), %1 converted with "
                                          "losses, 0 up to date")
                               .arg(c.losses);
        EXPECT_TRUE(f.summary().startsWith(expected)) << f.summary().toStdString();
        // The report marks the deck and counts it.
        QStringList losses;
        int counted = -1;
        for (const QByteArray& line : test::readFile(report).split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            if (object.value(QStringLiteral("source")).toString() == macros)
                for (const QJsonValue& kind : object.value(QStringLiteral("losses")).toArray())
                    losses.append(kind.toString());
            if (object.value(QStringLiteral("summary")).toBool())
                counted = object.value(QStringLiteral("with-losses")).toInt(-1);
        }
        EXPECT_EQ(losses, c.losses > 0 ? QStringList{QStringLiteral("macros")} : QStringList())
            << (c.strict ? c.strict : "not strict");
        // The key is expected in every summary, also in a run that is not strict, where it is 0. A
        // missing key would leave -1 and fail.
        EXPECT_EQ(counted, std::max(0, c.losses));
    }
    // Said once, of kinds that are.
    EXPECT_EQ(f.run({QStringLiteral("--strict"), QStringLiteral("--strict=macros"), clean}),
              ExitUsage);
    // A kind that does not exist must be refused by name. Accepted silently, the misspelt "macro"
    // would match no warning and the run would end with 0 in spite of its losses.
    EXPECT_EQ(f.run({QStringLiteral("--strict=macro"), clean}), ExitUsage);
    EXPECT_TRUE(f.lines.join(QLatin1Char('\n')).contains(QStringLiteral("called macro")));
}

TEST(BatchPage, ARunWritesItsPageAndTheSamePageComesFromItsReport)
{
    RulesFixture f;
    const QString macros = f.source(
        QStringLiteral("talks/macros.pptm"),
        test::zipArchive({{"ppt/presentation.xml", "<p/>"}, {"ppt/vbaProject.bin", "VBA"}}));
    const QString clean = f.deck(QStringLiteral("talks/clean.pptx"), "clean");
    const QString report = f.at(QStringLiteral("run.jsonl"));
    const QString page = f.at(QStringLiteral("pages/run.html"));
    QDir().mkpath(f.at(QStringLiteral("pages")));
    // Another folder but the same file name for the second page, so that nothing taken from the
    // page's own name can differ between the two.
    QDir().mkpath(f.at(QStringLiteral("again")));
    EXPECT_EQ(f.run({QStringLiteral("--report"), report, QStringLiteral("--report-html"), page,
                     macros, clean}),
              0);
    const QByteArray html = test::readFile(page);
    // The deck with a warning first, then the clean one.
    const QJsonArray rows =
        test::pageParts(pageFilesFolderOf(page), QStringLiteral("rows")).value_or(QJsonArray());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("n")).toString(),
              QStringLiteral("macros.pptm"));
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("i")).toArray().size(), 1);
    EXPECT_EQ(rows[1].toObject().value(QStringLiteral("t")).toString(),
              QStringLiteral("Converted"));
    // The summary names the command and the program.
    EXPECT_TRUE(html.contains("--report-html"));
    EXPECT_TRUE(html.contains("tallowmere "));

    const QString again = f.at(QStringLiteral("again/run.html"));
    QStringList fromReport{QStringLiteral("tallowmere"), QStringLiteral("--report-html"), again,
                           QStringLiteral("--from-report"), report};
    // Called directly because run() would put --convert in front, and this form does not convert
    // but reads a finished report.
    EXPECT_EQ(runBatch(fromReport, f.options), 0);
    // Equal byte for byte, so whatever the page shows, the command and the program included, has
    // to come from the report and not from the moment or the arguments of the second call.
    EXPECT_EQ(test::readFile(again), html);
    // Compared separately, as the HTML could be equal while the rows in the folder beside it are
    // not.
    EXPECT_EQ(test::pageParts(pageFilesFolderOf(again), QStringLiteral("rows")), rows);
    // A page over a file that is not a page of ours is refused, before anything is converted.
    const QString notes = f.at(QStringLiteral("notes.html"));
    test::writeFile(notes, "<p>mine</p>");
    // Refused although the name ends in .html: what counts is whether the file is an earlier page,
    // as with the report. The zero loads below show that this is settled before the work starts.
    EXPECT_EQ(f.run({QStringLiteral("--report-html"), notes, clean}), ExitUsage);
    EXPECT_EQ(f.loads, 0);
    EXPECT_EQ(test::readFile(notes), QByteArray("<p>mine</p>"));
    // --from-report takes reports and the page alone.
    fromReport.append(QStringLiteral("--force"));
    // --force concerns converting, which this form does not do, so it is refused as a usage error
    // and not ignored.
    EXPECT_EQ(runBatch(fromReport, f.options), ExitUsage);
}
