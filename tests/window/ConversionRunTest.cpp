/*
 * Drives ConversionRun without a window or a real office: a scripted host supplies the rows and
 * settings, scripted dialogs answer the boxes, and a fake office records the calls it gets. The
 * run works on other threads, so a test starts it, turns the event loop until isConverting() is
 * false, and then compares what the host, the dialogs, the office and a temporary folder hold.
 * Most tests share one fixture for this. The later ones build their own, to control how slowly
 * offices end, to count them, or to answer real message boxes from the keyboard.
 */
#include "ConversionRun.h"

#include "ErrorTrap.h"
#include "FakeOffice.h"
#include "OfficeSuite.h"
#include "OutputPath.h"
#include "PackageFiles.h"
#include "PlatformSeams.h"
#include "PresentationPackage.h"
#include "RunHost.h"
#include "ScriptedSeams.h"
#include "SourceRecord.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMap>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace tallowmere;

namespace {

// Stands in for the window. Settings are plain fields the test sets before a run. Progress,
// pointer and running calls are appended, so a test can check their whole order, while row states
// and results keep just the latest value of a row.
class FakeHost : public RunHost
{
public:
    QStringList rows;
    bool option1 = false;
    QString folder;

    QList<double> progressValues;
    QStringList progressTexts;
    QList<bool> pointerBusy;

    int rowCount() override { return static_cast<int>(rows.size()); }
    // Rows are numbered from 1 towards the run and from 0 in the list: row 1 is rows[0]. The state
    // and result maps use the run's numbers, so states.value(1) belongs to rows[0].
    QString rowText(int index) override { return rows.at(index - 1); }
    bool resultsIntoFolderSelected() override { return option1; }
    bool resultsBesideSourceSelected() override { return !option1; }
    QString outputFolderText() override { return folder; }
    void setProgressValue(double percent) override { progressValues.append(percent); }
    // The counts and names of the caption; its times apart, since they move on.
    void setProgressText(const QString& text, const QString& names, const QString& times) override
    {
        // Joined so that a test compares one caption, such as "Processing 1 of 4: 1.ppt". The
        // times are kept at the same index in a list of their own, because their text depends on
        // how fast the machine is.
        progressTexts.append(text + names);
        progressTimes.append(times);
    }
    QStringList progressTimes;
    void setBusyPointer(bool busy) override { pointerBusy.append(busy); }
    void setRunning(bool running) override { runningStates.append(running); }
    void setRowState(int index, FileList::RowState state, const QString&,
                     const QString& result) override
    {
        states[index] = state;
        results[index] = result;
    }
    FileList::RowState rowState(int index) override
    {
        // value() gives None for a row that has had no state yet and, unlike operator[], adds no
        // entry to the map.
        return states.value(index, FileList::RowState::None);
    }
    QMap<int, QString> results;
    QMap<int, FileList::RowState> states;
    QList<bool> runningStates;
};

// The usual set for one test. The run comes last on purpose: it holds references to the host and
// the dialogs and its offices forward to the fake, so it must be built after them and destroyed
// before them.
struct RunFixture
{
    QTemporaryDir dir;
    FakeHost host;
    test::FakeOffice office;
    test::ScriptedDialogs dialogs;
    // The factory gives out a new wrapper at each call, but all of them forward to the one fake.
    // Scripted failures therefore apply to whichever office gets the file, and the recorded calls
    // are still there after the wrappers are gone.
    ConversionRun run{host, dialogs, [this] {
                          return std::unique_ptr<OfficeSuite>(
                              std::make_unique<test::ForwardingOffice>(office));
                      }};

    // Clicks "Start Converting" and waits for the run to end.
    void convert()
    {
        // A refused start leaves isConverting() false, so the wait below then ends at once. The
        // ASSERT leaves this helper alone: the calling test goes on after a timeout, with the
        // failure recorded.
        run.startConverting();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !run.isConverting(); }, 30000));
    }

    // A source file with some content, listed in the host's rows when asked.
    QString source(const QString& name, const QByteArray& content = test::fakeDeck())
    {
        // Writes the file and returns its path, no more; the caller puts the path into host.rows.
        // Any subfolder in the name is made by the tests beforehand.
        const QString path = dir.filePath(name);
        test::writeFile(path, content);
        return path;
    }
    QString url(const QString& name) const
    {
        // The spelling under which the office is given a file, so the fake's scripted URLs and the
        // expected calls must use it too. "q3 #1.pptx" ends as "q3%20%231.pptx"; left bare, the #
        // would start a fragment.
        return QUrl::fromLocalFile(dir.filePath(name)).toString(QUrl::FullyEncoded);
    }
    QStringList reports() const
    {
        QStringList lines;
        for (const MessageBoxRequest& box : dialogs.shownMessages)
            if (box.caption == QLatin1String("Application Error"))
                lines.append(
                    box.text.section(QStringLiteral("\r\n"), 1).section(QLatin1Char('\r'), 0, 0));
        return lines;
    }
    // The first line of each failure box: the file's name and the cause. Its entries run parallel
    // to those of reports().
    QStringList descriptions() const
    {
        QStringList texts;
        for (const MessageBoxRequest& box : dialogs.shownMessages)
            if (box.caption == QLatin1String("Application Error"))
                texts.append(box.text.section(QStringLiteral("\r\n"), 0, 0));
        return texts;
    }
    QStringList stores() const { return office.calls.filter(QStringLiteral("store ")); }
    // Nothing but the sources and complete results: no staging folder, no lock, no temporary.
    QStringList entries() const
    {
        // Hidden entries are listed as well, so that a leftover whose name starts with a dot would
        // show up in the comparison.
        QStringList names =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Sorts by plain character order, so expected lists can be written down the same for any
        // locale: "1.odp" comes before "1.ppt".
        names.sort();
        return names;
    }
};

// The expected location line of a failure box. The number tells the steps apart: these tests
// expect 130 for an unreachable office, 132 for a missing desktop, 134 for a source that is
// refused or can't be loaded, and 138 for a result that can't be stored or is incomplete.
QString report(int line)
{
    return QStringLiteral("in Corvisk2021/08/31.Form1.PushButton2_Click at line ") +
           QString::number(line);
}

// What a store is given while the preview is left on. With setPreview(false) the list ends in
// ",NoThumbnail=true]" instead.
const QString StoreArguments = QStringLiteral("[FilterName=impress8,Overwrite=true]");

} // namespace

