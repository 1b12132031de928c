/*
 * Drives the main window through its real widgets, with scripted dialogs and a fake office in
 * place of the outside world. Tests set stored options before start(), since the window reads them
 * there, then click, type or move the pointer and read back the list, the bar, the recorded boxes
 * and the office's recorded calls. A conversion runs beside the event loop, so its results are
 * checked only after qWaitFor or convert(). Blocking a chosen load holds a run at a known point,
 * which makes stopping, closing and the order of reports repeatable.
 */
#include "DialogIntake.h"
#include "FileListView.h"
#include "PackageFiles.h"
#include "PlatformSeams.h"
#include "ProgressBar.h"
#include "RowMarks.h"
#include "SlidePairsView.h"
#include "WidgetEvents.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QAction>
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace tallowmere;

TEST(MainWindow, ControlsStandWhereTheDesignPutsThem)
{
    test::WindowFixture f;
    MainWindow& w = f.start();
    EXPECT_EQ(w.size(), QSize(536, 446));

    // Geometry is relative to the parent. Text1 at (16, 20) in Frame4 at (32, 34) in Frame3 at (8,
    // 247) therefore stands at (56, 301) in the window.
    const struct
    {
        const char* name;
        QRect geometry;
        const char* caption;
    } controls[] = {
        {"ListView1", {8, 8, 520, 169}, nullptr},
        {"ProgressBar1", {8, 411, 420, 27}, nullptr},
        {"RunReportButton", {432, 411, 96, 27}, "&Run Report"},
        {"PushButton1", {8, 183, 256, 27}, "&Add PPT File(s)"},
        {"PushButton4", {272, 183, 256, 27}, "Add All PPT Files In &Folder"},
        {"PushButton2", {8, 376, 520, 27}, "&Start Converting"},
        {"PushButton8", {8, 217, 256, 27}, "&Clear List"},
        {"PushButton9", {272, 217, 256, 27}, "&Load Sample/Example Files"},
        {"Frame3", {8, 247, 520, 121}, nullptr},
        {"Option2", {16, 94, 241, 17}, "Save results in folder of &original file"},
        {"Option1", {16, 20, 241, 17}, "Save results &to this folder:"},
        {"Frame4", {32, 34, 456, 54}, nullptr},
        {"Text1", {16, 20, 378, 23}, nullptr},
        {"PushButton3", {400, 20, 40, 23}, "..."},
    };
    for (const auto& c : controls) {
        auto* widget = f.control<QWidget>(c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->geometry(), c.geometry) << c.name;
        // The rows with a null caption are not buttons, so the cast skips them. The text is
        // compared with its "&", which marks the shortcut letter.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_EQ(button->text(), QString::fromLatin1(c.caption)) << c.name;
        }
    }
    EXPECT_EQ(f.control<QGroupBox>("Frame3")->title(), QStringLiteral("Save Option"));
    EXPECT_EQ(f.control<QGroupBox>("Frame4")->parentWidget()->objectName(),
              QStringLiteral("Frame3"));
    EXPECT_EQ(f.control<QLineEdit>("Text1")->parentWidget()->objectName(),
              QStringLiteral("Frame4"));
    EXPECT_EQ(f.control<QProgressBar>("ProgressBar1")->text(), QStringLiteral("Progress Bar"));
    // The tooltip opens with the hint and closes with the legend; what stands between them is left
    // open here.
    EXPECT_TRUE(f.control<QWidget>("ListView1")
                    ->toolTip()
                    .startsWith(QString::fromLatin1(FileListView::Hint)));
    EXPECT_TRUE(f.control<QWidget>("ListView1")
                    ->toolTip()
                    .endsWith(QString::fromLatin1(RowMarkLegend))); // the marks in words
    EXPECT_DOUBLE_EQ(f.control<QPushButton>("PushButton1")->font().pointSizeF(), 11.25);
    EXPECT_TRUE(f.control<QPushButton>("PushButton1")->font().bold());
}

TEST(MainWindow, HoverShowsHandOverButtonsAndKeepsTheHourglass)
{
    test::WindowFixture f;
    MainWindow& w = f.start();
    w.show();
    // The pointer value is state of the window: buttons set the hand, and the text field, the list
    // and the bare window set it back.
    test::movePointer(f.control<QPushButton>("PushButton2"));
    EXPECT_EQ(w.pointer().value(), WindowPointer::Custom);
    test::movePointer(f.control<QLineEdit>("Text1"));
    EXPECT_EQ(w.pointer().value(), WindowPointer::Default);
    test::movePointer(f.control<QPushButton>("PushButton3"));
    EXPECT_EQ(w.pointer().value(), WindowPointer::Custom);
    // Controls without hover handling of their own keep the hand.
    test::movePointer(f.control<QRadioButton>("Option1"));
    test::movePointer(f.control<QWidget>("ProgressBar1"));
    // The hand is still the one PushButton3 set; the radio button and the bar have neither set nor
    // cleared it.
    EXPECT_EQ(w.pointer().value(), WindowPointer::Custom);
    // (2, 2) is bare window, since the controls begin at (8, 8).
    test::movePointer(&w, QPoint(2, 2));
    EXPECT_EQ(w.pointer().value(), WindowPointer::Default);
    // The button comes first so that Default over the list is a change and not a leftover.
    test::movePointer(f.control<QPushButton>("PushButton9"));
    test::movePointer(w.listView().viewport());
    EXPECT_EQ(w.pointer().value(), WindowPointer::Default);

    // From here on hovering must change nothing. The hourglass also marks the window as busy, and
    // Clear List relies on it, so losing it to a hover would lift that guard.
    w.pointer().set(WindowPointer::Hourglass);
    test::movePointer(f.control<QPushButton>("PushButton1"));
    EXPECT_EQ(w.pointer().value(), WindowPointer::Hourglass);
    test::movePointer(f.control<QWidget>("Frame3"));
    test::movePointer(w.listView().viewport());
    EXPECT_EQ(w.pointer().value(), WindowPointer::Hourglass);
}

