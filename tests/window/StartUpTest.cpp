/*
 * Drives the main window's start-up on fakes for the office, the dialogs and the desktop opener,
 * and checks what it restores, stores and reports. Settings, files and fake behaviour are prepared
 * first, because a plain start() runs the whole start-up and returns with the office check done.
 * Tests that look in between pass false to start() and call startUp() and
 * checkOfficeInBackground() themselves. An unreadable option or pointer picture is reported and
 * start-up goes on, while a missing office ends the program.
 */
#include "ApplicationTitle.h"
#include "ErrorTrap.h"
#include "FileListView.h"
#include "OfficeCheck.h"
#include "PackageFiles.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace tallowmere;

namespace {

// Builds the whole message expected for an error during start-up; the line number is part of the
// text, so a test also pins the step that failed.
QString formLoadReport(int line, const QString& description)
{
    return applicationErrorText(QStringLiteral("in Corvisk2021/08/31.Form1.Form_Load "), line,
                                description);
}

} // namespace

TEST(StartUp, FirstStartWithEmptyStore)
{
    test::WindowFixture f;
    MainWindow& w = f.start();

    EXPECT_TRUE(f.dialogs.shownMessages.isEmpty());
    EXPECT_FALSE(w.endRequested());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tallowmere"));
    EXPECT_FALSE(w.windowIcon().isNull());
    EXPECT_EQ(applicationTitle(), QStringLiteral("Tallowmere"));

    const QString desktop = MainWindow::desktopFolder();
    EXPECT_TRUE(desktop.endsWith(QLatin1Char('/')));
    EXPECT_EQ(f.control<QLineEdit>("Text1")->text(), desktop);
    EXPECT_EQ(f.stored(QStringLiteral("Text1")), desktop); // the start-up change saves it
    EXPECT_TRUE(f.control<QRadioButton>("Option1")->isChecked());
    EXPECT_FALSE(f.control<QRadioButton>("Option2")->isChecked());
    EXPECT_TRUE(f.control<QGroupBox>("Frame4")->isEnabled());
    // The checked option comes from the default and is not written back, unlike the folder above.
    EXPECT_EQ(f.stored(QStringLiteral("Option1")), QStringLiteral("<absent>"));

    auto* list = f.control<FileListView>("ListView1");
    // The column fills the list and follows it; long paths lose their middle.
    f.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    EXPECT_EQ(list->columnWidth(0), list->viewport()->width());
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    f.window->resize(f.window->width() + 100, f.window->height());
    // The resize reaches the view through the event loop, so the new width is waited for and not
    // read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->columnWidth(0) == list->viewport()->width(); }));
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("PowerPoint File(s)"));
    EXPECT_EQ(f.office.calls, QStringList{QStringLiteral("createServiceManager")});
    EXPECT_TRUE(f.opener.opened.isEmpty());
}

TEST(StartUp, RestoresStoredChoices)
{
    test::WindowFixture f;
    f.store(QStringLiteral("Option1"), QStringLiteral("False"));
    f.store(QStringLiteral("Option2"), QStringLiteral("True"));
    f.store(QStringLiteral("Text1"), QString());
    f.start();

    EXPECT_TRUE(f.dialogs.shownMessages.isEmpty());
    EXPECT_TRUE(f.control<QRadioButton>("Option2")->isChecked());
    EXPECT_FALSE(f.control<QRadioButton>("Option1")->isChecked());
    // Frame4 goes with Option1 and is disabled when Option2 is the restored choice.
    EXPECT_FALSE(f.control<QGroupBox>("Frame4")->isEnabled());
    EXPECT_EQ(f.stored(QStringLiteral("Option1")), QStringLiteral("False"));
    EXPECT_EQ(f.stored(QStringLiteral("Option2")), QStringLiteral("True"));
    // A stored empty folder stays empty: the desktop default is only for an absent key.
    EXPECT_EQ(f.control<QLineEdit>("Text1")->text(), QString());
}

TEST(StartUp, OptionThatIsNoTruthValueIsReportedAndStartUpGoesOn)
{
    test::WindowFixture f;
    f.store(QStringLiteral("Option1"), QStringLiteral("abc"));
    MainWindow& w = f.start();

    ASSERT_EQ(f.dialogs.shownMessages.size(), 1);
    EXPECT_EQ(f.dialogs.shownMessages[0].text,
              formLoadReport(138, QStringLiteral("Type mismatch")));
    // The unreadable value leaves the choice as on a first start: Option1 checked and Frame4
    // enabled.
    EXPECT_TRUE(f.control<QRadioButton>("Option1")->isChecked());
    EXPECT_TRUE(f.control<QGroupBox>("Frame4")->isEnabled());
    EXPECT_FALSE(w.endRequested());
    EXPECT_EQ(f.office.calls.size(), 1); // the office check still ran
}

