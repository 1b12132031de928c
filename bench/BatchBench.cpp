// Batch mode on the real presentations of ../shared/decks (or the folder given as the first
// argument), pair by pair in one run against LibreOffice's own converter with a fresh profile:
// --jobs 1, --jobs 2, and both without the preview image. Then where a file's time goes (load,
// store, the rest), the office's start and its peak memory.
#include "BatchMode.h"
#include "FileConversion.h"
#include "OfficeSuite.h"
#include "PresentationPackage.h"
#include "SofficeReference.h"
#include "SourceRecord.h"
#include "UnoOffice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

using namespace tallowmere;

namespace {

double seconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

double batchSeconds(const QString& decks, const QString& out, int jobs, bool preview)
{
    QDir().mkpath(out);
    BatchOptions quiet;
    quiet.report = [](const QString&) {};
    QStringList arguments = {QStringLiteral("tallowmere"), QStringLiteral("--convert"),
                             QStringLiteral("--jobs"),     QString::number(jobs),
                             QStringLiteral("--out"),      out};
    if (!preview)
        arguments << QStringLiteral("--no-preview");
    QElapsedTimer timer;
    timer.start();
    const int status = runBatch(arguments << decks, quiet);
    const double elapsed = seconds(timer);
    if (status != 0)
        std::fprintf(stderr, "batch with %d jobs ended with status %d\n", jobs, status);
    return elapsed;
}

long peakMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
    return 0;
}

// One office, file by file, timing its calls: where the time of a file goes.
void splitPerFile(const QStringList& files, const QString& out)
{
    QDir().mkpath(out);
    UnoOffice office;
    QElapsedTimer timer;
    timer.start();
    office.createServiceManager();
    const double start = seconds(timer);
    double load = 0;
    double store = 0;
    double whole = 0;
    for (const QString& file : files) {
        QElapsedTimer fileTimer;
        fileTimer.start();
        auto desktop = office.createServiceManager()->createInstance(
            QStringLiteral("com.sun.star.frame.Desktop"));
        QElapsedTimer step;
        step.start();
        auto document =
            desktop->loadComponentFromURL(fileUrl(file), QStringLiteral("_blank"), 0,
                                          {MakePropertyValue(QStringLiteral("Hidden"), true)});
        load += seconds(step);
        if (document) {
            step.restart();
            document->storeToURL(
                fileUrl(out + QLatin1Char('/') + QFileInfo(file).completeBaseName() +
                        QStringLiteral(".odp")),
                {MakePropertyValue(QStringLiteral("FilterName"), QStringLiteral("impress8")),
                 MakePropertyValue(QStringLiteral("Overwrite"), true)});
            store += seconds(step);
            document->close(false);
        }
        whole += seconds(fileTimer);
    }
    // The same calls with the source's record written into the result, as the engine does.
    QElapsedTimer recorded;
    recorded.start();
    for (const QString& file : files) {
        auto desktop = office.createServiceManager()->createInstance(
            QStringLiteral("com.sun.star.frame.Desktop"));
        auto document =
            desktop->loadComponentFromURL(fileUrl(file), QStringLiteral("_blank"), 0,
                                          {MakePropertyValue(QStringLiteral("Hidden"), true)});
        if (!document)
            continue;
        document->setCustomProperties(sourceRecordProperties(*recordOfSource(file)));
        document->storeToURL(
            fileUrl(out + QStringLiteral("/recorded-") + QFileInfo(file).completeBaseName() +
                    QStringLiteral(".odp")),
            {MakePropertyValue(QStringLiteral("FilterName"), QStringLiteral("impress8")),
             MakePropertyValue(QStringLiteral("Overwrite"), true)});
        document->close(false);
    }
    const double recordedWhole = seconds(recorded);
    // The package check that the up-to-date rule and the transaction make, on every result.
    QElapsedTimer checking;
    checking.start();
    int complete = 0;
    for (const QString& file : files)
        complete += inspectPackage(out + QStringLiteral("/recorded-") +
                                   QFileInfo(file).completeBaseName() + QStringLiteral(".odp"))
                        .complete;
    const double checkWhole = seconds(checking);
    // The engine's own checks and transaction, on the same files with the same office.
    QElapsedTimer engine;
    engine.start();
    for (const QString& file : files)
        convertFile(office, file,
                    out + QStringLiteral("/engine-") + QFileInfo(file).completeBaseName() +
                        QStringLiteral(".odp"));
    const double engineWhole = seconds(engine);
    const auto n = static_cast<double>(files.size());
    std::printf("office start (prepared profile): %.2f s\n", start);
    std::printf("per file, bare office calls: %.3f s = load %.3f + store %.3f + other %.3f\n",
                whole / n, load / n, store / n, (whole - load - store) / n);
    std::printf("per file, bare calls with the source's record: %.3f s (%+.1f%%)\n",
                recordedWhole / n, (recordedWhole / whole - 1) * 100);
    std::printf("per file, the package check (every member, content.xml inflated): %.4f s "
                "(%d of %d complete)\n",
                checkWhole / n, complete, static_cast<int>(files.size()));
    std::printf("per file, the engine (checks, record, staging, validation, rename, read-only "
                "inert load): %.3f s (%+.1f%% against the bare calls)\n",
                engineWhole / n, (engineWhole / whole - 1) * 100);
    std::printf("office peak resident memory over %d files: %ld MiB\n",
                2 * static_cast<int>(files.size()), peakMiB(office.processId()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString shared =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TALLOWMERE_DECKS_DIR);
    QTemporaryDir work;
    const QString decks = work.filePath(QStringLiteral("decks"));
    const QStringList files = copyDecks(shared, decks);
    const auto n = static_cast<int>(files.size());
    std::printf("%d presentations from %s, %d cores\n", n, qPrintable(shared),
                QThread::idealThreadCount());

    struct Variant
    {
        const char* name;
        int jobs;
        bool preview;
        double total = 0;
    };
    Variant variants[] = {{"--jobs 1", 1, true},
                          {"--jobs 2", 2, true},
                          {"--jobs 1 --no-preview", 1, false},
                          {"--jobs 2 --no-preview", 2, false}};
    double reference = 0;
    constexpr int Rounds = 2;
    for (int round = 0; round < Rounds; ++round) {
        const QString r = QString::number(round);
        // What a user runs: LibreOffice's converter with a fresh profile.
        reference += static_cast<double>(runSofficeConverter(
                         work.filePath(QStringLiteral("fresh-profile-") + r),
                         work.filePath(QStringLiteral("soffice-") + r), files)) /
                     1e9;
        for (Variant& v : variants)
            v.total += batchSeconds(
                decks,
                work.filePath(QStringLiteral("%1-%2-%3").arg(v.jobs).arg(v.preview).arg(round)),
                v.jobs, v.preview);
    }
    reference /= Rounds;
    std::printf("soffice --headless --convert-to odp (fresh profile): %6.2f s  (%d converted)\n",
                reference, odpCount(work.filePath(QStringLiteral("soffice-0"))));
    for (const Variant& v : variants) {
        const double mean = v.total / Rounds;
        std::printf("%-22s %6.2f s  %.2fx the reference  (%d converted)\n", v.name, mean,
                    mean / reference,
                    odpCount(work.filePath(QStringLiteral("%1-%2-0").arg(v.jobs).arg(v.preview))));
    }
    splitPerFile(files, work.filePath(QStringLiteral("split")));
    return 0;
}
