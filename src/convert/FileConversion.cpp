#include "FileConversion.h"

#include "DeckSurvey.h"
#include "FailureText.h"
#include "FileBytes.h"
#include "FontCheck.h"
#include "OfficeProfile.h"
#include "OfficeSuite.h"
#include "OutputPath.h"
#include "PresentationPackage.h"
#include "ResultContent.h"
#include "ResultLinks.h"
#include "SlideComparison.h"
#include "SlideLooks.h"
#include "SourceCheck.h"
#include "SourceRecord.h"
#include "StagedOutput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <optional>

namespace tallowmere {

namespace {

constexpr const char* PresentationFilter = "impress8";
// How wide the preview image made from the drawing of the first slide is (as file managers'
// large thumbnails).
constexpr int PreviewWidth = 256;

// Hidden, only read, and inert: no macro runs and no link is updated (the private profile also
// keeps the office from fetching what the document links to).
QList<PropertyValue> loadArguments()
{
    constexpr short NeverExecute = 0; // css::document::MacroExecMode::NEVER_EXECUTE
    constexpr short NoUpdate = 0;     // css::document::UpdateDocMode::NO_UPDATE
    return {
        MakePropertyValue(QStringLiteral("Hidden"), true),
        MakePropertyValue(QStringLiteral("ReadOnly"), true),
        MakePropertyValue(QStringLiteral("MacroExecutionMode"), QVariant::fromValue(NeverExecute)),
        MakePropertyValue(QStringLiteral("UpdateDocMode"), QVariant::fromValue(NoUpdate)),
    };
}

// "previewOfOurOwn": the preview image is made from the program's own drawing of the first
// slide, so the office is not to draw one.
QList<PropertyValue> storeArguments(const ConversionSettings& settings, bool previewOfOurOwn)
{
    QList<PropertyValue> arguments = {
        MakePropertyValue(QStringLiteral("FilterName"), QString::fromLatin1(PresentationFilter)),
        MakePropertyValue(QStringLiteral("Overwrite"), true),
        // Not "NoFileSync": without its sync the office returns from the store before a
        // larger package is completely written (seen with charts and embedded objects).
    };
    if (!settings.preview || previewOfOurOwn)
        arguments.append(MakePropertyValue(QStringLiteral("NoThumbnail"), true));
    return arguments;
}

// What the staged result holds, read once: the commit takes the same read's word on whether it
// is complete.
ResultContent readStagedResult(StagedOutput& staged, const QStringList& ownFolders,
                               const DeckSurvey& deck, ReadBudget budget)
{
    ResultContent result;
    staged.read([&](int descriptor, qint64 size) {
        result = readResultContent(descriptor, size, ownFolders, deck.codePage, budget);
        return result.complete;
    });
    return result;
}

void refuseResultOfAnotherSource(const QString& source, const QString& output, ReadBudget& budget)
{
    const ExistingResult existing = lookAtExistingResult(output, budget);
    if (existing.state == ExistingResult::State::Recorded &&
        existing.recordedSource != QFileInfo(source).absoluteFilePath())
        throw Failure(failure_text::resultOfAnotherSource(output, existing.recordedSource));
}

// A failure of the office call at this step, in the user's words.
QString describeCallFailure(const Failure& failure, ConversionStep step, const QString& source,
                            const QString& output, ReadBudget budget)
{
    if (dynamic_cast<const OfficeFailure*>(&failure) != nullptr)
        return failure.description();
    switch (step) {
    case ConversionStep::Load:
        return loadFailureText(source, failure.description(), budget);
    case ConversionStep::Store:
        return storeFailureText(QFileInfo(output).absolutePath(), failure.description());
    default:
        return failure.description();
    }
}

} // namespace

QStringList ConversionSettings::lossesIn(const FileOutcome& outcome) const
{
    QStringList losses;
    if (!lossKinds)
        return losses;
    for (const MigrationWarning& warning : outcome.warnings)
        if ((lossKinds->isEmpty() || lossKinds->contains(warning.kind)) &&
            !losses.contains(warning.kind))
            losses.append(warning.kind);
    return losses;
}

ReadBudget lookBudget(const ConversionSettings& settings, std::stop_token stop)
{
    return ReadBudget(std::move(stop), std::chrono::seconds(settings.lookSeconds));
}

bool isUpToDate(const QString& source, const QString& output, ReadBudget budget) noexcept
{
    try {
        const PackageInspection result = inspectPackage(output, budget);
        if (!result.complete)
            return false;
        const std::optional<SourceRecord> recorded = recordInMeta(result.meta, budget);
        const std::optional<SourceRecord> now = recordOfSource(source);
        return recorded && now && recorded->matches(*now);
    } catch (const std::exception&) {
        return false; // a result that cannot even be looked at is converted again
    }
}

namespace {

// The first decision for a file: a result that is up to date is left as it is.
bool skipsAsUpToDate(const QString& source, const QString& output,
                     const ConversionSettings& settings, const std::stop_token& stop)
{
    return settings.skipUpToDate && isUpToDate(source, output, lookBudget(settings, stop));
}

// What is checked before the office is asked, and what a dry run checks too: the source is a
// deck to convert, it has a record, and its result may go where it is to go. Throws Failure; the
// step says whether the source or the output was the question. What the deck's look found
// wrong (an unchecked deck goes to the office all the same) is given back.
std::optional<LookEnd>
checkBeforeOffice(const QString& source, const QString& output, const ConversionSettings& settings,
                  ReadBudget& budget, ConversionStep& step, std::optional<SourceRecord>& record,
                  const std::function<void(int descriptor, qint64 size)>& deckLook = {})
{
    const std::optional<LookEnd> endedEarly = checkSource(source, budget, deckLook);
    record = recordOfSource(source);
    if (!record)
        throw Failure(failure_text::notFound());
    step = ConversionStep::Store;
    refuseOverwritingSource(source, output);
    checkOutputName(output);
    if (settings.keepResultsOfOtherSources)
        refuseResultOfAnotherSource(source, output, budget);
    return endedEarly;
}

// What is settled before the office is asked: the checks above, what the deck holds (read in
// the same open as the check; whether it holds sounds decides a step of the store, and what no
// result keeps is said with the result) and the staged output where its result may go. Throws
// Failure.
DeckSurvey prepareConversion(const QString& source, const QString& output,
                             const ConversionSettings& settings, ReadBudget& budget,
                             ConversionStep& step, std::optional<SourceRecord>& record,
                             std::optional<StagedOutput>& staged)
{
    DeckSurvey deck;
    // Our look is for what the deck holds and to bound our own work, not to judge what the
    // office can read: a look that ends early leaves the deck unchecked, and the office decides.
    const std::optional<LookEnd> endedEarly = checkBeforeOffice(
        source, output, settings, budget, step, record,
        [&](int descriptor, qint64 size) { deck = surveyDeck(descriptor, size, budget); });
    if (endedEarly)
        deck.warnings.append(uncheckedWarning(*endedEarly));
    staged.emplace(output);
    return deck;
}

// The source opened in the office (hidden, read-only, no macros), or nothing where the office
// gives no document; the step is where a call failed, and the seconds the load took.
std::shared_ptr<OfficeDocument> openInOffice(OfficeSuite& office, const QString& source,
                                             const std::stop_token& stop, ConversionStep& step,
                                             double& loadSeconds)
{
    step = ConversionStep::ServiceManager;
    auto manager = office.createServiceManager(stop);
    step = ConversionStep::Desktop;
    auto desktop = required(manager, "service manager")
                       .createInstance(QStringLiteral("com.sun.star.frame.Desktop"));
    step = ConversionStep::Load;
    QElapsedTimer loading;
    loading.start();
    auto document =
        required(desktop, "desktop")
            .loadComponentFromURL(fileUrl(source), QStringLiteral("_blank"), 0, loadArguments());
    loadSeconds = static_cast<double>(loading.nsecsElapsed()) / 1e9;
    return document;
}

// What the result does not keep of the deck, and what each of them holds.
void sayWhatIsLost(FileOutcome& outcome, const DeckSurvey& deck, const ResultContent& result)
{
    outcome.warnings = deckWarnings(deck) + result.warnings;
    if (deck.receipt)
        outcome.warnings += receiptLosses(*deck.receipt, result.receipt);
    outcome.sourceReceipt = deck.receipt;
    outcome.resultReceipt = result.receipt;
}

// Stores the open document into the staged output so that the result holds all it shows: the
// sounds the office put into its own profile while loading an old deck are taken into the
// document before it is stored; anything else found linking there after the store is taken in
// and the result stored again; what the office links to in its own folders (the sounds of
// transitions and animations it keeps in its gallery) is taken into the package, and links the
// author wrote relative to the deck are put back as written. What the result holds and links to,
// as stored; what still links into the office's folders fails the file (the caller's to say).
ResultContent storeWholeResult(OfficeDocument& document, StagedOutput& staged,
                               const DeckSurvey& deck, const QString& source,
                               const ConversionSettings& settings, bool previewOfOurOwn,
                               const std::function<ReadBudget()>& budget)
{
    const QString url = fileUrl(staged.stagingPath());
    const QStringList ownFolders = {officeProfilesRoot(),
                                    QFileInfo(staged.stagingPath()).absolutePath()};
    const QStringList galleries = officeGalleryFolders();
    if (deck.soundsInside)
        document.embedMediaFrom(galleries);
    document.storeToURL(url, storeArguments(settings, previewOfOurOwn));
    ResultContent result = readStagedResult(staged, ownFolders, deck, budget());
    if (!result.linksIntoOwnFolders.isEmpty() && document.embedMediaFrom(galleries) > 0) {
        document.storeToURL(url, storeArguments(settings, previewOfOurOwn));
        result = readStagedResult(staged, ownFolders, deck, budget());
    }
    if (!result.linksIntoOwnFolders.isEmpty() || !deck.relativeLinks.isEmpty()) {
        // Only the office's gallery is taken in; any other file of ours a link reaches stays
        // where it is (a link the deck wrote relative is put back as written, any other fails
        // the file below), never carried away in a result.
        QStringList ownFiles;
        for (const QString& link : result.linksIntoOwnFolders)
            if (QUrl(link).isLocalFile() && isOfficeGalleryFile(QUrl(link).toLocalFile()))
                ownFiles.append(QUrl(link).toLocalFile());
        const QHash<QString, QString> relative = relativeLinksFrom(
            source, staged.finalPath(), deck.relativeLinks, deck.absoluteLinks, budget());
        if (rewriteResultLinks(staged, relative, ownFiles, budget()))
            result = readStagedResult(staged, ownFolders, deck, budget());
    }
    return result;
}

// One attempt at one file, step by step: what is settled before the office, the office's load,
// the store and close, the result's commit; the step in progress is where a failure is put.
class Attempt
{
public:
    Attempt(OfficeSuite& office, const QString& source, const QString& output,
            const ConversionSettings& settings, const std::stop_token& stop)
        : m_office(office), m_source(source), m_output(output), m_settings(settings), m_stop(stop)
    {
        m_clock.start();
    }

