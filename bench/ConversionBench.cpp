// Converting a batch of presentations through the program's own run (office start included)
// next to LibreOffice's command-line converter on the same files in the same run.
//   bench_conversion [FILES]   (default: 20 generated decks)
#include "ConversionRun.h"
#include "OfficeDecks.h"
#include "RunHost.h"
#include "ScriptedSeams.h"
#include "SofficeReference.h"
#include "UnoOffice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace tallowmere;

namespace {

class BenchHost : public RunHost
{
public:
    QStringList rows;
    QString folder;
    QList<qint64> fileStarts;
    QElapsedTimer clock;

    int rowCount() override { return static_cast<int>(rows.size()); }
    QString rowText(int index) override { return rows.at(index - 1); }
    bool option1Selected() override { return true; }
    bool option2Selected() override { return false; }
    QString outputFolderText() override { return folder; }
    void setProgressValue(double) override {}
    void setProgressText(const QString&) override {}
    void setBusyPointer(bool) override {}
    bool yieldToEvents() override
    {
        fileStarts.append(clock.nsecsElapsed());
        return true;
    }
};

double seconds(qint64 nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    QStringList files = app.arguments().mid(1);

    if (files.isEmpty()) {
        UnoOffice maker;
        for (int i = 1; i <= 20; ++i) {
            const QString deck =
                work.filePath(QStringLiteral("deck-%1.pptx").arg(i, 2, 10, QLatin1Char('0')));
            test::makeDeck(maker, deck, QString::fromLatin1(test::PptxFilter), 5 + i % 4);
            files.append(deck);
        }
    }
    const int count = static_cast<int>(files.size());
    const QString referenceProfile =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
        QStringLiteral("/Tallowmere/bench-reference-profile");

    // Warm both profiles once, so neither side pays for a first start.
    QDir().mkpath(work.filePath(QStringLiteral("warm")));
    runSofficeConverter(referenceProfile, work.filePath(QStringLiteral("warm")), {files.first()});
    {
        UnoOffice warm;
        warm.createServiceManager();
    }

    // Rounds alternate which side goes first; the medians are compared.
    constexpr int Rounds = 3;
    QList<qint64> oursTimes;
    QList<qint64> referenceTimes;
    BenchHost lastHost;
    qsizetype failures = 0;
    int oursConverted = 0;
    int referenceConverted = 0;
    auto runOurs = [&](int round) {
        BenchHost host;
        host.rows = files;
        host.folder = work.filePath(QStringLiteral("ours-%1").arg(round));
        QDir().mkpath(host.folder);
        test::ScriptedDialogs dialogs;
        host.clock.start();
        {
            UnoOffice office; // started by the run's first file
            ConversionRun run(host, office, dialogs);
            run.PushButton2_Click();
            oursTimes.append(host.clock.nsecsElapsed());
        }
        failures += dialogs.shownMessages.size() - 1; // all but "Done."
        oursConverted = odpCount(host.folder);
        lastHost = host;
    };
    auto runReference = [&](int round) {
        const QString out = work.filePath(QStringLiteral("reference-%1").arg(round));
        QDir().mkpath(out);
        referenceTimes.append(runSofficeConverter(referenceProfile, out, files));
        referenceConverted = odpCount(out);
    };
    for (int round = 0; round < Rounds; ++round) {
        if (round % 2 == 0) {
            runOurs(round);
            runReference(round);
        } else {
            runReference(round);
            runOurs(round);
        }
    }
    auto median = [](QList<qint64> times) {
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    auto list = [](const QList<qint64>& times) {
        QString text;
        for (qint64 t : times)
            text += QStringLiteral(" %1").arg(seconds(t), 0, 'f', 2);
        return text.toStdString();
    };
    const qint64 ours = median(oursTimes);
    const qint64 reference = median(referenceTimes);

    std::printf("%d presentations, %d rounds\n", count, Rounds);
    std::printf("ours (office start included): median %6.2f s, %5.3f s per file (rounds:%s), "
                "%d converted, %lld failed\n",
                seconds(ours), seconds(ours) / count, list(oursTimes).c_str(), oursConverted,
                static_cast<long long>(failures));
    std::printf("  last round, seconds per file:");
    for (int i = 1; i < lastHost.fileStarts.size(); ++i)
        std::printf(" %.2f", seconds(lastHost.fileStarts[i] - lastHost.fileStarts[i - 1]));
    std::printf("\n");
    std::printf(
        "soffice --headless --convert-to odp: median %6.2f s, %5.3f s per file (rounds:%s), "
        "%d converted\n",
        seconds(reference), seconds(reference) / count, list(referenceTimes).c_str(),
        referenceConverted);
    std::printf("ratio (reference time / our time): %.2fx\n",
                static_cast<double>(reference) / static_cast<double>(ours));
    return 0;
}
