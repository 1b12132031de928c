/*
 * Follows the sample presentations from the program's Samples folder into the window's list.
 * Start-up records their full paths, encoded, under "Snapshot"; a click on the button decodes that
 * record, adds the files that exist and are not yet listed, and asks whether to open the folder.
 * The tests differ in what lies on the disk at start-up and at the click.
 */
#include "SampleFiles.h"

#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

struct SampleFixture : test::WindowFixture
{
    QString samples() const { return programFolder() + QStringLiteral("/Samples"); }
    void addSamples(std::initializer_list<const char*> names)
    {
        QDir().mkpath(samples());
        // Opening for writing creates an empty file, and the temporary QFile closes it at once;
        // the names alone matter here.
        for (const char* name : names)
            QFile(samples() + QLatin1Char('/') + QString::fromUtf8(name))
                .open(QIODevice::WriteOnly);
    }
    QString recorded()
    {
        return DecodeText(stored(QStringLiteral("Snapshot")), QString::fromLatin1(SampleListKey));
    }
    void clickLoad(MessageAnswer answer)
    {
        // The answer must be waiting before the click, since the question comes up while the click
        // is being handled.
        dialogs.messageAnswers.push_back(answer);
        QTest::mouseClick(control<QPushButton>("PushButton9"), Qt::LeftButton);
    }
};

} // namespace

TEST(SampleFiles, RecordedAtFirstStartAndLoadedByTheButton)
{
    SampleFixture f;
    f.addSamples({"b deck.pptx", "a.ppt", "Ünïcode.pptx"});
    f.start();
    const QString s = f.samples() + QLatin1Char('/');
    EXPECT_EQ(f.recorded(), s + QStringLiteral("a.ppt|") + s + QStringLiteral("b deck.pptx|") + s +
                                QStringLiteral("Ünïcode.pptx"));

    f.clickLoad(MessageAnswer::No);
    EXPECT_EQ(f.window->fileList().rows(),
              QStringList({s + QStringLiteral("a.ppt"), s + QStringLiteral("b deck.pptx"),
                           s + QStringLiteral("Ünïcode.pptx")}));
    ASSERT_EQ(f.dialogs.shownMessages.size(), 1);
    const MessageBoxRequest& question = f.dialogs.shownMessages[0];
    EXPECT_EQ(question.text, QString::fromLatin1(OpenSamplesQuestion));
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    EXPECT_EQ(question.defaultButton, MessageAnswer::Yes);
    EXPECT_EQ(question.icon, MessageIcon::None);
    EXPECT_EQ(question.caption, QStringLiteral("Tallowmere"));
    EXPECT_TRUE(f.opener.opened.isEmpty());

    // Listed ones are not added again (in the same letter case); Yes opens the folder.
    f.window->fileList().setRowText(1, s + QStringLiteral("A.PPT"));
    f.clickLoad(MessageAnswer::Yes);
    // Row 1 now differs from the recorded path by case, so "a.ppt" comes in as new while the other
    // two are skipped: 3 + 1 = 4.
    EXPECT_EQ(f.window->fileList().count(), 4);
    EXPECT_EQ(f.window->fileList().rowText(4), s + QStringLiteral("a.ppt"));
    ASSERT_EQ(f.opener.opened.size(), 1);
    EXPECT_EQ(f.opener.opened[0], QUrl::fromLocalFile(s));
}

TEST(SampleFiles, MissingFolderRecordsNothingAndTriesAgainNextStart)
{
    SampleFixture f;
    f.start();
    // The key is there but empty, where an absent one would read as "<absent>"; an empty record
    // does not keep the next start from trying again.
    EXPECT_EQ(f.stored(QStringLiteral("Snapshot")), QString());
    f.clickLoad(MessageAnswer::No);
    EXPECT_EQ(f.window->fileList().count(), 0);
    EXPECT_EQ(f.dialogs.shownMessages.size(), 1); // still asks

    f.addSamples({"deck.ppt"});
    f.start();
    EXPECT_EQ(f.recorded(), f.samples() + QStringLiteral("/deck.ppt"));
}

TEST(SampleFiles, NothingStoredYetAddsNothingButStillAsks)
{
    SampleFixture f;
    f.start(nullptr, false); // no start-up: "Snapshot" is absent and reads as "False"
    f.clickLoad(MessageAnswer::No);
    EXPECT_EQ(f.window->fileList().count(), 0);
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList{QString::fromLatin1(OpenSamplesQuestion)});
}

TEST(SampleFiles, AMovedProgramFolderAddsNothingAndOpensTheNewOne)
{
    SampleFixture f;
    f.addSamples({"deck.ppt"});
    f.start();
    const QString moved = f.path(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(f.programFolder(), moved));
    QDir().mkpath(f.programFolder()); // the program now lies elsewhere; its old paths are gone
    f.clickLoad(MessageAnswer::Yes);
    // The recorded path now leads into an empty program folder, so the file is missing and is left
    // out.
    EXPECT_EQ(f.window->fileList().count(), 0);
    // The folder is handed to the opener although no Samples folder exists there now. value(0)
    // yields an empty URL if nothing was opened, so that case fails as a plain mismatch.
    EXPECT_EQ(f.opener.opened.value(0), QUrl::fromLocalFile(f.samples() + QLatin1Char('/')));
}