TEST(MainWindow, AddFilesByDialog)
{
    test::WindowFixture f;
    MainWindow& w = f.start();
    auto* add = f.control<QPushButton>("PushButton1");

    // Each click uses up one answer, and the empty one stands for a cancelled dialog. a.pptx is
    // chosen twice and must give two rows, as the list keeps duplicates.
    f.dialogs.openFileAnswers = {{QStringLiteral("/talks/a.pptx")},
                                 {QStringLiteral("/talks/b.ppt"), QStringLiteral("/talks/a.pptx")},
                                 {}};
    QTest::mouseClick(add, Qt::LeftButton);
    QTest::mouseClick(add, Qt::LeftButton);
    QTest::mouseClick(add, Qt::LeftButton); // cancelled
    EXPECT_EQ(w.fileList().rows(),
              QStringList({QStringLiteral("/talks/a.pptx"), QStringLiteral("/talks/b.ppt"),
                           QStringLiteral("/talks/a.pptx")}));
    EXPECT_TRUE(f.dialogs.shownMessages.isEmpty());
}

TEST(MainWindow, OpenDialogFilterFindsEveryLetterCase)
{
    QTemporaryDir dir;
    for (const char* name : {"a.ppt", "B.PPT", "c.Pptx", "d.pptm", "e.odp", "f.txt"})
        QFile(dir.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);

    QFileDialog dialog;
    // Sets up a dialog owned by the test, which can then be shown and inspected without the
    // blocking call that would wait for a user.
    QtUserDialogs::configureOpenDialog(dialog, QString::fromLatin1(OpenDialogTitle),
                                       QString::fromLatin1(OpenDialogFilter));
    dialog.setDirectory(dir.path());
    dialog.show();
    // Qt's own file dialog keeps its listing in this inner model; it is found by type because the
    // dialog does not hand it out.
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex root = model->index(dir.path());
    // Collects the enabled names afresh at each call, so it can be polled while the model is still
    // loading.
    const auto shownNames = [&] {
        QStringList shown;
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex index = model->index(row, 0, root);
            // Names the filter leaves out are hidden or, on some platforms, disabled.
            if (model->flags(index) & Qt::ItemIsEnabled)
                shown << model->fileName(index);
        }
        // Sorting is by character code, so the order does not depend on the file system, and
        // capital "B.PPT" comes before "a.ppt".
        shown.sort();
        return shown;
    };
    // The model fills and filters in the background: wait for the listing to settle.
    const QStringList expected = {QStringLiteral("B.PPT"), QStringLiteral("a.ppt"),
                                  QStringLiteral("c.Pptx"), QStringLiteral("d.pptm")};
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownNames() == expected; }))
        << shownNames().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(OpenDialogTitle));
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
}

TEST(MainWindow, ClearListUnlessBusy)
{
    test::WindowFixture f;
    MainWindow& w = f.start();
    auto* clear = f.control<QPushButton>("PushButton8");
    QTest::mouseClick(clear, Qt::LeftButton); // empty list: nothing, no message
    w.fileList().addRows({QStringLiteral("/a.ppt"), QStringLiteral("/b.ppt")});
    // The hourglass alone makes the window count as busy here; no run or scan is needed for the
    // click to be refused.
    w.pointer().set(WindowPointer::Hourglass);
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(w.fileList().count(), 2);
    w.pointer().set(WindowPointer::Default);
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(w.fileList().count(), 0);
    EXPECT_TRUE(f.dialogs.shownMessages.isEmpty());
    // Rows with outcomes are cleared only when the user says so.
    w.fileList().addRows({QStringLiteral("/a.ppt"), QStringLiteral("/b.ppt")});
    // setRowState counts rows from 1, so this marks /b.ppt, whereas the model's indexes start at
    // 0.
    w.fileList().setRowState(2, FileList::RowState::Failed, QStringLiteral("damaged"));
    // No comes first because it must leave both rows in place for the Yes that follows.
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        f.dialogs.messageAnswers = {answer};
        QTest::mouseClick(clear, Qt::LeftButton);
        EXPECT_EQ(w.fileList().count(), answer == MessageAnswer::Yes ? 0 : 2);
    }
    ASSERT_EQ(f.dialogs.messageTexts().size(), 2);
    // One file, not two: only the second row was given an outcome, and rows without one are not
    // counted.
    EXPECT_EQ(f.dialogs.messageTexts()[0],
              QStringLiteral("Clear the list? The outcomes of 1 of its files are shown only in it "
                             "and in the run report."));
    f.dialogs.shownMessages.clear();
    // Return and Enter press the focused button, as Space does.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // The new row has no outcome, so no question comes between the key and the clearing.
        w.fileList().addRows({QStringLiteral("/a.ppt")});
        QTest::keyClick(clear, key);
        // The list may empty only after the key event has returned, so this waits instead of
        // checking at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.fileList().count() == 0; }, 2000)) << key;
    }
}