// Pins the exact calls and their order for one file, since the arguments decide that the deck
// opens hidden and read-only and is written in the right format. The name has a space and a # to
// bring out any mistake in the encoding.
TEST(ConversionRun, CallsPerFileWithTheirArguments)
{
    RunFixture f;
    f.host.rows = {f.source(QStringLiteral("q3 #1.pptx"))};
    f.convert();
    // The first createServiceManager is the office's own start, the second belongs to the file.
    // The store goes to a staged name in the result's folder, not to the result itself. url()
    // would encode the angle brackets of that placeholder, so they are put back for the
    // comparison.
    EXPECT_EQ(
        f.office.calls,
        QStringList({QStringLiteral("createServiceManager"), QStringLiteral("createServiceManager"),
                     QStringLiteral("createInstance com.sun.star.frame.Desktop"),
                     QStringLiteral("load ") + f.url(QStringLiteral("q3 #1.pptx")) +
                         QStringLiteral(" _blank 0 [Hidden=true,ReadOnly=true,"
                                        "MacroExecutionMode=0,UpdateDocMode=0]"),
                     QStringLiteral("store ") +
                         f.url(QStringLiteral("<staged>"))
                             .replace(QStringLiteral("%3Cstaged%3E"), QStringLiteral("<staged>")) +
                         QLatin1Char(' ') + StoreArguments,
                     QStringLiteral("close false")}));
    EXPECT_EQ(f.entries(),
              QStringList({QStringLiteral("q3 #1.odp"), QStringLiteral("q3 #1.pptx")}));
    // The name alone would not show that the staged file was moved into place whole, so the
    // package itself is looked at.
    EXPECT_TRUE(isPresentationPackage(f.dir.filePath(QStringLiteral("q3 #1.odp"))));
    EXPECT_EQ(f.dialogs.messageTexts(),
              QStringList{QStringLiteral("Done. 1 converted, 0 failed.")});
    EXPECT_EQ(f.dialogs.shownMessages[0].caption, QStringLiteral("Tallowmere"));
    EXPECT_FALSE(f.run.isConverting());

    // Forgets the first run, so that stores() below counts the second run's store alone.
    f.office.calls.clear();
    f.run.setPreview(false);
    f.run.setConvertUpToDate(true); // the same deck again, whose result is up to date
    f.convert();
    // An ASSERT, because the next line reads the first element.
    ASSERT_EQ(f.stores().size(), 1);
    EXPECT_TRUE(f.stores()[0].endsWith(QStringLiteral(",NoThumbnail=true]")));
}

// Four files through one office, one after the other, so the order of captions and values is
// fixed.
TEST(ConversionRun, ProgressTextPointerAndReset)
{
    RunFixture f;
    for (int i = 1; i <= 4; ++i)
        f.host.rows.append(f.source(QStringLiteral("%1.ppt").arg(i)));
    f.convert();
    // The start gives 0, then each file that ends gives its share: 1 of 4 is 25, 2 of 4 is 50, up
    // to 100.
    EXPECT_EQ(f.host.progressValues, QList<double>({0, 25, 50, 75, 100}));
    // A file may be named again as the next is handed out while it still counts as in progress.
    QStringList texts;
    // Leaves out a caption only when it equals the one just before it. One that came back after a
    // different caption would still be kept and fail the comparison.
    for (const QString& text : std::as_const(f.host.progressTexts))
        if (texts.isEmpty() || texts.last() != text)
            texts.append(text);
    EXPECT_EQ(texts, QStringList({QStringLiteral("Processing 1 of 4: 1.ppt"),
                                  QStringLiteral("Processing 2 of 4: 2.ppt"),
                                  QStringLiteral("Processing 3 of 4: 3.ppt"),
                                  QStringLiteral("Processing 4 of 4: 4.ppt"),
                                  QStringLiteral("4 converted, 0 failed")}));
    // Beside the count, the time so far; once a file has ended, the rate and the time to go.
    EXPECT_TRUE(f.host.progressTimes.first().startsWith(QStringLiteral(" (0:0")));
    EXPECT_TRUE(f.host.progressTimes.first().endsWith(QStringLiteral(" elapsed)")));
    // The last entry goes with the outcome caption, so the one before it is read: by then files
    // have ended and a rate can be worked out.
    EXPECT_TRUE(f.host.progressTimes[f.host.progressTimes.size() - 2].contains(
        QStringLiteral(" files/min, ")));
    // The pointer's first and last states are what matters to the user: busy from the start, and
    // given back at the end.
    EXPECT_TRUE(f.host.pointerBusy.first());
    EXPECT_FALSE(f.host.pointerBusy.last());
    EXPECT_EQ(f.stores().size(), 4);
}

// A run that can't begin says why in one box and leaves no run going. Three attempts on one
// fixture: no rows, then a missing folder, then the same missing folder while results go beside
// the source.
TEST(ConversionRun, RefusesAnEmptyListOrAMissingFolder)
{
    RunFixture f;
    f.convert();
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList{QStringLiteral("No files added.")});

    // messageTexts() is compared as a whole, so the earlier box has to go first.
    f.dialogs.shownMessages.clear();
    f.host.rows = {f.source(QStringLiteral("1.ppt"))};
    f.host.option1 = true;
    f.host.folder = QStringLiteral("/no/such/folder");
    f.convert();
    EXPECT_EQ(f.dialogs.messageTexts(),
              QStringList{QStringLiteral("Folder does not exist. Please select another folder.\n\n"
                                         "/no/such/folder")});
    // Covers both refusals above, as the calls were not cleared between them: neither got as far
    // as starting an office. It has to stand before the third attempt, which does convert.
    EXPECT_TRUE(f.office.calls.isEmpty());
    EXPECT_FALSE(f.run.isConverting());

    // Beside the source, the folder text is not looked at.
    f.dialogs.shownMessages.clear();
    // The folder text still names the missing folder. Only the choice of where results go has
    // changed, and that is enough for the run to start.
    f.host.option1 = false;
    f.convert();
    EXPECT_EQ(f.dialogs.messageTexts(),
              QStringList{QStringLiteral("Done. 1 converted, 0 failed.")});
}

// Just the last suffix is replaced, so "a.b.ppt" gives "a.b.odp". A name that is nothing but a
// suffix is kept whole: ".ppt" gives ".ppt.odp". The folder may end in a slash or not, and the
// root gives "/q3.odp" without a doubled slash.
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
    for (const auto& c : cases)
        EXPECT_EQ(
            outputPath(QString::fromUtf8(c.source), c.intoFolder, QString::fromUtf8(c.folder)),
            QString::fromUtf8(c.output))
            << c.source;
}

