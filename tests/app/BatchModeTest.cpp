// Batch conversions through the real LibreOffice, on decks the tests make themselves.
#include "BatchConverter.h"
#include "BatchMode.h"
#include "BatchSources.h"
#include "HangingOffice.h"
#include "OfficeDecks.h"
#include "SharedOffice.h"
#include "UnoOffice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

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
    BatchOptions options{{}, [this](const QString& line) { lines.append(line); }};

    QString at(const QString& relative) const { return dir.filePath(relative); }
    void deck(const QString& relative, int slides)
    {
        QDir().mkpath(QFileInfo(at(relative)).path());
        test::makeDeck(deckMaker(), at(relative),
                       QString::fromLatin1(relative.endsWith(QLatin1String(".ppt")) ? test::PptFilter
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
        EXPECT_EQ(test::packageMimetype(file), QByteArray("application/vnd.oasis.opendocument.presentation"));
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

    EXPECT_EQ(f.run({QStringLiteral("--convert"), QStringLiteral("--jobs"), QStringLiteral("1"),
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
    EXPECT_EQ(f.run({QStringLiteral("--convert"), f.at(QStringLiteral("bad.pptx")), f.at(QStringLiteral("good.pptx"))}), 1);
    EXPECT_TRUE(QFile::exists(f.at(QStringLiteral("good.odp"))));
    EXPECT_FALSE(QFile::exists(f.at(QStringLiteral("bad.odp"))));
    EXPECT_EQ(f.lines.filter(QStringLiteral("failed: ") + f.at(QStringLiteral("bad.pptx")) + QStringLiteral(": ")).size(), 1);
    EXPECT_TRUE(f.lines.last().startsWith(QStringLiteral("1 converted, 0 up to date, 1 failed, ")));

    const QList<QStringList> usageErrors = {
        {QStringLiteral("--convert")},
        {QStringLiteral("--convert"), QStringLiteral("--out"), f.at(QStringLiteral("missing")), f.at(QStringLiteral("good.pptx"))},
        {QStringLiteral("--convert"), QStringLiteral("--jobs"), QStringLiteral("0"), f.at(QStringLiteral("good.pptx"))},
        {QStringLiteral("--convert"), QStringLiteral("--timeout"), QStringLiteral("soon"), f.at(QStringLiteral("good.pptx"))},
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
    EXPECT_EQ(f.run({QStringLiteral("--convert"), QStringLiteral("--jobs"), QStringLiteral("1"),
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
                     QStringLiteral("--out"), f.at(QStringLiteral("one")), f.at(QStringLiteral("decks"))}),
              0);
    EXPECT_EQ(f.run({QStringLiteral("--convert"), QStringLiteral("--jobs"), QStringLiteral("2"),
                     QStringLiteral("--out"), f.at(QStringLiteral("two")), f.at(QStringLiteral("decks"))}),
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
        assignOutputs({QStringLiteral("/a/x.pptx"), QStringLiteral("/b/x.ppt"), QStringLiteral("/c/x.pptm"),
                       QStringLiteral("/a/y.ppt")},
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