TEST(MainWindow, ClosingTheWindowEndsARunInProgress)
{
    test::WindowFixture f;
    MainWindow& w = f.start();
    w.show();
    // Results go beside their sources, into the fixture's temporary folder, where leftovers can be
    // looked for.
    f.control<QRadioButton>("Option2")->setChecked(true);
    for (const char* name : {"1.ppt", "2.ppt", "3.ppt"}) {
        test::writeFile(f.path(QString::fromLatin1(name)), test::fakeDeck());
        w.fileList().addRow(f.path(QString::fromLatin1(name)));
    }
    // The fake office knows files by their encoded URL, so a plain path here would match no load
    // and nothing would block.
    const QString first =
        QUrl::fromLocalFile(f.path(QStringLiteral("1.ppt"))).toString(QUrl::FullyEncoded);
    f.office.blockLoadsOf = {first};
    QTest::mouseClick(f.control<QPushButton>("PushButton2"), Qt::LeftButton);
    // Closing before the load is really held would test a run that had not yet reached the office.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.office.isBlocked(first); }));
    w.close();

    // The call under way is ended; no further file starts, nothing is reported, nothing is left.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.conversionRun().isConverting(); }));
    // One load in all: file 1 was under way, and files 2 and 3 were not begun after the closing.
    EXPECT_EQ(f.office.recorded().filter(QStringLiteral("load ")).size(), 1);
    EXPECT_TRUE(f.dialogs.shownMessages.isEmpty());
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(QFile::exists(f.path(QStringLiteral("1.odp"))));
}