    FileOutcome run()
    {
        if (skipsAsUpToDate(m_source, m_output, m_settings, m_stop))
            return finish(FileOutcome::Status::UpToDate);
        try {
            ReadBudget sourceBudget = budget();
            m_deck = prepareConversion(m_source, m_output, m_settings, sourceBudget, m_step,
                                       m_record, m_staged);
        } catch (const Failure& failure) {
            return fail(failure.description());
        }

        std::shared_ptr<OfficeDocument> document;
        try {
            document = openInOffice(m_office, m_source, m_stop, m_step, m_outcome.loadSeconds);
            if (!document) {
                ReadBudget afterLoad = budget();
                return fail(loadFailureText(m_source, QString(), afterLoad));
            }
        } catch (const Failure& failure) {
            return fail(callFailure(failure));
        } catch (const std::exception& error) {
            return fail(QString::fromUtf8(error.what()));
        }
        if (const QString error = storeAndClose(*document); !error.isEmpty())
            return fail(error);
        std::optional<Thumbnail> preview = m_result.preview;
        if (previewOfOurOwn()) {
            const QByteArray own = firstSlidePicture(m_asRead, PreviewWidth);
            preview =
                addResultPreview(*m_staged, own, budget()) ? browserPicture(own) : std::nullopt;
        }

        try {
            // Batch mode decided the name so that no other source's result is there; a share
            // running at the same time may have put one there since, and it is kept.
            m_staged->commit(m_settings.keepResultsOfOtherSources ? m_source : QString(), budget());
        } catch (const Failure& failure) {
            return fail(failure.description());
        }
        m_staged.reset(); // its private folder goes now, not after what is said of the result
        if (m_settings.warnings)
            sayWhatIsLost(m_outcome, m_deck, m_result);
        m_outcome.warnings += m_looks.warnings;
        if (m_settings.checkLook) {
            nameLikelyCauses(m_outcome.warnings);
            m_outcome.slidesShown =
                slidesToShow(m_outcome.warnings, m_asRead, m_asStored, m_looks.changedParts);
            if (!m_settings.preview)
                m_outcome.resultPicture = firstSlideShown(m_asStored, PreviewWidth);
        }
        m_drawings.reset();
        keepCarriedPictures(std::move(preview));
        return finish(FileOutcome::Status::Converted);
    }

private:
    ReadBudget budget() const { return lookBudget(m_settings, m_stop); }

