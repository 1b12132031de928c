/*
 * Drives a conversion run by clicking PushButton2_Click on a ConversionRun wired to a fake host, a
 * fake office and scripted dialogs, so neither a window nor a real office takes part. A test sets
 * the rows, the output choice and the faults first, then clicks, and reads what happened from the
 * fakes' recordings: the office calls, the message boxes and the progress values. Failures are
 * told apart by the line number each error box carries. One test calls outputPath directly
 * instead.
 */
#include "ConversionRun.h"

#include "ErrorTrap.h"
#include "FakeOffice.h"
#include "OfficeSuite.h"
#include "OutputPath.h"
#include "RunHost.h"
#include "ScriptedSeams.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

// Answers the run's questions from plain fields and records what the run sets, in order, so a test
// can compare whole sequences and not just the final state.
class FakeHost : public RunHost
{
public:
    QStringList rows;
    bool option1 = false;
    QString folder;
    // Runs in the middle of a conversion, at each yield; this is how a test plays a user who
    // clicks or adds rows meanwhile.
    std::function<void()> onYield;

    QList<double> progressValues;
    QStringList progressTexts;
    QList<bool> pointerBusy;

    int rowCount() override { return static_cast<int>(rows.size()); }
    // Rows are numbered from 1 here while the list counts from 0: index 1 gives rows.at(0), and
    // index 0 would be out of range.
    QString rowText(int index) override { return rows.at(index - 1); }
    bool option1Selected() override { return option1; }
    // Always the opposite of the first option, so exactly one is selected; by default that is
    // storing beside the source.
    bool option2Selected() override { return !option1; }
    QString outputFolderText() override { return folder; }
    void setProgressValue(double percent) override { progressValues.append(percent); }
    void setProgressText(const QString& text) override { progressTexts.append(text); }
    void setBusyPointer(bool busy) override { pointerBusy.append(busy); }
    bool yieldToEvents() override
    {
        if (onYield)
            onYield();
        return true;
    }
};

struct RunFixture
{
    FakeHost host;
    test::FakeOffice office;
    test::ScriptedDialogs dialogs;
    // Must stay below the three fakes: members are constructed in the order of declaration, and
    // the run is built from them.
    ConversionRun run{host, office, dialogs};

    QStringList reports() const
    {
        QStringList lines;
        for (const MessageBoxRequest& box : dialogs.shownMessages)
            if (box.caption == QLatin1String("Application Error"))
                lines.append(
                    box.text.section(QStringLiteral("\r\n"), 1).section(QLatin1Char('\r'), 0, 0));
        return lines;
    }
    QStringList stores() const { return office.calls.filter(QStringLiteral("store ")); }
};

// The number is part of the message, not a position in these tests. As the cases below show, 130
// is making the service manager, 132 the desktop, 134 the load, 138 the store and 140 the close.
QString report(int line)
{
    return QStringLiteral("in Corvisk2021/08/31.Form1.PushButton2_Click at line ") +
           QString::number(line);
}

} // namespace

TEST(ConversionRun, SixCallsPerFileWithTheirArguments)
{
    RunFixture f;
    f.host.rows = {QStringLiteral("/talks/q3 #1.pptx")};
    f.run.PushButton2_Click();
    // The space and the # must arrive encoded as %20 and %23; a bare # would start a fragment and
    // cut the file name short in the URL.
    EXPECT_EQ(
        f.office.calls,
        QStringList({QStringLiteral("createServiceManager"),
                     QStringLiteral("createInstance com.sun.star.frame.Desktop"),
                     QStringLiteral("load file:///talks/q3%20%231.pptx _blank 0 [Hidden=true]"),
                     QStringLiteral("store file:///talks/q3%20%231.odp []"),
                     QStringLiteral("close false")}));
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList{QStringLiteral("Done.")});
    EXPECT_EQ(f.dialogs.shownMessages[0].caption, QStringLiteral("Tallowmere"));
    EXPECT_FALSE(f.run.isConverting());
}

