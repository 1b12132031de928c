/*
 * Drives the window's output-folder controls with real clicks and key strokes, then checks both
 * what the controls show and what reaches the stored settings. Each test builds its own fixture
 * and calls start() before it looks up controls by object name. The folder picker is scripted: its
 * answers are queued in dialogs.folderAnswers, and the folders it was told to open in are read
 * back from dialogs.folderStarts.
 */
#include "WindowFixture.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tallowmere;

TEST(OutputLocation, FolderPickStoresBothForms)
{
    test::WindowFixture f;
    f.start();
    auto* text1 = f.control<QLineEdit>("Text1");
    auto* button = f.control<QPushButton>("PushButton3");

    // Two answers serve four clicks: the third and fourth clicks find the queue used up, which the
    // test takes as Cancel.
    f.dialogs.folderAnswers = {QStringLiteral("/data/Out"), QStringLiteral("/")};
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(text1->text(), QStringLiteral("/data/Out/"));
    EXPECT_EQ(f.stored(QStringLiteral("LastFolderDot")), QStringLiteral("/data/Out"));
    EXPECT_EQ(f.stored(QStringLiteral("Text1")), QStringLiteral("/data/Out/"));

    // The next pick starts where the last one ended; a root keeps its own separator.
    QTest::mouseClick(button, Qt::LeftButton);
    // The first start is empty because no folder had been picked yet; the second is the stored
    // form without the trailing separator, not the text of the box.
    EXPECT_EQ(f.dialogs.folderStarts, QStringList({QString(), QStringLiteral("/data/Out")}));
    EXPECT_EQ(text1->text(), QStringLiteral("/"));
    EXPECT_EQ(f.stored(QStringLiteral("LastFolderDot")), QStringLiteral("/"));

    // Cancel changes nothing.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(text1->text(), QStringLiteral("/"));
    EXPECT_EQ(f.stored(QStringLiteral("LastFolderDot")), QStringLiteral("/"));
    EXPECT_TRUE(f.dialogs.shownMessages.isEmpty());

    // An output folder that exists (typed, say) is where the picker opens.
    text1->setText(f.temp.path());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(f.dialogs.folderStarts.last(), f.temp.path());
}

TEST(OutputLocation, OptionClicksToggleTheFolderBoxAndAreStored)
{
    test::WindowFixture f;
    f.start();
    f.window->show();
    auto* option1 = f.control<QRadioButton>("Option1");
    auto* option2 = f.control<QRadioButton>("Option2");
    auto* frame4 = f.control<QGroupBox>("Frame4");

    // A radio button reacts only on its indicator and label, so the click goes near the left edge;
    // the centre of a widely stretched button could miss both.
    QTest::mouseClick(option2, Qt::LeftButton, {}, QPoint(5, option2->height() / 2));
    EXPECT_TRUE(option2->isChecked());
    EXPECT_FALSE(frame4->isEnabled());
    EXPECT_EQ(f.stored(QStringLiteral("Option1")), QStringLiteral("False"));
    EXPECT_EQ(f.stored(QStringLiteral("Option2")), QStringLiteral("True"));

    QTest::mouseClick(option1, Qt::LeftButton, {}, QPoint(5, option1->height() / 2));
    EXPECT_TRUE(frame4->isEnabled());
    EXPECT_EQ(f.stored(QStringLiteral("Option1")), QStringLiteral("True"));
    EXPECT_EQ(f.stored(QStringLiteral("Option2")), QStringLiteral("False"));
}

TEST(OutputLocation, TypingStoresEveryChange)
{
    test::WindowFixture f;
    f.start();
    auto* text1 = f.control<QLineEdit>("Text1");
    text1->clear(); // a programmatic change outside the handlers stores nothing by itself
    QTest::keyClicks(text1, QStringLiteral("/o"));
    EXPECT_EQ(f.stored(QStringLiteral("Text1")), QStringLiteral("/o"));
    QTest::keyClick(text1, Qt::Key_Backspace);
    EXPECT_EQ(f.stored(QStringLiteral("Text1")), QStringLiteral("/"));
    QTest::keyClick(text1, Qt::Key_Backspace);
    // An empty QString equals a null one, so this holds for either form of an emptied entry.
    EXPECT_EQ(f.stored(QStringLiteral("Text1")), QString());
}
