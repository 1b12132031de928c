/*
 * Checks the settings store on files in a temporary folder, and the conversion between truth
 * values and their stored text. Two store objects share one folder, so a value saved through the
 * first has to be visible to the second as soon as save() returns. Failure is expected both when
 * the store cannot be written and when a text is no truth value.
 */
#include "SettingsStore.h"

#include "Failure.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tallowmere;

TEST(SettingsStore, AbsentKeyGivesDefaultAndWritesAreSeenAtOnce)
{
    QTemporaryDir dir;
    SettingsStore store(dir.path());
    SettingsStore otherCopy(dir.path());
    EXPECT_EQ(store.get(settings_key::Extension), QStringLiteral("ppt"));
    store.save(settings_key::Extension, QStringLiteral("pptx"));
    EXPECT_EQ(otherCopy.get(settings_key::Extension), QStringLiteral("pptx"));
    store.save(settings_key::OutputFolder, QString());
    // A saved empty value counts as present, so the default passed here is not used.
    EXPECT_EQ(otherCopy.get(settings_key::OutputFolder, QStringLiteral("default")), QString());
    // Three levels: application name file, section group, key.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Brantleaf/Brantleaf.ini"))));
    // The same section and key under another application name find nothing, though Extension was
    // saved above.
    EXPECT_EQ(store.GetSetting(QStringLiteral("Other"), QStringLiteral("Tallowmere"),
                               QStringLiteral("Extension"), QStringLiteral("none")),
              QStringLiteral("none"));
}

TEST(SettingsStore, UnwritableStoreRaisesFailure)
{
    QTemporaryDir dir;
    // A plain file where the application's folder should be: no user, root included, can
    // create the settings file below it.
    QFile blocker(dir.filePath(QStringLiteral("Brantleaf")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore store(dir.path());
    EXPECT_THROW(store.save(settings_key::OutputFolder, QStringLiteral("/out/")), Failure);
}

TEST(SettingsStore, TruthValues)
{
    // Words match in either case and numbers count as true unless zero, so "-1" and "2.5" are both
    // true.
    const struct
    {
        const char* text;
        bool value;
    } cases[] = {{"True", true}, {"true", true}, {"FALSE", false}, {"False", false},
                 {"1", true},    {"0", false},   {"-1", true},     {"2.5", true}};
    for (const auto& c : cases)
        EXPECT_EQ(truthFromText(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_THROW(truthFromText(QStringLiteral("abc")), Failure);
    EXPECT_THROW(truthFromText(QString()), Failure);
    EXPECT_EQ(textFromTruth(true), QStringLiteral("True"));
    EXPECT_EQ(textFromTruth(false), QStringLiteral("False"));
}