TEST(ConversionRun, ProgressTextPointerAndReset)
{
    RunFixture f;
    f.host.rows = {QStringLiteral("/a/1.ppt"), QStringLiteral("/a/2.ppt"),
                   QStringLiteral("/a/3.ppt"), QStringLiteral("/a/4.ppt")};
    f.run.PushButton2_Click();
    // With four rows each file adds 25, counted when its turn comes; the closing 0 and the text
    // "Progress Bar" put the display back.
    EXPECT_EQ(f.host.progressValues, QList<double>({25, 50, 75, 100, 0}));
    EXPECT_EQ(f.host.progressTexts,
              QStringList({QStringLiteral("Processing: 1.ppt"), QStringLiteral("Processing: 2.ppt"),
                           QStringLiteral("Processing: 3.ppt"), QStringLiteral("Processing: 4.ppt"),
                           QStringLiteral("Progress Bar")}));
    EXPECT_TRUE(f.host.pointerBusy.first());
    EXPECT_FALSE(f.host.pointerBusy.last());
    EXPECT_EQ(f.stores().size(), 4);
}

TEST(ConversionRun, RefusesAnEmptyListOrAMissingFolder)
{
    RunFixture f;
    f.run.PushButton2_Click();
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList{QStringLiteral("No files added.")});

    f.dialogs.shownMessages.clear();
    f.host.rows = {QStringLiteral("/a/1.ppt")};
    f.host.option1 = true;
    f.host.folder = QStringLiteral("/no/such/folder");
    f.run.PushButton2_Click();
    EXPECT_EQ(f.dialogs.messageTexts(),
              QStringList{QStringLiteral("Folder does not exist. Please select another folder.")});
    EXPECT_TRUE(f.office.calls.isEmpty());
    // A refusal must clear the running state too, or the next click below would be ignored as a
    // second one.
    EXPECT_FALSE(f.run.isConverting());

    // Beside the source, the folder text is not looked at.
    f.dialogs.shownMessages.clear();
    f.host.option1 = false;
    f.run.PushButton2_Click();
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList{QStringLiteral("Done.")});
}

TEST(ConversionRun, OutputNames)
{
    const struct
    {
        const char* source;
        bool intoFolder;
        const char* folder;
        const char* output;
    } cases[] = {
        {"/t/q3.pptx", false, "", "/t/q3.odp"},      {"/t/a.b.ppt", false, "", "/t/a.b.odp"},
        {"/t/.ppt", false, "", "/t/.ppt.odp"},       {"/t/q3.pptx", true, "/out/", "/out/q3.odp"},
        {"/t/q3.pptx", true, "/out", "/out/q3.odp"}, {"/t/sub/q3.pptx", true, "/", "/q3.odp"},
    };
    // Only the last suffix is replaced (a.b.ppt gives a.b.odp), a name that is nothing but a
    // suffix keeps it (.ppt gives .ppt.odp), and a folder joins with exactly one slash, even when
    // it is the root.
    for (const auto& c : cases)
        EXPECT_EQ(outputPath(QString::fromUtf8(c.source), c.intoFolder,
                                            QString::fromUtf8(c.folder)),
                  QString::fromUtf8(c.output))
            << c.source;
}

TEST(ConversionRun, AFileTheOfficeCannotOpenIsReportedAndTheRunGoesOn)
{
    RunFixture f;
    f.host.rows = {QStringLiteral("/a/bad.ppt"), QStringLiteral("/a/empty.ppt"),
                   QStringLiteral("/a/good.ppt")};
    f.office.loadThrows = {QStringLiteral("file:///a/bad.ppt")};
    f.office.loadReturnsNothing = {QStringLiteral("file:///a/empty.ppt")};
    f.run.PushButton2_Click();

    // A failed step does not skip the later steps of its file: without a document, store and close
    // fail as well. The empty file lacks 134 because its load returned nothing without throwing.
    EXPECT_EQ(f.reports(), QStringList({report(134), report(138), report(140), // bad: load threw
                                        report(138), report(140)}));           // empty: no document
    EXPECT_EQ(f.stores(), QStringList{QStringLiteral("store file:///a/good.odp []")});
    EXPECT_TRUE(
        f.dialogs.shownMessages.first().text.startsWith(QStringLiteral("Fake load failure\r\n")));
    EXPECT_TRUE(f.dialogs.shownMessages[1].text.startsWith(
        QStringLiteral("Object variable or With block variable not set\r\n")));
    EXPECT_EQ(f.dialogs.messageTexts().last(), QStringLiteral("Done."));
}

