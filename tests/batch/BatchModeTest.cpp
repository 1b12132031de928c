// Batch conversions through the real LibreOffice, on decks the tests make themselves.
#include "BatchMode.h"

#include "BatchRequest.h"
#include "BatchSources.h"
#include "FileConversion.h"
#include "HangingOffice.h"
#include "OfficeDecks.h"
#include "PackageFiles.h"
#include "PresentationPackage.h"
#include "ProcessTable.h"
#include "ResultNames.h"
#include "SharedOffice.h"
#include "UnoOffice.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtCore/qtestsupport_core.h>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tallowmere;

namespace {

UnoOffice& deckMaker()
{
    return test::sharedOffice();
}

struct BatchFixture
{
    QTemporaryDir dir;
    QStringList lines;
    BatchOptions options{{}, [this](const QString& line) { lines.append(line); }, {}};

    QString at(const QString& relative) const { return dir.filePath(relative); }
    void deck(const QString& relative, int slides)
    {
        QDir().mkpath(QFileInfo(at(relative)).path());
        test::makeDeck(deckMaker(), at(relative),
                       QString::fromLatin1(relative.endsWith(QLatin1String(".ppt"))
                                               ? test::PptFilter
                                               : test::PptxFilter),
                       slides);
    }
    void junk(const QString& relative)
    {
        QFile file(at(relative));
        file.open(QIODevice::WriteOnly);
        file.write("not a presentation");
    }
    int run(QStringList arguments)
    {
        lines.clear();
        arguments.prepend(QStringLiteral("tallowmere"));
        return runBatch(arguments, options);
    }
    void expectPresentation(const QString& relative, int slides)
    {
        const QString file = at(relative);
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        EXPECT_EQ(test::packageMimetype(file),
                  QByteArray("application/vnd.oasis.opendocument.presentation"));
        EXPECT_EQ(test::countSlides(deckMaker(), file), slides) << file.toStdString();
    }
    QStringList odpFiles(const QString& relative) const
    {
        QStringList names = QDir(at(relative)).entryList({QStringLiteral("*.odp")}, QDir::Files);
        names.sort();
        return names;
    }
};

} // namespace

TEST(Batch, ConvertsATreeIntoAFolderAndBesideTheSources)
{
    BatchFixture f;
    f.deck(QStringLiteral("tree/one.pptx"), 2);
    f.deck(QStringLiteral("tree/sub/two.ppt"), 3);
    f.junk(QStringLiteral("tree/sub/notes.txt"));
    f.junk(QStringLiteral("tree/~$one.pptx"));
    QDir().mkpath(f.at(QStringLiteral("out")));

    EXPECT_EQ(
        f.run({QStringLiteral("--convert"), QStringLiteral("--jobs"), QStringLiteral("1"),
               QStringLiteral("--out"), f.at(QStringLiteral("out")), f.at(QStringLiteral("tree"))}),
        0)
        << f.lines.join(QLatin1Char('\n')).toStdString();
    f.expectPresentation(QStringLiteral("out/one.odp"), 2);
    f.expectPresentation(QStringLiteral("out/two.odp"), 3);
    EXPECT_EQ(f.odpFiles(QStringLiteral("out")).size(), 2);
    ASSERT_EQ(f.lines.size(), 3);
    EXPECT_TRUE(f.lines[0].startsWith(QStringLiteral("[1/2] ")));
    EXPECT_TRUE(f.lines[2].startsWith(QStringLiteral("2 converted, 0 up to date, 0 failed, ")));

    EXPECT_EQ(f.run({QStringLiteral("--convert"), f.at(QStringLiteral("tree"))}), 0);
    f.expectPresentation(QStringLiteral("tree/one.odp"), 2);
    f.expectPresentation(QStringLiteral("tree/sub/two.odp"), 3);
}

