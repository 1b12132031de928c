// Every handler's failing step is reported with its own location and line, and what was done
// before the failure stays done.
#include "FileList.h"
#include "PackageFiles.h"
#include "WindowFixture.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

QString reportLocation(const MessageBoxRequest& box)
{
    return box.text.section(QStringLiteral("\r\n"), 1).section(QLatin1Char('\r'), 0, 0);
}

} // namespace

TEST(ReportLocations, EveryHandlersFailingStep)
{
    const struct
    {
        const char* what;
        // Runs after the window has started, so the failure it sets up hits the click and not the
        // start.
        std::function<void(test::WindowFixture&)> arrange;
        const char* button;
        const char* location;
    } cases[] = {
        {"Add PPT File(s): the file dialog",
         [](auto& f) { f.dialogs.failure = QStringLiteral("No dialog"); }, "PushButton1",
         "in Corvisk2021/08/31.Form1.PushButton1_Click at line 112"},
        {"...: the folder browser",
         [](auto& f) { f.dialogs.failure = QStringLiteral("No dialog"); }, "PushButton3",
         "in Corvisk2021/08/31.Form1.PushButton3_Click at line 100"},
        {"Add All: the extension prompt",
         [](auto& f) { f.dialogs.failure = QStringLiteral("No dialog"); }, "PushButton4",
         "in Corvisk2021/08/31.Form1.PushButton4_Click at line 100"},
        {"Add All: the folder walk",
         [](auto& f) {
             QDir().mkpath(f.path(QStringLiteral("tree/sub")));
             // Here the folder itself goes missing, not a file in it, so the report names
             // GetSubDirectories2016 instead of the button's handler.
             f.folders.vanishing = {f.path(QStringLiteral("tree")) + QLatin1Char('/')};
             f.dialogs.textAnswers = {QStringLiteral("ppt")};
             f.dialogs.folderAnswers = {f.path(QStringLiteral("tree"))};
         },
         "PushButton4", "in MirravelTitle2021/08/31.AddFolder.GetSubDirectories2016 at line 112"},
        {"Load Sample/Example Files: opening the folder",
         [](auto& f) {
             f.opener.failure = QStringLiteral("No desktop");
             // Yes takes the handler past its question to the opening of the folder, the step that
             // fails.
             f.dialogs.messageAnswers = {MessageAnswer::Yes};
         },
         "PushButton9", "in Corvisk2021/08/31.Form1.PushButton9_Click at line 100"},
    };
    for (const auto& c : cases) {
        test::WindowFixture f;
        // Each case gets the sample deck, though only PushButton9 loads it, so the setup is the
        // same throughout.
        QDir().mkpath(f.programFolder() + QStringLiteral("/Samples"));
        test::writeFile(f.programFolder() + QStringLiteral("/Samples/Sample.pptx"),
                        test::fakeDeck());
        f.start();
        // Drops whatever the start may have shown, so that the count below belongs to the click.
        f.dialogs.shownMessages.clear();
        c.arrange(f);
        QTest::mouseClick(f.control<QPushButton>(c.button), Qt::LeftButton);
        // The folder walk fails on the search's thread after the click has returned; its report is
        // there only once the scan has ended.
        ASSERT_TRUE(f.waitForScans()) << c.what;
        QList<MessageBoxRequest> reports;
        // Questions are recorded in the same list as reports, so the caption tells them apart.
        // as_const keeps the loop from detaching the shared Qt list.
        for (const MessageBoxRequest& box : std::as_const(f.dialogs.shownMessages))
            if (box.caption == QLatin1String("Application Error"))
                reports.append(box);
        ASSERT_EQ(reports.size(), 1) << c.what;
        EXPECT_EQ(reportLocation(reports.first()), QString::fromLatin1(c.location)) << c.what;
        // The pointer is back to normal, so the list can still be cleared.
        EXPECT_EQ(f.window->pointer().value(), WindowPointer::Default) << c.what;
        // The rows go in before the folder is opened, so a failed opening must not take them back.
        if (QLatin1String(c.button) == QLatin1String("PushButton9")) { // rows added before stay
            EXPECT_EQ(f.window->fileList().rows(),
                      QStringList{f.programFolder() + QStringLiteral("/Samples/Sample.pptx")});
        }
    }
}

TEST(ReportLocations, AStoredOptionThatIsNotATruthIsReportedAtItsLine)
{
    test::WindowFixture f;
    // Stored before start(), because Form_Load reads the option while the window starts. "perhaps"
    // cannot be read as true or false.
    f.store(QStringLiteral("Option2"), QStringLiteral("perhaps"));
    f.start();
    ASSERT_EQ(f.dialogs.shownMessages.size(), 1);
    EXPECT_EQ(reportLocation(f.dialogs.shownMessages.first()),
              QStringLiteral("in Corvisk2021/08/31.Form1.Form_Load at line 140"));
    EXPECT_TRUE(f.dialogs.shownMessages.first().text.startsWith(QStringLiteral("Type mismatch")));
}
