#include "ContentReceipt.h"

#include "SymbolFonts.h"
#include "TextCut.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

namespace tallowmere {

QString foldedLine(const QString& text)
{
    // The office keeps a character set in a symbol font (Symbol, Wingdings) at its place in the
    // private-use range, U+F020 to U+F0FF ("IFN-g" in Symbol is stored as "IFN-\uF067"), where
    // PowerPoint kept the plain character: both are read as the character they stand for.
    QString line = text;
    for (QChar& character : line)
        if (character.unicode() >= 0xF020 && character.unicode() <= 0xF0FF)
            character = QChar(character.unicode() - 0xF000);
    return line.simplified();
}

QString formulaText(const QString& text)
{
    QString kept;
    for (const QChar character : foldedLine(text))
        if (character.isLetterOrNumber())
            kept += character;
    return kept;
}

void keepLines(ReadBudget& budget, const QStringList& lines, int copies)
{
    qint64 bytes = 0;
    for (const QString& line : lines)
        bytes += qint64(sizeof(QString)) + 2 * line.size();
    budget.keep(bytes * copies);
}

namespace {

struct Count
{
    const char* key;
    int SlideReceipt::*field;
};

constexpr Count Counts[] = {
    {"shapes", &SlideReceipt::shapes},   {"pictures", &SlideReceipt::pictures},
    {"charts", &SlideReceipt::charts},   {"tables", &SlideReceipt::tables},
    {"objects", &SlideReceipt::objects}, {"media", &SlideReceipt::media},
};

QJsonObject slideJson(const SlideReceipt& slide, bool withZeros)
{
    QJsonObject object;
    for (const Count& count : Counts)
        if (withZeros || slide.*count.field != 0)
            object.insert(QLatin1String(count.key), slide.*count.field);
    const qsizetype lines = slide.lines.size() + slide.linesOnlyCounted;
    if (withZeros || lines != 0)
        object.insert(QStringLiteral("text-lines"), lines);
    return object;
}

// What a receipt read back from a report may hold: a report may be anyone's, and its totals
// are summed in an int.
constexpr int MostSlidesReadBack = 10000;
constexpr int MostCountReadBack = 100000;

// A count of a report's slide: a whole number from 0 to the most read back, else 0.
int countIn(const QJsonObject& slide, const char* key)
{
    const double count = slide.value(QLatin1String(key)).toDouble();
    return count >= 0 && count <= MostCountReadBack ? static_cast<int>(count) : 0;
}

// "slide 3", "slides 6, 7".
QString slidesNamed(const QList<int>& slides)
{
    QStringList numbers;
    for (const int slide : slides)
        numbers.append(QString::number(slide));
    return (slides.size() == 1 ? QStringLiteral("slide ") : QStringLiteral("slides ")) +
           numbers.join(QStringLiteral(", "));
}

// The first few lines, quoted and cut short, to find the place by.
QString firstWords(const QStringList& lines)
{
    constexpr int Shown = 3;
    constexpr int Longest = 40;
    QStringList shown;
    for (const QString& line : lines.first(std::min<qsizetype>(Shown, lines.size())))
        shown.append(QStringLiteral("“") + textShortened(line, Longest) + QStringLiteral("”"));
    if (lines.size() > Shown)
        shown.append(QStringLiteral("…"));
    return shown.join(QStringLiteral(", "));
}

QString lineCount(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 line")
                      : QString::number(count) + QStringLiteral(" lines");
}

// The lines of the deck's slide that its result's slide does not have, each as often as it is
// missing (as the deck's lines read).
QStringList missingLines(const SlideReceipt& source, const SlideReceipt& result)
{
    QHash<QString, int> arrived;
    for (const QString& line : result.lines)
        ++arrived[comparedLine(line)];
    QStringList missing;
    for (const QString& line : source.lines) {
        int& left = arrived[comparedLine(line)];
        if (left > 0)
            --left;
        else
            missing.append(line);
    }
    return missing;
}

struct SlideLosses
{
    QStringList wholeParts;
    QStringList text;
    qsizetype missingText = 0;
};

// Groups and diagrams none of whose text arrived are missing as a whole; the rest of the
// missing lines are missing text.
SlideLosses compareSlide(const SlideReceipt& source, const SlideReceipt& result)
{
    SlideLosses losses;
    const QStringList missing = missingLines(source, result);
    if (missing.isEmpty())
        return losses;
    // Counted by line, so that a slide of many groups and lines is compared in one pass.
    QHash<QString, qsizetype> left;
    for (const QString& line : missing)
        ++left[line];
    QHash<QString, qsizetype> takenByParts;
    for (const SlideReceipt::Part& part : source.parts) {
        if (part.lines.isEmpty() ||
            !std::all_of(part.lines.cbegin(), part.lines.cend(),
                         [&](const QString& line) { return left.value(line) > 0; }))
            continue;
        for (const QString& line : part.lines) {
            if (qsizetype& count = left[line]; count > 0) {
                --count;
                ++takenByParts[line];
            }
        }
        const QString what =
            part.kind == SlideReceipt::Part::Kind::SmartArt
                ? QStringLiteral("a SmartArt diagram with %1 of SmartArt text")
                : QStringLiteral("a group of %1 shapes with %2 of text").arg(part.shapes);
        losses.wholeParts.append(what.arg(lineCount(part.lines.size())));
    }
    // The first of each line go to the parts, as they come.
    for (const QString& line : missing) {
        if (qsizetype& taken = takenByParts[line]; taken > 0)
            --taken;
        else
            losses.text.append(line);
    }
    losses.missingText = losses.text.size();
    return losses;
}

MigrationWarning warning(const char* kind, const QString& text, const QList<int>& slides)
{
    return {QString::fromLatin1(kind), text, slides};
}

} // namespace

SlideReceipt receiptTotals(const ContentReceipt& receipt)
{
    SlideReceipt total;
    for (const SlideReceipt& slide : receipt.slides) {
        for (const Count& count : Counts)
            total.*count.field += slide.*count.field;
        total.linesOnlyCounted += int(slide.lines.size()) + slide.linesOnlyCounted;
    }
    return total;
}

QJsonObject receiptJson(const ContentReceipt& receipt)
{
    QJsonArray slides;
    for (const SlideReceipt& slide : receipt.slides)
        slides.append(slideJson(slide, false));
    QJsonObject object = slideJson(receiptTotals(receipt), true);
    object.insert(QStringLiteral("slides"), receipt.slides.size());
    object.insert(QStringLiteral("per-slide"), slides);
    return object;
}

ContentReceipt receiptFromJson(const QJsonObject& object)
{
    ContentReceipt receipt;
    for (const QJsonValue& value : object.value(QStringLiteral("per-slide")).toArray()) {
        if (receipt.slides.size() == MostSlidesReadBack)
            break;
        const QJsonObject slideObject = value.toObject();
        SlideReceipt slide;
        for (const Count& count : Counts)
            slide.*count.field = countIn(slideObject, count.key);
        slide.linesOnlyCounted = countIn(slideObject, "text-lines");
        receipt.slides.append(slide);
    }
    return receipt;
}

QList<MigrationWarning> receiptLosses(const ContentReceipt& source, const ContentReceipt& result)
{
    // The office gives a deck without slides one empty slide, as a presentation must have.
    if (source.slides.isEmpty())
        return result.slides.isEmpty()
                   ? QList<MigrationWarning>{}
                   : QList<MigrationWarning>{
                         warning(warning_kind::NoSlides,
                                 QStringLiteral(
                                     "The deck has no slides: the result holds one empty slide."),
                                 {})};
    if (result.slides.size() < source.slides.size()) {
        QList<int> gone;
        for (qsizetype slide = result.slides.size(); slide < source.slides.size(); ++slide)
            gone.append(int(slide) + 1);
        return {warning(warning_kind::ContentMissing,
                        QStringLiteral("The result has %1 of the deck's %2 slides.")
                            .arg(result.slides.size())
                            .arg(source.slides.size()),
                        gone)};
    }
    if (result.slides.size() != source.slides.size())
        return {};
    QStringList wholeParts, text, pictures;
    QList<int> wholeSlides, textSlides, pictureSlides;
    int charts = 0, objects = 0;
    for (qsizetype index = 0; index < source.slides.size(); ++index) {
        const SlideReceipt& from = source.slides[index];
        const SlideReceipt& to = result.slides[index];
        const int slide = int(index) + 1;
        const QString named = QStringLiteral("slide %1: ").arg(slide);
        const SlideLosses losses = compareSlide(from, to);
        for (const QString& part : losses.wholeParts)
            wholeParts.append(named + part);
        if (!losses.wholeParts.isEmpty())
            wholeSlides.append(slide);
        if (losses.missingText > 0) {
            text.append(named + QStringLiteral("%1 of %2 (%3)")
                                    .arg(losses.missingText)
                                    .arg(lineCount(from.lines.size()))
                                    .arg(firstWords(losses.text)));
            textSlides.append(slide);
        }
        // A chart or object fewer and a picture more: it arrived as the picture. Linked objects
        // arrive so by their own warning, which says more: they are not counted again.
        const int lost = (from.charts + from.objects) - (to.charts + to.objects);
        const int asPictures = std::min(lost, to.pictures - from.pictures) - from.linked;
        if (asPictures > 0) {
            const int lostCharts = std::min(asPictures, std::max(0, from.charts - to.charts));
            charts += lostCharts;
            objects += asPictures - lostCharts;
            pictureSlides.append(slide);
        }
    }
    // What masters and layouts show: the office spreads a master's objects over master pages of
    // its own, so they are compared as a whole. None of them left and pictures in their place:
    // they arrived as the pictures.
    QStringList pictureMasters;
    int masterCharts = 0, masterObjects = 0;
    for (const ContentReceipt::Master& master : source.masters) {
        masterCharts += master.content.charts;
        masterObjects += std::max(0, master.content.objects - master.content.linked);
        if (master.content.charts + master.content.objects > master.content.linked)
            pictureMasters.append(master.name);
    }
    const bool mastersKeepNone =
        std::all_of(result.masters.cbegin(), result.masters.cend(),
                    [](const ContentReceipt::Master& master) {
                        return master.content.charts + master.content.objects == 0;
                    }) &&
        std::any_of(
            result.masters.cbegin(), result.masters.cend(),
            [](const ContentReceipt::Master& master) { return master.content.pictures > 0; });
    if (!pictureMasters.isEmpty() && mastersKeepNone) {
        charts += masterCharts;
        objects += masterObjects;
    } else {
        pictureMasters.clear();
    }

    QList<MigrationWarning> losses;
    if (!wholeParts.isEmpty())
        losses.append(warning(warning_kind::ContentMissing,
                              QStringLiteral("Content is missing from the result: ") +
                                  wholeParts.join(QStringLiteral("; ")) + QLatin1Char('.'),
                              wholeSlides));
    if (!text.isEmpty())
        losses.append(warning(warning_kind::TextMissing,
                              QStringLiteral("Text is missing from the result: ") +
                                  text.join(QStringLiteral("; ")) + QLatin1Char('.'),
                              textSlides));
    if (charts + objects > 0) {
        if (charts > 0)
            pictures.append(charts == 1 ? QStringLiteral("1 chart")
                                        : QStringLiteral("%1 charts").arg(charts));
        if (objects > 0)
            pictures.append(objects == 1 ? QStringLiteral("1 embedded object")
                                         : QStringLiteral("%1 embedded objects").arg(objects));
        QStringList places;
        if (!pictureSlides.isEmpty())
            places.append(slidesNamed(pictureSlides));
        places += pictureMasters;
        losses.append(warning(warning_kind::ObjectsAsPictures,
                              pictures.join(QStringLiteral(" and ")) +
                                  QStringLiteral(" arrived as plain pictures (") +
                                  places.join(QStringLiteral(", ")) +
                                  QStringLiteral("): they look as before but cannot be edited."),
                              pictureSlides));
    }
    return losses;
}

} // namespace tallowmere
