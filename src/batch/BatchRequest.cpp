/*
 * Turns the command line of a batch run into a BatchRequest, a usage error or text to print.
 * Options holds the option definitions, which both the help text and the parsing build afresh.
 * parseBatchCommandLine takes --strict out first, lets QCommandLineParser read the rest, and then
 * checks the combinations and fills the request through readNumbers and readPlaces. Those helpers
 * return the words of the first mistake they find, or an empty string when all is well. A request
 * that fails a check is dropped half filled, so a caller sees either a complete request or none.
 */
#include "BatchRequest.h"

#include "MigrationWarning.h"
#include "PathHelpers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace tallowmere {

namespace {

// Why the path given to an option that wants a folder is no folder.
QString missingFolder(const QString& option, const QString& path)
{
    // The path is appended after arg has run, so a folder name that itself contains %1 is shown
    // unchanged.
    return (QFileInfo::exists(path) ? QStringLiteral("the path given to %1 is not a folder: ")
                                    : QStringLiteral("the folder given to %1 does not exist: "))
               .arg(option) +
           path;
}

} // namespace

// Used for the help text and as the value of --jobs when it is not typed, so the two agree.
int defaultJobs()
{
    return engine_defaults::offices();
}

// The same bound is printed in the help and enforced by readNumbers.
int maxJobs()
{
    return engine_defaults::mostOffices();
}

namespace {

// The option objects are members so that the code that registers them and the code that asks for
// their values share one definition. A new option needs a member here, an entry in addTo, and a
// line in parseBatchCommandLine or its helpers that copies it into the request.
struct Options
{
    QCommandLineOption convert{QStringLiteral("convert"),
                               QStringLiteral("Convert without a window, then end.")};
    QCommandLineOption out{QStringLiteral("out"),
                           QStringLiteral("Write the results into DIR (it must exist) instead of "
                                          "beside each source."),
                           QStringLiteral("DIR")};
    // The last argument is the default value, so the request's extension is filled even when the
    // option is not typed.
    QCommandLineOption ext{QStringLiteral("ext"),
                           QStringLiteral("In folders, take files with this extension (default: "
                                          "every PowerPoint kind, .ppt .pptx .pptm .pps .ppsx "
                                          ".ppsm .pot .potx .potm; ppt also finds .pptx and "
                                          ".pptm; * for every file)."),
                           QStringLiteral("EXT"), QString::fromLatin1(EveryPowerPointKind)};
    QCommandLineOption tree{QStringLiteral("tree"),
                            QStringLiteral("With --out: keep the folders below ROOT, writing each "
                                           "result at its source's path relative to ROOT."),
                            QStringLiteral("ROOT")};
    QCommandLineOption dryRun{QStringLiteral("dry-run"),
                              QStringLiteral("Say what would be done for every source, and the "
                                             "totals; start no office and write nothing but the "
                                             "--report plan.")};
    // Each arg call fills the lowest numbered place still left, so the first gives the limit and
    // the second the default; swapping the calls would swap the numbers in the help.
    QCommandLineOption jobs{QStringLiteral("jobs"),
                            QStringLiteral("Run N offices at once, 1 to %1 (default %2: one per "
                                           "core, at most 4).")
                                .arg(maxJobs())
                                .arg(defaultJobs()),
                            QStringLiteral("N"), QString::number(defaultJobs())};
    QCommandLineOption timeout{QStringLiteral("timeout"),
                               QStringLiteral("Give up on a file whose opening or storing takes "
                                              "longer, 1 to %1 seconds (default %2).")
                                   .arg(MaxTimeoutSeconds)
                                   .arg(engine_defaults::CallTimeoutSeconds),
                               QStringLiteral("SECONDS"),
                               QString::number(engine_defaults::CallTimeoutSeconds)};
    // The default is handed over as text because the parser stores strings; readNumbers turns it
    // back into a number and checks it like a typed one.
    QCommandLineOption officeMemory{
        QStringLiteral("office-memory"),
        QStringLiteral("End an office that grows past MIB mebibytes while converting a file (the "
                       "file fails; %1 to %2, default %3).")
            .arg(LeastOfficeMemoryMiB)
            .arg(MostOfficeMemoryMiB)
            .arg(engine_defaults::MemoryCeilingMiB),
        QStringLiteral("MIB"), QString::number(engine_defaults::MemoryCeilingMiB)};
    QCommandLineOption force{QStringLiteral("force"),
                             QStringLiteral("Convert every file again, also where the result is "
                                            "newer than its source.")};
    QCommandLineOption noPreview{QStringLiteral("no-preview"),
                                 QStringLiteral("Leave out the preview image that file managers "
                                                "show (faster, smaller results).")};
    QCommandLineOption checkLook{
        QStringLiteral("check-look"),
        QStringLiteral("Have the office draw every slide as it read the deck and as it reads the "
                       "result back, compare them, and warn of slides that look different "
                       "(slower).")};
    QCommandLineOption filesFrom{QStringLiteral("files-from"),
                                 QStringLiteral("Also convert the files and folders listed in "
                                                "FILE, one a line (- for standard input)."),
                                 QStringLiteral("FILE")};
    QCommandLineOption nullSeparated{QStringLiteral("null"),
                                     QStringLiteral("The --files-from list is separated by NUL "
                                                    "characters (as find -print0 writes).")};
    QCommandLineOption shard{QStringLiteral("shard"),
                             QStringLiteral("Convert only share K of N (1 <= K <= N), chosen by "
                                            "each source's path: N runs with K = 1..N convert "
                                            "every source once."),
                             QStringLiteral("K/N")};
    QCommandLineOption report{QStringLiteral("report"),
                              QStringLiteral("Write one JSON object a line for every source as "
                                             "it ends, and a summary, to FILE."),
                              QStringLiteral("FILE")};