TEST(ConversionRun, FailedStoreStillClosesAndAFailedOfficeStepReusesTheLastObject)
{
    RunFixture f;
    f.host.rows = {QStringLiteral("/a/1.ppt"), QStringLiteral("/a/2.ppt")};
    f.office.storeThrows = {QStringLiteral("file:///a/1.odp")};
    int loads = 0;
    // The first file already has its manager and desktop when its load begins, so the fault
    // strikes only the second file, at 130 and 132. The 138 before them is the first file's failed
    // store.
    f.office.onLoad = [&] {
        if (++loads == 1) // from the second file on, neither manager nor desktop can be made
            f.office.unreachable = f.office.noDesktop = true;
    };
    f.run.PushButton2_Click();
    EXPECT_EQ(f.reports(), QStringList({report(138), report(130), report(132)}));
    EXPECT_EQ(f.office.calls.filter(QStringLiteral("close")).size(), 2);
    EXPECT_EQ(f.stores().size(), 2); // the second file went through the first file's desktop
}

TEST(ConversionRun, FirstFileWithoutOfficeReportsEveryStep)
{
    RunFixture f;
    f.host.rows = {QStringLiteral("/a/1.ppt")};
    // Nothing can be made and there is no earlier object to fall back on, so all five steps
    // report, and the run still ends with "Done."
    f.office.unreachable = true;
    f.run.PushButton2_Click();
    EXPECT_EQ(f.reports(),
              QStringList({report(130), report(132), report(134), report(138), report(140)}));
    EXPECT_EQ(f.dialogs.messageTexts().last(), QStringLiteral("Done."));
}

TEST(ConversionRun, ASecondClickDuringARunIsIgnoredAndNewRowsWait)
{
    RunFixture f;
    f.host.rows = {QStringLiteral("/a/1.ppt"), QStringLiteral("/a/2.ppt")};
    // The nested click must return without a message or a run of its own; otherwise there would be
    // more stores and a second "Done."
    f.host.onYield = [&] {
        f.run.PushButton2_Click();
        if (f.host.rows.size() < 4)
            f.host.rows.append(QStringLiteral("/a/added.ppt"));
    };
    f.run.PushButton2_Click();
    EXPECT_EQ(f.stores().size(), 2);
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList{QStringLiteral("Done.")});
    // The files to convert are fixed at the start, but the percentage uses the current row count:
    // 1 of 2 is 50, then one row is added and 2 of 3 follows. The doubles are compared exactly, so
    // the expected value divides before it multiplies.
    EXPECT_EQ(f.host.progressValues,
              QList<double>({50, 2.0 / 3 * 100, 0})); // rows added meanwhile count
}

TEST(ConversionRun, NeverStoresOverItsOwnSource)
{
    QTemporaryDir dir;
    // The source already ends in .odp, so the output beside it would have the very same path.
    const QString source = dir.filePath(QStringLiteral("deck.odp"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("original");
    file.close();

    RunFixture f;
    f.host.rows = {source};
    f.run.PushButton2_Click();
    // The refusal shows up as an error at the store step, before the office is asked to store, and
    // the loaded document is still closed.
    EXPECT_EQ(f.reports(), QStringList{report(138)});
    EXPECT_TRUE(f.stores().isEmpty());
    EXPECT_EQ(f.office.calls.filter(QStringLiteral("close")).size(), 1);
}