// Six ways to fail, with a good file listed last: its conversion shows that none of the failures
// ended the run.
TEST(ConversionRun, EachFailedFileIsReportedOnceAtItsStepAndTheRunGoesOn)
{
    RunFixture f;
    f.host.rows = {f.source(QStringLiteral("bad.ppt")),
                   f.source(QStringLiteral("nothing.ppt")),
                   f.dir.filePath(QStringLiteral("missing.ppt")),
                   f.source(QStringLiteral("empty.pptx"), QByteArray()),
                   f.source(QStringLiteral("locked.pptx"),
                            test::compoundFile({QStringLiteral("EncryptedPackage")})),
                   f.source(QStringLiteral("picture.png")),
                   f.source(QStringLiteral("good.ppt"))};
    // The scripts are set by URL, so each hits its one file. The missing, empty and locked decks
    // need no script: their state on disk is what fails them.
    f.office.loadThrows = {f.url(QStringLiteral("bad.ppt"))};
    f.office.loadReturnsNothing = {f.url(QStringLiteral("nothing.ppt"))};
    f.office.notPresentations = {f.url(QStringLiteral("picture.png"))};
    f.convert();

    // Exactly six entries, all at the step of reading the source, whether the office failed on the
    // file or the file was refused before it was loaded.
    EXPECT_EQ(f.reports(), QStringList(6, report(134)));
    const QStringList texts = f.descriptions();
    // An ASSERT, since the six texts are read by index below.
    ASSERT_EQ(texts.size(), 6);
    // Each names its file before the cause.
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("bad.ppt: The office could not read the file")))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral("(Fake load failure)")));
    EXPECT_TRUE(
        texts[1].startsWith(QStringLiteral("nothing.ppt: The office could not read the file")));
    // This path was listed without a file being written for it.
    EXPECT_EQ(texts[2], QStringLiteral("missing.ppt: File not found."));
    EXPECT_EQ(texts[3], QStringLiteral("empty.pptx: The file is empty."));
    EXPECT_TRUE(
        texts[4].startsWith(QStringLiteral("locked.pptx: The presentation is password-protected")));
    EXPECT_EQ(texts[5], QStringLiteral("picture.png: Not a presentation: the office opened it as a "
                                       "drawing or an image. Nothing was written."));
    // The list shows where every row stands.
    for (int row = 1; row <= 6; ++row)
        EXPECT_EQ(f.host.states.value(row), FileList::RowState::Failed) << row;
    EXPECT_EQ(f.host.states.value(7), FileList::RowState::Converted);
    EXPECT_EQ(f.stores().size(), 1);
    // Only the good file has a result; the documents that opened were all closed.
    EXPECT_EQ(f.entries().filter(QStringLiteral(".odp")), QStringList{QStringLiteral("good.odp")});
    // Two closes: picture.png, which opened and was then refused, and good.ppt. The load of
    // bad.ppt threw and nothing.ppt gave no document, so neither left anything to close.
    EXPECT_EQ(f.office.calls.filter(QStringLiteral("close")).size(), 2);
    EXPECT_EQ(f.dialogs.messageTexts().last(), QStringLiteral("Done. 1 converted, 6 failed."));
}

// A result from an earlier run must outlive a later run that fails. Both ways are tried on the
// same two decks: a store that throws, and one that seems to succeed but writes something that is
// no presentation.
TEST(ConversionRun, AFailedOrIncompleteStoreKeepsTheEarlierResult)
{
    RunFixture f;
    f.host.rows = {f.source(QStringLiteral("1.ppt")), f.source(QStringLiteral("2.ppt"))};
    const QByteArray earlier = test::presentationPackage();
    test::writeFile(f.dir.filePath(QStringLiteral("1.odp")), earlier);
    test::writeFile(f.dir.filePath(QStringLiteral("2.odp")), earlier);
    // The staged name is a placeholder that both decks share, so a single entry makes the store of
    // either one fail.
    const QString staged = f.url(QStringLiteral("<staged>"))
                               .replace(QStringLiteral("%3Cstaged%3E"), QStringLiteral("<staged>"));
    f.office.storeThrows = {staged};
    f.convert();
    f.office.storeThrows.clear();
    f.office.storeWritesJunk = {staged};
    f.convert();

    // Two files in each of two runs. The messages are not cleared in between, so entries 0 and 1
    // come from the throwing store, and 2 and 3 from the incomplete one.
    EXPECT_EQ(f.reports(), QStringList(4, report(138)));
    EXPECT_TRUE(f.descriptions()[0].startsWith(
        QStringLiteral("1.ppt: The office could not store the result (Fake store failure)")));
    EXPECT_EQ(f.descriptions()[2],
              QStringLiteral("1.ppt: The office did not produce a complete presentation. Nothing "
                             "was changed."));
    // All four documents had been opened, and a failed store must not leave one open in the
    // office.
    EXPECT_EQ(f.office.calls.filter(QStringLiteral("close")).size(), 4);
    EXPECT_EQ(test::readFile(f.dir.filePath(QStringLiteral("1.odp"))), earlier);
    EXPECT_EQ(test::readFile(f.dir.filePath(QStringLiteral("2.odp"))), earlier);
    // Nothing beyond the decks and their earlier results: no staged leftover, and no numbered
    // second result either.
    EXPECT_EQ(f.entries(), QStringList({QStringLiteral("1.odp"), QStringLiteral("1.ppt"),
                                        QStringLiteral("2.odp"), QStringLiteral("2.ppt")}));
}

// Without an office the run still goes through its rows, reporting each, rather than giving up at
// the first. The two causes are told apart by their step: 130 when no connection is made, 132 when
// there is no desktop.
TEST(ConversionRun, AnUnreachableOfficeIsReportedOncePerFile)
{
    RunFixture f;
    f.host.rows = {f.source(QStringLiteral("1.ppt")), f.source(QStringLiteral("2.ppt"))};
    f.office.unreachable = true;
    f.convert();
    f.office.unreachable = false;
    f.office.noDesktop = true;
    f.convert();
    EXPECT_EQ(f.reports(), QStringList({report(130), report(130), report(132), report(132)}));
    EXPECT_EQ(f.dialogs.messageTexts().last(), QStringLiteral("Done. 0 converted, 2 failed."));
}