TEST(MainWindow, ClosingTheWindowWhileAnOfficeNeverAnswersItsStartEndsAtOnce)
{
    test::WindowFixture f;
    // The office's start answers only its stop (at most a minute on).
    std::atomic<bool> starting = false;
    // Runs away from the test's thread, hence the atomic flag. The loop sleeps 5 ms a turn and
    // counts up to 60000 ms, so it ends even if no stop is requested.
    f.office.onStart = [&] {
        starting = true;
        for (int waited = 0; !f.office.startStopRequested() && waited < 60000; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    MainWindow& w = f.start(nullptr, false);
    w.show();
    f.control<QRadioButton>("Option2")->setChecked(true);
    test::writeFile(f.path(QStringLiteral("1.ppt")), test::fakeDeck());
    w.fileList().addRow(f.path(QStringLiteral("1.ppt")));
    QTest::mouseClick(f.control<QPushButton>("PushButton2"), Qt::LeftButton);
    // The window may be closed only once the office is inside its start, or there would be nothing
    // to interrupt.
    ASSERT_TRUE(QTest::qWaitFor([&] { return starting.load(); }));
    QElapsedTimer closing;
    closing.start();
    w.close();
    // Kept inside the timed stretch: a destructor that waited for the office's start would show up
    // as a minute, far above the 2000 ms allowed.
    f.window.reset(); // the window and its run gone, their offices ended
    EXPECT_LT(closing.elapsed(), 2000);
}

TEST(MainWindow, TheWindowAnswersWhileAnOfficeCallBlocksAndStopLeavesNoResult)
{
    test::WindowFixture f;
    MainWindow& w = f.start();
    w.show();
    f.control<QRadioButton>("Option2")->setChecked(true);
    for (const char* name : {"1.ppt", "2.ppt"}) {
        test::writeFile(f.path(QString::fromLatin1(name)), test::fakeDeck());
        w.fileList().addRow(f.path(QString::fromLatin1(name)));
    }
    const QString first =
        QUrl::fromLocalFile(f.path(QStringLiteral("1.ppt"))).toString(QUrl::FullyEncoded);
    f.office.blockLoadsOf = {first};
    // One button both starts and stops: its caption changes when the run begins and changes back
    // when it ends.
    auto* start = f.control<QPushButton>("PushButton2");
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.office.isBlocked(first); }));
    EXPECT_EQ(start->text(), QStringLiteral("&Stop Converting"));

    // Events are processed while the call blocks: a timer fires, clicks arrive.
    bool fired = false;
    // The timer fires only from the event loop, so it shows that the blocked office call does not
    // hold up the window's thread.
    QTimer::singleShot(10, [&] { fired = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, 2000));
    // Removing, clearing and reordering rows are refused, and what is refused is greyed (the
    // output rule too); adding is allowed and waits.
    EXPECT_FALSE(f.control<QPushButton>("PushButton8")->isEnabled());
    EXPECT_FALSE(f.control<QRadioButton>("Option1")->isEnabled());
    EXPECT_FALSE(f.control<QLineEdit>("Text1")->isEnabled());
    EXPECT_TRUE(f.control<QPushButton>("PushButton1")->isEnabled());
    // Clicked although it is greyed, to show that the rows stay as well as the look.
    QTest::mouseClick(f.control<QPushButton>("PushButton8"), Qt::LeftButton);
    EXPECT_EQ(w.fileList().count(), 2);
    // Delete acts on the current row, so one is chosen first; otherwise the unchanged count would
    // prove nothing.
    w.listView().setCurrentIndex(w.listView().model()->index(0, 0));
    QTest::keyClick(&w.listView(), Qt::Key_Delete);
    EXPECT_EQ(w.fileList().count(), 2);
    test::writeFile(f.path(QStringLiteral("3.ppt")), test::fakeDeck());
    // Joins the list while the run is going, but not the run itself, whose total stays at 2.
    w.fileList().addRow(f.path(QStringLiteral("3.ppt")));

    // Stop (Esc does the same as the button).
    QTest::keyClick(&w, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.conversionRun().isConverting(); }, 5000));
    // The total is that of the files the run began with, so 3.ppt is not in the 2. The blocked
    // load counts as not converted.
    EXPECT_EQ(test::withoutTrail(f.dialogs.messageTexts()),
              QStringList{QStringLiteral("Stopped: 0 of 2 converted.")});
    EXPECT_EQ(start->text(), QStringLiteral("&Start Converting"));
    EXPECT_TRUE(f.control<QPushButton>("PushButton8")->isEnabled());
    EXPECT_TRUE(f.control<QRadioButton>("Option1")->isEnabled());
    // Each row says where it stands, in its mark, its tooltip and for assistive tools: the
    // stopped ones were not converted, the one added during the run waits.
    const auto* model = w.listView().model();
    // Reads the text that assistive tools get for a row; rows count from 0 here.
    const auto description = [&](int row) {
        return model->data(model->index(row, 0), Qt::AccessibleDescriptionRole).toString();
    };
    EXPECT_EQ(description(0), QStringLiteral("Not converted (the run was stopped)"));
    EXPECT_EQ(description(1), QStringLiteral("Not converted (the run was stopped)"));
    // The row added during the run was not part of it: no mark, nothing said.
    EXPECT_EQ(description(2), QString());
    EXPECT_FALSE(model->data(model->index(2, 0), Qt::DecorationRole).isValid());
    EXPECT_EQ(model->data(model->index(2, 0), Qt::ToolTipRole).toString(),
              f.path(QStringLiteral("3.ppt")));
    // Only 1.ppt reached the office; the stop came before 2.ppt was begun.
    EXPECT_EQ(f.office.recorded().filter(QStringLiteral("load ")).size(), 1);
    // Hidden entries are listed too, so that a working file or folder whose name starts with a dot
    // would not go unnoticed.
    const QStringList left =
        QDir(f.temp.path())
            .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(left.filter(QStringLiteral(".odp")).isEmpty())
        << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(left.filter(QStringLiteral(".tallowmere")).isEmpty());
    EXPECT_EQ(w.pointer().value(), WindowPointer::Default);
}

