// Batch mode on 20 generated decks: one office, two offices, and LibreOffice's own
// command-line converter started cold (a fresh profile), all in the same run.
#include "BatchMode.h"
#include "OfficeDecks.h"
#include "SofficeReference.h"
#include "UnoOffice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

using namespace tallowmere;

namespace {

double batchSeconds(const QString& decks, const QString& out, int jobs)
{
    QDir().mkpath(out);
    BatchOptions quiet;
    quiet.report = [](const QString&) {};
    QElapsedTimer timer;
    timer.start();
    const int status = runBatch({QStringLiteral("tallowmere"), QStringLiteral("--convert"),
                                 QStringLiteral("--jobs"), QString::number(jobs),
                                 QStringLiteral("--out"), out, decks},
                                quiet);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (status != 0)
        std::fprintf(stderr, "batch with %d jobs ended with status %d\n", jobs, status);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    const QString decks = work.filePath(QStringLiteral("decks"));
    QDir().mkpath(decks);
    QStringList files;
    {
        UnoOffice maker;
        for (int i = 1; i <= 20; ++i) {
            const QString deck =
                decks + QStringLiteral("/deck-%1.pptx").arg(i, 2, 10, QLatin1Char('0'));
            test::makeDeck(maker, deck, QString::fromLatin1(test::PptxFilter), 5 + i % 4);
            files << deck;
        }
    }
    // Warm the two private profiles that the runs below use.
    batchSeconds(decks, work.filePath(QStringLiteral("warm")), 2);

    // Three rounds, alternating which goes first; medians are compared.
    QList<double> ones;
    QList<double> twos;
    for (int round = 0; round < 3; ++round) {
        const QString suffix = QString::number(round);
        if (round % 2 == 0) {
            ones << batchSeconds(decks, work.filePath(QStringLiteral("jobs1-") + suffix), 1);
            twos << batchSeconds(decks, work.filePath(QStringLiteral("jobs2-") + suffix), 2);
        } else {
            twos << batchSeconds(decks, work.filePath(QStringLiteral("jobs2-") + suffix), 2);
            ones << batchSeconds(decks, work.filePath(QStringLiteral("jobs1-") + suffix), 1);
        }
    }
    std::sort(ones.begin(), ones.end());
    std::sort(twos.begin(), twos.end());
    const double one = ones[1];
    const double two = twos[1];

    const QString cold = work.filePath(QStringLiteral("cold"));
    const double reference = static_cast<double>(runSofficeConverter(
                                 work.filePath(QStringLiteral("cold-profile")), cold, files)) /
                             1e9;

    std::printf("20 presentations, %d cores\n", QThread::idealThreadCount());
    std::printf("--jobs 1 (median of %.2f %.2f %.2f):  %6.2f s  %5.2f files/s  (%d converted)\n",
                ones[0], ones[1], ones[2], one, 20 / one,
                odpCount(work.filePath(QStringLiteral("jobs1-0"))));
    std::printf("--jobs 2 (median of %.2f %.2f %.2f):  %6.2f s  %5.2f files/s  (%d converted)\n",
                twos[0], twos[1], twos[2], two, 20 / two,
                odpCount(work.filePath(QStringLiteral("jobs2-0"))));
    std::printf("soffice --headless --convert-to (cold): %6.2f s  %5.2f files/s  (%d converted)\n",
                reference, 20 / reference, odpCount(cold));
    std::printf("throughput --jobs 2 / --jobs 1: %.2fx; --jobs 2 / soffice cold: %.2fx\n",
                one / two, reference / two);
    return 0;
}
