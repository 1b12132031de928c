/*
 * Checks how whole folders and dropped files reach the list. Add All asks for an extension, then
 * for a folder, stores both answers and starts a search on a thread of its own; a drop queues its
 * paths and goes through the same kind of scan without an extension. Both report a file that
 * cannot be read and carry on with the rest. Because the search outlives the click or the drop
 * that began it, rows, reports and the pointer are checked only after waitForScans, or while a
 * hook in the folder listing holds the search still.
 */
#include "FolderIntake.h"

#include "DialogIntake.h"
#include "FileListView.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace tallowmere;

namespace {

// Lays out a small tree before the window starts: three decks in mixed letter case and one in a
// subfolder, which the searches should find, and a "~" name and a text file to tell the filters
// apart.
struct IntakeFixture : test::WindowFixture
{
    IntakeFixture()
    {
        for (const char* name : {"decks/x.ppt", "decks/X2.PPT", "decks/y.pptx", "decks/~$x.ppt",
                                 "decks/notes.txt", "decks/sub/z.ppt"}) {
            const QString file = path(QString::fromLatin1(name));
            // QFile creates a file but not its folders, so the folder has to be there first.
            QDir().mkpath(QFileInfo(file).path());
            // The temporary QFile closes at the end of the statement and leaves an empty file; the
            // intake goes by names, so no content is needed.
            QFile(file).open(QIODevice::WriteOnly);
        }
        start();
    }
    QString decks() const { return path(QStringLiteral("decks")); }
    void clickAddAll() { QTest::mouseClick(control<QPushButton>("PushButton4"), Qt::LeftButton); }
    // The click returns while the search is still going, so a test that looks at the rows needs
    // the wait as well.
    void addAll()
    {
        clickAddAll();
        EXPECT_TRUE(waitForScans());
    }
};

} // namespace

TEST(AddAll, AsksForTheExtensionThenTheFolderAndAddsEveryMatch)
{
    IntakeFixture f;
    int busyListings = 0;
    // Called for each folder as it is listed. The comparison adds 1 when the hourglass is up at
    // that moment and 0 otherwise.
    f.folders.onList = [&](const QString&) {
        busyListings += f.window->pointer().value() == WindowPointer::Hourglass;
    };
    // The prompts open during the click, so their answers must be queued before it.
    f.dialogs.textAnswers = {QStringLiteral("ppt")};
    f.dialogs.folderAnswers = {f.decks()};
    f.addAll();

    EXPECT_EQ(
        f.dialogs.textPrompts,
        QStringList{QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for "
                                   "all txt files, doc for all doc files, etc.)")});
    EXPECT_EQ(f.dialogs.textDefaults, QStringList{QStringLiteral("ppt")});
    // "ppt" also matches .PPT and .pptx, the "~" name is left out, and a folder's own files come
    // before those of its subfolder.
    EXPECT_EQ(f.window->fileList().rows(), QStringList({f.decks() + QStringLiteral("/x.ppt"),
                                                        f.decks() + QStringLiteral("/X2.PPT"),
                                                        f.decks() + QStringLiteral("/y.pptx"),
                                                        f.decks() + QStringLiteral("/sub/z.ppt")}));
    EXPECT_EQ(f.stored(QStringLiteral("Extension")), QStringLiteral("ppt"));
    EXPECT_EQ(f.stored(QStringLiteral("LastFolder")), f.decks());
    EXPECT_GT(busyListings, 0); // the hourglass showed during the scan
    EXPECT_EQ(f.window->pointer().value(), WindowPointer::Default);
    EXPECT_TRUE(f.dialogs.shownMessages.isEmpty());

    // The next scan proposes the last extension and folder; scanning again adds everything again.
    f.dialogs.textAnswers = {QStringLiteral("pptx")};
    // The extension typed now is the narrower "pptx", which matches y.pptx alone: 4 rows and 1
    // more make the 5 checked below. The row already there is not skipped as a duplicate.
    f.dialogs.folderAnswers = {f.decks()};
    f.addAll();
    EXPECT_EQ(f.dialogs.textDefaults.last(), QStringLiteral("ppt"));
    EXPECT_EQ(f.dialogs.folderStarts.last(), f.decks());
    EXPECT_EQ(f.window->fileList().count(), 5);
}

TEST(AddAll, CancelAtEitherPrompt)
{
    IntakeFixture f;
    f.store(QStringLiteral("Extension"), QStringLiteral("ppt"));
    f.dialogs.textAnswers = {QString()}; // cancel, or OK on an empty field
    f.clickAddAll();
    // A null answer ends the handler at the first prompt: the stored extension stays and the
    // folder is not asked for.
    EXPECT_EQ(f.stored(QStringLiteral("Extension")), QStringLiteral("ppt"));
    EXPECT_TRUE(f.dialogs.folderStarts.isEmpty());

    f.dialogs.textAnswers = {QStringLiteral("txt")};
    f.clickAddAll(); // the folder choice is cancelled
    // The extension is stored as soon as it is entered, so it survives a cancelled folder choice,
    // while LastFolder is written only once a folder is chosen.
    EXPECT_EQ(f.stored(QStringLiteral("Extension")), QStringLiteral("txt"));
    EXPECT_EQ(f.stored(QStringLiteral("LastFolder")), QStringLiteral("<absent>"));
    EXPECT_EQ(f.window->fileList().count(), 0);
    EXPECT_TRUE(f.dialogs.shownMessages.isEmpty());
}