TEST(MainWindow, ReportsComeInListOrderWhileLaterFilesFinishFirst)
{
    test::WindowFixture f;
    // Stored before start(). With two jobs, one is held by file 1 while the other works through
    // files 2 and 3.
    f.store(QStringLiteral("Jobs"), QStringLiteral("2"));
    MainWindow& w = f.start();
    f.control<QRadioButton>("Option2")->setChecked(true);
    for (const char* name : {"1.ppt", "2.ppt", "3.ppt"}) {
        test::writeFile(f.path(QString::fromLatin1(name)), test::fakeDeck());
        w.fileList().addRow(f.path(QString::fromLatin1(name)));
    }
    const auto url = [&](const char* name) {
        return QUrl::fromLocalFile(f.path(QString::fromLatin1(name))).toString(QUrl::FullyEncoded);
    };
    // File 1 is both held and made to throw, so its failure comes only at release(), after the
    // other two have failed. Each file fails in its own way, so the reports can be told apart by
    // their text.
    f.office.blockLoadsOf = {url("1.ppt")};
    f.office.loadThrows = {url("1.ppt")};
    f.office.notPresentations = {url("2.ppt")};
    f.office.loadReturnsNothing = {url("3.ppt")};
    QTest::mouseClick(f.control<QPushButton>("PushButton2"), Qt::LeftButton);
    // Files 2 and 3 fail while file 1 still blocks: nothing is reported before file 1's report.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return f.office.recorded().filter(QStringLiteral("load ")).size() == 3; }));
    // Both have ended (the bar shows 2 of 3), yet nothing is reported ahead of file 1.
    auto* bar = f.control<QProgressBar>("ProgressBar1");
    // The bar counts files that have ended, failed ones included, in percent: 2 of 3 is 66.7,
    // rounded to 67.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == 67; })) << bar->value();
    EXPECT_TRUE(f.dialogs.shownMessages.isEmpty());
    // This lets file 1 fail, and with its report out, those held back for files 2 and 3 can
    // follow.
    f.office.release(url("1.ppt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.conversionRun().isConverting(); }));
    QStringList reported;
    // The closing summary is in the same list, so only boxes with the error caption are taken, and
    // of each the first line, which holds the message.
    for (const MessageBoxRequest& box : f.dialogs.shownMessages)
        if (box.caption == QLatin1String("Application Error"))
            reported.append(box.text.section(QStringLiteral("\r\n"), 0, 0));
    ASSERT_EQ(reported.size(), 3);
    EXPECT_TRUE(reported[0].endsWith(QStringLiteral("(Fake load failure)")))
        << reported[0].toStdString();
    EXPECT_TRUE(reported[1].contains(QStringLiteral(": Not a presentation")));
    EXPECT_TRUE(reported[2].endsWith(QStringLiteral("format the office knows.")));
    // The summary is the last box, shown after the reports.
    EXPECT_EQ(test::withoutTrail(f.dialogs.messageTexts()).last(),
              QStringLiteral("Done. 0 converted, 3 failed."));
}

TEST(MainWindow, EveryControlHasANameForAssistiveTools)
{
    test::WindowFixture f;
    MainWindow& w = f.start();
    // The names are the captions without their "&", or a wording of their own where the caption
    // says little, as with "..." for PushButton3.
    const struct
    {
        const char* control;
        const char* name;
        bool described;
    } expected[] = {
        {"ListView1", "Presentations to convert", true},
        {"ProgressBar1", "Conversion progress", true},
        {"Text1", "Output folder", true},
        {"PushButton3", "Choose output folder", true},
        {"PushButton1", "Add PPT File(s)", false},
        {"PushButton4", "Add All PPT Files In Folder", true},
        {"PushButton2", "Start Converting", false},
        {"PushButton8", "Clear List", false},
        {"PushButton9", "Load Sample/Example Files", true},
        {"Option1", "Save results to this folder:", false},
        {"Option2", "Save results in folder of original file", false},
    };
    for (const auto& e : expected) {
        auto* widget = w.findChild<QWidget*>(QString::fromLatin1(e.control));
        ASSERT_NE(widget, nullptr) << e.control;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr) << e.control;
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromLatin1(e.name)) << e.control;
        // Checks presence both ways: a control listed as undescribed must have an empty
        // description too.
        EXPECT_EQ(!accessible->text(QAccessible::Description).isEmpty(), e.described) << e.control;
    }
    // The keyboard goes through the controls in reading order.
    QStringList order;
    QWidget* current = f.control<QWidget>("ListView1");
    // Twelve controls are expected. The focus chain is a ring, so the inner loop ends as long as
    // one enabled control takes the focus.
    for (int i = 0; i < 12; ++i, current = current->nextInFocusChain()) {
        // Passes over labels, frames and greyed controls, which the Tab key would skip as well.
        while (current->focusPolicy() == Qt::NoFocus || !current->isEnabled())
            current = current->nextInFocusChain();
        order << current->objectName();
    }
    EXPECT_EQ(order, QStringList({QStringLiteral("ListView1"), QStringLiteral("PushButton1"),
                                  QStringLiteral("PushButton4"), QStringLiteral("PushButton8"),
                                  QStringLiteral("PushButton9"), QStringLiteral("Option1"),
                                  QStringLiteral("Text1"), QStringLiteral("PushButton3"),
                                  QStringLiteral("KeepTree"), QStringLiteral("Option2"),
                                  QStringLiteral("ConvertAgain"), QStringLiteral("PushButton2")}));
    // (the run report's button joins the order once there is a report)

    // Assistive tools: the window is a frame whose children come in reading order, no two
    // named alike; the bar's text is its description.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&w);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    QStringList children;
    QStringList names;
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        // Children without an object name are helpers and not part of the design, so they do not
        // count in the order.
        if (child == nullptr || child->object() == nullptr ||
            child->object()->objectName().isEmpty())
            continue;
        children << child->object()->objectName();
        names << child->text(QAccessible::Name);
    }
    EXPECT_EQ(children, QStringList({QStringLiteral("ListView1"), QStringLiteral("PushButton1"),
                                     QStringLiteral("PushButton4"), QStringLiteral("PushButton8"),
                                     QStringLiteral("PushButton9"), QStringLiteral("Frame3"),
                                     QStringLiteral("PushButton2"), QStringLiteral("ProgressBar1"),
                                     QStringLiteral("RunReportButton")}));
    // A set drops repeated names, so equal sizes mean that no two children share one.
    EXPECT_EQ(names.size(), QSet<QString>(names.cbegin(), names.cend()).size())
        << names.join(QLatin1Char(',')).toStdString();
    // The frame around the output folder and the field in it must differ as well; neither is a
    // direct child of the window, so the check above does not cover them.
    EXPECT_NE(QAccessible::queryAccessibleInterface(f.control<QWidget>("Frame4"))
                  ->text(QAccessible::Name),
              QAccessible::queryAccessibleInterface(f.control<QWidget>("Text1"))
                  ->text(QAccessible::Name));
    // The caption goes to the description; the bar's name stays "Conversion progress", so a
    // changing caption does not rename the control.
    f.control<ProgressBar>("ProgressBar1")->setCaption(QStringLiteral("Processing: deck.pptx"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(f.control<QWidget>("ProgressBar1"))
                  ->text(QAccessible::Description),
              QStringLiteral("Processing: deck.pptx"));

    // In the list, the first Down selects the first row.
    w.fileList().addRows({QStringLiteral("/a.ppt"), QStringLiteral("/b.ppt")});
    // The list has the focus but no row chosen yet, so Down must land on row 0 and not step past
    // it to row 1.
    w.listView().setFocus();
    QTest::keyClick(&w.listView(), Qt::Key_Down);
    const QModelIndexList selected = w.listView().selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 0);
}

