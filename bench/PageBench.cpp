// What the migration page costs. On the real presentations of tests/decks (or the folder
// given as the first argument): the program's batch run as a user starts it, with its JSON
// report, against the time the page of that run takes to draw from the report (its pictures
// read from the sources and results) -- the share of the run's time that --report-html adds.
// Then the page of a generated report of 10,000 decks: its size without pictures, and the time
// it takes.
#include "MigrationPage.h"
#include "ReportFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace tallowmere;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString decks =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TALLOWMERE_DECKS_DIR);
    QTemporaryDir work;
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const QString report = work.filePath(QStringLiteral("run.jsonl"));

    // The reference: the run itself.
    QElapsedTimer clock;
    clock.start();
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(QStringLiteral(TALLOWMERE_PROGRAM),
              {QStringLiteral("--convert"), QStringLiteral("--progress"), QStringLiteral("never"),
               QStringLiteral("--out"), out, QStringLiteral("--report"), report, decks});
    run.waitForFinished(-1);
    const double runSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    clock.restart();
    constexpr int Rounds = 5;
    for (int round = 0; round < Rounds; ++round)
        writeMigrationPage(readReportLines({report}), work.filePath(QStringLiteral("run.html")));
    const double pageSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9 / Rounds;
    const RunRecord record = readReportLines({report});
    std::printf("run of %lld decks (reference: the batch run itself): %.2f s\n",
                static_cast<long long>(record.files.size()), runSeconds);
    std::printf("its page from the report, pictures included: %.4f s = %.2f %% of the run\n",
                pageSeconds, 100.0 * pageSeconds / runSeconds);

    RunRecord big;
    for (int i = 0; i < 10000; ++i) {
        FileRecord file;
        file.source =
            QStringLiteral("/archive/2021/q%1/talks/deck number %2.pptx").arg(i % 4 + 1).arg(i);
        file.output = QStringLiteral("/out/deck number %1.odp").arg(i);
        file.outcome.status =
            i % 20 == 0 ? FileOutcome::Status::Failed : FileOutcome::Status::Converted;
        if (i % 20 == 0)
            file.outcome.error = QStringLiteral("The presentation is password-protected.");
        big.files.append(file);
    }
    const QString bigPage = work.filePath(QStringLiteral("big.html"));
    clock.restart();
    writeMigrationPage(big, bigPage);
    std::printf("page of 10,000 decks: %.2f MB without pictures (limit 6 MB), %.2f s\n",
                static_cast<double>(QFileInfo(bigPage).size()) / (1 << 20),
                static_cast<double>(clock.nsecsElapsed()) / 1e9);
    return 0;
}