TEST(Batch, ExitStatusesAndUsageErrors)
{
    BatchFixture f;
    f.deck(QStringLiteral("good.pptx"), 1);
    f.junk(QStringLiteral("bad.pptx"));
    EXPECT_EQ(f.run({QStringLiteral("--convert"), f.at(QStringLiteral("bad.pptx")),
                     f.at(QStringLiteral("good.pptx"))}),
              1);
    EXPECT_TRUE(QFile::exists(f.at(QStringLiteral("good.odp"))));
    EXPECT_FALSE(QFile::exists(f.at(QStringLiteral("bad.odp"))));
    EXPECT_EQ(f.lines
                  .filter(QStringLiteral("failed: ") + f.at(QStringLiteral("bad.pptx")) +
                          QStringLiteral(": "))
                  .size(),
              1);
    EXPECT_TRUE(f.lines.last().startsWith(QStringLiteral("1 converted, 0 up to date, 1 failed, ")));

    const QList<QStringList> usageErrors = {
        {QStringLiteral("--convert")},
        {QStringLiteral("--convert"), QStringLiteral("--out"), f.at(QStringLiteral("missing")),
         f.at(QStringLiteral("good.pptx"))},
        {QStringLiteral("--convert"), QStringLiteral("--jobs"), QStringLiteral("0"),
         f.at(QStringLiteral("good.pptx"))},
        {QStringLiteral("--convert"), QStringLiteral("--timeout"), QStringLiteral("soon"),
         f.at(QStringLiteral("good.pptx"))},
        {QStringLiteral("--convert"), QStringLiteral("--bogus"), f.at(QStringLiteral("good.pptx"))},
    };
    for (const QStringList& arguments : usageErrors) {
        EXPECT_EQ(f.run(arguments), 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(f.lines.value(0).startsWith(QStringLiteral("tallowmere: ")));
    }
}

TEST(Batch, AHungOfficeIsEndedAfterTheTimeLimitAndTheRestConvert)
{
    BatchFixture f;
    f.deck(QStringLiteral("a.pptx"), 1);
    f.deck(QStringLiteral("hang.pptx"), 1);
    f.deck(QStringLiteral("c.pptx"), 2);
    f.options.makeOffice = [](int seconds) {
        return std::unique_ptr<OfficeSuite>(
            std::make_unique<test::HangingOffice>(seconds, QStringLiteral("hang.pptx")));
    };
    EXPECT_EQ(
        f.run({QStringLiteral("--convert"), QStringLiteral("--jobs"), QStringLiteral("1"),
               QStringLiteral("--timeout"), QStringLiteral("5"), f.at(QStringLiteral("a.pptx")),
               f.at(QStringLiteral("hang.pptx")), f.at(QStringLiteral("c.pptx"))}),
        1);
    const QStringList failures = f.lines.filter(QStringLiteral("failed: "));
    ASSERT_EQ(failures.size(), 1) << f.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(failures[0].contains(QStringLiteral("hang.pptx: No answer from the office after 5 "
                                                    "seconds")))
        << failures[0].toStdString();
    f.expectPresentation(QStringLiteral("a.odp"), 1);
    f.expectPresentation(QStringLiteral("c.odp"), 2);
}

TEST(Batch, TwoJobsGiveTheSameResultsAsOne)
{
    BatchFixture f;
    for (int i = 1; i <= 5; ++i)
        f.deck(QStringLiteral("decks/deck%1.pptx").arg(i), i);
    QDir().mkpath(f.at(QStringLiteral("one")));
    QDir().mkpath(f.at(QStringLiteral("two")));
    EXPECT_EQ(f.run({QStringLiteral("--convert"), QStringLiteral("--jobs"), QStringLiteral("1"),
                     QStringLiteral("--out"), f.at(QStringLiteral("one")),
                     f.at(QStringLiteral("decks"))}),
              0);
    EXPECT_EQ(f.run({QStringLiteral("--convert"), QStringLiteral("--jobs"), QStringLiteral("2"),
                     QStringLiteral("--out"), f.at(QStringLiteral("two")),
                     f.at(QStringLiteral("decks"))}),
              0);
    EXPECT_EQ(f.odpFiles(QStringLiteral("one")), f.odpFiles(QStringLiteral("two")));
    EXPECT_EQ(f.odpFiles(QStringLiteral("two")).size(), 5);
    for (int i = 1; i <= 5; ++i)
        f.expectPresentation(QStringLiteral("two/deck%1.odp").arg(i), i);
}

TEST(Batch, OutputsThatWouldCollideAreNumbered)
{
    QStringList notes;
    const std::vector<BatchJob> jobs =
        assignOutputs({QStringLiteral("/a/x.pptx"), QStringLiteral("/b/x.ppt"),
                       QStringLiteral("/c/x.pptm"), QStringLiteral("/a/y.ppt")},
                      QStringLiteral("/out"), &notes);
    ASSERT_EQ(jobs.size(), 4u);
    EXPECT_EQ(jobs[0].output, QStringLiteral("/out/x.odp"));
    EXPECT_EQ(jobs[1].output, QStringLiteral("/out/x (2).odp"));
    EXPECT_EQ(jobs[2].output, QStringLiteral("/out/x (3).odp"));
    EXPECT_EQ(jobs[3].output, QStringLiteral("/out/y.odp"));
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[0], QStringLiteral("note: /a/x.pptx and /b/x.ppt would both be written to "
                                       "/out/x.odp; the second is written as /out/x (2).odp"));
    // Beside their sources nothing collides.
    notes.clear();
    const std::vector<BatchJob> beside =
        assignOutputs({QStringLiteral("/a/x.pptx"), QStringLiteral("/b/x.ppt")}, QString(), &notes);
    EXPECT_EQ(beside[1].output, QStringLiteral("/b/x.odp"));
    EXPECT_TRUE(notes.isEmpty());
}

