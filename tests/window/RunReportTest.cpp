// The run report and what it offers, through the real window on the fake office.
#include "Failure.h"
#include "FakeOffice.h"
#include "MigrationPage.h"
#include "OfficeSuite.h"
#include "PackageFiles.h"
#include "PageMarkup.h"
#include "RunReportView.h"
#include "RunTrail.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <mutex>

using namespace tallowmere;

namespace {

struct ReportFixture : test::WindowFixture
{
    // Five decks beside each other, results beside them; b and d are damaged.
    ReportFixture()
    {
        start();
        control<QRadioButton>("Option2")->setChecked(true);
        QDir().mkpath(path(QStringLiteral("talks")));
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            const QString file = path(QStringLiteral("talks/%1.pptx").arg(QLatin1String(name)));
            test::writeFile(file, test::fakeDeck(name));
            decks.append(file);
        }
        office.loadThrows = {fileUrl(decks[1]), fileUrl(decks[3])};
        window->fileList().addRows(decks);
        store(QStringLiteral("ReportEachFailure"), QStringLiteral("False"));
    }
    void click(const char* name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
    QStringList reportRows()
    {
        auto* list =
            window->runReportView().findChild<QTreeWidget*>(QStringLiteral("RunReportList"));
        QStringList rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows.append(list->topLevelItem(i)->text(0) + QStringLiteral(" | ") +
                        list->topLevelItem(i)->text(1));
        return rows;
    }
    qsizetype loads() const { return office.recorded().filter(QStringLiteral("load ")).size(); }
    // A run whose first failure's box (b's) is answered with Stop while c's load is held: b
    // failed, c, d and e are left.
    bool convertUntilStoppedAtB()
    {
        store(QStringLiteral("ReportEachFailure"), QStringLiteral("True"));
        dialogs.messageAnswers.push_back(MessageAnswer::Stop);
        office.blockLoadsOf = {fileUrl(decks[2])};
        return convert();
    }
    QStringList decks;
};

} // namespace

TEST(RunReport, ListsTheFailuresWithTheirCausesAndCopiesAndSavesThem)
{
    ReportFixture f;
    auto* button = f.control<QPushButton>("RunReportButton");
    EXPECT_FALSE(button->isEnabled()); // no run yet
    ASSERT_TRUE(f.convert());
    EXPECT_TRUE(button->isEnabled());
    f.click("RunReportButton");
    RunReportView& view = f.window->runReportView();
    ASSERT_TRUE(view.isVisible());
    EXPECT_EQ(f.reportRows(),
              QStringList({QStringLiteral("b.pptx | Failed"), QStringLiteral("d.pptx | Failed")}));
    // The list has the keyboard, a row current; it reads as what it lists.
    auto* list = view.findChild<QTreeWidget*>(QStringLiteral("RunReportList"));
    EXPECT_NE(list->currentItem(), nullptr);
    EXPECT_FALSE(list->accessibleName().isEmpty());

    QApplication::clipboard()->clear();
    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("RunReportCopy")),
                      Qt::LeftButton);
    const QString copied = QApplication::clipboard()->text();
    // The totals and where the results went, then every file: failures first, in list order.
    const QStringList lines = copied.split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Run report, 20"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("5 files: 3 converted, 2 failed, 0 not converted"));
    EXPECT_EQ(lines[2], QStringLiteral("Results beside their sources"));
    QStringList headings = lines.filter(QRegularExpression(QStringLiteral("^[A-Z]")));
    EXPECT_EQ(headings.mid(2), QStringList({QStringLiteral("Failed: ") + f.decks[1],
                                            QStringLiteral("Failed: ") + f.decks[3],
                                            QStringLiteral("Converted: ") + f.decks[0],
                                            QStringLiteral("Converted: ") + f.decks[2],
                                            QStringLiteral("Converted: ") + f.decks[4]}));

    const QString saved = f.path(QStringLiteral("report.txt"));
    f.dialogs.saveAnswers = {saved};
    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("RunReportSave")),
                      Qt::LeftButton);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), copied);
    // A place that cannot be written is said so, and nothing is lost.
    f.dialogs.saveAnswers = {f.path(QStringLiteral("no/such/folder/report.txt"))};
    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("RunReportSave")),
                      Qt::LeftButton);
    EXPECT_TRUE(f.dialogs.messageTexts().last().startsWith(
        QStringLiteral("The report could not be saved to ")));

    // The same run as a web page: a row for each file, with its outcome.
    const QString page = f.path(QStringLiteral("run.html"));
    f.dialogs.saveAnswers = {page};
    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("RunReportSaveWebPage")),
                      Qt::LeftButton);
    EXPECT_TRUE(f.dialogs.saveStarts.last().endsWith(QStringLiteral("/Migration report.html")));
    f.window->conversionRun().trail().wait(); // written off the window's thread
    const QByteArray html = test::readFile(page);
    QStringList statuses;
    for (const QJsonValue& row :
         test::pageParts(pageFilesFolderOf(page), QStringLiteral("rows")).value_or(QJsonArray()))
        statuses.append(row.toObject().value(QStringLiteral("s")).toString());
    EXPECT_EQ(statuses, QStringList({QStringLiteral("failed"), QStringLiteral("failed"),
                                     QStringLiteral("converted"), QStringLiteral("converted"),
                                     QStringLiteral("converted")}));
    EXPECT_TRUE(html.contains("Tallowmere's window"));
    // A place that is no page of ours is refused, and said so.
    f.dialogs.saveAnswers = {saved};
    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("RunReportSaveWebPage")),
                      Qt::LeftButton);
    EXPECT_TRUE(f.dialogs.messageTexts().last().startsWith(
        QStringLiteral("The web page could not be saved: ")));

    // The box choice in the report is the settings' key.
    auto* each = view.findChild<QCheckBox*>(QStringLiteral("RunReportEachFailure"));
    EXPECT_FALSE(each->isChecked());
    each->click();
    EXPECT_EQ(f.stored(QStringLiteral("ReportEachFailure")), QStringLiteral("True"));
}