    // The pictures the deck and the result carry, as read, where the look at the deck read the
    // whole deck (the page reads them from the files otherwise).
    void keepCarriedPictures(std::optional<Thumbnail> resultPreview)
    {
        if (std::any_of(m_deck.warnings.cbegin(), m_deck.warnings.cend(),
                        [](const MigrationWarning& warning) {
                            return warning.kind == QLatin1String(warning_kind::Unchecked);
                        }))
            return;
        std::optional<Thumbnail> deck = m_deck.picture;
        if (deck)
            deck->metafile.clear(); // the office drew it, where it could
        m_outcome.carriedPictures =
            FileOutcome::CarriedPictures{std::move(deck), std::move(resultPreview)};
    }

    FileOutcome finish(FileOutcome::Status status)
    {
        m_outcome.status = status;
        m_outcome.seconds = static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
        return m_outcome;
    }

    FileOutcome fail(const QString& error)
    {
        m_outcome.failedStep = m_step;
        m_outcome.error = error;
        m_outcome.slides = 0;
        return finish(FileOutcome::Status::Failed);
    }

    // Why an office call failed, in the user's words; an office that crashed, hung or grew too
    // large is kept as the outcome's cause.
    QString callFailure(const Failure& failure)
    {
        if (const auto* officeFailure = dynamic_cast<const OfficeFailure*>(&failure))
            m_outcome.officeCause = officeFailure->cause();
        return describeCallFailure(failure, m_step, m_source, m_output, budget());
    }