TEST(Batch, ConsoleOrWindow)
{
    const auto args = [](std::initializer_list<const char*> list) {
        QStringList out{QStringLiteral("tallowmere")};
        for (const char* a : list)
            out << QString::fromLatin1(a);
        return out;
    };
    EXPECT_FALSE(wantsConsole(args({})));
    EXPECT_FALSE(wantsConsole(args({"/decks/a.pptx", "/decks"})));
    EXPECT_TRUE(wantsConsole(args({"--convert", "/decks"})));
    EXPECT_TRUE(wantsConsole(args({"--help"})));
    EXPECT_TRUE(wantsConsole(args({"--version"})));
}

TEST(Batch, InputRules)
{
    const auto parse = [](QStringList arguments) {
        arguments.prepend(QStringLiteral("tallowmere"));
        return parseBatchCommandLine(arguments);
    };
    const struct
    {
        QStringList arguments;
        const char* error; // empty: accepted
    } cases[] = {
        {{QStringLiteral("--convert"), QStringLiteral("--timeout"), QStringLiteral("86400"),
          QStringLiteral("x")},
         ""},
        {{QStringLiteral("--convert"), QStringLiteral("--timeout"), QStringLiteral("86401"),
          QStringLiteral("x")},
         "--timeout needs"},
        {{QStringLiteral("--convert"), QStringLiteral("--timeout"), QStringLiteral("2147484"),
          QStringLiteral("x")},
         "--timeout needs"},
        {{QStringLiteral("--convert"), QStringLiteral("--timeout"), QStringLiteral("0"),
          QStringLiteral("x")},
         "--timeout needs"},
        {{QStringLiteral("--convert"), QStringLiteral("--jobs"), QString::number(maxJobs()),
          QStringLiteral("x")},
         ""},
        {{QStringLiteral("--convert"), QStringLiteral("--jobs"), QString::number(maxJobs() + 1),
          QStringLiteral("x")},
         "--jobs needs"},
        {{QStringLiteral("--convert"), QStringLiteral("--jobs"), QStringLiteral("1000"),
          QStringLiteral("x")},
         "--jobs needs"},
        {{QStringLiteral("--convert"), QStringLiteral("--shard"), QStringLiteral("3/3"),
          QStringLiteral("x")},
         ""},
        {{QStringLiteral("--convert"), QStringLiteral("--shard"), QStringLiteral("4/3"),
          QStringLiteral("x")},
         "--shard needs"},
        {{QStringLiteral("--convert"), QStringLiteral("--shard"), QStringLiteral("0/3"),
          QStringLiteral("x")},
         "--shard needs"},
        {{QStringLiteral("--convert"), QStringLiteral("--shard"), QStringLiteral("2"),
          QStringLiteral("x")},
         "--shard needs"},
        {{QStringLiteral("--convert"), QStringLiteral("--null"), QStringLiteral("x")},
         "--null goes with --files-from"},
        {{QStringLiteral("--convert"), QStringLiteral("--out"), QStringLiteral("/etc/passwd"),
          QStringLiteral("x")},
         "the path given to --out is not a folder: /etc/passwd"},
        {{QStringLiteral("--convert"), QStringLiteral("--out"), QStringLiteral("/nonexistent"),
          QStringLiteral("x")},
         "the folder given to --out does not exist: /nonexistent"},
        {{QStringLiteral("--convert"), QStringLiteral("--files-from"), QStringLiteral("-")}, ""},
        {{QStringLiteral("--convert")}, "no files or folders"},
        {{QStringLiteral("--out"), QStringLiteral("/tmp"), QStringLiteral("x")},
         "options are only for --convert"},
    };
    for (const auto& c : cases) {
        const ParsedBatchCommandLine parsed = parse(c.arguments);
        const std::string shown = c.arguments.join(QLatin1Char(' ')).toStdString();
        if (*c.error == '\0') {
            EXPECT_TRUE(parsed.request.has_value())
                << shown << ": " << parsed.usageError.toStdString();
        } else {
            EXPECT_FALSE(parsed.request.has_value()) << shown;
            EXPECT_TRUE(parsed.usageError.startsWith(QString::fromLatin1(c.error)))
                << shown << ": " << parsed.usageError.toStdString();
        }
    }
}