TEST(RunReport, TheFailedRowsAloneAreConvertedAgainThenTheConvertedRowsGo)
{
    ReportFixture f;
    ASSERT_TRUE(f.convert());
    EXPECT_EQ(f.loads(), 5);
    f.click("RunReportButton");
    // The damaged decks are mended; only they are converted again.
    f.office.loadThrows.clear();
    QTest::mouseClick(f.window->runReportView().findChild<QPushButton*>(
                          QStringLiteral("RunReportConvertFailedAgain")),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.window->conversionRun().isConverting(); }));
    EXPECT_EQ(f.loads(), 7);
    const QStringList again = f.office.recorded().filter(QStringLiteral("load ")).mid(5);
    EXPECT_TRUE(again[0].contains(QStringLiteral("b.pptx")) &&
                again[1].contains(QStringLiteral("d.pptx")))
        << again.join(u'\n').toStdString();
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(f.window->fileList().rowState(row), FileList::RowState::Converted) << row;
    EXPECT_TRUE(f.reportRows().isEmpty());

    // The output folder: with results beside their sources, the folder of the rows.
    QTest::mouseClick(f.window->runReportView().findChild<QPushButton*>(
                          QStringLiteral("RunReportOpenOutputFolder")),
                      Qt::LeftButton);
    EXPECT_EQ(f.opener.opened, QList<QUrl>{QUrl::fromLocalFile(f.path(QStringLiteral("talks")))});

    // Converted rows leave the list; a row that never ran stays.
    f.window->fileList().addRow(f.path(QStringLiteral("late.pptx")));
    QTest::mouseClick(f.window->runReportView().findChild<QPushButton*>(
                          QStringLiteral("RunReportRemoveConverted")),
                      Qt::LeftButton);
    EXPECT_EQ(f.window->fileList().rows(), QStringList{f.path(QStringLiteral("late.pptx"))});
}

