/*
 * Checks the way from a throwing step to the message box, and the shortening of window titles.
 * ErrorTrap runs the steps it is given and turns an exception into a report made of the message,
 * its location text and the step's line number. ScriptedDialogs keeps the boxes in shownMessages,
 * where the tests read their text.
 */
#include "ErrorTrap.h"

#include "ApplicationTitle.h"
#include "Failure.h"
#include "ScriptedSeams.h"

#include <gtest/gtest.h>

using namespace tallowmere;

TEST(ErrorReport, TextAndBoxAreExact)
{
    test::ScriptedDialogs dialogs;
    reportApplicationError(dialogs, QStringLiteral("in Corvisk2021/08/31.Form1.Form_Load "), 136,
                           QStringLiteral("Invalid procedure call or argument"));
    ASSERT_EQ(dialogs.shownMessages.size(), 1);
    const MessageBoxRequest& box = dialogs.shownMessages.first();
    EXPECT_EQ(box.text, QStringLiteral("Invalid procedure call or argument\r\n"
                                       "in Corvisk2021/08/31.Form1.Form_Load at line 136\r\r"
                                       "Please email screenshot of this message to ") +
                            QString::fromLatin1(SupportEmailAddress));
    EXPECT_EQ(box.caption, QStringLiteral("Application Error"));
    EXPECT_EQ(box.buttons, MessageButtons::Ok);
    EXPECT_EQ(box.icon, MessageIcon::Exclamation);
}

TEST(ErrorTrap, ReportsEachFailureInOrderAndGoesOn)
{
    test::ScriptedDialogs dialogs;
    ErrorTrap trap(QStringLiteral("in X.Y "), dialogs);
    QStringList ran;
    trap.at(100, [&] { throw Failure(QStringLiteral("first")); });
    trap.at(102, [&] { ran << QStringLiteral("102"); });
    trap.at(104, [&] { throw std::runtime_error("second"); });
    trap.at(106, [&] { ran << QStringLiteral("106"); });

    EXPECT_EQ(ran, QStringList({QStringLiteral("102"), QStringLiteral("106")}));
    ASSERT_EQ(dialogs.shownMessages.size(), 2);
    EXPECT_TRUE(dialogs.shownMessages[0].text.startsWith(
        QStringLiteral("first\r\nin X.Y at line 100\r\r")));
    EXPECT_TRUE(dialogs.shownMessages[1].text.startsWith(
        QStringLiteral("second\r\nin X.Y at line 104\r\r")));
}

TEST(ErrorTrap, FailingTestOfConditionalRunsItsBody)
{
    test::ScriptedDialogs dialogs;
    ErrorTrap trap(QStringLiteral("in X.Y "), dialogs);
    // A condition that throws is reported and then counts as true; a plain false passes through
    // without a box, so one message remains.
    EXPECT_TRUE(trap.test(142, []() -> bool { throw Failure(QStringLiteral("bad test")); }));
    EXPECT_FALSE(trap.test(144, [] { return false; }));
    EXPECT_EQ(dialogs.shownMessages.size(), 1);
}

TEST(ApplicationTitle, CutsWordsUntilItFits)
{
    EXPECT_EQ(titleFromProductName(QStringLiteral("Tallowmere")), QStringLiteral("Tallowmere"));
    // A name of several words loses its last one even at 23 characters, while a single word stays
    // whole.
    EXPECT_EQ(titleFromProductName(QStringLiteral("One Two Three Four Five")),
              QStringLiteral("One Two Three Four"));
    const QString forty = QStringLiteral("Aaaaaaaaa Bbbbbbbbb Ccccccccc Dddddddddd"); // 40
    ASSERT_EQ(forty.size(), 40);
    // From 40 characters one cut leaves 29. The next name starts at 52, loses two words (52, 46,
    // 40) and stops, so 40 is accepted after a cut.
    EXPECT_EQ(titleFromProductName(forty), QStringLiteral("Aaaaaaaaa Bbbbbbbbb Ccccccccc"));
    EXPECT_EQ(titleFromProductName(forty + QStringLiteral(" Eeeee Fffff")),
              QStringLiteral("Aaaaaaaaa Bbbbbbbbb Ccccccccc Dddddddddd"));
}
