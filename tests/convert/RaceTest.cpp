// Rivals between a check and its use: each row puts someone else's move (a rename, a swap, a
// file landing) at the very moment between the engine's look and what it does next, and shows
// that nothing foreign is touched and the run goes on.
#include "FailureText.h"
#include "FakeOffice.h"
#include "FileConversion.h"
#include "FreshProcess.h"
#include "PackageFiles.h"
#include "PresentationPackage.h"
#include "SourceRecord.h"
#include "StagedOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace tallowmere;

namespace {

// A rival placed for one row, removed whatever the row's outcome.
struct PlacedRival
{
    explicit PlacedRival(std::function<void(StagedOutput::Moment, const QString&)> rival)
    {
        StagedOutput::setRivalForTests(std::move(rival));
    }
    ~PlacedRival() { StagedOutput::setRivalForTests({}); }
    PlacedRival(const PlacedRival&) = delete;
    PlacedRival& operator=(const PlacedRival&) = delete;
};

QByteArray resultOf(const QString& source)
{
    return test::presentationPackage(
        PresentationMimeType, test::metaWithCustomProperties(
                                  {{QStringLiteral("TallowmereSource"), source},
                                   {QStringLiteral("TallowmereSourceSize"), QStringLiteral("1")},
                                   {QStringLiteral("TallowmereSourceModified"),
                                    QStringLiteral("2020-01-01T00:00:00Z")}}));
}

} // namespace

TEST(Rivals, NothingForeignIsTouchedAndTheRunGoesOn)
{
    QTemporaryDir dir;
    const auto at = [&](const QString& relative) { return dir.filePath(relative); };
    const QString source = at(QStringLiteral("decks/deck.pptx"));
    QDir().mkpath(at(QStringLiteral("decks")));
    test::writeFile(source, test::fakeDeck());
    const QString theirSource = at(QStringLiteral("elsewhere/theirs.pptx"));

    struct Row
    {
        const char* name;
        StagedOutput::Moment moment;
        // The rival's move, given the output folder and our private folder.
        std::function<void(const QString& out, const QString& staging)> move;
        bool keepOthers;
        bool storeFails; // the office leaves a torn file in our private folder
        // What must hold afterwards (nothing foreign touched).
        std::function<void(const QString& out)> check;
    };
    const QList<Row> rows = {
        {"a folder of the same owner renamed into our private folder's name",
         StagedOutput::Moment::BeforeRemoval,
         [&](const QString& out, const QString& staging) {
             const QString theirs = out + QStringLiteral("/theirs");
             QDir().mkpath(theirs);
             test::writeFile(theirs + QStringLiteral("/keep.txt"), "mine");
             ASSERT_TRUE(QDir().rename(staging, out + QStringLiteral("/moved")));
             ASSERT_TRUE(QDir().rename(theirs, staging));
         },
         false, true,
         [&](const QString& out) {
             const QStringList left =
                 QDir(out).entryList({QStringLiteral(".tallowmere-*")}, QDir::Dirs | QDir::Hidden);
             ASSERT_EQ(left.size(), 1);
             EXPECT_EQ(
                 test::readFile(out + QLatin1Char('/') + left[0] + QStringLiteral("/keep.txt")),
                 "mine");
             // Ours was emptied through its descriptor wherever it went; its name is not ours.
             EXPECT_TRUE(QDir(out + QStringLiteral("/moved")).isEmpty());
             EXPECT_FALSE(QFile::exists(out + QStringLiteral("/deck.odp")));
         }},
        {"the output folder swapped for a link before the result is moved",
         StagedOutput::Moment::BeforeCommit,
         [&](const QString& out, const QString&) {
             const QString elsewhere = out + QStringLiteral("-elsewhere");
             QDir().mkpath(elsewhere);
             test::writeFile(elsewhere + QStringLiteral("/deck.odp"), "theirs");
             ASSERT_TRUE(QDir().rename(out, out + QStringLiteral("-real")));
             ASSERT_TRUE(QFile::link(elsewhere, out));
         },
         false, false,
         [&](const QString& out) {
             EXPECT_EQ(test::readFile(out + QStringLiteral("-elsewhere/deck.odp")), "theirs");
             EXPECT_TRUE(isPresentationPackage(out + QStringLiteral("-real/deck.odp")));
         }},
        {"another source's result landing before the result is moved",
         StagedOutput::Moment::BeforeCommit,
         [&](const QString& out, const QString&) {
             test::writeFile(out + QStringLiteral("/deck.odp"), resultOf(theirSource));
         },
         true, false,
         [&](const QString& out) {
             EXPECT_EQ(test::readFile(out + QStringLiteral("/deck.odp")), resultOf(theirSource));
         }},
        {"a file of the user's landing before the result is moved",
         StagedOutput::Moment::BeforeCommit,
         [&](const QString& out, const QString&) {
             test::writeFile(out + QStringLiteral("/deck.odp"), "mine");
         },
         true, false,
         [&](const QString& out) {
             EXPECT_EQ(test::readFile(out + QStringLiteral("/deck.odp")), "mine");
         }},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString out = at(QStringLiteral("out%1").arg(++index));
        QDir().mkpath(out);
        PlacedRival rival([&](StagedOutput::Moment moment, const QString& staging) {
            if (moment == row.moment)
                row.move(out, staging);
        });
        test::FakeOffice office;
        if (row.storeFails)
            office.storeThrows = {QUrl::fromLocalFile(out).toString(QUrl::FullyEncoded) +
                                  QStringLiteral("/<staged>")};
        ConversionSettings settings;
        settings.keepResultsOfOtherSources = row.keepOthers;
        const FileOutcome outcome =
            convertFile(office, source, out + QStringLiteral("/deck.odp"), settings);
        if (row.keepOthers) {
            EXPECT_TRUE(outcome.failed());
            EXPECT_TRUE(
                outcome.error.contains(QStringLiteral("holds the result of another source")) ||
                outcome.error.contains(QStringLiteral("is not a result of this program")))
                << outcome.error.toStdString();
        } else if (row.storeFails) {
            EXPECT_TRUE(outcome.failed());
        } else {
            EXPECT_EQ(outcome.status, FileOutcome::Status::Converted)
                << outcome.error.toStdString();
        }
        row.check(out);
        // The run goes on: the next file converts as usual.
        StagedOutput::setRivalForTests({});
        office.storeThrows.clear();
        const QString next = at(QStringLiteral("next%1.odp").arg(index));
        EXPECT_EQ(convertFile(office, source, next).status, FileOutcome::Status::Converted);
        EXPECT_TRUE(test::readFile(source) == test::fakeDeck());
    }
}