// The run takes its rows when it starts. Were it to read the list again later, the total in its
// captions and the bar would shift under way and the added file would be converted unasked.
TEST(ConversionRun, RowsAddedDuringARunWaitForTheNextOne)
{
    RunFixture f;
    f.host.rows = {f.source(QStringLiteral("1.ppt")), f.source(QStringLiteral("2.ppt"))};
    f.run.startConverting();
    // Added after startConverting() has returned and before the event loop turns again, which is
    // why convert() can't be used here.
    f.host.rows.append(f.source(QStringLiteral("added.ppt")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.run.isConverting(); }, 30000));
    EXPECT_EQ(f.stores().size(), 2);
    EXPECT_EQ(f.dialogs.messageTexts(),
              QStringList{QStringLiteral("Done. 2 converted, 0 failed.")});
    EXPECT_EQ(f.host.progressValues, QList<double>({0, 50, 100})); // files ended over the run's
    // One change to running and one back, with no flicker in between.
    EXPECT_EQ(f.host.runningStates, QList<bool>({true, false}));
}

// The result of deck.odp beside its source would be deck.odp itself, so storing it would destroy
// the user's file.
TEST(ConversionRun, NeverStoresOverItsOwnSource)
{
    RunFixture f;
    const QString source = f.source(QStringLiteral("deck.odp"), "original");
    f.host.rows = {source};
    f.convert();
    // An OpenDocument presentation is refused as a source, before anything is stored.
    EXPECT_EQ(f.reports(), QStringList{report(134)});
    // The office's start is the one call recorded: the refusal comes before any load.
    EXPECT_EQ(f.office.calls, QStringList{QStringLiteral("createServiceManager")}); // its start
    EXPECT_EQ(test::readFile(source), QByteArray("original"));
}

// a/deck.pptx and b/deck.ppt would both become out/deck.odp. Without separate names, the file that
// ended last would overwrite the other's result.
TEST(ConversionRun, RowsThatWouldShareAResultEachKeepOneNumberedAsBatchModeDoes)
{
    RunFixture f;
    // With two offices both decks can be under way at once, so the names must not hang on which
    // one ends first.
    f.run.setWorkers(2);
    QDir().mkpath(f.dir.filePath(QStringLiteral("a")));
    QDir().mkpath(f.dir.filePath(QStringLiteral("b")));
    QDir().mkpath(f.dir.filePath(QStringLiteral("out")));
    const QString first = f.source(QStringLiteral("a/deck.pptx"));
    const QString second = f.source(QStringLiteral("b/deck.ppt"));
    f.host.rows = {first, second};
    f.host.option1 = true;
    f.host.folder = f.dir.filePath(QStringLiteral("out"));
    // An earlier run's result of the first source is replaced.
    test::writeFile(
        f.dir.filePath(QStringLiteral("out/deck.odp")),
        test::presentationPackage(
            "application/vnd.oasis.opendocument.presentation",
            test::metaWithCustomProperties({{QString::fromLatin1(record_property::Path), first}})));
    f.convert();
    // The first by path keeps the name, the other is numbered; both results stand, each
    // recording its own source, and the rows and the report say where each went.
    const QString plain = f.dir.filePath(QStringLiteral("out/deck.odp"));
    const QString numbered = f.dir.filePath(QStringLiteral("out/deck (2).odp"));
    // Reads back from each result which source it was made from, which shows that the contents
    // were not swapped between the two names.
    for (const auto& [source, result] : {std::pair(first, plain), std::pair(second, numbered)}) {
        // A new budget for each result; reading the package and finding the record in it draw on
        // the same one.
        ReadBudget budget;
        const auto record = recordInMeta(readPackageMeta(result, budget), budget);
        // An ASSERT, because the record is dereferenced next.
        ASSERT_TRUE(record.has_value()) << result.toStdString();
        EXPECT_EQ(record->path, source);
    }
    // The host is told the name really used, so the second row leads to "deck (2).odp" and not to
    // the name it would have had alone.
    EXPECT_EQ(f.host.results.value(1), plain);
    EXPECT_EQ(f.host.results.value(2), numbered);
    EXPECT_TRUE(f.run.report().text().contains(QStringLiteral("Converted: ") + second +
                                               QStringLiteral("\n    Result: ") + numbered));
    EXPECT_EQ(f.dialogs.messageTexts(),
              QStringList{QStringLiteral("Done. 2 converted, 0 failed.")});
}

// Here the clash is between runs, so the rows of one run can't reveal it: what tells whose result
// a file is, is the source path recorded inside it. A file without such a record counts as the
// user's own and is left alone.
TEST(ConversionRun, ALaterRunNeverReplacesAResultOfAnotherSourceNorAFileOfTheUsers)
{
    RunFixture f;
    QDir().mkpath(f.dir.filePath(QStringLiteral("2019")));
    QDir().mkpath(f.dir.filePath(QStringLiteral("2020")));
    QDir().mkpath(f.dir.filePath(QStringLiteral("out")));
    const QString earlier = f.source(QStringLiteral("2019/deck.pptx"));
    const QString later = f.source(QStringLiteral("2020/deck.pptx"));
    const QString own = f.source(QStringLiteral("2020/notes.pptx"));
    const QString usersFile = f.dir.filePath(QStringLiteral("out/notes.odp"));
    // Plain text under the name the result of notes.pptx would take. It holds no record of a
    // source.
    test::writeFile(usersFile, QByteArray("the user's own notes"));
    f.host.option1 = true;
    f.host.folder = f.dir.filePath(QStringLiteral("out"));
    // The source path recorded in a result in the output folder, or an empty string where there is
    // no record, so a missing record fails the comparison instead of crashing the test.
    const auto recorded = [&](const QString& name) {
        ReadBudget budget;
        const auto record = recordInMeta(
            readPackageMeta(f.dir.filePath(QStringLiteral("out/") + name), budget), budget);
        return record ? record->path : QString();
    };
    // One sitting, then another with the other folder's decks; then the first deck again.
    for (const QStringList& rows :
         {QStringList{earlier}, QStringList{later, own}, QStringList{earlier}}) {
        f.host.rows = rows;
        f.convert();
        // Checked after each of the three runs: the result of 2019/deck.pptx keeps its name, also
        // when the other folder's deck of the same name comes along.
        EXPECT_EQ(recorded(QStringLiteral("deck.odp")), earlier);
    }
    // The newcomer makes way, not the result already there.
    EXPECT_EQ(recorded(QStringLiteral("deck (2).odp")), later);
    EXPECT_EQ(recorded(QStringLiteral("notes (2).odp")), own);
    EXPECT_EQ(test::readFile(usersFile), QByteArray("the user's own notes"));
    // From the third run, where 2019/deck.pptx is row 1 again: it finds its own earlier result and
    // is not given a further number.
    EXPECT_EQ(f.host.results.value(1), f.dir.filePath(QStringLiteral("out/deck.odp")));
}