TEST(MainWindow, AssistiveToolsSeeRowsAndTheBarAsTheyAre)
{
    test::WindowFixture f;
    MainWindow& w = f.start();
    w.show();
    w.activateWindow();
    // The focus checks below depend on the window being active, so the test stops here if it does
    // not become so.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.fileList().addRows({QStringLiteral("/talks/a.ppt"), QStringLiteral("/talks/b.ppt")});
    w.fileList().setRowState(2, FileList::RowState::Failed, QStringLiteral("The file is damaged."));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&w.listView());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    // The header is child 0, which makes child(i) the row numbered i in the list's own count from
    // 1: child(2) is /talks/b.ppt.
    ASSERT_EQ(list->childCount(), 3); // the column header, then the rows
    EXPECT_EQ(list->child(0)->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("PowerPoint File(s)"));
    QAccessibleInterface* second = list->child(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->role(), QAccessible::ListItem);
    EXPECT_EQ(second->text(QAccessible::Name), QStringLiteral("/talks/b.ppt"));
    EXPECT_EQ(second->text(QAccessible::Description),
              QStringLiteral("Failed: The file is damaged."));
    EXPECT_EQ(list->indexOfChild(second), 2);
    EXPECT_EQ(second->parent(), list);

    // A row's one action opens its menu, and it has no value; the bar's value is read, and
    // cannot be set.
    for (int i = 1; i < list->childCount(); ++i) {
        ASSERT_NE(list->child(i)->actionInterface(), nullptr) << i;
        // The menu is the only action offered; a press or toggle action would promise something
        // that a row does not do.
        EXPECT_EQ(list->child(i)->actionInterface()->actionNames(),
                  QStringList{QAccessibleActionInterface::showMenuAction()})
            << i;
        EXPECT_EQ(list->child(i)->valueInterface(), nullptr) << i;
    }
    auto* bar = f.control<ProgressBar>("ProgressBar1");
    QAccessibleInterface* barInterface = QAccessible::queryAccessibleInterface(bar);
    EXPECT_EQ(barInterface->role(), QAccessible::ProgressBar);
    ASSERT_NE(barInterface->actionInterface(), nullptr);
    EXPECT_EQ(barInterface->actionInterface()->actionNames(), QStringList());
    bar->setRange(0, 4);
    // 1 in a range of 0 to 4 reads as 25%, while the value interface gives the raw 1 and 4.
    bar->setValue(1);
    EXPECT_EQ(barInterface->text(QAccessible::Value), QStringLiteral("25%"));
    QAccessibleValueInterface* value = barInterface->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 1);
    EXPECT_EQ(value->maximumValue().toInt(), 4);
    // The bar shows the run's progress, so a value set from outside has to be ignored: it stays at
    // 1.
    value->setCurrentValue(3); // what the toolkit's Increase would do
    EXPECT_EQ(bar->value(), 1);

    // A row is focused only while the list has the focus.
    w.listView().setFocus();
    // selectRow counts from 1 as well, so this is the row that "second" stands for.
    w.listView().selectRow(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.listView().hasFocus(); }));
    EXPECT_TRUE(second->state().focused);
    EXPECT_TRUE(second->state().selected);
    EXPECT_EQ(list->focusChild(), second);
    EXPECT_FALSE(list->child(1)->state().focused);
    // Moving the focus away ends the row's focused state but not its selection, and the list then
    // has no focused child.
    f.control<QWidget>("PushButton2")->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.listView().hasFocus(); }));
    EXPECT_FALSE(second->state().focused);
    EXPECT_TRUE(second->state().selected);
    EXPECT_EQ(list->focusChild(), nullptr);

    // Rows that leave the list leave it for assistive tools too.
    w.fileList().removeAt(2);
    EXPECT_FALSE(second->isValid());
    EXPECT_EQ(list->childCount(), 2);
}

