// The conversion engine on the real LibreOffice: interrupted stores, locks, a full disk and
// files that are not presentations.
#include "FileConversion.h"
#include "HangingOffice.h"
#include "OfficeDecks.h"
#include "PackageFiles.h"
#include "PresentationPackage.h"
#include "SharedOffice.h"
#include "UnoOffice.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/mount.h>

using namespace tallowmere;

namespace {

struct EngineFixture
{
    QTemporaryDir dir;

    EngineFixture()
    {
        QDir().mkpath(at(QStringLiteral("decks")));
        QDir().mkpath(at(QStringLiteral("out")));
    }
    QString at(const QString& relative) const { return dir.filePath(relative); }
    QString deck(const QString& name, int slides)
    {
        const QString file = at(QStringLiteral("decks/") + name);
        test::makeDeck(test::sharedOffice(), file,
                       QString::fromLatin1(name.endsWith(QLatin1String(".ppt")) ? test::PptFilter
                                                                                : test::PptxFilter),
                       slides);
        return file;
    }
    QStringList entries(const QString& relative) const
    {
        QStringList names =
            QDir(at(relative))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
        names.sort();
        return names;
    }
    // An earlier, good result under the output's name.
    QByteArray earlierResult(const QString& output)
    {
        const QByteArray earlier = test::presentationPackage();
        test::writeFile(output, earlier);
        return earlier;
    }
};

} // namespace

TEST(Engine, AnOfficeKilledOrHungDuringTheStoreLeavesNothingAndKeepsTheEarlierResult)
{
    const struct
    {
        const char* name;
        int signal;
        int delayMs;
        const char* error;
    } cases[] = {
        {"killed", SIGKILL, 150, "The office stopped unexpectedly"},
        {"hung", SIGSTOP, 0, "No answer from the office after 3 seconds"},
    };
    for (const auto& c : cases) {
        EngineFixture f;
        const QString source = f.deck(QStringLiteral("big.pptx"), 150);
        const QString output = f.at(QStringLiteral("out/big.odp"));
        const QByteArray earlier = f.earlierResult(output);
        test::HangingOffice office(3, QStringLiteral("big.pptx"),
                                   test::HangingOffice::During::Store, c.signal, c.delayMs);
        const FileOutcome outcome = convertFile(office, source, output);
        EXPECT_TRUE(outcome.failed()) << c.name;
        EXPECT_EQ(outcome.failedStep, ConversionStep::Store) << c.name;
        EXPECT_TRUE(outcome.error.startsWith(QString::fromLatin1(c.error)))
            << c.name << ": " << outcome.error.toStdString();
        EXPECT_EQ(test::readFile(output), earlier) << c.name;
        EXPECT_EQ(f.entries(QStringLiteral("out")), QStringList{QStringLiteral("big.odp")})
            << c.name;
        EXPECT_EQ(f.entries(QStringLiteral("decks")), QStringList{QStringLiteral("big.pptx")})
            << c.name;

        // Another office converts the same file: nothing the killed one left stands in its way.
        const FileOutcome again = convertFile(test::sharedOffice(), source, output);
        EXPECT_EQ(again.status, FileOutcome::Status::Converted)
            << c.name << ": " << again.error.toStdString();
        EXPECT_EQ(again.slides, 150);
        EXPECT_TRUE(isPresentationPackage(output));
    }
}

TEST(Engine, ADeckLockedBySomeoneElseConvertsAndKeepsTheirLock)
{
    EngineFixture f;
    const QString source = f.deck(QStringLiteral("shared deck.pptx"), 2);
    // What an office editing the deck (or one killed while it had it open) leaves beside it.
    const QString lock = f.at(QStringLiteral("decks/.~lock.shared deck.pptx#"));
    const QByteArray theirs =
        "Someone,otherhost,someone,13.12.2026 09:00,file:///home/someone/.config/libreoffice/4;";
    test::writeFile(lock, theirs);

    const FileOutcome outcome =
        convertFile(test::sharedOffice(), source, f.at(QStringLiteral("out/shared deck.odp")));
    EXPECT_EQ(outcome.status, FileOutcome::Status::Converted) << outcome.error.toStdString();
    EXPECT_EQ(test::readFile(lock), theirs);
    EXPECT_EQ(f.entries(QStringLiteral("decks")),
              QStringList({QStringLiteral(".~lock.shared deck.pptx#"),
                           QStringLiteral("shared deck.pptx")}));
    EXPECT_EQ(f.entries(QStringLiteral("out")), QStringList{QStringLiteral("shared deck.odp")});
}

TEST(Engine, PicturesEmptyFilesAndOtherDocumentsAreNotPresentations)
{
    EngineFixture f;
    const QString picture = f.at(QStringLiteral("decks/photo.png"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));
    const QString empty = f.at(QStringLiteral("decks/empty.pptx"));
    test::writeFile(empty, QByteArray());

    const struct
    {
        QString source;
        const char* error;
    } cases[] = {
        {picture, "Not a presentation: the office opened it as a drawing or an image."},
        {empty, "The file is empty."},
    };
    for (const auto& c : cases) {
        const QString output =
            f.at(QStringLiteral("out/") + QFileInfo(c.source).baseName() + QStringLiteral(".odp"));
        const FileOutcome outcome = convertFile(test::sharedOffice(), c.source, output);
        EXPECT_TRUE(outcome.failed());
        EXPECT_TRUE(outcome.error.startsWith(QString::fromLatin1(c.error)))
            << outcome.error.toStdString();
    }
    EXPECT_TRUE(f.entries(QStringLiteral("out")).isEmpty())
        << f.entries(QStringLiteral("out")).join(QLatin1Char(' ')).toStdString();
}

TEST(Engine, AFullDiskLeavesNoInvalidFileAndKeepsTheEarlierResult)
{
    EngineFixture f;
    const QString source = f.deck(QStringLiteral("photo deck.pptx"), 40);
    const QString small = f.at(QStringLiteral("small"));
    QDir().mkpath(small);
    if (::mount("tallowmere-test", small.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here (needs root)";
    const QString output = small + QStringLiteral("/photo deck.odp");
    const QByteArray earlier = f.earlierResult(output);
    // Fill what is left but a few kilobytes.
    QFile filler(small + QStringLiteral("/filler"));
    filler.open(QIODevice::WriteOnly);
    while (filler.write(QByteArray(1024, 'x')) == 1024 && filler.flush())
        ;
    filler.close();
    filler.resize(filler.size() - 4096);

    const FileOutcome outcome = convertFile(test::sharedOffice(), source, output);
    EXPECT_TRUE(outcome.failed());
    EXPECT_TRUE(outcome.error.startsWith(QStringLiteral("The disk is full")))
        << outcome.error.toStdString();
    EXPECT_EQ(test::readFile(output), earlier);
    EXPECT_EQ(f.entries(QStringLiteral("small")),
              QStringList({QStringLiteral("filler"), QStringLiteral("photo deck.odp")}));
    ::umount(small.toLocal8Bit().constData());
}
