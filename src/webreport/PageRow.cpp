#include "PageRow.h"

#include "DeckThumbnail.h"
#include "PagePictures.h"
#include "ReadBudget.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QMap>
#include <QSet>

namespace tallowmere {

namespace {

// A warning's text with its slides, unless the text names them already.
QString withSlides(const QString& text, const QList<int>& slides)
{
    if (slides.isEmpty() || text.contains(QLatin1String("slide"), Qt::CaseInsensitive))
        return text;
    QStringList numbers;
    for (const int slide : slides)
        numbers.append(QString::number(slide));
    return text + (slides.size() == 1 ? QStringLiteral(" (slide ") : QStringLiteral(" (slides ")) +
           numbers.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// What the source held against what the result holds: a line for each count either has, its
// name, the source's count (-1 where unknown) and the result's.
QJsonArray receiptLines(const FileOutcome& outcome)
{
    if (!outcome.resultReceipt)
        return {};
    const auto counts = [](const ContentReceipt& receipt) {
        const SlideReceipt total = receiptTotals(receipt);
        return QList<qint64>{receipt.slides.size(), total.shapes,          total.pictures,
                             total.charts,          total.tables,          total.objects,
                             total.media,           total.linesOnlyCounted};
    };
    static const char* const labels[] = {"slides", "shapes",  "pictures", "charts",
                                         "tables", "objects", "media",    "lines of text"};
    const QList<qint64> had = outcome.sourceReceipt ? counts(*outcome.sourceReceipt)
                                                    : QList<qint64>(std::size(labels), -1);
    const QList<qint64> has = counts(*outcome.resultReceipt);
    QJsonArray lines;
    for (qsizetype count = 0; count < has.size(); ++count)
        if (had[count] > 0 || has[count] != 0)
            lines.append(QJsonArray{QString::fromLatin1(labels[count]), had[count], has[count]});
    return lines;
}

// The slides the record shows side by side, as read and as stored: what the page says of them,
// then each slide's number and its two pictures' addresses; nothing when it shows none.
QJsonObject shownSlides(const FileOutcome& outcome, const QString& name, PagePictures& pictures)
{
    const QList<ShownSlide>& slides = outcome.slidesShown;
    QJsonArray figures;
    for (const ShownSlide& slide : slides) {
        const QString stem = name + QStringLiteral("-slide") + QString::number(slide.slide);
        const QString read = pictures.write(stem + QStringLiteral("-read.jpg"), slide.asRead);
        const QString stored =
            read.isEmpty() ? QString()
                           : pictures.write(stem + QStringLiteral("-stored.jpg"), slide.asStored);
        if (stored.isEmpty())
            break;
        figures.append(QJsonArray{slide.slide, read, stored});
    }
    if (figures.isEmpty())
        return {};
    // A deck may name more slides than are shown: the page says how many.
    QSet<int> named;
    for (const MigrationWarning& warning : outcome.warnings)
        for (const int slide : warning.slides)
            named.insert(slide);
    const qsizetype shown = figures.size();
    const qsizetype of = std::max<qsizetype>(named.size(), slides.size());
    const QString summary =
        (shown == 1 ? QStringLiteral("Slide %1 as read and as stored").arg(slides.first().slide)
                    : QStringLiteral("%1 slides as read and as stored").arg(shown)) +
        (of > shown ? QStringLiteral(" (%1 of the %2 slides named)").arg(shown).arg(of)
                    : QString());
    return {{QStringLiteral("t"), summary}, {QStringLiteral("f"), figures}};
}

// The first slide's picture of a deck or result, as the page shows it: its address, where it
// is written; or a mark of what there is instead ("ns": the deck has none, "np": the result has
// no preview, "lo": left out to keep the page's pictures bounded) or what it is ("u"). A picture
// the run drew (of the deck's own metafile, of a result without a preview) is shown first, then
// the picture the run read from the file (carried), and only where the run read none the file is
// read now.
QJsonObject pictureCell(const QString& file, const QString& name, const char* missing,
                        const QByteArray& drawn,
                        const std::optional<std::optional<Thumbnail>>& carried,
                        PagePictures& pictures, bool shown)
{
    const auto written = [&](const QString& address) {
        return address.isEmpty() ? QJsonObject{{QStringLiteral("m"), QStringLiteral("lo")}}
                                 : QJsonObject{{QStringLiteral("a"), address}};
    };
    if (!shown)
        return written({});
    if (!drawn.isEmpty())
        return written(pictures.write(
            name + (drawn.startsWith("\x89PNG") ? QStringLiteral(".png") : QStringLiteral(".jpg")),
            drawn));
    std::optional<Thumbnail> picture = carried.value_or(std::nullopt);
    if (!carried && !file.isEmpty()) {
        try {
            // A deck's picture is small: a deck that would have the look read or keep far more,
            // or take long, has none to show.
            ReadBudget budget({}, std::chrono::seconds(20));
            budget.setLimits(qint64(256) << 20, qint64(64) << 20);
            picture = deckThumbnail(file, budget);
        } catch (const std::exception&) {
            // A damaged or endless deck has no picture to show.
        }
    }
    if (!picture)
        return {{QStringLiteral("m"), QString::fromLatin1(missing)}};
    if (picture->bytes.isEmpty())
        return {{QStringLiteral("u"), QStringLiteral("its picture is ") + picture->unshown +
                                          QStringLiteral(", which a browser cannot show")}};
    return written(pictures.write(name + QLatin1Char('.') + picture->suffix, picture->bytes));
}

// The outcomes of rows in the page's order.
const QStringList& outcomesByRank()
{
    static const QStringList order = {
        QStringLiteral("failed"),     QStringLiteral("converted-with-losses"),
        QStringLiteral("warned"),     QStringLiteral("converted"),
        QStringLiteral("up-to-date"), QStringLiteral("to-convert"),
        QStringLiteral("skipped"),    QStringLiteral("not-done")};
    return order;
}

} // namespace

QString rowStatus(const FileRecord& file)
{
    const QString status = file.status();
    if (status == QLatin1String("converted") && !file.losses.isEmpty())
        return QStringLiteral("converted-with-losses");
    return status;
}

int outcomeRank(const QString& status, bool warned)
{
    const qsizetype rank = outcomesByRank().indexOf(
        status == QLatin1String("converted") && warned ? QStringLiteral("warned") : status);
    return rank < 0 ? int(outcomesByRank().size()) : int(rank);
}

QString outcomeText(const QString& status, bool warned)
{
    static const QMap<QString, QString> texts = {
        {QStringLiteral("failed"), QStringLiteral("Failed")},
        {QStringLiteral("converted-with-losses"), QStringLiteral("Converted with losses")},
        {QStringLiteral("converted"), QStringLiteral("Converted")},
        {QStringLiteral("up-to-date"), QStringLiteral("Up to date")},
        {QStringLiteral("to-convert"), QStringLiteral("To convert")},
        {QStringLiteral("skipped"), QStringLiteral("Skipped")},
        {QStringLiteral("not-done"), QStringLiteral("Not converted")}};
    if (status == QLatin1String("converted") && warned)
        return QStringLiteral("Converted with warnings");
    return texts.value(status, status);
}

QStringList warningKinds(const FileRecord& file)
{
    QStringList kinds;
    for (const MigrationWarning& warning : file.outcome.warnings)
        if (!kinds.contains(warning.kind))
            kinds.append(warning.kind);
    return kinds;
}

QJsonObject pageRow(const FileRecord& file, qint64 number, const QDir& pageFolder,
                    PagePictures& pictures)
{
    const QString status = rowStatus(file);
    const qsizetype warnings = file.outcome.warnings.size();
    QJsonObject row = {{QStringLiteral("n"), QFileInfo(file.source).fileName()},
                       {QStringLiteral("s"), status},
                       {QStringLiteral("t"), outcomeText(status, warnings > 0)}};
    if (!file.sourceBytes.isEmpty())
        row.insert(QStringLiteral("b"), file.sourceBytes);
    const QString error = file.outcome.error + file.reason;
    if (!error.isEmpty())
        row.insert(QStringLiteral("e"), error);
    if (warnings > 0) {
        QJsonArray items;
        for (const MigrationWarning& warning : file.outcome.warnings)
            items.append(withSlides(warning.text, warning.slides));
        row.insert(QStringLiteral("i"), items);
        row.insert(QStringLiteral("k"), QJsonArray::fromStringList(warningKinds(file)));
    }
    const QJsonArray receipt = receiptLines(file.outcome);
    if (!receipt.isEmpty())
        row.insert(QStringLiteral("c"), receipt);

    const bool made =
        status.startsWith(QLatin1String("converted")) || status == QLatin1String("up-to-date");
    const bool withLosses = warnings > 0 || status == QLatin1String("converted-with-losses") ||
                            status == QLatin1String("failed");
    const bool shown =
        (made || !file.outcome.slidesShown.isEmpty()) && pictures.beginDeck(withLosses);
    const QString name = QString::number(number);
    if (shown) {
        const QJsonObject slides = shownSlides(file.outcome, name, pictures);
        if (!slides.isEmpty())
            row.insert(QStringLiteral("v"), slides);
    }
    if (made) {
        if (!file.output.isEmpty())
            row.insert(QStringLiteral("o"), pageFolder.relativeFilePath(file.output));
        // What the run read of each picture, where it read them.
        const std::optional<FileOutcome::CarriedPictures>& carried = file.outcome.carriedPictures;
        const auto read = [&](const std::optional<Thumbnail>& picture) {
            return carried ? std::optional<std::optional<Thumbnail>>(std::in_place, picture)
                           : std::nullopt;
        };
        row.insert(
            QStringLiteral("p"),
            QJsonArray{pictureCell(file.source, name + QStringLiteral("-source"), "ns",
                                   file.outcome.sourcePicture,
                                   read(carried ? carried->deck : std::nullopt), pictures, shown),
                       pictureCell(file.output, name + QStringLiteral("-result"), "np",
                                   file.outcome.resultPicture,
                                   read(carried ? carried->result : std::nullopt), pictures,
                                   shown)});
    }
    return row;
}

} // namespace tallowmere