TEST(Batch, UpToDateResultsAreSkippedStaleOnesReplacedAndEachFileConvertedOnce)
{
    BatchFixture f;
    f.deck(QStringLiteral("talks/a.pptx"), 1);
    f.deck(QStringLiteral("talks/b.ppt"), 2);
    QDir().mkpath(f.at(QStringLiteral("out")));
    const QStringList run = {QStringLiteral("--convert"), QStringLiteral("--out"),
                             f.at(QStringLiteral("out")), f.at(QStringLiteral("talks")),
                             f.at(QStringLiteral("talks/a.pptx"))};
    EXPECT_EQ(f.run(run), 0);
    EXPECT_TRUE(f.lines.last().startsWith(QStringLiteral("2 converted, 0 up to date, 0 failed")))
        << f.lines.join(QLatin1Char('\n')).toStdString();

    // A hand-edited result stays (it still records its source); a result whose source has
    // changed since (here: restored with an older time) is converted again.
    const QString edited = f.at(QStringLiteral("out/a.odp"));
    QList<std::pair<QByteArray, QByteArray>> parts = test::unzip(test::readFile(edited));
    for (auto& [name, content] : parts)
        if (name == "content.xml")
            content.replace("</office:document-content>",
                            "<!-- edited by hand --></office:document-content>");
    const QByteArray editedBytes = test::zipArchive(parts);
    ASSERT_NE(editedBytes, test::readFile(edited));
    test::writeFile(edited, editedBytes);
    QFile stale(f.at(QStringLiteral("talks/b.ppt")));
    ASSERT_TRUE(stale.open(QIODevice::ReadWrite));
    stale.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime);
    stale.close();
    const QDateTime editedTime = QFileInfo(edited).lastModified();
    EXPECT_EQ(f.run(run), 0);
    EXPECT_TRUE(f.lines.last().startsWith(QStringLiteral("1 converted, 1 up to date, 0 failed")))
        << f.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QFileInfo(edited).lastModified(), editedTime);
    EXPECT_EQ(test::readFile(edited), editedBytes);
    EXPECT_GT(QFileInfo(f.at(QStringLiteral("out/b.odp"))).lastModified(),
              QDateTime::currentDateTime().addSecs(-60));

    EXPECT_EQ(f.run(QStringList(run) << QStringLiteral("--force")), 0);
    EXPECT_TRUE(f.lines.last().startsWith(QStringLiteral("2 converted, 0 up to date, 0 failed")));
    EXPECT_EQ(f.odpFiles(QStringLiteral("out")),
              QStringList({QStringLiteral("a.odp"), QStringLiteral("b.odp")}));
}

