// The program's batch mode, started as a user starts it, on the real presentations of
// tests/decks (or the folder given as the first argument; the second is the number of rounds,
// 5 by default, or "memory" for the memory table alone), round by round against LibreOffice's
// own converter, `soffice --headless --convert-to odp`, started twice each round: with a fresh
// profile (what a user runs first) and with a profile prepared as ours are (its version
// recorded, so no start-up self-tests, and our settings). Each round runs the two references and
// the five variants of ours (the last compares the looks, and is measured against the
// same run without it) one after the other, so that every variant has a pair in every
// round. Then where a file's time goes (load, store, the rest) for ours and for the reference,
// the office's CPU per file, what the order of handing out does to the tail, and each file's
// peak memory in an office of its own, ours against the reference's.
#include "ExpectedWork.h"
#include "FileConversion.h"
#include "FileEventClock.h"
#include "OfficeSuite.h"
#include "ProcessTable.h"
#include "SofficeReference.h"
#include "UnoOffice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <numeric>
#include <sys/resource.h>
#include <thread>

using namespace tallowmere;

namespace {

double cpuSeconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    const auto add = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return add(usage.ru_utime) + add(usage.ru_stime);
}

// The wall time of a run and the CPU that its processes took (the child processes this one
// waited for: our program and its offices, or the reference's whole process tree).
struct Cost
{
    double wall = 0;
    double cpu = 0;
    Cost& operator+=(const Cost& other)
    {
        wall += other.wall;
        cpu += other.cpu;
        return *this;
    }
};

Cost measure(const std::function<void()>& run)
{
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    run();
    return {seconds(timer), cpuSeconds(RUSAGE_CHILDREN) - before};
}

// Our program as a user runs it: its own process, started and ended like the reference's.
void runOurs(const QString& decks, const QString& out, int jobs, bool preview,
             bool checkLook = false)
{
    QDir().mkpath(out);
    QStringList arguments = {QStringLiteral("--convert"), QStringLiteral("--jobs"),
                             QString::number(jobs), QStringLiteral("--out"), out};
    if (!preview)
        arguments << QStringLiteral("--no-preview");
    if (checkLook)
        arguments << QStringLiteral("--check-look");
    QProcess program;
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    runToTheEnd(program, QCoreApplication::applicationDirPath() + QStringLiteral("/tallowmere"),
                arguments << decks);
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
        std::fprintf(stderr, "tallowmere with %d jobs ended with status %d\n", jobs,
                     program.exitCode());
}

struct Runner
{
    const char* name;
    std::function<void(const QString& out)> run;
    double target = 0; // against the prepared reference; 0: none
    std::vector<Cost> rounds = {};

    Cost total() const
    {
        Cost sum;
        for (const Cost& cost : rounds)
            sum += cost;
        return sum;
    }
};

// Times per file of one office working through the files in turn, and where they go.
struct FileTimes
{
    std::vector<double> whole;
    double load = 0;
    double store = 0;
    double officeCpu = 0;
    double ownCpu = 0;
};

long officeCpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLong() + fields.value(12).toLong(); // utime, stime
}

// The engine, file by file in one office already started: each file's time and its split.
FileTimes engineTimes(const QStringList& files, const QString& out)
{
    QDir().mkpath(out);
    UnoOffice office;
    office.createServiceManager();
    FileTimes times;
    const long ticks = officeCpuTicks(office.processId());
    const double own = cpuSeconds(RUSAGE_SELF);
    for (const QString& file : files) {
        const FileOutcome outcome = convertFile(
            office, file,
            out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".odp"));
        times.whole.push_back(outcome.seconds);
        times.load += outcome.loadSeconds;
        times.store += outcome.storeSeconds;
    }
    times.officeCpu = static_cast<double>(officeCpuTicks(office.processId()) - ticks) /
                      static_cast<double>(::sysconf(_SC_CLK_TCK));
    times.ownCpu = cpuSeconds(RUSAGE_SELF) - own;
    return times;
}

// When the last of the offices ends if each takes the next file as soon as it is free.
double lastEnd(const std::vector<double>& times, const std::vector<std::size_t>& order, int offices)
{
    std::vector<double> busyUntil(static_cast<std::size_t>(offices), 0.0);
    for (std::size_t file : order)
        *std::min_element(busyUntil.begin(), busyUntil.end()) += times[file];
    return *std::max_element(busyUntil.begin(), busyUntil.end());
}

std::vector<std::size_t> orderBy(const std::vector<qint64>& weight)
{
    std::vector<std::size_t> order(weight.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return weight[a] > weight[b]; });
    return order;
}

