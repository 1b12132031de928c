#include "SlideComparison.h"

#include <mutex>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace tallowmere {

namespace {

// The usual constants of the measure (Wang, Bovik, Sheikh and Simoncelli, 2004): an 11×11
// Gaussian window of deviation 1.5, and the stabilisers for 8-bit shades.
constexpr int Window = 11;
constexpr double Deviation = 1.5;
constexpr double Stabiliser1 = (0.01 * 255) * (0.01 * 255);
constexpr double Stabiliser2 = (0.03 * 255) * (0.03 * 255);
// The grid whose least similar cell is reported.
constexpr int GridColumns = 8;
constexpr int GridRows = 6;
// A pixel has changed when its shade lies further than this outside the range of shades the
// other drawing has within this many pixels of it (at 640 pixels a slide's width); changed
// pixels count in blocks of 2×2 at least (single pixels are edges drawn a little apart).
constexpr int Neighbourhood = 3;
constexpr double ChangedBeyond = 24;
constexpr int SmallestChange = 2;
// How alike a slide and its parts are at least when nothing was lost: the office drawing the
// same slide twice from a deck and its result, photos resampled, 3-D charts and gradients
// drawn anew. Chosen on the public test decks' slides, looked at pair by pair: every slide a
// person sees as changed (headings and lists set centred, taller table rows, text moved) has
// changed pixels and is less alike than this; no other slide is both.
constexpr double NoiseSimilarity = 0.995;
constexpr double NoisePartSimilarity = 0.97;

cv::Mat blurred(const cv::Mat& image)
{
    cv::Mat out;
    cv::GaussianBlur(image, out, cv::Size(Window, Window), Deviation);
    return out;
}

// The similarity of each pixel's neighbourhood in the two (of the same size, 32-bit float).
cv::Mat similarityMap(const cv::Mat& a, const cv::Mat& b)
{
    const cv::Mat meanA = blurred(a);
    const cv::Mat meanB = blurred(b);
    const cv::Mat meanA2 = meanA.mul(meanA);
    const cv::Mat meanB2 = meanB.mul(meanB);
    const cv::Mat meanAB = meanA.mul(meanB);
    const cv::Mat varianceA = blurred(a.mul(a)) - meanA2;
    const cv::Mat varianceB = blurred(b.mul(b)) - meanB2;
    const cv::Mat covariance = blurred(a.mul(b)) - meanAB;
    cv::Mat numerator = (2 * meanAB + Stabiliser1).mul(2 * covariance + Stabiliser2);
    cv::Mat denominator = (meanA2 + meanB2 + Stabiliser1).mul(varianceA + varianceB + Stabiliser2);
    cv::Mat map;
    cv::divide(numerator, denominator, map);
    return map;
}

// The pixels of "to" whose shade lies outside the range "from" has around them, in blocks.
cv::Mat changedPixels(const cv::Mat& from, const cv::Mat& to)
{
    const cv::Mat near = cv::getStructuringElement(
        cv::MORPH_RECT, cv::Size(2 * Neighbourhood + 1, 2 * Neighbourhood + 1));
    cv::Mat lightest;
    cv::Mat darkest;
    cv::dilate(from, lightest, near);
    cv::erode(from, darkest, near);
    const cv::Mat above = to - lightest;
    const cv::Mat below = darkest - to;
    cv::Mat beyond;
    cv::max(above, below, beyond);
    cv::Mat changed;
    cv::threshold(beyond, changed, ChangedBeyond, 255, cv::THRESH_BINARY);
    cv::morphologyEx(
        changed, changed, cv::MORPH_OPEN,
        cv::getStructuringElement(cv::MORPH_RECT, cv::Size(SmallestChange, SmallestChange)));
    return changed;
}

std::optional<cv::Mat> decoded(const QByteArray& png)
{
    if (png.isEmpty())
        return std::nullopt;
    const cv::Mat bytes(1, int(png.size()), CV_8U, const_cast<char*>(png.constData()));
    cv::Mat gray = cv::imdecode(bytes, cv::IMREAD_GRAYSCALE);
    if (gray.empty())
        return std::nullopt;
    cv::Mat shades;
    gray.convertTo(shades, CV_32F);
    return shades;
}

} // namespace