TEST(StartUp, UnwritableSettingsAreReportedAtTheFolderLine)
{
    test::WindowFixture f;
    QFile blocker(f.path(QStringLiteral("config/Brantleaf")));
    // The parent folder has to exist before the blocker can be opened, as QFile does not create
    // folders. The plain file then stands where the store needs a folder.
    QDir().mkpath(f.path(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.start();

    // The sample record (both tries) and the folder's save fail, each reported in order.
    ASSERT_EQ(f.dialogs.shownMessages.size(), 3);
    const int lines[] = {108, 128, 136};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(f.dialogs.shownMessages[i].text.contains(
            QStringLiteral("Form_Load at line %1\r\r").arg(lines[i])));
        EXPECT_EQ(f.dialogs.shownMessages[i].caption, QStringLiteral("Application Error"));
    }
}

TEST(StartUp, HomePageOnlyOnTheSeventhDraw)
{
    // 0.05 and 0.07 lie on either side of the one draw here that opens the page, so a range that
    // is too wide shows up.
    for (const auto& [draw, opens] :
         {std::pair{0.06, true}, {0.05, false}, {0.07, false}, {0.99, false}}) {
        test::WindowFixture f;
        f.random.value = draw;
        f.start();
        EXPECT_EQ(f.opener.opened.size(), opens ? 1 : 0) << draw;
        if (opens) {
            EXPECT_EQ(f.opener.opened[0], QUrl(QString::fromLatin1(MainWindow::HomePage)));
        }
    }
}

TEST(StartUp, HandCursorFromItsFile)
{
    {
        test::WindowFixture f; // no file: silently the default pointers
        MainWindow& w = f.start();
        EXPECT_FALSE(w.pointer().hasCustomCursor());
        EXPECT_TRUE(f.dialogs.shownMessages.isEmpty());
    }
    {
        test::WindowFixture f;
        QImage hand(32, 32, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, so it is filled before it is saved.
        hand.fill(Qt::black);
        // The format is named outright, so the .CUR ending has no say in what is written.
        ASSERT_TRUE(hand.save(f.programFolder() + QStringLiteral("/HAND-M.CUR"), "ico"));
        MainWindow& w = f.start();
        EXPECT_TRUE(w.pointer().hasCustomCursor());
        EXPECT_TRUE(f.dialogs.shownMessages.isEmpty());
    }
    {
        test::WindowFixture f; // present but no picture: reported at its line
        QFile bad(f.programFolder() + QStringLiteral("/HAND-M.CUR"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a cursor");
        bad.close();
        MainWindow& w = f.start();
        EXPECT_FALSE(w.pointer().hasCustomCursor());
        ASSERT_EQ(f.dialogs.shownMessages.size(), 1);
        EXPECT_EQ(f.dialogs.shownMessages[0].text,
                  formLoadReport(104, QStringLiteral("Invalid picture")));
    }
}

TEST(StartUp, MissingOfficeExplainsAndEnds)
{
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        test::WindowFixture f;
        f.office.unreachable = true;
        f.dialogs.messageAnswers.push_back(answer);
        MainWindow& w = f.start();

        EXPECT_TRUE(w.endRequested());
        ASSERT_EQ(f.dialogs.shownMessages.size(), 1);
        const MessageBoxRequest& box = f.dialogs.shownMessages[0];
        EXPECT_EQ(box.text, officeMissingText());
        EXPECT_TRUE(box.text.startsWith(QStringLiteral(
            "Error 214878392\r\n\r\nOpenOffice is required to run this software. It is not "
            "installed on this computer.\r\rWoud you like to open this site now?\r\n\r\n(If "
            "you think this error is a mistake")));
        EXPECT_EQ(box.buttons, MessageButtons::YesNo);
        EXPECT_EQ(box.icon, MessageIcon::None);
        EXPECT_EQ(box.caption, QStringLiteral("Tallowmere"));
        if (answer == MessageAnswer::Yes) {
            ASSERT_EQ(f.opener.opened.size(), 1);
            EXPECT_EQ(f.opener.opened[0], QUrl(QString::fromLatin1(OfficeDownloadPage)));
        } else {
            EXPECT_TRUE(f.opener.opened.isEmpty());
        }
    }
}

TEST(StartUp, SkinFileGivesFramesAndOptionsTheButtonFaceColour)
{
    for (const bool skinned : {false, true}) {
        test::WindowFixture f;
        if (skinned) {
            QDir().mkpath(f.programFolder() + QStringLiteral("/x"));
            // The file stays empty: its presence is what turns the colouring on.
            QFile(f.programFolder() + QStringLiteral("/x/o.cjs")).open(QIODevice::WriteOnly);
        }
        MainWindow& w = f.start();
        const QColor face = w.palette().color(QPalette::Button);
        for (const char* name : {"Frame3", "Option1", "Option2", "Frame4"}) {
            auto* widget = f.control<QWidget>(name);
            // With autoFillBackground set, a widget paints its own background in the Window colour
            // of its palette; hence both are checked.
            EXPECT_EQ(widget->autoFillBackground(), skinned) << name;
            if (skinned) {
                EXPECT_EQ(widget->palette().color(QPalette::Window), face) << name;
            }
        }
        EXPECT_EQ(f.control<QWidget>("Text1")->autoFillBackground(), false);
        EXPECT_TRUE(f.dialogs.shownMessages.isEmpty());
    }
}

TEST(StartUp, TheWindowShowsBeforeTheOfficeCheckAndItsMessageComesWhenItEnds)
{
    test::WindowFixture f;
    f.office.unreachable = true;
    // Shared with the thread that runs the office check: asked tells the test that the start is
    // under way, answer lets it finish. They are atomic because both threads touch them.
    std::atomic<bool> asked = false;
    std::atomic<bool> answer = false;
    f.office.onStart = [&] {
        asked = true;
        while (!answer)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    // false leaves the start-up steps to the test, so it can show the window between them.
    MainWindow& w = f.start(nullptr, false);
    w.startUp();
    w.show();
    w.checkOfficeInBackground();
    // The office takes its time to answer; the window is there and answers meanwhile.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.load(); }));
    // The start is still held in its loop, so the check cannot have ended and no message may be up
    // yet.
    EXPECT_FALSE(w.officeChecked());
    EXPECT_TRUE(f.dialogs.shownMessages.isEmpty());
    EXPECT_TRUE(w.isVisible());

    answer = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.officeChecked(); }));
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList{officeMissingText()});
    EXPECT_TRUE(w.endRequested());
    EXPECT_FALSE(w.isVisible()); // closed: the program ends
}