    // Stores the open document as the staged result (when it is a presentation) and closes it
    // whatever happens. The first failure, the one that counts; empty when the result is whole.
    QString storeAndClose(OfficeDocument& document)
    {
        QString firstError;
        try {
            const QString kind = document.documentKind();
            if (kind != QLatin1String(PresentationKind)) {
                firstError = failure_text::notAPresentation(kind);
            } else {
                m_outcome.slides = document.slideCount();
                m_step = ConversionStep::Store;
                document.setCustomProperties(sourceRecordProperties(*m_record));
                m_ownPreview =
                    m_settings.preview && (m_settings.checkLook || firstSlideHoldsMedia(document));
                QElapsedTimer storing;
                storing.start();
                m_result = storeWholeResult(document, *m_staged, m_deck, m_source, m_settings,
                                            previewOfOurOwn(), [this] { return budget(); });
                m_outcome.storeSeconds = static_cast<double>(storing.nsecsElapsed()) / 1e9;
                if (!m_result.linksIntoOwnFolders.isEmpty())
                    firstError = failure_text::linksIntoOwnFolders(m_result.linksIntoOwnFolders);
                else if (m_settings.checkLook)
                    compareLooks(document);
                else if (m_ownPreview)
                    drawAsRead(document, 1);
            }
        } catch (const Failure& failure) {
            firstError = callFailure(failure);
        } catch (const std::exception& error) {
            firstError = QString::fromUtf8(error.what());
        }
        try {
            document.close(false);
        } catch (const std::exception& error) {
            m_outcome.closeError = QString::fromUtf8(error.what());
        }
        return firstError;
    }

