// A migration over several sittings through the real window on the fake office: results
// already made are left as they are, the tree of folders can be kept, each run leaves its
// report beside its results, and the list with its outcomes and the last report come back
// after a restart, where "Convert the rest" takes up what a stop left.
#include "FakeOffice.h"
#include "MigrationPage.h"
#include "OfficeSuite.h"
#include "PackageFiles.h"
#include "PageMarkup.h"
#include "RunReportView.h"
#include "SittingStore.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

struct SittingFixture : test::WindowFixture
{
    // Four decks in two folders of an archive, two of them of the same name; results into
    // "out".
    SittingFixture()
    {
        store(QStringLiteral("ReportEachFailure"), QStringLiteral("False"));
        store(QStringLiteral("Text1"), path(QStringLiteral("out")));
        QDir().mkpath(path(QStringLiteral("out")));
        for (const char* name : {"2019 Sales/deck.pptx", "2019 Sales/plan.pptx",
                                 "2020 Sales/deck.pptx", "2020 Sales/team.pptx"}) {
            decks.append(path(QStringLiteral("archive/") + QLatin1String(name)));
            QDir().mkpath(QFileInfo(decks.last()).path());
            test::writeFile(decks.last(), test::fakeDeck(name));
        }
        start();
        window->fileList().addRows(decks);
    }
    // Clicked where its box is (a check box is wider than its box and caption).
    void click(const char* name)
    {
        auto* button = control<QAbstractButton>(name);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    QList<FileList::RowState> states()
    {
        QList<FileList::RowState> states;
        for (int row = 1; row <= window->fileList().count(); ++row)
            states.append(window->fileList().rowState(row));
        return states;
    }
    QStringList loaded(qsizetype from) const
    {
        QStringList names;
        for (const QString& call : office.recorded().filter(QStringLiteral("load ")).mid(from))
            names.append(call.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('/'), -2));
        return names;
    }
    qsizetype loads() const { return office.recorded().filter(QStringLiteral("load ")).size(); }
    QStringList decks;
};

using State = FileList::RowState;

} // namespace

TEST(Sittings, AResultOfThisVeryDeckIsLeftAsItIsUnlessAskedToConvertAgain)
{
    SittingFixture f;
    ASSERT_TRUE(f.convert());
    ASSERT_EQ(f.states(), QList<State>(4, State::Converted));
    EXPECT_TRUE(QFileInfo::exists(f.path(QStringLiteral("out/deck (2).odp"))));

    // One deck changes: it alone is converted again, the others are up to date.
    test::writeFile(f.decks[1], test::fakeDeck("plan, revised"));
    qsizetype before = f.loads();
    ASSERT_TRUE(f.convert());
    EXPECT_EQ(f.loaded(before), QStringList({QStringLiteral("2019%20Sales/plan.pptx")}));
    EXPECT_EQ(f.states(),
              QList<State>({State::UpToDate, State::Converted, State::UpToDate, State::UpToDate}));
    EXPECT_EQ(f.window->fileList().rowResult(3), f.path(QStringLiteral("out/deck (2).odp")));
    EXPECT_TRUE(f.window->fileList().rowStateText(1).startsWith(QStringLiteral("Up to date")));
    EXPECT_TRUE(f.dialogs.messageTexts().last().startsWith(
        QStringLiteral("Done. 1 converted, 3 up to date, 0 failed.")))
        << f.dialogs.messageTexts().last().toStdString();

    // Asked to convert again (and remembered), every deck is.
    f.click("ConvertAgain");
    EXPECT_EQ(f.stored(QStringLiteral("ConvertAgain")), QStringLiteral("True"));
    before = f.loads();
    ASSERT_TRUE(f.convert());
    EXPECT_EQ(f.loaded(before).size(), 4);
    EXPECT_EQ(f.states(), QList<State>(4, State::Converted));
    f.window.reset();
    f.start();
    EXPECT_TRUE(f.control<QCheckBox>("ConvertAgain")->isChecked());
}

TEST(Sittings, KeepingTheTreeMirrorsTheFoldersBelowTheFolderTheListShares)
{
    SittingFixture f;
    f.click("KeepTree");
    EXPECT_EQ(f.stored(QStringLiteral("KeepTree")), QStringLiteral("True"));
    ASSERT_TRUE(f.convert());
    for (const char* result : {"out/2019 Sales/deck.odp", "out/2019 Sales/plan.odp",
                               "out/2020 Sales/deck.odp", "out/2020 Sales/team.odp"})
        EXPECT_TRUE(QFileInfo::exists(f.path(QString::fromLatin1(result)))) << result;
    EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("out/deck.odp"))));
    EXPECT_EQ(f.window->fileList().rowResult(3), f.path(QStringLiteral("out/2020 Sales/deck.odp")));
    f.window.reset();
    f.start();
    EXPECT_TRUE(f.control<QCheckBox>("KeepTree")->isChecked());
}