TEST(Batch, ReportShardsAndListsFromAFile)
{
    BatchFixture f;
    QStringList sources;
    for (int i = 1; i <= 6; ++i) {
        const QString name =
            i == 3 ? QStringLiteral("new\nline.pptx") : QStringLiteral("deck%1.pptx").arg(i);
        f.deck(QStringLiteral("tree/") + name, i);
        sources.append(f.at(QStringLiteral("tree/") + name));
    }
    test::writeFile(f.at(QStringLiteral("tree/broken.pptx")), "not a deck");
    sources.append(f.at(QStringLiteral("tree/broken.pptx")));
    QByteArray list;
    for (const QString& source : sources)
        list += QFile::encodeName(source) + '\0';
    test::writeFile(f.at(QStringLiteral("list")), list);

    // Every share of 2 and of 3, one after the other, each into its own folder; then one
    // unsharded run: together they give exactly the same outputs under the same names.
    QMap<QString, int> converted; // output name -> times written
    for (const int shards : {2, 3}) {
        for (int k = 1; k <= shards; ++k) {
            const QString out = f.at(QStringLiteral("out-%1-%2").arg(shards).arg(k));
            QDir().mkpath(out);
            const QString report = out + QStringLiteral(".jsonl");
            f.run({QStringLiteral("--convert"), QStringLiteral("--null"),
                   QStringLiteral("--files-from"), f.at(QStringLiteral("list")),
                   QStringLiteral("--shard"), QStringLiteral("%1/%2").arg(k).arg(shards),
                   QStringLiteral("--out"), out, QStringLiteral("--report"), report});
            for (const QString& name : f.odpFiles(QFileInfo(out).fileName()))
                ++converted[QStringLiteral("%1:").arg(shards) + name];
        }
    }
    QDir().mkpath(f.at(QStringLiteral("whole")));
    EXPECT_EQ(f.run({QStringLiteral("--convert"), QStringLiteral("--null"),
                     QStringLiteral("--files-from"), f.at(QStringLiteral("list")),
                     QStringLiteral("--out"), f.at(QStringLiteral("whole")),
                     QStringLiteral("--report"), f.at(QStringLiteral("whole.jsonl"))}),
              1);
    const QStringList whole = f.odpFiles(QStringLiteral("whole"));
    EXPECT_EQ(whole.size(), 6);
    for (const int shards : {2, 3})
        for (const QString& name : whole)
            EXPECT_EQ(converted.value(QStringLiteral("%1:").arg(shards) + name), 1)
                << shards << " " << name.toStdString();
    EXPECT_EQ(converted.size(), 12);
    f.expectPresentation(QStringLiteral("whole/new\nline.odp"), 3);

    // The report: a line per source with its status and slides, then the summary.
    const QList<QByteArray> lines =
        test::readFile(f.at(QStringLiteral("whole.jsonl"))).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 8);
    QMap<QString, QJsonObject> bySource;
    for (const QByteArray& line : lines.mid(0, 7)) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        bySource.insert(object.value(QStringLiteral("source")).toString(), object);
    }
    const QJsonObject third = bySource.value(f.at(QStringLiteral("tree/new\nline.pptx")));
    EXPECT_EQ(third.value(QStringLiteral("status")).toString(), QStringLiteral("converted"));
    EXPECT_EQ(third.value(QStringLiteral("slides")).toInt(), 3);
    EXPECT_EQ(third.value(QStringLiteral("output")).toString(),
              f.at(QStringLiteral("whole/new\nline.odp")));
    const QJsonObject broken = bySource.value(f.at(QStringLiteral("tree/broken.pptx")));
    EXPECT_EQ(broken.value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
    EXPECT_EQ(broken.value(QStringLiteral("error")).toString(),
              QStringLiteral("Not a PowerPoint presentation: the file is plain text. Nothing was "
                             "written."));
    const QJsonObject summary = QJsonDocument::fromJson(lines.last()).object();
    EXPECT_TRUE(summary.value(QStringLiteral("summary")).toBool());
    EXPECT_EQ(summary.value(QStringLiteral("converted")).toInt(), 6);
    EXPECT_EQ(summary.value(QStringLiteral("failed")).toInt(), 1);
}