    QCommandLineOption reportHtml{
        QStringLiteral("report-html"),
        QStringLiteral("Write a web page of the run to FILE (and its pictures to FILE without "
                       ".html, then _files): every source with its outcome, warnings, content "
                       "and first slide beside the result's."),
        QStringLiteral("FILE")};
    QCommandLineOption fromReport{
        QStringLiteral("from-report"),
        QStringLiteral("With --report-html and no --convert: draw the page from the --report "
                       "files given (of one run, or of the shares of a sharded one).")};
    // The default has to be one of the three words accepted at the end of parseBatchCommandLine,
    // or a run without --progress would be a usage error.
    QCommandLineOption progress{QStringLiteral("progress"),
                                QStringLiteral("One line kept current on a terminal: auto (when "
                                               "standard error is a terminal), always or never."),
                                QStringLiteral("WHEN"), QStringLiteral("auto")};

    // The order here is the order of the options in the help. An option left out would be unknown
    // to the parser, and typing it would be refused.
    void addTo(QCommandLineParser& parser) const
    {
        parser.addOptions({convert, out, tree, dryRun, ext, jobs, timeout, officeMemory, force,
                           noPreview, checkLook, filesFrom, nullSeparated, shard, report,
                           reportHtml, fromReport, progress});
    }
};

void describe(QCommandLineParser& parser)
{
    // The interrupted statuses are 128 plus the signal's number: SIGINT is 2 and gives 130,
    // SIGTERM is 15 and gives 143, SIGHUP is 1 and gives 129.
    parser.setApplicationDescription(QStringLiteral(
        "Converts PowerPoint presentations to OpenDocument presentations (.odp).\n"
        "Without --convert the window opens with the given files and folders listed.\n"
        "\n"
        "Exit status: 0 every file converted or up to date, 1 some failed (or a report could\n"
        "not be written), 2 usage error (or no display for the window), 3 nothing failed but\n"
        "--strict found losses, 130/143/129 stopped by SIGINT/SIGTERM/SIGHUP; a second signal\n"
        "ends it at once.\n"
        "Files: settings in $XDG_CONFIG_HOME/Brantleaf/Brantleaf.ini, office profiles in\n"
        "$XDG_CACHE_HOME/Tallowmere/office-profile-N. See tallowmere(1)."));
    parser.addPositionalArgument(QStringLiteral("items"),
                                 QStringLiteral("Presentation files and folders."),
                                 QStringLiteral("FILE|FOLDER..."));
}

// Both bounds are included. Text that is no integer, such as an empty string or 4.5, and a number
// too large for an int make toInt report failure, so they end as no value, just like a number out
// of range.
std::optional<int> wholeNumber(const QString& text, int lowest, int highest)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// The numbers of a request (offices, time limit, memory, share); the words of a usage error
// when one is out of its range.
QString readNumbers(const QCommandLineParser& parser, const Options& options, BatchRequest& request)
{
    // The parser returns the default for an option that was not typed, so this test covers
    // defaults as well. Each number is stored as soon as it passes, which means that a later
    // mistake leaves the request partly filled.
    const auto jobs = wholeNumber(parser.value(options.jobs), 1, maxJobs());
    if (!jobs)
        return QStringLiteral("--jobs needs a whole number from 1 to %1").arg(maxJobs());
    request.jobs = *jobs;
    const auto seconds = wholeNumber(parser.value(options.timeout), 1, MaxTimeoutSeconds);
    if (!seconds)
        return QStringLiteral("--timeout needs a whole number of seconds from 1 to %1")
            .arg(MaxTimeoutSeconds);
    request.timeoutSeconds = *seconds;
    const auto memory =
        wholeNumber(parser.value(options.officeMemory), LeastOfficeMemoryMiB, MostOfficeMemoryMiB);
    if (!memory)
        return QStringLiteral("--office-memory needs a whole number of MiB from %1 to %2")
            .arg(LeastOfficeMemoryMiB)
            .arg(MostOfficeMemoryMiB);
    request.officeMemoryMiB = *memory;

    if (parser.isSet(options.shard)) {
        // At most nine digits each, so the largest, 999999999, still fits an int and toInt cannot
        // overflow.
        static const QRegularExpression form(QStringLiteral(R"(^(\d{1,9})/(\d{1,9})$)"));
        const QRegularExpressionMatch match = form.match(parser.value(options.shard));
        // Text of another form becomes 0/0 and is refused by the same test as a wrong share. For
        // example 2/8 gives k = 2 and n = 8 and passes, while 0/4 fails on k < 1 and 5/4 on k > n.
        const int k = match.hasMatch() ? match.captured(1).toInt() : 0;
        const int n = match.hasMatch() ? match.captured(2).toInt() : 0;
        if (n < 1 || k < 1 || k > n)
            return QStringLiteral("--shard needs K/N with 1 <= K <= N, for example 2/8");
        request.shard = k;
        request.shards = n;
    }
    return {};
}

// Where the results go (--out, and --tree beneath it); the words of a usage error when a
// folder named is not there.
QString readPlaces(const QCommandLineParser& parser, const Options& options, BatchRequest& request)
{
    if (parser.isSet(options.out)) {
        // Made absolute against the current folder, so the request no longer depends on where it
        // is used: odp typed in /srv becomes /srv/odp. The error message then shows the full path
        // too.
        request.outFolder = QFileInfo(parser.value(options.out)).absoluteFilePath();
        if (!folderExists(request.outFolder))
            return missingFolder(QStringLiteral("--out"), request.outFolder);
    }
    if (parser.isSet(options.tree)) {
        // Relies on --out having been read just above; an empty outFolder means that it was not
        // given.
        if (request.outFolder.isEmpty())
            return QStringLiteral("--tree goes with --out");
        request.treeRoot = QFileInfo(parser.value(options.tree)).absoluteFilePath();
        if (!folderExists(request.treeRoot))
            return missingFolder(QStringLiteral("--tree"), request.treeRoot);
    }
    return {};
}

// --strict and --strict=KIND,... (the parser has no option whose value may be left out): taken
// out of the arguments, the rest left for the parser.
struct StrictOption
{
    // No value means that --strict was not given. An empty list means that it was given without
    // kinds, which the help describes as every kind, so the two must not be merged.
    std::optional<QStringList> kinds;
    // Counted here because the parser does not see --strict and so cannot notice a repetition.
    int times = 0;
};
// The other arguments keep their order, which matters because the parser takes the first one as
// the program's name and pairs an option with the value after it.
StrictOption takeStrict(const QStringList& given, QStringList& rest)
{
    StrictOption strict;
    for (const QString& argument : given) {
        if (argument == QLatin1String("--strict") ||
            argument.startsWith(QLatin1String("--strict="))) {
            ++strict.times;
            // The section after the first equals sign is empty for a bare --strict, and skipping
            // empty parts then gives an empty list. With --strict=a,,b the list is a and b. A
            // second --strict replaces the first one's kinds, but the caller refuses that case by
            // the count.
            strict.kinds =
                argument.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else {
            rest.append(argument);
        }
    }
    return strict;
}

// The words of a usage error when --strict names a kind of warning that is none (a misspelt
// kind would never match).
QString unknownKind(const StrictOption& strict)
{
    // An absent or bare --strict gives an empty list here and passes. The comparison is exact, so
    // a kind in other letter case is unknown, and the first unknown one is named.
    for (const QString& kind : strict.kinds.value_or(QStringList()))
        if (std::none_of(std::begin(warning_kind::All), std::end(warning_kind::All),
                         [&](const char* known) { return kind == QLatin1String(known); }))
            return QStringLiteral("--strict knows no kind of warning called %1").arg(kind);
    return {};
}

} // namespace

// Builds a parser of its own that reads no arguments, so the text can be had without a command
// line.
QString batchHelpText()
{
    QCommandLineParser parser;
    describe(parser);
    Options().addTo(parser);
    // Read before the parser (which has no option whose value may be left out): shown here.
    parser.addOption({QStringLiteral("strict"),
                      QStringLiteral("[=KIND,...] A deck converted with warnings of these kinds "
                                     "(default: every kind) keeps its result but counts as "
                                     "converted with losses: exit status 3 when nothing "
                                     "failed.")});
    parser.addHelpOption();
    parser.addVersionOption();
    return parser.helpText();
}

ParsedBatchCommandLine parseBatchCommandLine(const QStringList& given)
{
    QStringList arguments;
    const StrictOption strict = takeStrict(given, arguments);
    QCommandLineParser parser;
    describe(parser);
    const Options options;
    options.addTo(parser);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    ParsedBatchCommandLine parsed;
    // Returns a copy of the result with the words set and no request in it, so each check below
    // can end the parsing in one statement.
    auto usage = [&](const QString& words) {
        parsed.usageError = words;
        return parsed;
    };
    // Unlike process, parse neither prints nor ends the program, so a mistake comes back to the
    // caller as words.
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    // Answered before the checks below, so --help and --version work without --convert and without
    // files. An unknown option beside them has already been refused above.
    if (parser.isSet(help)) {
        parsed.printed = parser.helpText();
        return parsed;
    }
    if (parser.isSet(version)) {
        parsed.printed =
            QStringLiteral("tallowmere %1\n").arg(QCoreApplication::applicationVersion());
        return parsed;
    }
    // optionNames lists an option once for each time it was typed. Without this check a repeated
    // option would go unnoticed, since value returns just the last one given.
    for (const QString& name : parser.optionNames())
        if (parser.optionNames().count(name) > 1)
            return usage(QStringLiteral("--%1 is given more than once").arg(name));
    if (strict.times > 1)
        return usage(QStringLiteral("--strict is given more than once"));
    BatchRequest request;
    // Read ahead of the split below because both kinds of run can have a page; it stays empty when
    // the option is not given.
    request.pageFile = parser.value(options.reportHtml);
    if (parser.isSet(options.fromReport)) {
        if (parser.isSet(options.convert) || parser.optionNames().size() != 2 || strict.times > 0)
            return usage(QStringLiteral("--from-report goes with --report-html alone"));
        // Here the positional arguments are reports to read, not presentations to convert, so they
        // go into a list of their own and items stays empty.
        request.fromReports = parser.positionalArguments();
        if (request.fromReports.isEmpty())
            return usage(QStringLiteral("--from-report needs the reports to draw the page from"));
        // Leaves before the numbers, folders and progress are read, so those fields keep the
        // values that BatchRequest starts with.
        parsed.request = request;
        return parsed;
    }
    // Has to follow the --from-report branch, the one kind of request made without --convert.
    if (!parser.isSet(options.convert))
        return usage(QStringLiteral("options are only for --convert"));
    if (const QString refused = unknownKind(strict); !refused.isEmpty())
        return usage(refused);
    // Copied as the optional it is, so that no --strict and a bare --strict stay distinct in the
    // request.
    request.strictKinds = strict.kinds;
    request.items = parser.positionalArguments();
    request.filesFrom = parser.value(options.filesFrom);
    request.nullSeparated = parser.isSet(options.nullSeparated);
    // A list file is enough by itself. Its content is not looked at here, so an empty list passes
    // this check.
    if (request.items.isEmpty() && request.filesFrom.isEmpty())
        return usage(QStringLiteral("no files or folders to convert"));
    if (request.nullSeparated && request.filesFrom.isEmpty())
        return usage(QStringLiteral("--null goes with --files-from"));
    request.extension = parser.value(options.ext);

    // Numbers are checked before folders, so when both are wrong the message is about the number.
    if (const QString refused = readNumbers(parser, options, request); !refused.isEmpty())
        return usage(refused);
    if (const QString refused = readPlaces(parser, options, request); !refused.isEmpty())
        return usage(refused);
    request.dryRun = parser.isSet(options.dryRun);
    request.force = parser.isSet(options.force);
    // The option is worded as a negative and the field as a positive, hence the inversion: without
    // --no-preview the preview is on.
    request.preview = !parser.isSet(options.noPreview);
    request.checkLook = parser.isSet(options.checkLook);
    // Empty when --report is not given, which is the path that BatchReport takes to mean no
    // report.
    request.reportFile = parser.value(options.report);
    // The words are matched exactly, in lower case. auto sets nothing and leaves the field as
    // BatchRequest starts it.
    const QString progress = parser.value(options.progress);
    if (progress == QLatin1String("always"))
        request.progress = BatchRequest::Progress::Always;
    else if (progress == QLatin1String("never"))
        request.progress = BatchRequest::Progress::Never;
    else if (progress != QLatin1String("auto"))
        return usage(QStringLiteral("--progress needs auto, always or never"));
    // Handed over last, after each check has passed; apart from the --from-report branch, nowhere
    // else fills in the request.
    parsed.request = request;
    return parsed;
}

} // namespace tallowmere
