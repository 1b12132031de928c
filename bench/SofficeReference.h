#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

// The reference the conversion benchmarks measure against: LibreOffice's own converter,
// `soffice --headless --convert-to odp --outdir OUT FILES`, with a profile of its own.
// Returns the wall time in nanoseconds. The office keeps its temporary files in the given
// folder (TMPDIR) when one is given.
qint64 runSofficeConverter(const QString& profile, const QString& outDir, const QStringList& files,
                           const QString& temporaryFolder = {});

// Runs the program to its end as a child that never outlives the benchmark: in a process group
// of its own, killed with the benchmark (parent-death signal), its group killed when it ends
// (what it left running, as LibreOffice's launcher can leave its office) and when the benchmark
// is interrupted (see endChildOnInterrupt).
void runToTheEnd(QProcess& process, const QString& program, const QStringList& arguments);
// From now on SIGINT, SIGTERM or SIGHUP first end the group of the child that runs, then the
// benchmark.
void endChildOnInterrupt();

// What the office benchmarks do first, as the program does: a dead office's pipe ends nothing,
// an interrupt ends the children first (endChildOnInterrupt), and with widgets the offscreen
// platform unless another is chosen. Returns the folder of decks given as the first argument,
// or tests/decks.
QString startOfficeBenchmark(int argc, char** argv, bool widgets);

// Makes the profile folder a reference profile prepared as the program prepares its own: the
// office makes it on a first conversion of the deck (into the scratch folder), then it gets
// the program's settings and the office's version recorded (so no start-up self-tests run),
// and a second conversion settles it.
void prepareReferenceProfile(const QString& profile, const QString& deck, const QString& scratch);

// The time a timer has run, in seconds.
inline double seconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// How many .odp files a folder holds.
int odpCount(const QString& folder);

// Copies the presentations of a folder (the shared real decks) into a new folder, writable, so
// that nothing is ever written beside the originals. Returns the copies' paths.
QStringList copyDecks(const QString& from, const QString& into);