TEST(MainWindow, ALargerWindowGivesTheListTheRoom)
{
    test::WindowFixture f;
    MainWindow& w = f.start();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The starting geometry is the base of every comparison below, so the test checks the growth
    // and not absolute places.
    const QRect list = f.control<QWidget>("ListView1")->geometry();
    const QRect start = f.control<QWidget>("PushButton2")->geometry();
    const QRect right = f.control<QWidget>("PushButton4")->geometry();
    const QRect bar = f.control<QWidget>("ProgressBar1")->geometry();
    const QRect report = f.control<QWidget>("RunReportButton")->geometry();
    EXPECT_EQ(w.minimumSize(), QSize(536, 446));
    // 200 more each way than the smallest size of 536 by 446.
    w.resize(736, 646);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.width() == 736; }));
    // The top left corner stays and the list takes all 200 of the added height, so what lies below
    // it moves down by 200 without growing taller.
    EXPECT_EQ(f.control<QWidget>("ListView1")->geometry(), list.adjusted(0, 0, 200, 200));
    EXPECT_EQ(f.control<QWidget>("PushButton2")->geometry(),
              start.translated(0, 200).adjusted(0, 0, 200, 0));
    // The two buttons side by side share the added width: the right one moves by 100 and widens by
    // 100, which leaves 100 for its neighbour.
    EXPECT_EQ(f.control<QWidget>("PushButton4")->geometry(),
              right.translated(100, 200).adjusted(0, 0, 100, 0));
    // The bar grows; the report's button stays at its right end.
    EXPECT_EQ(f.control<QWidget>("ProgressBar1")->geometry(),
              bar.translated(0, 200).adjusted(0, 0, 200, 0));
    EXPECT_EQ(f.control<QWidget>("RunReportButton")->geometry(), report.translated(200, 200));
    // A row's tooltip shows its full path, whatever the column's width.
    w.fileList().addRow(QStringLiteral("/a/very/long/path/to/the/talks/of/last/year/deck.pptx"));
    EXPECT_EQ(w.listView().model()->data(w.listView().model()->index(0, 0), Qt::ToolTipRole),
              QStringLiteral("/a/very/long/path/to/the/talks/of/last/year/deck.pptx"));
}

namespace {

// Starts the window and converts one deck ("deck.pptx") beside itself; whether the run ended.
bool convertOneDeck(test::WindowFixture& f)
{
    MainWindow& w = f.start();
    // Has to follow start(), since the radio button exists only once the window does. Without it
    // the result would go to the output folder instead.
    f.control<QRadioButton>("Option2")->setChecked(true);
    const QString deck = f.path(QStringLiteral("deck.pptx"));
    test::writeFile(deck, test::fakeDeck());
    w.fileList().addRows({deck});
    return f.convert();
}

} // namespace

TEST(MainWindow, TheWindowComparesEachSlidesLookAsReadAndAsStoredUnlessTurnedOff)
{
    // Two slides the office draws the same from the deck and from the result.
    QImage drawn(64, 48, QImage::Format_RGB32);
    drawn.fill(QColor(240, 235, 200));
    QByteArray picture;
    QBuffer buffer(&picture);
    // The buffer must be open for writing before the image is saved into it.
    buffer.open(QIODevice::WriteOnly);
    drawn.save(&buffer, "PNG");
    // The stored option is the only difference between the two rounds; without it the looks are
    // compared.
    for (const bool turnedOff : {false, true}) {
        test::WindowFixture f;
        // Set before convertOneDeck, which starts the window, as is the stored option.
        f.comparesLooks = true;
        if (turnedOff)
            f.store(QStringLiteral("CheckLook"), QStringLiteral("False"));
        f.office.slides = 2;
        f.office.slidePicture = picture;
        ASSERT_TRUE(convertOneDeck(f));
        EXPECT_EQ(test::withoutTrail(f.dialogs.messageTexts()),
                  QStringList{QStringLiteral("Done. 1 converted, 0 failed.")});
        // Each slide drawn as the deck was read, then again from the stored result.
        const QStringList draws = f.office.recorded().filter(QStringLiteral("draw "));
        // Two slides drawn from the deck and two from the result make four draws; with the check
        // turned off the office draws nothing.
        EXPECT_EQ(draws, turnedOff
                             ? QStringList{}
                             : QStringList({QStringLiteral("draw 0"), QStringLiteral("draw 1"),
                                            QStringLiteral("draw 0"), QStringLiteral("draw 1")}))
            << turnedOff;
    }
}