TEST(Drop, LocalFilesAreAcceptedAndAddedOthersRefused)
{
    IntakeFixture f;
    FileListView& view = f.window->listView();
    f.window->show();

    QMimeData text;
    text.setText(QStringLiteral("just words"));
    QDragEnterEvent enterText(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton,
                              Qt::NoModifier);
    // An item view receives its drag and drop events through its viewport, so the events go there
    // and not to the view itself.
    QApplication::sendEvent(view.viewport(), &enterText);
    EXPECT_FALSE(enterText.isAccepted());
    QDropEvent dropText(QPointF(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &dropText);
    // An accepted drop adds its rows from the event loop, so the queue is emptied here before the
    // count may be taken as proof that nothing was added.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.window->fileList().count(), 0);

    QMimeData files;
    // A text file and a folder with a trailing slash: a drop applies no extension filter, and the
    // row for z.ppt must come out without a doubled slash.
    files.setUrls({QUrl::fromLocalFile(f.path(QStringLiteral("decks/notes.txt"))),
                   QUrl::fromLocalFile(f.path(QStringLiteral("decks/sub")) + QLatin1Char('/'))});
    QDragEnterEvent enterFiles(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton,
                               Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enterFiles);
    EXPECT_TRUE(enterFiles.isAccepted());
    QDropEvent dropFiles(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &dropFiles);
    EXPECT_TRUE(dropFiles.isAccepted());
    EXPECT_EQ(f.window->fileList().count(), 0); // added once the drop has completed
    // The queued intake has to run first; only then is there a scan of the dropped folder to wait
    // for.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.waitForScans());
    EXPECT_EQ(f.window->fileList().rows(),
              QStringList({f.path(QStringLiteral("decks/notes.txt")),
                           f.path(QStringLiteral("decks/sub/z.ppt"))}));
}

TEST(AddAll, AFileThatVanishesCostsOnlyItselfInAScanAndInADrop)
{
    IntakeFixture f;
    // X2.PPT lies between two other matches, so the rows after it show that the scan went on past
    // the failure.
    f.folders.vanishing = {f.decks() + QStringLiteral("/X2.PPT")};
    f.dialogs.textAnswers = {QStringLiteral("ppt")};
    f.dialogs.folderAnswers = {f.decks()};
    f.addAll();
    const QStringList others = {f.decks() + QStringLiteral("/x.ppt"),
                                f.decks() + QStringLiteral("/y.pptx"),
                                f.decks() + QStringLiteral("/sub/z.ppt")};
    EXPECT_EQ(f.window->fileList().rows(), others);
    ASSERT_EQ(f.dialogs.shownMessages.size(), 1);
    EXPECT_TRUE(f.dialogs.shownMessages[0].text.contains(
        QStringLiteral("in Corvisk2021/08/31.Form1.PushButton4_Click at line 118")));
    EXPECT_EQ(f.window->pointer().value(), WindowPointer::Default);

    f.window->fileList().clear();
    f.dialogs.shownMessages.clear();
    // Opened paths are reported under the drop's location, not the button's, although the file and
    // its failure are the same.
    f.window->addOpenedPaths({f.decks()});
    EXPECT_TRUE(f.waitForScans());
    // Of the six files in the tree, "~$x.ppt" and X2.PPT fall away, which leaves x.ppt, y.pptx,
    // notes.txt and sub/z.ppt.
    EXPECT_EQ(f.window->fileList().count(),
              4); // every file of the tree but "~" names and the vanished one
    EXPECT_FALSE(f.window->fileList().rows().contains(f.decks() + QStringLiteral("/X2.PPT")));
    ASSERT_EQ(f.dialogs.shownMessages.size(), 1);
    EXPECT_TRUE(f.dialogs.shownMessages[0].text.contains(
        QStringLiteral("in Corvisk2021/08/31.Form1.ListView1_OLEDragDrop at line 0")));
}

TEST(AddAll, TheSearchLeavesTheWindowLiveAndClosingEndsIt)
{
    IntakeFixture f;
    for (int i = 0; i < 30; ++i)
        QDir().mkpath(f.decks() + QStringLiteral("/many/%1").arg(i));
    // The second listing waits for the test; the later ones are slow.
    std::atomic<int> listings = 0;
    // Atomic, like the counter, because the hook runs on the search's thread while the test reads
    // and writes both on its own. The hold gives up after 5000 waits of 1 ms, so a failing test
    // ends instead of hanging.
    std::atomic<bool> release = false;
    f.folders.onList = [&](const QString&) {
        if (++listings == 2)
            for (int waited = 0; !release && waited < 5000; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        else if (listings > 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    f.dialogs.textAnswers = {QStringLiteral("ppt")};
    f.dialogs.folderAnswers = {f.decks()};
    f.window->show();
    f.clickAddAll();
    // The handler has returned with the search still going: the window handles its events.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listings == 2; }));
    EXPECT_TRUE(f.window->scanning());
    EXPECT_EQ(f.window->pointer().value(), WindowPointer::Hourglass);
    // The timer can fire only if the event loop runs, so three ticks while the listing is held
    // show that the search does not block the window.
    QTimer tick;
    int ticks = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }));
    // Lets the held listing return, so that the search can get to the point where it notices the
    // closing.
    release = true;
    f.window->close();
    // Closing ended the search and its thread: the folders it listed are all it will list (a
    // search that went on would list thirty).
    EXPECT_LT(listings, 6);
    // Gives anything the search had already queued a chance to arrive; even then no row and no
    // report may appear.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.window->fileList().count(), 0);
    EXPECT_TRUE(f.dialogs.shownMessages.isEmpty());
}
