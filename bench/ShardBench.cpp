// Batch mode's bookkeeping on a large archive, without the office: a list of 100,000 sources
// whose results are all up to date, taken whole and as one share of four, with a report.
#include "BatchMode.h"
#include "PackageFiles.h"
#include "PresentationPackage.h"
#include "SourceRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace tallowmere;

namespace {

// Calls runBatch inside this process, so no program start is counted in the time. The arguments
// get a program name in front, as a command line has one; the batch's exit status goes out through
// the pointer and the seconds are returned.
double runSeconds(const QStringList& arguments, int* status)
{
    BatchOptions quiet;
    // Messages are dropped, so that printing them doesn't add to the measured time.
    quiet.report = [](const QString&) {};
    QElapsedTimer timer;
    timer.start();
    *status = runBatch(QStringList{QStringLiteral("tallowmere")} + arguments, quiet);
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Counts newline bytes, so a last line without its newline would not be counted.
int reportLines(const QString& report)
{
    return static_cast<int>(test::readFile(report).count('\n'));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // An argument that is no number gives 0: the loops below then make nothing and the list is
    // empty.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir work;
    const QString sources = work.filePath(QStringLiteral("sources"));
    QByteArray list;
    QElapsedTimer making;
    making.start();
    for (int i = 0; i < count; ++i) {
        // A thousand decks share a folder, its number padded to three digits: deck 12345 lies in
        // sources/012 as deck-12345.pptx.
        const QString folder =
            sources + QStringLiteral("/%1").arg(i / 1000, 3, 10, QLatin1Char('0'));
        // Only the first deck of each thousand makes the folder; the 999 after it find it there.
        if (i % 1000 == 0) {
            QDir().mkpath(folder);
        }
        const QString name = QStringLiteral("/deck-%1").arg(i);
        test::writeFile(folder + name + QStringLiteral(".pptx"), "deck");
        // One path to a line, in the file system's own encoding, for --files-from.
        list += QFile::encodeName(folder + name + QStringLiteral(".pptx")) + '\n';
    }
    // Every result records its source, as a conversion leaves it.
    for (int i = 0; i < count; ++i) {
        // The same folder and name as in the loop above, without the suffix, so that deck-N.odp
        // lands beside deck-N.pptx.
        const QString stem =
            sources + QStringLiteral("/%1/deck-%2").arg(i / 1000, 3, 10, QLatin1Char('0')).arg(i);
        // The record is computed from the source itself, so the .pptx must be in place before its
        // result is made.
        QList<std::pair<QString, QString>> record;
        for (const PropertyValue& property :
             sourceRecordProperties(*recordOfSource(stem + QStringLiteral(".pptx"))))
            record.append({property.name, property.value.toString()});
        test::writeFile(stem + QStringLiteral(".odp"),
                        test::presentationPackage(PresentationMimeType,
                                                  test::metaWithCustomProperties(record)));
    }
    test::writeFile(work.filePath(QStringLiteral("list.txt")), list);
    std::printf("%d sources and up-to-date results made in %.1f s\n", count,
                static_cast<double>(making.nsecsElapsed()) / 1e9);

    // The results lie beside their sources, as a first run without --out leaves them.
    for (const char* shard : {"1/1", "1/4"}) {
        // The slash of the share would name a folder, so 1/4 becomes report-1-4.jsonl. Each share
        // has a report of its own, which keeps the line counts apart.
        const QString report = work.filePath(
            QStringLiteral("report-%1.jsonl")
                .arg(QString::fromLatin1(shard).replace(QLatin1Char('/'), QLatin1Char('-'))));
        int status = 0;
        const double seconds =
            runSeconds({QStringLiteral("--convert"), QStringLiteral("--files-from"),
                        work.filePath(QStringLiteral("list.txt")), QStringLiteral("--shard"),
                        QString::fromLatin1(shard), QStringLiteral("--report"), report},
                       &status);
        std::printf("--shard %s over %d paths: %.2f s (status %d, %d report lines)\n", shard, count,
                    seconds, status, reportLines(report));
    }
    // Planning takes the whole list, with neither share nor report, so its time compares best with
    // that of 1/1.
    int status = 0;
    const double planning =
        runSeconds({QStringLiteral("--convert"), QStringLiteral("--dry-run"),
                    QStringLiteral("--files-from"), work.filePath(QStringLiteral("list.txt"))},
                   &status);
    std::printf("--dry-run over %d paths: %.2f s (status %d)\n", count, planning, status);
    return 0;
}