    // Whether the result's preview image is made from the drawing of the first slide as read
    // (drawn after the store, so that a drawing that fails never fails the file; should it
    // fail, the result has no preview image): where the slides are drawn anyway, and where the
    // first slide holds a sound or a video, whose frame the office's own preview would wait for
    // (ten seconds and more where no sound device answers) where ours draws without it.
    bool previewOfOurOwn() const { return m_ownPreview; }

    static bool firstSlideHoldsMedia(OfficeDocument& document)
    {
        try {
            return document.slideHoldsMedia(0);
        } catch (const Failure&) {
            return false; // the office's own preview, then
        }
    }

    std::chrono::steady_clock::time_point lookDeadline() const
    {
        return std::chrono::steady_clock::now() + std::chrono::seconds(m_settings.lookSeconds);
    }

    // The deck's slides (its first ones, as many as asked) drawn as the office read them,
    // while it is open.
    void drawAsRead(OfficeDocument& document, int slides)
    {
        m_drawings.emplace();
        if (!m_drawings->isValid()) {
            m_asRead.endedEarly = QStringLiteral("no folder for the drawings could be made");
            return;
        }
        m_asRead = drawSlides(document, std::min(slides, m_outcome.slides), m_drawings->path(),
                              QStringLiteral("read"), lookDeadline(), m_stop);
    }

    // The deck's own picture of its first slide drawn by the office where the deck keeps it as a
    // metafile, for the page (a browser shows none); nothing where it cannot be drawn.
    void drawOwnPicture(OfficeDocument& deck)
    {
        const QByteArray metafilePicture = m_deck.picture ? m_deck.picture->metafile : QByteArray();
        if (metafilePicture.isEmpty() || !m_drawings || !m_drawings->isValid())
            return;
        const QDir folder(m_drawings->path());
        const QString metafile =
            folder.filePath(metafilePicture.startsWith(QByteArrayLiteral("\x01\x00\x00\x00"))
                                ? QStringLiteral("own.emf")
                                : QStringLiteral("own.wmf"));
        const QString drawn = folder.filePath(QStringLiteral("own.png"));
        QFile file(metafile);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(metafilePicture) != metafilePicture.size())
            return;
        file.close();
        try {
            if (!deck.drawPicture(metafile, drawn, PreviewWidth))
                return;
        } catch (const Failure&) {
            return; // the page says the deck's picture is a metafile instead
        }
        // The office may draw it at the size the metafile asks for: made as wide as the result's
        // preview, which the page shows beside it.
        QFile png(drawn);
        constexpr qint64 LargestPicture = qint64(16) << 20;
        if (png.size() <= LargestPicture && png.open(QIODevice::ReadOnly))
            m_outcome.sourcePicture = scaledPicture(png.readAll(), PreviewWidth);
    }

    // The deck's slides drawn as the office read them (it is still open), then the stored
    // result opened again, read-only, its slides drawn the same way and compared with the
    // deck's. Whatever ends it early is said, and never fails the file: its result is whole.
    void compareLooks(OfficeDocument& deck)
    {
        drawAsRead(deck, m_outcome.slides);
        drawOwnPicture(deck);
        std::shared_ptr<OfficeDocument> stored;
        if (m_asRead.endedEarly.isEmpty()) {
            try {
                ConversionStep step = ConversionStep::Load;
                double seconds = 0;
                stored = openInOffice(m_office, m_staged->stagingPath(), m_stop, step, seconds);
                if (!stored)
                    throw Failure(QStringLiteral("it gave no document"));
                m_asStored = drawSlides(*stored, stored->slideCount(), m_drawings->path(),
                                        QStringLiteral("stored"), lookDeadline(), m_stop);
            } catch (const Failure& failure) {
                m_asStored.endedEarly =
                    QStringLiteral("the office could not open the stored result again: ") +
                    failure.description();
            }
        }
        int redrawn = 0;
        const auto drawAgain = [&](int slide) -> std::optional<std::pair<QString, QString>> {
            const QString name = QStringLiteral("again-%1-%2.png").arg(slide + 1).arg(++redrawn);
            const QString read = QDir(m_drawings->path()).filePath(QStringLiteral("read-") + name);
            const QString again =
                QDir(m_drawings->path()).filePath(QStringLiteral("stored-") + name);
            try {
                if (stored && deck.drawSlide(slide, read, SlidePictureWidth) &&
                    stored->drawSlide(slide, again, SlidePictureWidth))
                    return std::pair{read, again};
            } catch (const Failure&) {
                // Compared as first drawn.
            }
            return std::nullopt;
        };
        m_looks = tallowmere::compareLooks(m_asRead, m_asStored, drawAgain);
        m_outcome.slideSimilarity = m_looks.similarity;
        if (stored) {
            try {
                stored->close(false);
            } catch (const Failure&) {
                // Only read: nothing of it is kept.
            }
        }
    }