// Two missing files with one name. The bare name would not tell the user which is meant, so the
// folder is added; names that occur once go without it, as the other tests show.
TEST(ConversionRun, AReportNamesTheFolderWhereNamesRepeat)
{
    RunFixture f;
    QDir().mkpath(f.dir.filePath(QStringLiteral("a")));
    QDir().mkpath(f.dir.filePath(QStringLiteral("b")));
    f.host.rows = {f.dir.filePath(QStringLiteral("a/deck.ppt")),
                   f.dir.filePath(QStringLiteral("b/deck.ppt"))};
    f.convert();
    EXPECT_EQ(f.descriptions(), QStringList({QStringLiteral("deck.ppt (in %1): File not found.")
                                                 .arg(f.dir.filePath(QStringLiteral("a"))),
                                             QStringLiteral("deck.ppt (in %1): File not found.")
                                                 .arg(f.dir.filePath(QStringLiteral("b")))}));
}

// The number in the caption is the files ended plus one, not the highest file handed out: with 2
// ended and 1 and 3 under way, it is "2 of 5". Blocked loads hold the run still at each point to
// be checked.
TEST(ConversionRun, TheBarCountsAndNamesTheFilesInProgressAndAStopKeepsItsHonestValue)
{
    RunFixture f;
    f.run.setWorkers(2);
    for (int i = 1; i <= 5; ++i)
        f.host.rows.append(f.source(QStringLiteral("%1.ppt").arg(i)));
    // 1 takes long; 2 ends at once, so 3 is handed out while 1 goes on.
    for (const char* name : {"1.ppt", "3.ppt", "4.ppt", "5.ppt"})
        f.office.blockLoadsOf.append(f.url(QString::fromLatin1(name)));
    // The 2.ppt load is left unblocked, so that the second office passes on to 3.ppt while the
    // first is held at 1.ppt.
    f.run.startConverting();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return f.office.isBlocked(f.url(QStringLiteral("3.ppt"))); }));
    // 3.ppt can be blocked only once it has been handed out, so the caption already names it and
    // has dropped 2.ppt.
    EXPECT_EQ(f.host.progressTexts.last(), QStringLiteral("Processing 2 of 5: 1.ppt, 3.ppt"));
    // 1 ends: 3 is still being converted, and 4 starts.
    f.office.release(f.url(QStringLiteral("1.ppt")));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return f.office.isBlocked(f.url(QStringLiteral("4.ppt"))); }));
    EXPECT_EQ(f.host.progressTexts.last(), QStringLiteral("Processing 3 of 5: 3.ppt, 4.ppt"));
    // Stop: the bar says so at once, keeps the share of files that really ended, then says the
    // outcome.
    f.run.stop();
    // No turn of the event loop lies between stop() and this check, so the caption has to be set
    // within the call itself.
    EXPECT_EQ(f.host.progressTexts.last(), QStringLiteral("Stopped"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.run.isConverting(); }, 30000));
    // (the three files the stop left each leave it where it was)
    EXPECT_EQ(f.host.progressValues, QList<double>({0, 20, 40, 40, 40, 40}));
    // The counts add up to the five rows: 1 and 2 were converted, while 3 and 4 were cut short and
    // 5 was not begun. The bar stays at 2 of 5, or 40, rather than running on to 100.
    EXPECT_EQ(f.host.progressTexts.last(),
              QStringLiteral("2 converted, 0 failed, 3 not converted"));
}

// Turning off the boxes hides no failure: the row is marked, and the closing box and the caption
// still count it.
TEST(ConversionRun, FailuresCanBeMarkedInTheListWithoutABoxEach)
{
    RunFixture f;
    f.host.rows = {f.dir.filePath(QStringLiteral("missing.ppt")),
                   f.source(QStringLiteral("a.ppt"))};
    f.run.setReportEachFailure(false);
    f.convert();
    EXPECT_TRUE(f.reports().isEmpty());
    EXPECT_EQ(f.host.states.value(1), FileList::RowState::Failed);
    EXPECT_EQ(f.host.states.value(2), FileList::RowState::Converted);
    EXPECT_EQ(f.dialogs.messageTexts(),
              QStringList{QStringLiteral("Done. 1 converted, 1 failed.")});
    EXPECT_EQ(f.host.progressTexts.last(), QStringLiteral("1 converted, 1 failed"));
}

// While a box is open the run goes on behind it, so the box offers the run's stop as well.
TEST(ConversionRun, AReportDuringARunHasTheRunsStopBesideIt)
{
    RunFixture f;
    f.host.rows = {f.dir.filePath(QStringLiteral("missing.ppt")), f.source(QStringLiteral("a.ppt")),
                   f.source(QStringLiteral("b.ppt"))};
    // Holds the run at a.ppt. Otherwise the remaining files might be done before the answer to the
    // box took effect.
    f.office.blockLoadsOf = {f.url(QStringLiteral("a.ppt"))};
    // Taken by the first box shown, which is the one for missing.ppt.
    f.dialogs.messageAnswers.push_back(MessageAnswer::Stop);
    f.convert();
    // The failure box and the closing one; the entries read below must exist.
    ASSERT_GE(f.dialogs.shownMessages.size(), 2);
    const MessageBoxRequest& report = f.dialogs.shownMessages[0];
    EXPECT_EQ(report.caption, QStringLiteral("Application Error"));
    EXPECT_EQ(report.stopButton, QStringLiteral("Stop Converting"));
    EXPECT_TRUE(report.text.startsWith(QStringLiteral("missing.ppt: File not found.\r\n")));
    // The total is that of the rows, so the failed file counts among the three.
    EXPECT_EQ(f.dialogs.messageTexts().last(), QStringLiteral("Stopped: 0 of 3 converted."));
    EXPECT_TRUE(f.entries().filter(QStringLiteral(".odp")).isEmpty());
    EXPECT_EQ(f.host.states.value(3), FileList::RowState::NotConverted);
}

