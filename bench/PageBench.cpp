// What the migration page costs.
//
// First, on the real presentations of tests/decks (or the folder given as the first argument):
// the program's batch run as a user starts it, with its JSON report, against the time the page
// of that run takes to draw from the report (its pictures read from the sources and results) --
// the share of the run's time that --report-html adds.
//
// Then the page of a large migration, for 10^4, 10^5 and 10^6 report lines as the shares of a
// sharded run give them (tests/webreport/make_report.py): the program drawing it with
// --from-report, as a process of its own (its time and its peak memory), against reading the
// same lines into records and nothing more (the reference, in this process); the page's size, all
// of it and what its first screen loads; and headless Chromium opening it from the file, until
// its first screen is drawn and until "#failed" is applied. Each figure against its target.
#include "MigrationPage.h"
#include "ReportFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

using namespace tallowmere;

namespace {

double secondsOf(const QElapsedTimer& clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// Runs the program to its end: its exit status and its peak memory (MiB).
int runMeasured(const QStringList& arguments, double& peakMiB)
{
    QList<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.append(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return -1;
    peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double megabytes(qint64 bytes)
{
    return static_cast<double>(bytes) / (1 << 20);
}

qint64 folderSize(const QString& folder)
{
    qint64 size = 0;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden); it.hasNext();)
        size += it.nextFileInfo().size();
    return size;
}

const char* verdict(bool met)
{
    return met ? "met" : "NOT MET";
}

void runOfDecks(const QString& decks, QTemporaryDir& work)
{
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
    const double runSeconds = secondsOf(clock);

    clock.restart();
    constexpr int Rounds = 5;
    for (int round = 0; round < Rounds; ++round)
        writeMigrationPageOfReports({report}, work.filePath(QStringLiteral("run.html")));
    const double pageSeconds = secondsOf(clock) / Rounds;
    std::printf("run of %lld decks (reference: the batch run itself): %.2f s\n",
                static_cast<long long>(readReportLines({report}).files.size()), runSeconds);
    std::printf("its page from the report, pictures included: %.4f s = %.2f %% of the run\n\n",
                pageSeconds, 100.0 * pageSeconds / runSeconds);
}

void pageOfLines(int lines, QTemporaryDir& work)
{
    const QString report = work.filePath(QStringLiteral("lines-%1.jsonl").arg(lines));
    QProcess::execute(QStringLiteral("python3"),
                      {QStringLiteral(TALLOWMERE_WEBREPORT_TESTS "/make_report.py"),
                       QString::number(lines), report});

    // The reference: the lines read into records, nothing drawn.
    QElapsedTimer clock;
    clock.start();
    qint64 records = 0;
    readReports({report},
                {[&](FileRecord&&) { ++records; }, [](RunSummary&&) {}, [](const QString&) {}});
    const double readSeconds = secondsOf(clock);

    const QString page = work.filePath(QStringLiteral("page-%1/run.html").arg(lines));
    QDir().mkpath(QFileInfo(page).path());
    double peakMiB = 0;
    clock.restart();
    const int status =
        runMeasured({QStringLiteral(TALLOWMERE_PROGRAM), QStringLiteral("--report-html"), page,
                     QStringLiteral("--from-report"), report},
                    peakMiB);
    const double writeSeconds = secondsOf(clock);
    const QString folder = pageFilesFolderOf(page);
    qint64 firstScreen = QFileInfo(page).size();
    for (const char* file : {"index.js", "folders.js", "rows-0.js"})
        firstScreen += QFileInfo(QDir(folder).filePath(QString::fromLatin1(file))).size();

    QProcess browser;
    browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    browser.start(QStringLiteral("python3"),
                  {QStringLiteral(TALLOWMERE_WEBREPORT_TESTS "/page_timing.py"), page});
    browser.waitForFinished(-1);
    double first = -1;
    double failed = -1;
    for (const QByteArray& line : browser.readAllStandardOutput().split('\n')) {
        if (line.startsWith("first-screen "))
            first = line.mid(13).toDouble();
        else if (line.startsWith("failed "))
            failed = line.mid(7).toDouble();
        else if (!line.isEmpty())
            std::printf("  browser: %s\n", line.constData());
    }

    const bool million = lines >= 1000000;
    std::printf("%d report lines (%lld records, %.0f MB of report), exit status %d:\n", lines,
                static_cast<long long>(records), megabytes(QFileInfo(report).size()), status);
    std::printf("  reference, reading the lines into records: %.2f s\n", readSeconds);
    std::printf("  writing the page: %.2f s = %.2fx the reference (target at 10^6: <= 60 s, %s)\n",
                writeSeconds, writeSeconds / readSeconds,
                million ? verdict(writeSeconds <= 60) : "n/a");
    std::printf("  the program's peak memory: %.0f MiB (target at 10^6: <= 300 MB, %s)\n", peakMiB,
                million ? verdict(peakMiB * 1.048576 <= 300) : "n/a");
    std::printf("  the page: %.1f MB in all (%.1f MB of pictures and data beside it); its first "
                "screen loads %.1f MB\n",
                megabytes(QFileInfo(page).size() + folderSize(folder)),
                megabytes(folderSize(folder)), megabytes(firstScreen));
    std::printf("  Chromium, to the first screen: %.2f s (target <= 3 s, %s)\n", first,
                verdict(first >= 0 && first <= 3));
    std::printf("  Chromium, to apply #failed: %.2f s (target <= 1 s, %s)\n\n", failed,
                verdict(failed >= 0 && failed <= 1));
    QFile::remove(report);
    QDir(QFileInfo(page).path()).removeRecursively();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    // --lines-only: the large pages alone, without the run of real decks.
    const bool linesOnly = arguments.removeAll(QStringLiteral("--lines-only")) > 0;
    const QString decks =
        arguments.isEmpty() ? QStringLiteral(TALLOWMERE_DECKS_DIR) : arguments.first();
    QTemporaryDir work;
    if (!linesOnly)
        runOfDecks(decks, work);
    for (const int lines : {10000, 100000, 1000000})
        pageOfLines(lines, work);
    return 0;
}
