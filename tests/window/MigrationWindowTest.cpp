// What a person migrating an archive meets in the window: a row's menu, the caption's times
// and its announcements, the end of a long run told through the desktop, and the mnemonics.
#include "FileListAccessible.h"
#include "FileListView.h"
#include "PackageFiles.h"
#include "ProgressBar.h"
#include "RowMenu.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

struct MigrationFixture : test::WindowFixture
{
    // a.pptx converts beside itself; b.pptx the office cannot open.
    MigrationFixture()
    {
        start();
        control<QRadioButton>("Option2")->setChecked(true);
        store(QStringLiteral("ReportEachFailure"), QStringLiteral("False"));
        for (const char* name : {"a.pptx", "b.pptx"}) {
            decks.append(path(QString::fromLatin1(name)));
            test::writeFile(decks.last(), test::fakeDeck());
        }
        office.loadThrows = {fileUrl(decks[1])};
        window->fileList().addRows(decks);
    }
    QAction* action(const char* name)
    {
        return window->rowMenu().menu().findChild<QAction*>(QString::fromLatin1(name));
    }
    QStringList decks;
};

} // namespace

TEST(MigrationWindow, ARowsMenuOpensItsResultOrItsFolderAndRemovesTheRow)
{
    MigrationFixture f;
    ASSERT_TRUE(f.convert());
    const QUrl result = QUrl::fromLocalFile(f.path(QStringLiteral("a.odp")));
    const QUrl folder = QUrl::fromLocalFile(f.temp.path() + QLatin1Char('/'));

    // The converted row's menu, as an assistive tool opens it.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&f.window->listView());
    QAccessibleInterface* converted = list->child(FileListAccessible::childIndexOfRow(0));
    converted->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->rowMenu().menu().isVisible(); }));
    EXPECT_EQ(f.window->listView().selectedRow(), 1);
    EXPECT_TRUE(f.action("OpenResult")->isEnabled());
    f.action("OpenResult")->trigger();
    f.action("ShowInFolder")->trigger();
    EXPECT_EQ(f.opener.opened, QList<QUrl>({result, folder}));
    f.window->rowMenu().menu().hide();

    // The failed row has no result to open, whatever is asked.
    f.window->listView().showRowMenu(2);
    EXPECT_FALSE(f.action("OpenResult")->isEnabled());
    EXPECT_FALSE(f.action("ShowInFolder")->isEnabled());
    f.window->rowMenu().openResult();
    f.window->rowMenu().menu().hide();
    EXPECT_EQ(f.opener.opened.size(), 2);

    // The keys, without the menu: Return opens, Ctrl+Return shows the folder.
    f.window->show();
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    f.window->listView().setFocus();
    f.window->listView().selectRow(1);
    QTest::keyClick(&f.window->listView(), Qt::Key_Return);
    QTest::keyClick(&f.window->listView(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(f.opener.opened.mid(2), QList<QUrl>({result, folder}));

    // The menu key shows the focused row's menu, also when no row is selected.
    f.window->listView().selectionModel()->clear();
    f.window->listView().selectionModel()->setCurrentIndex(f.window->fileList().index(1, 0),
                                                           QItemSelectionModel::NoUpdate);
    ASSERT_EQ(f.window->listView().selectedRow(), 0);
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(1, 1),
                              f.window->listView().mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&f.window->listView(), &menuKey);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->rowMenu().menu().isVisible(); }));
    EXPECT_EQ(f.window->listView().selectedRow(), 2);
    f.window->rowMenu().menu().hide();

    // Remove from list takes the row away.
    f.window->listView().showRowMenu(1);
    ASSERT_TRUE(f.action("RemoveFromList")->isEnabled());
    f.action("RemoveFromList")->trigger();
    EXPECT_EQ(f.window->fileList().rows(), QStringList{f.decks[1]});
}

TEST(MigrationWindow, TheBarKeepsItsValueAndOutcomeAfterTheRunUntilTheListChanges)
{
    // (That each caption is announced once is heard over the accessibility bus.)
    MigrationFixture f;
    auto* bar = f.control<ProgressBar>("ProgressBar1");
    ASSERT_TRUE(f.convert());
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(bar->text(), QStringLiteral("1 converted, 1 failed"));
    f.window->fileList().clear();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->text(), QStringLiteral("Progress Bar"));
}

TEST(MigrationWindow, TheCaptionShortensTheNamesNeverTheCountsOrTheTimes)
{
    test::WindowFixture f;
    f.start();
    auto* bar = f.control<ProgressBar>("ProgressBar1");
    const QString names = QStringList(8, QStringLiteral("a rather long name of a deck.pptx"))
                              .join(QStringLiteral(", "));
    bar->setCaption(QStringLiteral("Processing 12 of 30: "), names,
                    QStringLiteral(" (0:42 elapsed, 4.5 files/min, 3:10 to go)"));
    const QString shown = bar->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Processing 12 of 30: a rather")))
        << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026 (0:42 elapsed, 4.5 files/min, 3:10 to go)")))
        << shown.toStdString();
    EXPECT_LE(bar->fontMetrics().horizontalAdvance(shown), bar->contentsRect().width());
    // The whole of it is what assistive tools read.
    EXPECT_EQ(bar->accessibleDescription(), bar->caption());
    EXPECT_TRUE(bar->caption().contains(names));
}

TEST(MigrationWindow, TheEndOfALongRunIsToldThroughTheDesktopOnlyWhenTheWindowIsNotInFront)
{
    MigrationFixture f;
    f.control<QCheckBox>("ConvertAgain")->setChecked(true); // the same decks run after run
    // A short run behind other windows: nothing.
    ASSERT_TRUE(f.convert());
    EXPECT_TRUE(f.notifier.told.isEmpty());
    EXPECT_EQ(test::withoutTrail(f.dialogs.messageTexts()).last(),
              QStringLiteral("Done. 1 converted, 1 failed."));
    // A long one: told, with its outcome.
    f.window->setLongRun(std::chrono::milliseconds(0));
    ASSERT_TRUE(f.convert());
    EXPECT_EQ(f.notifier.told,
              QStringList{QStringLiteral("Conversion done: 1 converted, 1 failed")});
    // In front, the closing box is enough.
    f.window->show();
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    ASSERT_TRUE(f.convert());
    EXPECT_EQ(f.notifier.told.size(), 1);
}

TEST(MigrationWindow, EveryButtonAndChoiceHasAMnemonicOfItsOwn)
{
    test::WindowFixture f;
    MainWindow& w = f.start();
    QStringList keys;
    for (QAbstractButton* button : w.findChildren<QAbstractButton*>()) {
        // Not "...", beside its folder, nor the run report's own (a window of its own).
        if (button->objectName() == QLatin1String("PushButton3") || button->window() != &w)
            continue;
        const QRegularExpressionMatch mnemonic =
            QRegularExpression(QStringLiteral("&(\\w)")).match(button->text());
        ASSERT_TRUE(mnemonic.hasMatch()) << button->text().toStdString();
        keys.append(mnemonic.captured(1).toLower());
    }
    QStringList distinct = keys;
    distinct.removeDuplicates();
    EXPECT_EQ(distinct, keys);
    // Alt+S presses Start Converting (results beside their sources: no folder is made).
    f.control<QRadioButton>("Option2")->setChecked(true);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.dialogs.shownMessages.isEmpty(); }));
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList{QStringLiteral("No files added.")});
}
