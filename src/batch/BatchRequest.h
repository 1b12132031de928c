#pragma once

#include "EngineDefaults.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tallowmere {

// The default of --ext: "ppt" also finds .pptx and .pptm, and likewise for the others.
inline constexpr const char* EveryPowerPointKind = "ppt,pps,pot";

// What a batch command line asks for, checked.
struct BatchRequest
{
    QStringList items; // files and folders, as given
    QString filesFrom; // a list file ("-" for standard input), or empty
    bool nullSeparated = false;
    QString outFolder; // absolute, or empty for "beside each source"
    QString extension = QString::fromLatin1(EveryPowerPointKind); // ","-separated
    QString treeRoot; // absolute, or empty: results straight into outFolder
    bool dryRun = false;
    int jobs = 1;
    int timeoutSeconds = engine_defaults::CallTimeoutSeconds;
    long officeMemoryMiB = engine_defaults::MemoryCeilingMiB;
    bool force = false;
    bool preview = true;
    // Compare each slide as read and as stored (see ConversionSettings::checkLook).
    bool checkLook = false;
    int shard = 1;  // this run takes share K ...
    int shards = 1; // ... of N
    QString reportFile;
    QString commandLine; // as given, for the reports
    // The migration page (--report-html), written when the run ends; or, with fromReports,
    // drawn from those reports without converting anything (--from-report).
    QString pageFile;
    QStringList fromReports;
    // --strict: a deck converted with warnings of these kinds (every kind when the list is
    // empty) is converted with losses, and makes the exit status 3 when nothing failed.
    std::optional<QStringList> strictKinds;
    // A line kept current on a terminal while files convert.
    enum class Progress { Auto, Always, Never };
    Progress progress = Progress::Auto;
};

inline constexpr int MaxTimeoutSeconds = 86400;
// The least and most memory an office may be given, in MiB.
inline constexpr int LeastOfficeMemoryMiB = engine_defaults::LeastMemoryCeilingMiB;
inline constexpr int MostOfficeMemoryMiB = 1 << 20;

int defaultJobs();
// Four offices per core at the most: more only wait for each other.
int maxJobs();

// The outcome of reading a command line: a request, or the words of a usage error (exit 2),
// or, for --help and --version, the text to print (exit 0).
struct ParsedBatchCommandLine
{
    std::optional<BatchRequest> request;
    QString usageError;
    QString printed;
};

ParsedBatchCommandLine parseBatchCommandLine(const QStringList& arguments);

// The help text, as --help prints it.
QString batchHelpText();

} // namespace tallowmere