void printTail(const QStringList& files, const std::vector<double>& times)
{
    std::vector<qint64> sizes;
    std::vector<qint64> work;
    for (const QString& file : files) {
        sizes.push_back(QFileInfo(file).size());
        work.push_back(expectedWork(file, sizes.back()));
    }
    const double all = std::accumulate(times.begin(), times.end(), 0.0);
    const auto longest = std::max_element(times.begin(), times.end());
    std::printf("\nthe tail (from the per-file times above; the longest file, %s, takes %.0f%% of "
                "the whole):\n",
                qPrintable(QFileInfo(files[longest - times.begin()]).fileName()),
                100 * *longest / all);
    const auto count = static_cast<double>(times.size());
    const auto correlation = [&](const std::vector<qint64>& predicted) {
        const double meanX = std::accumulate(predicted.begin(), predicted.end(), 0.0) / count;
        const double meanY = all / count;
        double xy = 0;
        double xx = 0;
        double yy = 0;
        for (std::size_t i = 0; i < times.size(); ++i) {
            const double x = static_cast<double>(predicted[i]) - meanX;
            const double y = times[i] - meanY;
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        return xy / std::sqrt(xx * yy);
    };
    std::printf("  how well each predicts a file's time (correlation): size %.2f, expected work "
                "%.2f\n",
                correlation(sizes), correlation(work));
    std::printf("  offices  even share  largest first  most expected work first\n");
    for (int offices = 2; offices <= 4; ++offices) {
        const double even = all / offices;
        const double bySize = lastEnd(times, orderBy(sizes), offices);
        const double byWork = lastEnd(times, orderBy(work), offices);
        std::printf("  %7d  %8.2f s  %6.2f s (+%2.0f%%)  %6.2f s (+%2.0f%%)\n", offices, even,
                    bySize, 100 * (bySize / even - 1), byWork, 100 * (byWork / even - 1));
    }
}

// The largest resident size any of the processes had while the work ran, in MiB, looked at
// every 10 ms.
long peakResidentMiB(const std::function<QList<pid_t>()>& processes,
                     const std::function<void()>& work)
{
    std::atomic<bool> done = false;
    long peak = 0;
    std::thread sampler([&] {
        while (!done) {
            for (const pid_t pid : processes()) // "123456 kB"
                peak = std::max(peak, test::statusField(pid, "VmRSS").split(' ').value(0).toLong() /
                                          1024);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    work();
    done = true;
    sampler.join();
    return peak;
}

// The office processes running with this profile (the reference's soffice.bin).
QList<pid_t> officesWithProfile(const QString& profile)
{
    const QByteArray wanted = QUrl::fromLocalFile(profile).toEncoded();
    QList<pid_t> found;
    for (const pid_t pid : test::allProcesses())
        if (test::commandLine(pid).contains(wanted))
            found.append(pid);
    return found;
}

// Each file's peak memory in an office of its own, ours and the reference's (a prepared
// profile, one soffice run per file).
void printPeakMemory(const QStringList& files, const QString& prepared, const QString& out)
{
    std::printf("\npeak resident memory per file, each in a fresh office (MiB):\n"
                "  %-32s %8s %10s %7s\n",
                "file", "ours", "reference", "ratio");
    QDir().mkpath(out);
    long oursMost = 0;
    long referenceMost = 0;
    for (const QString& file : files) {
        UnoOffice office;
        office.createServiceManager();
        FileOutcome outcome;
        const long ours =
            peakResidentMiB([&] { return QList<pid_t>{static_cast<pid_t>(office.processId())}; },
                            [&] {
                                outcome = convertFile(office, file,
                                                      out + QStringLiteral("/ours-") +
                                                          QFileInfo(file).completeBaseName() +
                                                          QStringLiteral(".odp"));
                            });
        office.shutdown();
        const long reference = peakResidentMiB([&] { return officesWithProfile(prepared); },
                                               [&] { runSofficeConverter(prepared, out, {file}); });
        oursMost = std::max(oursMost, ours);
        referenceMost = std::max(referenceMost, reference);
        std::printf("  %-32s %8ld %10ld %6.2fx%s\n", qPrintable(QFileInfo(file).fileName()), ours,
                    reference, reference > 0 ? double(ours) / double(reference) : 0.0,
                    outcome.failed() ? "  (failed)" : "");
    }
    std::printf("  %-32s %8ld %10ld %6.2fx\n", "the largest", oursMost, referenceMost,
                referenceMost > 0 ? double(oursMost) / double(referenceMost) : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    const QString shared = startOfficeBenchmark(argc, argv, false);
    QCoreApplication app(argc, argv);
    // "memory" instead of a number of rounds: the memory table alone.
    const bool memoryOnly = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("memory");
    const int rounds = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;
    QTemporaryDir work;
    const QString decks = work.filePath(QStringLiteral("decks"));
    const QStringList files = copyDecks(shared, decks);
    const auto n = static_cast<double>(files.size());
    std::printf("%d presentations from %s, %d cores, %d rounds\n", static_cast<int>(files.size()),
                qPrintable(shared), QThread::idealThreadCount(), rounds);

    const QString prepared = work.filePath(QStringLiteral("prepared-profile"));
    prepareReferenceProfile(prepared, files.first(), work.filePath(QStringLiteral("scratch")));
    if (memoryOnly) {
        printPeakMemory(files, prepared, work.filePath(QStringLiteral("memory")));
        return 0;
    }
    int round = 0;
    Runner fresh{"soffice, fresh profile", [&](const QString& out) {
                     runSofficeConverter(
                         work.filePath(QStringLiteral("fresh-profile-%1").arg(round)), out, files);
                 }};
    Runner reference{"soffice, prepared",
                     [&](const QString& out) { runSofficeConverter(prepared, out, files); }};
    Runner ours[] = {
        {"--jobs 1", [&](const QString& out) { runOurs(decks, out, 1, true); }, 1.00},
        {"--jobs 2", [&](const QString& out) { runOurs(decks, out, 2, true); }, 0.55},
        {"--jobs 1 --no-preview", [&](const QString& out) { runOurs(decks, out, 1, false); }, 0},
        {"--jobs 2 --no-preview", [&](const QString& out) { runOurs(decks, out, 2, false); }, 0.40},
        {"--jobs 2 --check-look", [&](const QString& out) { runOurs(decks, out, 2, true, true); },
         0},
    };
    std::vector<Runner*> everyone = {&fresh, &reference};
    for (Runner& runner : ours)
        everyone.push_back(&runner);
    for (round = 0; round < rounds; ++round)
        for (Runner* runner : everyone) {
            const QString out = work.filePath(
                QStringLiteral("out-%1-%2").arg(runner - everyone.front()).arg(round));
            runner->rounds.push_back(measure([&] { runner->run(out); }));
        }

    const Cost freshTotal = fresh.total();
    const Cost referenceTotal = reference.total();
    std::printf("\n%-24s %7s %8s %9s  %-11s  %-14s\n", "", "mean", "/fresh", "/prepared", "pairs",
                "CPU");
    bool allMet = true;
    for (Runner* runner : everyone) {
        const Cost total = runner->total();
        std::vector<double> pairs;
        for (int r = 0; r < rounds; ++r)
            pairs.push_back(runner->rounds[static_cast<std::size_t>(r)].wall /
                            reference.rounds[static_cast<std::size_t>(r)].wall);
        const double ratio = total.wall / referenceTotal.wall;
        QString verdict;
        if (runner->target > 0) {
            const bool met = ratio <= runner->target;
            allMet = allMet && met;
            verdict = QStringLiteral("  target <=%1x: %2")
                          .arg(runner->target, 0, 'f', 2)
                          .arg(met ? QStringLiteral("met") : QStringLiteral("NOT MET"));
        }
        std::printf("%-24s %6.2fs %7.2fx %8.2fx  %.2f-%.2fx  %.3f s/file%s\n", runner->name,
                    total.wall / rounds, total.wall / freshTotal.wall, ratio,
                    *std::min_element(pairs.begin(), pairs.end()),
                    *std::max_element(pairs.begin(), pairs.end()), total.cpu / rounds / n,
                    qPrintable(verdict));
    }
    // Comparing the looks is measured against the same run without it.
    const double lookCost = ours[4].total().wall / ours[1].total().wall;
    constexpr double LookCostTarget = 2.0;
    std::printf("--check-look: %.2fx the time of --jobs 2 without it (target <=%.2fx: %s)\n",
                lookCost, LookCostTarget, lookCost <= LookCostTarget ? "met" : "NOT MET");
    allMet = allMet && lookCost <= LookCostTarget;
    std::printf("(mean: wall time of a round, processes started and ended; /fresh and /prepared: "
                "the total time over the reference's in the same rounds; pairs: the lowest and "
                "highest round's ratio; CPU: all the run's processes, offices included)\n");

    // Where a file's time goes. Ours: the engine in one office already started, its load and
    // store calls timed. The reference: its file events, seen from outside.
    const FileTimes engine = engineTimes(files, work.filePath(QStringLiteral("split")));
    const double engineWhole = std::accumulate(engine.whole.begin(), engine.whole.end(), 0.0);
    std::printf("\nper file, ours (one office, started):     %.3f s = load %.3f + store %.3f + "
                "other %.3f; office CPU %.3f s, ours %.3f s\n",
                engineWhole / n, engine.load / n, engine.store / n,
                (engineWhole - engine.load - engine.store) / n, engine.officeCpu / n,
                engine.ownCpu / n);
    const QString referenceOut = work.filePath(QStringLiteral("split-reference"));
    const QString referenceTemporary = work.filePath(QStringLiteral("split-reference-tmp"));
    QDir().mkpath(referenceOut);
    QDir().mkpath(referenceTemporary);
    FileEventClock clock(decks, referenceOut, referenceTemporary);
    const Cost watched =
        measure([&] { runSofficeConverter(prepared, referenceOut, files, referenceTemporary); });
    const FileEventClock::Split split = clock.stop();
    std::printf("per file, reference (prepared, whole run): %.3f s = load %.3f + store %.3f + "
                "other %.3f (start and end included); office CPU %.3f s; %d of %d files seen\n",
                watched.wall / n, split.load / n, split.store / n,
                (watched.wall - split.load - split.store) / n, watched.cpu / n, split.files,
                static_cast<int>(files.size()));

    printTail(files, engine.whole);
    printPeakMemory(files, prepared, work.filePath(QStringLiteral("memory")));
    std::printf("\n%s\n", allMet ? "all targets met" : "some targets NOT met");
    return 0;
}