TEST(Batch, AnInterruptedRunStopsCleanlyAndTheNextOneFinishesTheRest)
{
    BatchFixture f;
    for (int i = 1; i <= 8; ++i)
        f.deck(QStringLiteral("decks/deck%1.pptx").arg(i), 60);
    QDir().mkpath(f.at(QStringLiteral("out")));
    const QStringList arguments = {QStringLiteral("--convert"),
                                   QStringLiteral("--jobs"),
                                   QStringLiteral("1"),
                                   QStringLiteral("--out"),
                                   f.at(QStringLiteral("out")),
                                   QStringLiteral("--report"),
                                   f.at(QStringLiteral("report.jsonl")),
                                   f.at(QStringLiteral("decks"))};
    QProcess program;
    program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/tallowmere"));
    program.setArguments(arguments);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start();
    ASSERT_TRUE(program.waitForStarted());
    QByteArray output;
    while (!output.contains("[1/8]") && program.waitForReadyRead(60000))
        output += program.readAll();
    // The office is held still, so that the stop comes with files left whatever the machine's
    // speed: the rest of the run cannot finish before the signal is taken.
    const auto pid = static_cast<pid_t>(program.processId());
    QList<pid_t> officeGroups;
    for (const pid_t office : test::childrenOf(pid))
        if (::getpgid(office) != ::getpgid(pid)) // never the program's own
            officeGroups.append(::getpgid(office));
    ASSERT_FALSE(officeGroups.isEmpty());
    for (const pid_t group : officeGroups)
        ::kill(-group, SIGSTOP);
    ::kill(pid, SIGINT);
    const bool ended = program.waitForFinished(60000);
    for (const pid_t group : officeGroups) // whatever the program left of them
        ::kill(-group, SIGKILL);
    ASSERT_TRUE(ended);
    output += program.readAll();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 130) << output.toStdString();
    EXPECT_TRUE(output.contains("not done (interrupted by SIGINT)")) << output.toStdString();
    // Only complete results, and nothing else, are in the output folder.
    const QStringList entries =
        QDir(f.at(QStringLiteral("out")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_FALSE(entries.isEmpty());
    EXPECT_LT(entries.size(), 8);
    for (const QString& name : entries)
        EXPECT_TRUE(name.endsWith(QLatin1String(".odp")) &&
                    isPresentationPackage(f.at(QStringLiteral("out/") + name)))
            << name.toStdString();
    const int finished = static_cast<int>(entries.size());

    EXPECT_EQ(f.run(arguments), 0);
    EXPECT_TRUE(f.lines.last().startsWith(
        QStringLiteral("%1 converted, %2 up to date, 0 failed").arg(8 - finished).arg(finished)))
        << f.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(f.odpFiles(QStringLiteral("out")).size(), 8);
}

TEST(Batch, WhatAFolderWalkLeavesOutIsReportedAndCounted)
{
    BatchFixture f;
    f.deck(QStringLiteral("tree/good.pptx"), 1);
    // A name that is not valid UTF-8, and a subfolder with a newline in its name.
    const QByteArray tree = QFile::encodeName(f.at(QStringLiteral("tree")));
    ::close(::open((tree + "/caf\xE9.pptx").constData(), O_CREAT | O_WRONLY, 0644));
    QDir().mkpath(f.at(QStringLiteral("tree/two\nlines")));
    EXPECT_EQ(f.run({QStringLiteral("--convert"), f.at(QStringLiteral("tree"))}), 1);
    const QStringList skipped = f.lines.filter(QStringLiteral("skipped: "));
    ASSERT_EQ(skipped.size(), 2) << f.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        skipped.filter(QStringLiteral("the name is not valid in the system's encoding")).size() ==
        1);
    EXPECT_TRUE(skipped.filter(QStringLiteral("the name holds a control character")).size() == 1);
    EXPECT_TRUE(
        f.lines.last().startsWith(QStringLiteral("1 converted, 0 up to date, 0 failed, 2 skipped")))
        << f.lines.last().toStdString();
    ::unlink((tree + "/caf\xE9.pptx").constData()); // a name the temporary folder cannot remove
}

TEST(Batch, AnOlderSourceOfTheSameNameGetsItsOwnResult)
{
    BatchFixture f;
    f.deck(QStringLiteral("b/deck.pptx"), 3);
    QDir().mkpath(f.at(QStringLiteral("out")));
    const QStringList intoOut = {QStringLiteral("--convert"), QStringLiteral("--out"),
                                 f.at(QStringLiteral("out"))};
    EXPECT_EQ(f.run(intoOut + QStringList{f.at(QStringLiteral("b/deck.pptx"))}), 0);
    f.deck(QStringLiteral("a/deck.pptx"), 1);
    QFile older(f.at(QStringLiteral("a/deck.pptx")));
    ASSERT_TRUE(older.open(QIODevice::ReadWrite));
    older.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime);
    older.close();

    EXPECT_EQ(f.run(intoOut + QStringList{f.at(QStringLiteral("a")), f.at(QStringLiteral("b"))}),
              0);
    EXPECT_TRUE(f.lines.last().startsWith(QStringLiteral("1 converted, 1 up to date, 0 failed")))
        << f.lines.join(QLatin1Char('\n')).toStdString();
    f.expectPresentation(QStringLiteral("out/deck.odp"), 3);
    f.expectPresentation(QStringLiteral("out/deck (2).odp"), 1);
}