TEST(StartUp, TheWindowsSizeAndPlaceAreRemembered)
{
    // Outlives the first fixture: the second one has settings of its own, so the value is carried
    // over by hand.
    QString stored;
    {
        test::WindowFixture f;
        MainWindow& w = f.start();
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.resize(700, 520);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.width() == 700; }));
        // Closing saves the geometry, so it comes before the value is read.
        w.close();
        stored = f.stored(QStringLiteral("WindowGeometry"));
        EXPECT_NE(stored, QStringLiteral("<absent>"));
    }
    test::WindowFixture again;
    again.store(QStringLiteral("WindowGeometry"), stored);
    MainWindow& w = again.start();
    // The size is back after start() alone, without a call to show().
    EXPECT_EQ(w.size(), QSize(700, 520));
}

TEST(StartUp, AFirstStartPutsResultsInTheDesktopFolderMakingItWhenMissing)
{
    // The desktop folder as the desktop names it, which does not exist yet.
    QTemporaryDir config;
    const QString desktop = config.filePath(QStringLiteral("Schreibtisch"));
    // Qt looks up the desktop folder in this file below XDG_CONFIG_HOME.
    QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DESKTOP_DIR=\"" + QFile::encodeName(desktop) + "\"\n");
    dirs.close();
    // The variable belongs to the whole process, so its value is kept for putting back once the
    // conversion is over.
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    test::WindowFixture f;
    MainWindow& w = f.start();
    EXPECT_EQ(f.control<QLineEdit>("Text1")->text(), desktop + QLatin1Char('/'));
    const QString deck = f.path(QStringLiteral("deck.pptx"));
    test::writeFile(deck, test::fakeDeck());
    w.fileList().addRow(deck);
    // EXPECT lets the test go on after a failure, so the line that puts the environment back is
    // still reached.
    EXPECT_TRUE(f.convert());
    qputenv("XDG_CONFIG_HOME", before);
    EXPECT_EQ(test::withoutTrail(f.dialogs.messageTexts()),
              QStringList{QStringLiteral("Done. 1 converted, 0 failed.")});
    EXPECT_TRUE(QFile::exists(desktop + QStringLiteral("/deck.odp")));
}

TEST(StartUp, ClosingTheWindowStopsTheOfficeCheckUnderWay)
{
    test::WindowFixture f;
    // An office that takes long to start, as a real one can (up to its deadline), unless its
    // caller stops the start.
    f.office.onStart = [&] {
        // At most 20000 waits of at least 1 ms each, so 20 seconds or more if nobody asks it to
        // stop.
        for (int waited = 0; waited < 20000 && !f.office.startStopRequested(); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    MainWindow& w = f.start(nullptr, false);
    w.startUp();
    w.checkOfficeInBackground();
    // Waits until the office has been asked, so that the window goes away during the start and not
    // before it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return f.office.recorded().contains(QStringLiteral("createServiceManager")); }));
    f.window.reset();
    // Checked with no wait in between: the stop has to be asked for while the window is being
    // destroyed.
    EXPECT_TRUE(f.office.startStopRequested());
    // A start that was stopped is not reported as a missing office.
    EXPECT_TRUE(f.dialogs.shownMessages.isEmpty());
}