// Runs the same four decks once for each moment, with a new fixture each time. How many files are
// done when the stop lands differs, so the test takes the number from the row states and checks
// that the files on disk and the closing box agree with it.
TEST(ConversionRun, AStopAtAnyMomentLeavesNoFailureAndCountsThatAddUp)
{
    // Where the stop finds the run: each hook runs on an office's thread and waits there until
    // the stop has ended the office's call, as the user's Stop would.
    enum class Moment {
        BeforeAnyOffice,
        WhileTheOfficeStarts,
        MidLoad,
        MidStore,
        MidClose,
        BetweenFiles
    };
    const struct
    {
        const char* name;
        Moment moment;
    } moments[] = {
        {"before any office", Moment::BeforeAnyOffice},
        {"while the office starts", Moment::WhileTheOfficeStarts},
        {"mid-load", Moment::MidLoad},
        {"mid-store", Moment::MidStore},
        {"mid-close (the result complete)", Moment::MidClose},
        {"between files", Moment::BetweenFiles},
    };
    for (const auto& m : moments) {
        RunFixture f;
        for (const char* name : {"a.ppt", "b.ppt", "c.ppt", "d.ppt"})
            f.host.rows.append(f.source(QString::fromLatin1(name)));
        // Set on an office's thread and read on the test's, hence atomic.
        std::atomic<bool> reached = false;
        // Tells the test that the moment has come, then holds the office's thread until the stop
        // has interrupted the office. The stop thus lands inside the hooked call and not by chance
        // before or after it.
        const auto waitForTheStop = [&] {
            reached = true;
            while (!f.office.interrupted())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        std::atomic<int> stores = 0;
        switch (m.moment) {
        case Moment::BeforeAnyOffice:
            // Already true, so the wait below returns without turning the event loop, and stop()
            // comes straight after startConverting().
            reached = true;
            break;
        case Moment::WhileTheOfficeStarts:
            f.office.onStart = waitForTheStop;
            break;
        case Moment::MidLoad:
            f.office.blockLoadsOf = {f.url(QStringLiteral("b.ppt"))};
            break;
        case Moment::MidStore:
            // The first store goes through and the second waits, so one file is complete when the
            // stop arrives.
            f.office.onStore = [&] {
                if (++stores == 2)
                    waitForTheStop();
            };
            break;
        case Moment::MidClose:
            // Counts closes with the same counter, which is free here as one hook is set per
            // moment. By the second close, that file's store is already done.
            f.office.onClose = [&] {
                if (++stores == 2)
                    waitForTheStop();
            };
            break;
        // No hook: the wait below goes by the first row's state instead, and the stop falls
        // somewhere after that file's end.
        case Moment::BetweenFiles:
            break;
        }
        f.run.startConverting();
        // Waits for the moment chosen above before stopping. A blocked load and a converted row
        // have checks of their own; the other moments all set the flag.
        switch (m.moment) {
        case Moment::MidLoad:
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return f.office.isBlocked(f.url(QStringLiteral("b.ppt")));
            })) << m.name;
            break;
        case Moment::BetweenFiles:
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return f.host.states.value(1) == FileList::RowState::Converted;
            })) << m.name;
            break;
        default:
            ASSERT_TRUE(QTest::qWaitFor([&] { return reached.load(); })) << m.name;
        }
        f.run.stop();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.run.isConverting(); }, 10000))
            << m.name << ": " << f.dialogs.messageTexts().join(QLatin1Char('|')).toStdString()
            << " / " << f.office.recorded().join(QLatin1Char('|')).toStdString();

        // An office call that breaks off because of the stop raises an error like a real failure.
        // It must not reach the user as one.
        EXPECT_TRUE(f.reports().isEmpty())
            << m.name << ": " << f.reports().join(QLatin1Char('|')).toStdString();
        int converted = 0;
        int notConverted = 0;
        // A row is either converted with its result in place, or not converted with nothing there.
        // The result's name comes from the row number: row 1 gives "a.odp", row 4 gives "d.odp".
        for (int row = 1; row <= 4; ++row) {
            const FileList::RowState state = f.host.states.value(row);
            const QString result =
                f.dir.filePath(QStringLiteral("%1.odp").arg(QChar(u'a' + row - 1)));
            if (state == FileList::RowState::Converted) {
                ++converted;
                EXPECT_TRUE(QFile::exists(result)) << m.name << " row " << row;
            } else {
                ++notConverted;
                EXPECT_EQ(state, FileList::RowState::NotConverted) << m.name << " row " << row;
                EXPECT_FALSE(QFile::exists(result)) << m.name << " row " << row;
            }
        }
        EXPECT_EQ(converted + notConverted, 4) << m.name;
        EXPECT_EQ(f.dialogs.messageTexts(),
                  QStringList{QStringLiteral("Stopped: %1 of 4 converted.").arg(converted)})
            << m.name;
        // Staged results carry this in their names, so a store that was cut short must have been
        // cleared away too.
        EXPECT_TRUE(f.entries().filter(QStringLiteral(".tallowmere")).isEmpty()) << m.name;
        // A file the stop ended is not tried again.
        EXPECT_LE(f.office.recorded().filter(QStringLiteral("load ")).size(), converted + 1)
            << m.name;
    }
}

// An office that takes its time to end, as a real one can: it waits until let go (or for
// five seconds, so that a window that waited for it is seen, not hung).
struct SlowToEnd : test::ForwardingOffice
{
    // Both flags belong to the fixture and are held by reference, so the fixture has to outlive
    // this office, also when the office ends on another thread.
    SlowToEnd(OfficeSuite& target, std::atomic<bool>& letGo, std::atomic<bool>& ended)
        : ForwardingOffice(target), m_letGo(letGo), m_ended(ended)
    {}
    // Up to 5000 waits of a millisecond. The ended flag is set after the wait, so code that waited
    // for this office, even until the five seconds ran out, finds it true; the tests check for
    // false to show that nobody waited.
    ~SlowToEnd() override
    {
        for (int i = 0; i < 5000 && !m_letGo; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_ended = true;
    }
    std::atomic<bool>& m_letGo;
    std::atomic<bool>& m_ended;
};

// Has no ConversionRun of its own, because the tests using it decide when the run is destroyed.
struct SlowOfficesFixture
{
    QTemporaryDir dir;
    FakeHost host;
    test::ScriptedDialogs dialogs;
    test::FakeOffice office;
    std::atomic<bool> letGo = false;
    std::atomic<bool> ended = false;