TEST(RunReport, AfterAStopTheRestIsListedCountedAndConvertedOnAsk)
{
    ReportFixture f;
    ASSERT_TRUE(f.convertUntilStoppedAtB());
    f.click("RunReportButton");
    EXPECT_EQ(f.reportRows(), QStringList({QStringLiteral("b.pptx | Failed"),
                                           QStringLiteral("c.pptx | Not converted"),
                                           QStringLiteral("d.pptx | Not converted"),
                                           QStringLiteral("e.pptx | Not converted")}));
    EXPECT_TRUE(
        f.window->runReportView()
            .findChild<QLabel*>(QStringLiteral("RunReportSummary"))
            ->text()
            .startsWith(QStringLiteral("1 failed, 0 converted with warnings, 3 not converted.")));
    auto* rest =
        f.window->runReportView().findChild<QPushButton*>(QStringLiteral("RunReportConvertRest"));
    ASSERT_TRUE(rest->isEnabled());

    // Each row's menu opens its source or shows it in its folder.
    auto* list = f.window->runReportView().findChild<QTreeWidget*>(QStringLiteral("RunReportList"));
    const QPoint onD = list->visualItemRect(list->topLevelItem(2)).center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, onD, list->viewport()->mapToGlobal(onD));
    QApplication::sendEvent(list->viewport(), &rightClick);
    QMenu& menu = f.window->runReportView().rowMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
    menu.findChild<QAction*>(QStringLiteral("RunReportShowSource"))->trigger();
    menu.hide();
    // The menu key shows the current row's (not the one at the list's corner).
    list->setCurrentItem(list->topLevelItem(0));
    list->setCurrentItem(list->topLevelItem(2));
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(1, 1),
                              list->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(list, &menuKey);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
    menu.findChild<QAction*>(QStringLiteral("RunReportOpenSource"))->trigger();
    menu.hide();
    EXPECT_EQ(f.opener.opened,
              QList<QUrl>({QUrl::fromLocalFile(f.path(QStringLiteral("talks")) + QLatin1Char('/')),
                           QUrl::fromLocalFile(f.decks[3])}));

    // The rest, and only it, is converted: the damaged d fails again, b is left to its button.
    f.office.blockLoadsOf.clear();
    f.store(QStringLiteral("ReportEachFailure"), QStringLiteral("False"));
    const qsizetype before = f.loads();
    QTest::mouseClick(rest, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.window->conversionRun().isConverting(); }));
    const QStringList loaded = f.office.recorded().filter(QStringLiteral("load ")).mid(before);
    ASSERT_EQ(loaded.size(), 3) << loaded.join(u'\n').toStdString();
    for (int deck : {2, 3, 4})
        EXPECT_TRUE(loaded[deck - 2].contains(QFileInfo(f.decks[deck]).fileName()))
            << loaded.join(u'\n').toStdString();
    EXPECT_EQ(f.window->fileList().rowState(5), FileList::RowState::Converted);
    EXPECT_EQ(f.window->fileList().rowState(4), FileList::RowState::Failed);
    EXPECT_FALSE(rest->isEnabled());
}

TEST(RunReport, ReadsFailuresFirstWithWholeNamesSortsByColumnAndSavesInTheOutputFolder)
{
    test::WindowFixture f;
    f.start();
    f.store(QStringLiteral("ReportEachFailure"), QStringLiteral("False"));
    const QString out = f.path(QStringLiteral("out"));
    QDir().mkpath(out);
    f.control<QRadioButton>("Option1")->setChecked(true);
    f.control<QLineEdit>("Text1")->setText(out + QLatin1Char('/'));
    const QString late = f.path(QStringLiteral("yearly review of every talk we gave.pptx"));
    const QString macros = f.path(QStringLiteral("c macros.pptm"));
    const QString early = f.path(QStringLiteral("b.pptx"));
    const QString clean = f.path(QStringLiteral("a.pptx"));
    for (const QString& deck : {late, early, clean})
        test::writeFile(deck, test::fakeDeck());
    test::writeFile(macros, test::zipArchive(
                                {{"ppt/presentation.xml", "<p/>"}, {"ppt/vbaProject.bin", "VBA"}}));
    f.office.loadThrows = {fileUrl(late), fileUrl(early)};
    f.window->fileList().addRows({late, macros, clean, early});
    ASSERT_TRUE(f.convert());
    f.window->showRunReport();
    auto* list = f.window->runReportView().findChild<QTreeWidget*>(QStringLiteral("RunReportList"));
    const auto names = [&] {
        QStringList shown;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            shown.append(list->topLevelItem(i)->text(0) + QStringLiteral(" | ") +
                         list->topLevelItem(i)->text(1));
        return shown;
    };
    // Failures first, then losses, each in list order; the clean deck is not there to act on.
    EXPECT_EQ(names(), QStringList({QStringLiteral("yearly review of every talk we gave.pptx | "
                                                   "Failed"),
                                    QStringLiteral("b.pptx | Failed"),
                                    QStringLiteral("c macros.pptm | Converted with warnings")}));
    // As it opens, the causes get a third of the list at least, each converted file's result
    // is named, and a folder too long for its column keeps its end, which tells it apart.
    QCoreApplication::processEvents();
    EXPECT_GE(3 * list->header()->sectionSize(2), list->viewport()->width())
        << list->header()->sectionSize(2) << " of " << list->viewport()->width();
    EXPECT_EQ(list->topLevelItem(2)->text(3), QStringLiteral("c macros.odp"));
    // A name is never cut: its column is as wide as the longest.
    EXPECT_EQ(list->textElideMode(), Qt::ElideNone);
    EXPECT_GE(list->header()->sectionSize(0),
              list->fontMetrics().horizontalAdvance(QFileInfo(late).fileName()));
    // A cause too long for its column takes more lines instead of being cut.
    f.window->runReportView().resize(400, 300);
    QCoreApplication::processEvents();
    ASSERT_LT(list->header()->sectionSize(2),
              list->fontMetrics().horizontalAdvance(list->topLevelItem(0)->text(2)));
    EXPECT_GE(list->visualItemRect(list->topLevelItem(0)).height(),
              2 * list->fontMetrics().height());
    // A click on the File column's header sorts by name.
    QHeaderView* header = list->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 4, header->height() / 2));
    EXPECT_EQ(names(), QStringList({QStringLiteral("b.pptx | Failed"),
                                    QStringLiteral("c macros.pptm | Converted with warnings"),
                                    QStringLiteral("yearly review of every talk we gave.pptx | "
                                                   "Failed")}));
    // Saving starts in the output folder, where the results are.
    f.dialogs.saveAnswers = {QString()};
    QTest::mouseClick(
        f.window->runReportView().findChild<QPushButton*>(QStringLiteral("RunReportSave")),
        Qt::LeftButton);
    EXPECT_EQ(f.dialogs.saveStarts, QStringList{out + QStringLiteral("/Run report.txt")});
    // The saved text names the output folder and every file, with where its result went.
    const QString text = f.window->conversionRun().report().text();
    EXPECT_TRUE(text.contains(QStringLiteral("Output folder: ") + out + QLatin1Char('/')));
    EXPECT_TRUE(text.contains(QStringLiteral("Converted: ") + clean +
                              QStringLiteral("\n    Result: ") + out + QStringLiteral("/a.odp")));
}

