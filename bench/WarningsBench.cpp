// What telling a deck's losses costs: every deck of a folder (tests/decks unless another is
// given) converted by one real office with the warnings and without them, in alternating order,
// round after round in the same run; and the looks themselves (the deck's package or compound
// file, the stored result) timed on their own beside the conversion they follow.
#include "DeckSurvey.h"
#include "FileBytes.h"
#include "FileConversion.h"
#include "FontCheck.h"
#include "ResultContent.h"
#include "SofficeReference.h"
#include "UnoOffice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>

using namespace tallowmere;

namespace {

struct Totals
{
    double with = 0;
    double without = 0;
    double looks = 0;
    double deckLooks = 0; // of those, the look at the deck
};

} // namespace

int main(int argc, char** argv)
{
    const QString from = startOfficeBenchmark(argc, argv, false);
    QCoreApplication app(argc, argv);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir work;
    const QStringList decks = copyDecks(from, work.filePath(QStringLiteral("decks")));
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    UnoOffice office;
    ConversionSettings with;
    with.preview = false; // the conversion at its quickest: the looks weigh the most
    ConversionSettings without = with;
    without.warnings = false;

    std::printf("%d presentations, %d rounds, one office, no previews\n",
                static_cast<int>(decks.size()), rounds);
    std::printf("%-32s %10s %10s %8s %10s %10s %8s\n", "deck", "with (s)", "without", "ratio",
                "looks (ms)", "deck (ms)", "share");
    Totals all;
    for (const QString& deck : decks) {
        const QString output =
            out + QLatin1Char('/') + QFileInfo(deck).completeBaseName() + QStringLiteral(".odp");
        convertFile(office, deck, output, with); // the office warmed up on this deck
        Totals one;
        for (int round = 0; round < rounds; ++round) {
            for (int half = 0; half < 2; ++half) {
                const bool warned = (round + half) % 2 == 0;
                QFile::remove(output);
                QElapsedTimer timer;
                timer.start();
                const FileOutcome outcome =
                    convertFile(office, deck, output, warned ? with : without);
                (warned ? one.with : one.without) += seconds(timer);
                if (outcome.failed())
                    std::fprintf(stderr, "%s: %s\n", qPrintable(deck), qPrintable(outcome.error));
            }
            QElapsedTimer looking;
            looking.start();
            ReadBudget budget;
            (void)deckWarnings(withRegularFile(deck, [&](int descriptor, qint64 size) {
                return surveyDeck(descriptor, size, budget);
            }));
            one.deckLooks += seconds(looking);
            (void)withRegularFile(output, [&](int descriptor, qint64 size) {
                return readResultContent(descriptor, size, {}, std::nullopt, budget);
            });
            one.looks += seconds(looking);
        }
        std::printf("%-32s %10.3f %10.3f %7.3fx %10.1f %10.1f %7.2f%%\n",
                    qPrintable(QFileInfo(deck).fileName()), one.with / rounds, one.without / rounds,
                    one.with / one.without, one.looks / rounds * 1e3, one.deckLooks / rounds * 1e3,
                    one.looks / one.without * 100);
        all.with += one.with;
        all.without += one.without;
        all.looks += one.looks;
    }
    std::printf("all decks: with warnings %.2f s, without %.2f s: %.3fx; the looks alone %.2f%% "
                "of the conversions without them\n",
                all.with / rounds, all.without / rounds, all.with / all.without,
                all.looks / all.without * 100);
    return 0;
}