    OfficePool::OfficeFactory offices()
    {
        // All offices made here share the two flags, so letGo frees them all, and ended turns true
        // as soon as the first one is gone.
        return [this] {
            return std::unique_ptr<OfficeSuite>(std::make_unique<SlowToEnd>(office, letGo, ended));
        };
    }
};

// Ending an office can take long, so a change in their number must not hold up the window while
// the old ones go.
TEST(ConversionRun, AnotherNumberOfOfficesEndsTheOldOnesOffTheWindowsThread)
{
    SlowOfficesFixture f;
    // Names the fixture's members by position: the order here has to follow their declaration.
    auto& [dir, host, dialogs, office, letGo, ended] = f;
    {
        // The block ends the run's life before the last check, which is about its destructor.
        ConversionRun run{host, dialogs, f.offices()};
        run.setWorkers(1);
        run.prepareOffices();
        // The new number is set here, and the next prepareOffices() replaces the single office.
        run.setWorkers(2);
        run.prepareOffices(); // the old office is still ending when this returns
        // Had the call waited for the old office, its five seconds would have run out and the flag
        // would be true.
        EXPECT_FALSE(ended);
        // The new offices convert meanwhile.
        host.rows = {dir.filePath(QStringLiteral("a.pptx"))};
        test::writeFile(host.rows[0], test::fakeDeck());
        run.startConverting();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !run.isConverting(); }));
        EXPECT_EQ(host.states.value(1), FileList::RowState::Converted);
        EXPECT_FALSE(ended);
        // Let go before the run is destroyed, as the destructor waits for offices still ending.
        letGo = true;
    }
    EXPECT_TRUE(ended); // the run waited for it as it went
}

// With a teardown given, the run's destructor hands its offices over instead of waiting for them,
// and the wait comes later, where the program chooses.
TEST(ConversionRun, ARunLetGoMidFileIsEndedByTheTeardownWithoutTheWindowWaiting)
{
    SlowOfficesFixture f;
    auto& [dir, host, dialogs, office, letGo, ended] = f;
    // Declared before the run, so it is still there when the run hands over its offices.
    OfficeTeardown teardown;
    // Held by pointer, so that the test can end the run at a chosen point.
    auto run = std::make_unique<ConversionRun>(host, dialogs, f.offices(), &teardown);
    host.rows = {dir.filePath(QStringLiteral("a.pptx"))};
    test::writeFile(host.rows[0], test::fakeDeck());
    const QString url = QUrl::fromLocalFile(host.rows[0]).toString(QUrl::FullyEncoded);
    office.blockLoadsOf = {url};
    run->startConverting();
    ASSERT_TRUE(QTest::qWaitFor([&] { return office.isBlocked(url); }));

    // The window goes with a file at the office: nothing waits for the file nor the office.
    run.reset();
    // The reset returned with the office still there. A destructor that waited would have found
    // the flag set after five seconds.
    EXPECT_FALSE(ended);
    QCoreApplication::processEvents(); // what the offices' threads posted goes nowhere

    // The teardown ends the file's call and the office, and waits for them.
    letGo = true;
    // letGo has to be set first, or this would take the office's full five seconds. After it
    // returns, the office and the blocked load are both gone.
    teardown.waitForAll();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(office.isBlocked(url));
    // Nothing of the file is left, not even the staged result.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("a.pptx")});
}

// Uses real message boxes, because what Esc does is decided by the box's buttons and not by the
// scripted dialogs. Esc must not count as the run's stop.
TEST(ConversionRun, EscOnAFailureBoxLeavesTheRunGoingAndABoxCanAskForNoFurtherBoxes)
{
    // The boxes the user sees (the toolkit's own), answered from the keyboard.
    QTemporaryDir dir;
    FakeHost host;
    test::FakeOffice office;
    QtUserDialogs dialogs;
    ConversionRun run{host, dialogs, [&] {
                          return std::unique_ptr<OfficeSuite>(
                              std::make_unique<test::ForwardingOffice>(office));
                      }};
    bool chosenQuiet = false;
    // The run passes the user's choice on by signal; the flag shows that it arrived with the
    // meaning "no box each".
    QObject::connect(&run, &ConversionRun::reportEachFailureChosen,
                     [&](bool each) { chosenQuiet = !each; });
    const auto source = [&](const char* name) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        test::writeFile(path, test::fakeDeck());
        return path;
    };
    // Failures and good decks alternate, so there are files left to convert after each of the
    // first two boxes.
    host.rows = {dir.filePath(QStringLiteral("gone1.ppt")), source("a.ppt"),
                 dir.filePath(QStringLiteral("gone2.ppt")), source("b.ppt"),
                 dir.filePath(QStringLiteral("gone3.ppt"))};
    // Keeps a.ppt at the office while the first box is open, so its conversion proves that Esc
    // left the run going.
    office.blockLoadsOf = {QUrl::fromLocalFile(host.rows[1]).toString(QUrl::FullyEncoded)};

    // What each box said, and how it was answered: Esc; the choice ticked, then Enter; Enter.
    enum class Answer { Escape, TickAndEnter, Enter };
    std::deque<Answer> answers = {Answer::Escape, Answer::TickAndEnter, Answer::Enter};
    QStringList seen;
    QTimer answering;
    // A modal box runs an event loop of its own, so the answers have to come from a timer that
    // fires inside it. A tick that finds no box, or no answer left, does nothing.
    QObject::connect(&answering, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || answers.empty())
            return;
        const Answer answer = answers.front();
        // Taken off before the key is sent, so that no later tick can give the same answer twice.
        answers.pop_front();
        seen.append(box->text().section(QLatin1Char('\n'), 0, 0));
        if (answer == Answer::TickAndEnter) {
            // Checked before it is used. In a lambda the ASSERT ends just this tick, not the test.
            ASSERT_NE(box->checkBox(), nullptr);
            EXPECT_EQ(box->checkBox()->text(),
                      QStringLiteral("Don't show further failures in this run"));
            box->checkBox()->setChecked(true);
        }
        QTest::keyClick(box, answer == Answer::Escape ? Qt::Key_Escape : Qt::Key_Return);
        if (answer == Answer::Escape) // the run goes on: the file it waits for may end now
            office.release(office.blockLoadsOf.first());
    });
    answering.start(10);
    run.startConverting();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run.isConverting(); }, 30000));
    // Esc dismissed the first box only; after the choice, the third failure showed no box.
    EXPECT_EQ(seen, QStringList({QStringLiteral("gone1.ppt: File not found."),
                                 QStringLiteral("gone2.ppt: File not found."),
                                 QStringLiteral("Done. 2 converted, 3 failed.")}));
    EXPECT_TRUE(chosenQuiet);
    EXPECT_EQ(host.states.value(2), FileList::RowState::Converted);
    EXPECT_EQ(host.states.value(4), FileList::RowState::Converted);
    // The third failure came after the choice: no box, but its row is marked all the same.
    EXPECT_EQ(host.states.value(5), FileList::RowState::Failed);
    // Every failure is in the run report, with its cause, before the files converted.
    ASSERT_EQ(run.report().entries().size(), 5);
    // The part after the heading: first the failures in list order (rows 1, 3 and 5), then the
    // converted files from row 2 on.
    EXPECT_TRUE(
        run.report()
            .text()
            .section(QStringLiteral("\n\n"), 1)
            .startsWith(QStringLiteral(
                            "Failed: %1\n    File not found.\n\nFailed: %2\n    File not found.\n\n"
                            "Failed: %3\n    File not found.\n\nConverted: %4\n")
                            .arg(host.rows[0], host.rows[2], host.rows[4], host.rows[1])))
        << run.report().text().toStdString();
}

