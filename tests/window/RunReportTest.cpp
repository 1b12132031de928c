// The run report and what it offers, through the real window on the fake office.
#include "FakeOffice.h"
#include "OfficeSuite.h"
#include "PackageFiles.h"
#include "RunReportView.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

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
                        list->topLevelItem(i)->text(1).section(QLatin1Char(' '), 0, 0));
        return rows;
    }
    qsizetype loads() const { return office.recorded().filter(QStringLiteral("load ")).size(); }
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
    EXPECT_EQ(f.reportRows(), QStringList({f.decks[1] + QStringLiteral(" | Failed:"),
                                           f.decks[3] + QStringLiteral(" | Failed:")}));
    // The list has the keyboard, a row current; it reads as what it lists.
    auto* list = view.findChild<QTreeWidget*>(QStringLiteral("RunReportList"));
    EXPECT_NE(list->currentItem(), nullptr);
    EXPECT_FALSE(list->accessibleName().isEmpty());

    QApplication::clipboard()->clear();
    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("RunReportCopy")),
                      Qt::LeftButton);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("Failed: ") + f.decks[1] + QLatin1Char('\n')))
        << copied.toStdString();
    EXPECT_EQ(copied.count(QStringLiteral("Failed: ")), 2);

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