TEST(RunReport, TheRestTakesTheFailedFilesTooWhenAsked)
{
    ReportFixture f;
    ASSERT_TRUE(f.convertUntilStoppedAtB());
    f.office.blockLoadsOf.clear();
    f.office.loadThrows.clear(); // b and d read now
    f.store(QStringLiteral("ReportEachFailure"), QStringLiteral("False"));
    f.click("RunReportButton");
    auto* withFailed =
        f.window->runReportView().findChild<QCheckBox*>(QStringLiteral("RunReportRestWithFailed"));
    ASSERT_TRUE(withFailed->isEnabled());
    withFailed->setChecked(true);
    const qsizetype before = f.loads();
    QTest::mouseClick(
        f.window->runReportView().findChild<QPushButton*>(QStringLiteral("RunReportConvertRest")),
        Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.window->conversionRun().isConverting(); }));
    EXPECT_EQ(f.loads() - before, 4);
    for (int row = 2; row <= 5; ++row)
        EXPECT_EQ(f.window->fileList().rowState(row), FileList::RowState::Converted) << row;
}

TEST(RunReport, PagesAreQueuedWithoutWaitingAndWrittenInTurnOffTheWindowsThread)
{
    // The first page takes until the test lets it go (or half a minute, should the caller be
    // held by it).
    std::promise<void> letGo;
    const std::shared_future<void> released = letGo.get_future().share();
    std::atomic<bool> callerWentOn = false;
    std::mutex mutex;
    QStringList written;
    bool callerWentOnWhileTheFirstWasWritten = false;
    RunTrail trail([&](const QString& page, const RunRecord&) {
        if (page == QLatin1String("first")) {
            released.wait_for(std::chrono::seconds(30));
            callerWentOnWhileTheFirstWasWritten = callerWentOn;
        }
        if (page == QLatin1String("failing"))
            throw Failure(QStringLiteral("the disk is full"));
        const std::lock_guard lock(mutex);
        written.append(page);
    });
    QStringList failed;
    QObject::connect(&trail, &RunTrail::pageFailed, [&](const QString& page, const QString& why) {
        failed.append(page + QStringLiteral(": ") + why);
    });

    trail.writePage(QStringLiteral("first"), {});
    trail.writePage(QStringLiteral("failing"), {});
    trail.writePage(QStringLiteral("second"), {});
    callerWentOn = true;
    letGo.set_value();
    trail.wait();
    EXPECT_TRUE(callerWentOnWhileTheFirstWasWritten);
    EXPECT_EQ(written, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }));
    EXPECT_EQ(failed, QStringList{QStringLiteral("failing: the disk is full")});
}