    OfficeSuite& m_office;
    const QString& m_source;
    const QString& m_output;
    const ConversionSettings& m_settings;
    const std::stop_token& m_stop;
    QElapsedTimer m_clock;
    FileOutcome m_outcome;
    ConversionStep m_step = ConversionStep::Load;
    std::optional<StagedOutput> m_staged;
    std::optional<SourceRecord> m_record;
    DeckSurvey m_deck;
    ResultContent m_result;
    // The slides' drawings while the looks are compared, and what the comparison says.
    std::optional<QTemporaryDir> m_drawings;
    SlideDrawings m_asRead;
    SlideDrawings m_asStored;
    LookComparison m_looks;
    bool m_ownPreview = false; // see previewOfOurOwn
};

// One attempt, with anything it throws (memory, say) a failure of this file only.
FileOutcome convertGuarded(OfficeSuite& office, const QString& source, const QString& output,
                           const ConversionSettings& settings, const std::stop_token& stop)
{
    try {
        return Attempt(office, source, output, settings, stop).run();
    } catch (const std::exception& error) {
        FileOutcome outcome;
        outcome.status = FileOutcome::Status::Failed;
        outcome.error = failure_text::unexpected(QString::fromLocal8Bit(error.what()));
        return outcome;
    }
}

} // namespace

FileOutcome convertFile(OfficeSuite& office, const QString& source, const QString& output,
                        const ConversionSettings& settings, std::stop_token stop)
{
    if (stop.stop_requested())
        return FileOutcome{};
    FileOutcome outcome = convertGuarded(office, source, output, settings, stop);
    // What the stop ended is no failure of the file's, and is not tried again. A result that
    // was complete stands: that its close failed once the stop ended the office says nothing.
    const auto leftByStop = [&](FileOutcome& ended) {
        if (!stop.stop_requested())
            return false;
        ended.closeError.clear();
        if (!ended.failed())
            return false;
        ended.status = FileOutcome::Status::Stopped;
        ended.error.clear();
        return true;
    };
    if (leftByStop(outcome))
        return outcome;
    // A crash or a hang is often the office's state, not the file's: once more, in a fresh
    // office (the one that failed has been ended).
    const auto retried = [](const FileOutcome& ended) {
        return ended.failed() && ended.officeCause &&
               (*ended.officeCause == OfficeFailure::Cause::Stopped ||
                *ended.officeCause == OfficeFailure::Cause::TimedOut);
    };
    if (!retried(outcome))
        return outcome;
    const FileOutcome first = outcome;
    outcome = convertGuarded(office, source, output, settings, stop);
    outcome.attempts = 2;
    outcome.seconds += first.seconds;
    outcome.loadSeconds += first.loadSeconds;
    outcome.storeSeconds += first.storeSeconds;
    if (leftByStop(outcome))
        return outcome;
    if (retried(outcome) && outcome.officeCause == first.officeCause)
        outcome.error = failure_text::twice(outcome.error);
    return outcome;
}

FilePlan planFile(const QString& source, const QString& output, const ConversionSettings& settings,
                  std::stop_token stop)
{
    if (skipsAsUpToDate(source, output, settings, stop))
        return {FilePlan::Decision::UpToDate, {}};
    try {
        ReadBudget budget = lookBudget(settings, stop);
        ConversionStep step = ConversionStep::Load;
        std::optional<SourceRecord> record;
        checkBeforeOffice(source, output, settings, budget, step, record);
    } catch (const Failure& failure) {
        if (!stop.stop_requested())
            return {FilePlan::Decision::Fail, failure.description()};
    }
    return {};
}

} // namespace tallowmere