std::optional<SlideDifference> compareSlidePictures(const QByteArray& asRead,
                                                    const QByteArray& asStored)
{
    // Each comparison on the thread that asks for it: the run already compares on as many
    // workers as it has offices, and OpenCV's own pool of threads would only contend with them.
    static std::once_flag sequential;
    std::call_once(sequential, [] { cv::setNumThreads(0); });
    std::optional<cv::Mat> read = decoded(asRead);
    std::optional<cv::Mat> stored = decoded(asStored);
    if (!read || !stored || read->cols < Window || read->rows < Window)
        return std::nullopt;
    if (stored->size() != read->size())
        cv::resize(*stored, *stored, read->size(), 0, 0, cv::INTER_AREA);
    const cv::Mat map = similarityMap(*read, *stored);
    SlideDifference difference;
    difference.similarity = cv::mean(map)[0];
    for (int row = 0; row < GridRows; ++row)
        for (int column = 0; column < GridColumns; ++column) {
            const cv::Rect cell(column * map.cols / GridColumns, row * map.rows / GridRows,
                                map.cols / GridColumns, map.rows / GridRows);
            difference.leastSimilarPart =
                std::min(difference.leastSimilarPart, cv::mean(map(cell))[0]);
        }
    const cv::Mat appeared = changedPixels(*read, *stored);
    const cv::Mat went = changedPixels(*stored, *read);
    cv::Mat changed;
    cv::max(appeared, went, changed);
    changed.convertTo(changed, CV_8U);
    if (const int count = cv::countNonZero(changed); count > 0) {
        difference.changedArea = double(count) / double(changed.total());
        const cv::Rect box = cv::boundingRect(changed);
        difference.where = QRectF(double(box.x) / map.cols, double(box.y) / map.rows,
                                  double(box.width) / map.cols, double(box.height) / map.rows);
    }
    return difference;
}

namespace {

// The picture in colour, this many pixels wide, keeping its shape; empty when it is no picture.
cv::Mat scaledColour(const QByteArray& png, int width)
{
    if (png.isEmpty() || width <= 0)
        return {};
    const cv::Mat bytes(1, int(png.size()), CV_8U, const_cast<char*>(png.constData()));
    const cv::Mat picture = cv::imdecode(bytes, cv::IMREAD_COLOR);
    if (picture.empty())
        return {};
    cv::Mat scaled;
    const int height = std::max(1, int(qint64(picture.rows) * width / picture.cols));
    cv::resize(picture, scaled, cv::Size(width, height), 0, 0, cv::INTER_AREA);
    return scaled;
}

QByteArray encoded(const cv::Mat& picture, const char* format, const std::vector<int>& options)
{
    std::vector<uchar> bytes;
    if (picture.empty() || !cv::imencode(format, picture, bytes, options))
        return {};
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace

QByteArray scaledPicture(const QByteArray& png, int width)
{
    return encoded(scaledColour(png, width), ".png", {});
}

QByteArray pictureToShow(const QByteArray& png, int width, const QRectF& mark)
{
    cv::Mat picture = scaledColour(png, width);
    if (picture.empty())
        return {};
    if (!mark.isEmpty()) {
        // A frame a little outside the part, so that it does not hide what changed.
        constexpr int Margin = 3;
        constexpr int Thickness = 2;
        const cv::Point from(int(mark.left() * picture.cols) - Margin,
                             int(mark.top() * picture.rows) - Margin);
        const cv::Point to(int(mark.right() * picture.cols) + Margin,
                           int(mark.bottom() * picture.rows) + Margin);
        cv::rectangle(picture, from, to, cv::Scalar(0, 0, 230), Thickness);
    }
    QByteArray shown;
    for (int quality = ShownPictureQuality; quality >= LowestShownPictureQuality; quality -= 10) {
        shown = encoded(picture, ".jpg", {cv::IMWRITE_JPEG_QUALITY, quality});
        if (shown.size() <= LargestShownPicture)
            break;
    }
    return shown;
}

bool SlideDifference::looksDifferent() const
{
    return changedArea > 0 &&
           (similarity < NoiseSimilarity || leastSimilarPart < NoisePartSimilarity);
}

QString placeOnSlide(const QRectF& part)
{
    if (part.isEmpty())
        return {};
    if (part.width() > 0.6 && part.height() > 0.6)
        return QStringLiteral("all over the slide");
    const QPointF centre = part.center();
    const auto third = [](double at) { return at < 1.0 / 3 ? 0 : at < 2.0 / 3 ? 1 : 2; };
    static const char* const rows[] = {"top", "middle", "bottom"};
    static const char* const columns[] = {"left", "", "right"};
    const int row = third(centre.y());
    const int column = third(centre.x());
    if (row == 1 && column == 1)
        return QStringLiteral("in the middle");
    if (column == 1)
        return QStringLiteral("at the %1").arg(QLatin1String(rows[row]));
    if (row == 1)
        return QStringLiteral("at the %1").arg(QLatin1String(columns[column]));
    return QStringLiteral("at the %1 %2")
        .arg(QLatin1String(rows[row]), QLatin1String(columns[column]));
}

} // namespace tallowmere