TEST(Batch, ASecondSignalEndsTheProgramAtOnce)
{
    // A run stuck where the first signal cannot end it: its report is a pipe nobody reads.
    BatchFixture f;
    f.deck(QStringLiteral("decks/deck.pptx"), 1);
    const QString pipe = f.at(QStringLiteral("report.pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QProcess program;
    program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/tallowmere"));
    program.setArguments({QStringLiteral("--convert"), QStringLiteral("--report"), pipe,
                          f.at(QStringLiteral("decks"))});
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start();
    ASSERT_TRUE(program.waitForStarted());
    const auto pid = static_cast<pid_t>(program.processId());
    // Its signal watch is there once the interrupts are blocked for it to take them.
    const quint64 interrupts = test::signalBit(SIGTERM) | test::signalBit(SIGINT);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (test::signalSet(pid, "SigBlk") & interrupts) == interrupts; }, 30000));
    ::kill(pid, SIGTERM);
    // The watch has taken the first one, which asks the run to stop; stuck, it goes on.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (test::signalSet(pid, "ShdPnd") & test::signalBit(SIGTERM)) == 0; }, 30000));
    EXPECT_EQ(program.state(), QProcess::Running);
    ::kill(pid, SIGINT);
    ASSERT_TRUE(program.waitForFinished(5000));
    const QByteArray output = program.readAll();
    EXPECT_EQ(program.exitCode(), 130) << output.toStdString();
    EXPECT_TRUE(output.contains("ended at once by a second signal")) << output.toStdString();
    EXPECT_FALSE(QFile::exists(f.at(QStringLiteral("decks/deck.odp"))));
}

TEST(Batch, ATerminalShowsOneLiveLineAndAPipeThePlainLines)
{
    BatchFixture f;
    f.deck(QStringLiteral("decks/a.pptx"), 1);
    f.deck(QStringLiteral("decks/b.pptx"), 1);
    f.junk(QStringLiteral("decks/c.pptx"));
    // The program's standard error on a pseudo-terminal, then on a pipe.
    const auto runOn = [&](bool terminal) {
        int master = -1;
        int slave = -1;
        if (terminal) {
            EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        }
        QProcess program;
        program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/tallowmere"));
        program.setArguments({QStringLiteral("--convert"), QStringLiteral("--force"),
                              QStringLiteral("--jobs"), QStringLiteral("1"),
                              f.at(QStringLiteral("decks"))});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TERM"), QStringLiteral("xterm"));
        program.setProcessEnvironment(environment);
        if (terminal)
            program.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
        program.start();
        EXPECT_TRUE(program.waitForStarted());
        QByteArray output;
        if (terminal) {
            ::close(slave);
            char buffer[4096];
            for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
                output.append(buffer, n); // until the program has closed the terminal
            ::close(master);
        }
        EXPECT_TRUE(program.waitForFinished(120000));
        return terminal ? output : program.readAllStandardError();
    };
    const QByteArray live = runOn(true);
    EXPECT_TRUE(live.contains("\r\033[K[0/3] 0 converted")) << live.toStdString();
    EXPECT_TRUE(live.contains("[3/3] 2 converted, 0 up to date, 1 failed")) << live.toStdString();
    // A failure stands on a line of its own above the live line; conversions do not.
    EXPECT_TRUE(live.contains("failed: " + QFile::encodeName(f.at(QStringLiteral("decks/c.pptx")))))
        << live.toStdString();
    EXPECT_FALSE(live.contains(" -> ")) << live.toStdString();
    EXPECT_TRUE(live.contains("\r\033[K2 converted, 0 up to date, 1 failed")) << live.toStdString();

    const QByteArray plain = runOn(false);
    EXPECT_FALSE(plain.contains('\r') || plain.contains('\033')) << plain.toStdString();
    EXPECT_EQ(plain.count(" -> "), 2) << plain.toStdString();
    EXPECT_TRUE(plain.contains("[3/3] ")) << plain.toStdString();
}