TEST(Sittings, EachRunLeavesItsReportBesideItsResultsAndSaysWhere)
{
    SittingFixture f;
    f.office.loadThrows = {fileUrl(f.decks[3])};
    for (int run = 1; run <= 2; ++run)
        ASSERT_TRUE(f.convert());
    // Two runs, two reports: the second (whatever its time) never writes over the first.
    const QStringList texts =
        QDir(f.path(QStringLiteral("out"))).entryList({QStringLiteral("Tallowmere run *.txt")});
    ASSERT_EQ(texts.size(), 2) << texts.join(u',').toStdString();
    const QString told = f.dialogs.messageTexts().last();
    const QString text =
        f.path(QStringLiteral("out/") + (told.contains(texts[0]) ? texts[0] : texts[1]));
    QString page = text;
    page.replace(QStringLiteral(".txt"), QStringLiteral(".html"));
    f.window->conversionRun().trail().wait();
    EXPECT_TRUE(test::readFile(text).contains("Failed: " + f.decks[3].toUtf8()));
    EXPECT_TRUE(test::readFile(text).contains("3 up to date"));
    EXPECT_TRUE(test::pageParts(pageFilesFolderOf(page), QStringLiteral("names"))
                    .value_or(QJsonArray())
                    .contains(QStringLiteral("team.pptx")));
    // The closing box and the report say where.
    EXPECT_TRUE(told.contains(QFileInfo(text).fileName())) << told.toStdString();
    f.window->showRunReport();
    EXPECT_TRUE(f.window->runReportView()
                    .findChild<QLabel*>(QStringLiteral("RunReportSummary"))
                    ->text()
                    .contains(QFileInfo(text).fileName()));
}

TEST(Sittings, AfterARestartTheListItsOutcomesAndTheReportAreBackAndTheRestConverts)
{
    SittingFixture f;
    // Held at the second deck, the run is stopped: one converted, three left.
    f.office.blockLoadsOf = {fileUrl(f.decks[1])};
    f.click("PushButton2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.office.isBlocked(fileUrl(f.decks[1])); }, 30000));
    // Kept as it goes: a crash now would lose only the row in progress.
    const QString kept = f.path(QStringLiteral("state/sitting.json"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::readFile(kept).contains("converting"); }));
    const SittingStore::Sitting crashed = SittingStore(f.path(QStringLiteral("state"))).load();
    ASSERT_EQ(crashed.rows.size(), 4);
    EXPECT_EQ(crashed.rows[0].state, State::Converted);
    EXPECT_EQ(crashed.rows[1].state, State::NotConverted);
    EXPECT_EQ(crashed.rows[3].state, State::NotConverted);
    EXPECT_EQ(crashed.report.tally().notDone, 3);
    EXPECT_EQ(crashed.report.toActOn().size(), 3);
    f.window->conversionRun().stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.window->conversionRun().isConverting(); }));
    f.office.blockLoadsOf.clear();

    // A new window on the same state folder: the list, its outcomes and the report.
    f.window.reset();
    f.start();
    EXPECT_EQ(f.window->fileList().rows(), f.decks);
    EXPECT_EQ(f.states(), QList<State>({State::Converted, State::NotConverted, State::NotConverted,
                                        State::NotConverted}));
    EXPECT_EQ(f.window->fileList().rowResult(1), f.path(QStringLiteral("out/deck.odp")));
    EXPECT_TRUE(f.control<QPushButton>("RunReportButton")->isEnabled());
    f.window->showRunReport();
    auto* rest =
        f.window->runReportView().findChild<QPushButton*>(QStringLiteral("RunReportConvertRest"));
    ASSERT_TRUE(rest->isEnabled());
    EXPECT_TRUE(f.window->runReportView()
                    .findChild<QLabel*>(QStringLiteral("RunReportSummary"))
                    ->text()
                    .startsWith(QStringLiteral("0 failed, 0 converted with warnings, 3 not "
                                               "converted.")));

    // "Convert the rest" converts exactly the three, into names of their own.
    const qsizetype before = f.loads();
    QTest::mouseClick(rest, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.window->conversionRun().isConverting(); }));
    EXPECT_EQ(f.loaded(before), QStringList({QStringLiteral("2019%20Sales/plan.pptx"),
                                             QStringLiteral("2020%20Sales/deck.pptx"),
                                             QStringLiteral("2020%20Sales/team.pptx")}));
    EXPECT_EQ(f.states(), QList<State>(4, State::Converted));
    EXPECT_EQ(f.window->fileList().rowResult(3), f.path(QStringLiteral("out/deck (2).odp")));

    // The third sitting finds every deck up to date.
    f.window.reset();
    f.start();
    const qsizetype third = f.loads();
    ASSERT_TRUE(f.convert());
    EXPECT_EQ(f.loaded(third), QStringList());
    EXPECT_EQ(f.states(), QList<State>(4, State::UpToDate));
}

TEST(Sittings, AKeptSittingThatCannotBeReadStartsAnEmptyList)
{
    SittingFixture f;
    f.window.reset();
    for (const QByteArray& kept :
         {QByteArray("{not json"), QByteArray("{\"version\":1,\"rows\":[{\"state\":\"failed\"},"
                                              "{\"file\":\"/a.ppt\",\"state\":\"nonsense\"}]}")}) {
        QDir().mkpath(f.path(QStringLiteral("state")));
        test::writeFile(f.path(QStringLiteral("state/sitting.json")), kept);
        f.start();
        EXPECT_EQ(f.window->fileList().rows(), kept.startsWith("{not")
                                                   ? QStringList()
                                                   : QStringList({QStringLiteral("/a.ppt")}));
        EXPECT_EQ(f.window->fileList().rowState(1), State::None);
        f.window.reset();
    }
}