// The same path twice must not mean two offices working towards one result.
TEST(ConversionRun, AFileListedTwiceIsConvertedOnceAndBothRowsShowItsOutcome)
{
    RunFixture f;
    f.host.rows = {f.source(QStringLiteral("a.ppt")), f.source(QStringLiteral("b.ppt"))};
    f.host.rows.append(f.host.rows[0]);
    f.convert();
    // Two loads for three rows. The third row takes over the outcome and the result of the first.
    EXPECT_EQ(f.office.recorded().filter(QStringLiteral("load ")).size(), 2);
    EXPECT_EQ(f.host.states.value(1), FileList::RowState::Converted);
    EXPECT_EQ(f.host.states.value(3), FileList::RowState::Converted);
    EXPECT_EQ(f.host.results.value(3), f.host.results.value(1));
    // Counts rows and not files, so that the number agrees with the list the user sees.
    EXPECT_EQ(f.dialogs.messageTexts(),
              QStringList{QStringLiteral("Done. 3 converted, 0 failed.")});
    EXPECT_EQ(f.host.progressTexts.last(), QStringLiteral("3 converted, 0 failed"));
}

// Offices are kept after a run so that the next one needn't start them, but not for good. The test
// collects the run's timers and fires them by hand, which avoids real minutes and lets it fire an
// outdated one on purpose.
TEST(ConversionRun, OfficesIdleForAMinuteAfterARunAreEndedAndStartAgainAtTheNextRun)
{
    // Offices that count their starts and ends; a clock the test moves.
    struct Counted : test::ForwardingOffice
    {
        Counted(OfficeSuite& office, std::atomic<int>& made, std::atomic<int>& ended)
            : ForwardingOffice(office), m_ended(ended)
        {
            ++made;
        }
        ~Counted() override { ++m_ended; }
        std::atomic<int>& m_ended;
    };
    QTemporaryDir dir;
    FakeHost host;
    test::ScriptedDialogs dialogs;
    test::FakeOffice office;
    // Atomic, since offices may be made and ended on other threads than the test's.
    std::atomic<int> made = 0;
    std::atomic<int> ended = 0;
    ConversionRun run{host, dialogs, [&] {
                          return std::unique_ptr<OfficeSuite>(
                              std::make_unique<Counted>(office, made, ended));
                      }};
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> timers;
    // Nothing is called here: the delay and the call are kept until the test fires them.
    run.setTimer([&](std::chrono::milliseconds after, std::function<void()> call) {
        timers.emplace_back(after, std::move(call));
    });
    host.rows = {dir.filePath(QStringLiteral("a.ppt"))};
    test::writeFile(host.rows[0], test::fakeDeck());
    // Without this the later runs would have nothing to convert, as the result of the first is up
    // to date.
    run.setConvertUpToDate(true); // the same deck run after run
    const auto convert = [&] {
        run.startConverting();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !run.isConverting(); }));
        EXPECT_EQ(host.states.value(1), FileList::RowState::Converted);
    };

    convert();
    // One run has ended, so one timer was asked for; the next lines check its delay and that the
    // office is still there.
    ASSERT_EQ(timers.size(), 1U);
    EXPECT_EQ(timers[0].first, std::chrono::seconds(60));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(ended, 0);
    timers[0].second(); // a minute without a run
    // The office ends on another thread, so its end is waited for and not expected at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended == 1; }));
    // What the run came to is still there to save as a web page.
    const QList<QJsonObject> lines = run.reportLines();
    // One line for the file, then one for the run as a whole.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value(QStringLiteral("output")).toString(),
              dir.filePath(QStringLiteral("a.odp")));
    EXPECT_EQ(lines[1].value(QStringLiteral("converted")).toInt(), 1);
    // When it ended stays the run's end, however much later the report is saved.
    const QString finished = lines[1].value(QStringLiteral("finished")).toString();
    // The time is written to the second, so the test waits until the clock shows another one. A
    // report stamped when it is saved would then differ from the first.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QDateTime::currentDateTime().toString(Qt::ISODate) != finished; }, 3000));
    EXPECT_EQ(run.reportLines().value(1).value(QStringLiteral("finished")).toString(), finished);

    // The next run starts an office again; a minute counted from an earlier run's end, coming
    // during or after a later run, ends nothing.
    convert();
    // The first office was ended by its timer, so the second run had to make another.
    EXPECT_EQ(made, 2);
    convert();
    ASSERT_EQ(timers.size(), 3U);
    // The timer of the second run's end, fired after the third run. It is outdated, so the offices
    // stay.
    timers[1].second();
    EXPECT_TRUE(run.hasOffices());
    EXPECT_EQ(ended, 1);
    // The timer of the latest run's end, which does count.
    timers[2].second();
    // The run gives up its offices at once, while the office itself may take a moment longer to
    // end, hence the wait on the next line.
    EXPECT_FALSE(run.hasOffices());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended == 2; }));
}

// An office whose call was broken off may be in no state to take another file, so it is not kept
// idle like one that ended its run normally.
TEST(ConversionRun, AnOfficeTheStopEndedIsShutDownAtOnce)
{
    RunFixture f;
    f.host.rows = {f.source(QStringLiteral("a.ppt")), f.source(QStringLiteral("b.ppt"))};
    f.office.blockLoadsOf = {f.url(QStringLiteral("a.ppt"))};
    f.run.startConverting();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return f.office.isBlocked(f.url(QStringLiteral("a.ppt"))); }));
    // The baseline: being busy with a file causes no shutdown, so the one counted at the end comes
    // from the stop.
    EXPECT_EQ(f.office.shutdowns(), 0);
    f.run.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.run.isConverting(); }));
    // Not left until the next run: what the stop ended is cleared away as the file ends.
    EXPECT_EQ(f.office.shutdowns(), 1);
}