TEST(MainWindow, WhatWasLostShowsTheWarnedSlidesAsReadAndAsStoredSideBySide)
{
    // The office draws the second slide of the result with a dark bar the deck does not have.
    const auto png = [](bool bar) {
        QImage drawn(320, 240, QImage::Format_RGB32);
        drawn.fill(QColor(240, 235, 200));
        if (bar) {
            // The painter lives only inside this block, so it has let go of the image before the
            // image is saved.
            QPainter painter(&drawn);
            painter.fillRect(40, 100, 200, 30, Qt::black);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        drawn.save(&buffer, "PNG");
        return bytes;
    };
    test::WindowFixture f;
    f.comparesLooks = true;
    f.office.slides = 2;
    f.office.slidePicture = png(false);
    // One picture serves every slide of the result, so both slides differ from the deck and both
    // pairs must be shown.
    f.office.storedSlidePicture = png(true);
    ASSERT_TRUE(convertOneDeck(f));
    // convertOneDeck has created the window, so it can be taken from the fixture only now.
    MainWindow& w = *f.window;

    // Offered on the report's row of the deck, by its menu.
    w.showRunReport();
    auto* list = w.runReportView().findChild<QTreeWidget*>(QStringLiteral("RunReportList"));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // The menu acts on the current row, so the deck's row must be made current before its action
    // is triggered.
    list->setCurrentItem(list->topLevelItem(0));
    w.runReportView()
        .rowMenu()
        .findChild<QAction*>(QStringLiteral("RunReportWhatWasLost"))
        ->trigger();
    SlidePairsView* view =
        w.runReportView().findChild<SlidePairsView*>(QStringLiteral("WhatWasLost"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->windowTitle().endsWith(QStringLiteral("deck.pptx")));
    QStringList shown;
    for (const QLabel* label : view->findChildren<QLabel*>(QStringLiteral("SlidePicture"))) {
        EXPECT_FALSE(label->pixmap().isNull()) << label->accessibleName().toStdString();
        // The slides were drawn 320 wide; the view shows them at a width of 480, whatever the size
        // they came in.
        EXPECT_EQ(label->pixmap().width(), 480);
        shown.append(label->accessibleName());
    }
    // Both slides differ: each as read, then as stored.
    EXPECT_EQ(shown, QStringList(
                         {QStringLiteral("Slide 1 as read"), QStringLiteral("Slide 1 as stored"),
                          QStringLiteral("Slide 2 as read"), QStringLiteral("Slide 2 as stored")}));

    // A source without warned slides (here: not in the run) says why there is nothing to see;
    // one window at a time.
    w.showWhatWasLost(f.path(QStringLiteral("other.pptx")));
    const QList<SlidePairsView*> views = w.runReportView().findChildren<SlidePairsView*>();
    ASSERT_EQ(views.size(), 1);
    EXPECT_TRUE(views.first()->findChildren<QLabel*>(QStringLiteral("SlidePicture")).isEmpty());
}

TEST(MainWindow, ADeckConvertedWithWarningsStandsApartAndSaysWhatItLost)
{
    test::WindowFixture f;
    MainWindow& w = f.start();
    f.control<QRadioButton>("Option2")->setChecked(true);
    const QString macros = f.path(QStringLiteral("macros.pptm"));
    // The archive needs no real slides: the macro part ppt/vbaProject.bin is what brings on the
    // warning.
    test::writeFile(macros, test::zipArchive(
                                {{"ppt/presentation.xml", "<p/>"}, {"ppt/vbaProject.bin", "VBA"}}));
    const QString clean = f.path(QStringLiteral("clean.pptx"));
    test::writeFile(clean, test::fakeDeck());
    w.fileList().addRows({macros, clean});
    ASSERT_TRUE(f.convert());
    // The deck with warnings is counted among the 2 converted, and the bracket says how many of
    // them had some.
    EXPECT_EQ(test::withoutTrail(f.dialogs.messageTexts()),
              QStringList{QStringLiteral("Done. 2 converted (1 with warnings), 0 failed.")});

    const auto* model = w.listView().model();
    const auto data = [&](int row, int role) { return model->data(model->index(row, 0), role); };
    // Compared as a beginning only, since more text may follow the loss; the tooltip puts the full
    // path on a line before it.
    const QString lost = QStringLiteral("Converted with warnings:\nMacros are kept as text only");
    EXPECT_TRUE(data(0, Qt::AccessibleDescriptionRole).toString().startsWith(lost))
        << data(0, Qt::AccessibleDescriptionRole).toString().toStdString();
    EXPECT_TRUE(data(0, Qt::ToolTipRole).toString().startsWith(macros + QLatin1Char('\n') + lost));
    // A converted row says where its result is.
    EXPECT_EQ(data(1, Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("Converted\nResult: ") + f.path(QStringLiteral("clean.odp")));
    // A mark of its own, unlike a deck converted whole or one that failed.
    const auto mark = [&](int row) {
        return data(row, Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
    };
    EXPECT_NE(mark(0), mark(1));
    EXPECT_EQ(f.control<QProgressBar>("ProgressBar1")->text().toStdString(),
              "2 converted (1 with warnings), 0 failed");
    // Row 2 is the clean deck, index 1 in the model. Marking it as failed lets the same comparison
    // set the warning mark against the failure mark.
    w.fileList().setRowState(2, FileList::RowState::Failed, QStringLiteral("damaged"));
    EXPECT_NE(mark(0), mark(1));
}
