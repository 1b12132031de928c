/*
 * Carries out a whole conversion from the command line, without a window. wantsConsole scans the
 * raw arguments to choose between console and window; runBatch then parses them properly and
 * refuses bad usage before any file is looked for. From there the items become sources, the
 * sources become jobs with distinct outputs, and a BatchConverter works through the jobs.
 * Messages, including those of the folder walk, pass through one say function, while help and
 * version go to standard output. The count of failed jobs decides the exit status.
 */
#include "BatchMode.h"

#include "BatchConverter.h"
#include "FileList.h"
#include "FolderIntake.h"
#include "FolderModel.h"
#include "FolderWalk.h"
#include "OutputPath.h"
#include "PathHelpers.h"
#include "UnoOffice.h"
#include "UserDialogs.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <cstdio>

namespace tallowmere {

namespace {

constexpr int UsageError = 2;

void toStandardError(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    // Flushed line by line, so that progress shows at once even where the stream is buffered.
    std::fflush(stderr);
}

// The folder walk's own reports, written as lines instead of boxes.
class ConsoleDialogs : public UserDialogs
{
public:
    explicit ConsoleDialogs(std::function<void(const QString&)> say) : m_say(std::move(say)) {}
    // Nobody is there to answer, so the request's default button is returned and the caller goes
    // on as if it had been pressed. simplified() folds line breaks and runs of spaces, which keeps
    // a message of several lines on one line of output.
    MessageAnswer showMessage(const MessageBoxRequest& request) override
    {
        QString text = request.text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
        m_say(QStringLiteral("error: ") + text.simplified());
        return request.defaultButton;
    }
    // There is nothing to pick from on a console: these questions get an empty answer.
    QStringList getOpenFileNames(const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QString getText(const QString&, const QString&, const QString&) override { return {}; }

private:
    std::function<void(const QString&)> m_say;
};

// One office per core within 1 to 4: 2 cores give 2, 16 cores give 4.
int defaultJobs()
{
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

// Hands back the exit status, so that a caller can report and leave in a single return statement.
int usage(const std::function<void(const QString&)>& say, const QString& message)
{
    say(QStringLiteral("tallowmere: ") + message);
    say(QStringLiteral("Try 'tallowmere --help'."));
    return UsageError;
}

// Anything that is not an existing folder is added as a file, even a path that does not exist, so
// a mistyped name stays in the batch instead of vanishing. Paths are made absolute first.
QStringList gatherSources(const QStringList& items, const QString& extension,
                          const std::function<void(const QString&)>& say)
{
    PosixFolderModel model;
    ConsoleDialogs dialogs(say);
    WalkContext context{model, dialogs};
    FileList list;
    const QString pattern = QStringLiteral("*.") + extension;
    for (const QString& item : items) {
        const QString path = QFileInfo(item).absoluteFilePath();
        if (FolderExists(path))
            addFolderTree(path, pattern, list, context);
        else
            list.addRow(path);
    }
    return list.rows();
}

} // namespace

// Only whole arguments count, and the first is skipped because it is the program's own name. This
// runs ahead of the real parser, so a new option that should work without the window must be added
// here too.
bool wantsConsole(const QStringList& arguments)
{
    for (const QString& argument : arguments.mid(1))
        if (argument == QLatin1String("--convert") || argument == QLatin1String("--help") ||
            argument == QLatin1String("-h") || argument == QLatin1String("--version") ||
            argument == QLatin1String("-v"))
            return true;
    return false;
}

// Sources are taken in the order given: the earlier one keeps the plain name and a later one gives
// way. No two jobs share an output, because each name is entered in takenBy before the next source
// is looked at.
std::vector<BatchJob> assignOutputs(const QStringList& sources, const QString& outFolder,
                                    QStringList* notes)
{
    std::vector<BatchJob> jobs;
    QHash<QString, QString> takenBy; // output path -> the source that writes it
    for (const QString& source : sources) {
        const QString wanted = outputPath(source, !outFolder.isEmpty(), outFolder);
        QString output = wanted;
        // Counts up from 2 until a name is free. With talk.odp and talk (2).odp taken, a third
        // source wanting talk.odp gets talk (3).odp. The number is put on the wanted name each
        // time, so suffixes do not pile up.
        for (int n = 2; takenBy.contains(output); ++n)
            output = StripExtension(wanted) + QStringLiteral(" (%1).odp").arg(n);
        // The note names the source that holds the plain name, even when the clash was with a
        // numbered one as well. notes may be null when the caller does not want them.
        if (output != wanted && notes)
            notes->append(QStringLiteral("note: %1 and %2 would both be written to %3; the second "
                                         "is written as %4")
                              .arg(takenBy.value(wanted), source, wanted, output));
        takenBy.insert(output, source);
        jobs.push_back({source, output});
    }
    return jobs;
}

int runBatch(const QStringList& arguments, const BatchOptions& options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Converts PowerPoint presentations to OpenDocument presentations (.odp).\n"
        "Without --convert the window opens with the given files and folders listed."));
    const QCommandLineOption convert(QStringLiteral("convert"),
                                     QStringLiteral("Convert without a window, then end."));
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("Write the results into DIR (it must exist) "
                                                "instead of beside each source."),
                                 QStringLiteral("DIR"));
    const QCommandLineOption ext(QStringLiteral("ext"),
                                 QStringLiteral("In folders, take files with this extension "
                                                "(default ppt, which also finds .pptx and "
                                                ".pptm; * for every file)."),
                                 QStringLiteral("EXT"), QStringLiteral("ppt"));
    // The help text and the default value both come from defaultJobs(), so they cannot disagree.
    const QCommandLineOption jobs(QStringLiteral("jobs"),
                                  QStringLiteral("Run N offices at once (default %1: one per "
                                                 "core, at most 4).")
                                      .arg(defaultJobs()),
                                  QStringLiteral("N"), QString::number(defaultJobs()));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("Give up on a file whose opening or storing "
                                                    "takes longer (default 120)."),
                                     QStringLiteral("SECONDS"), QStringLiteral("120"));
    parser.addOptions({convert, out, ext, jobs, timeout});
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("items"),
                                 QStringLiteral("Presentation files and folders."),
                                 QStringLiteral("FILE|FOLDER..."));

    const auto say = options.report ? options.report : toStandardError;
    // parse() only returns false on bad arguments, where process() would end the program itself;
    // this way the error goes through say and the caller gets the status.
    if (!parser.parse(arguments))
        return usage(say, parser.errorText());
    // Help and version are answered before the checks below, since they need neither --convert nor
    // any items.
    if (parser.isSet(help)) {
        std::printf("%s", parser.helpText().toLocal8Bit().constData());
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("tallowmere %s\n", qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    if (!parser.isSet(convert))
        return usage(say, QStringLiteral("options are only for --convert"));
    const QStringList items = parser.positionalArguments();
    if (items.isEmpty())
        return usage(say, QStringLiteral("no files or folders to convert"));
    // toInt gives 0 for text that is not a number, so the flag is what tells "abc" or "2.5" from a
    // real value. It is set afresh by the second call.
    bool numberOk = false;
    const int workers = parser.value(jobs).toInt(&numberOk);
    if (!numberOk || workers < 1)
        return usage(say, QStringLiteral("--jobs needs a whole number of 1 or more"));
    const int seconds = parser.value(timeout).toInt(&numberOk);
    if (!numberOk || seconds < 1)
        return usage(say, QStringLiteral("--timeout needs a whole number of seconds, 1 or more"));
    // Stays empty without --out, which assignOutputs takes to mean beside each source.
    QString outFolder;
    if (parser.isSet(out)) {
        outFolder = QFileInfo(parser.value(out)).absoluteFilePath();
        if (!FolderExists(outFolder))
            return usage(say,
                         QStringLiteral("the folder given to --out does not exist: ") + outFolder);
    }

    // Started before the folders are searched, so the seconds in the summary include the walk.
    QElapsedTimer clock;
    clock.start();
    const QStringList sources = gatherSources(items, parser.value(ext), say);
    QStringList notes;
    const std::vector<BatchJob> batch = assignOutputs(sources, outFolder, &notes);
    for (const QString& note : notes)
        say(note);

    // The limit arrives in seconds and the office wants milliseconds: the default 120 becomes
    // 120000.
    auto makeOffice = options.makeOffice ? options.makeOffice : [](int limit) {
        UnoOffice::Options settings;
        settings.callTimeoutMs = limit * 1000;
        return std::unique_ptr<OfficeSuite>(std::make_unique<UnoOffice>(std::move(settings)));
    };
    const int total = static_cast<int>(batch.size());
    int failed = 0;
    // The factory refers to makeOffice and seconds in this function; both are declared earlier and
    // so outlive the converter.
    BatchConverter converter([&] { return makeOffice(seconds); }, workers);
    // The number is the job's place in the batch, not a count of those finished. failed is a plain
    // int, so outcomes have to be reported one at a time, and all of them before run() returns, as
    // the summary reads it next.
    converter.run(batch, [&](std::size_t index, const BatchOutcome& outcome) {
        const QString number = QStringLiteral("[%1/%2] ").arg(index + 1).arg(total);
        if (outcome.converted) {
            say(number + batch[index].source + QStringLiteral(" -> ") + batch[index].output);
        } else {
            ++failed;
            say(number + QStringLiteral("failed: ") + batch[index].source + QStringLiteral(": ") +
                outcome.error);
        }
    });
    say(QStringLiteral("%1 converted, %2 failed, %3 seconds")
            .arg(total - failed)
            .arg(failed)
            .arg(static_cast<double>(clock.elapsed()) / 1000.0, 0, 'f', 1));
    // A batch with no jobs has no failures and also returns 0.
    return failed == 0 ? 0 : 1;
}

} // namespace tallowmere