// A package whose directory declares a gigabyte for its members, looked at where the address
// space is limited: it is merely not complete (nothing is allocated from what it declares).
TEST(Rivals, ACraftedPackageIsLookedAtWithinALimitedAddressSpace)
{
    if (test::freshProcessRole().isEmpty()) {
        test::expectPassesInFreshProcess(QStringLiteral("limited"));
        return;
    }
    QTemporaryDir dir;
    QByteArray crafted =
        test::presentationPackage(PresentationMimeType, test::metaWithCustomProperties({}));
    // Every member's declared size in the central directory: 1 GiB.
    for (qsizetype at = crafted.indexOf("PK\x01\x02"); at >= 0;
         at = crafted.indexOf("PK\x01\x02", at + 4))
        crafted.replace(at + 24, 4, QByteArray("\x00\x00\x00\x40", 4));
    const QString path = dir.filePath(QStringLiteral("crafted.odp"));
    test::writeFile(path, crafted);
    const QString source = dir.filePath(QStringLiteral("crafted.pptx"));
    test::writeFile(source, test::fakeDeck());

    // What this process has mapped now, and 256 MiB more.
    rlimit limit{};
    QFile status(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            limit.rlim_cur = limit.rlim_max =
                (line.mid(7).trimmed().split(' ').value(0).toULongLong() + 256 * 1024) * 1024;
    ASSERT_GT(limit.rlim_cur, 0u);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);

    ReadBudget budget;
    EXPECT_NO_THROW(EXPECT_FALSE(inspectPackage(path, budget).complete));
    EXPECT_NO_THROW(EXPECT_TRUE(readPackageMeta(path, budget).isEmpty()));
    EXPECT_FALSE(isUpToDate(source, path));
    EXPECT_NE(lookAtExistingResult(path).state, ExistingResult::State::Recorded);
}
