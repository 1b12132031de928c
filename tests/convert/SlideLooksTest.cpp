// The slides' looks compared as the engine says it: drawings the tests write, one file a slide.
#include "SlideLooks.h"

#include "OfficeDecks.h"
#include "PackageFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

// A light slide with a dark "heading" bar at this place.
QByteArray slideWithHeadingAt(int left)
{
    return test::largePng(320, 240, [left](int x, int y) {
        return quint8(y >= 30 && y < 42 && x >= left && x < left + 100 && x % 6 < 4 ? 20 : 235);
    });
}

SlideDrawings drawings(const QString& folder, const QString& side, const QList<QByteArray>& pngs)
{
    SlideDrawings drawn;
    for (qsizetype i = 0; i < pngs.size(); ++i) {
        const QString file = QDir(folder).filePath(side + QString::number(i + 1));
        test::writeFile(file, pngs[i]);
        drawn.pictures.append(file);
    }
    return drawn;
}

} // namespace

TEST(SlideLooks, SlidesThatLookDifferentAreWarnedAndWhatWasNotComparedIsSaid)
{
    QTemporaryDir folder;
    const QByteArray left = slideWithHeadingAt(20);
    const QByteArray centred = slideWithHeadingAt(110);
    const struct
    {
        const char* what;
        QList<QByteArray> read;
        QList<QByteArray> stored;
        QString endedEarly;
        QList<int> differing;
        bool unchecked;
    } cases[] = {
        {"all alike", {left, centred}, {left, centred}, {}, {}, false},
        {"the second set centred", {left, left, left}, {left, centred, left}, {}, {2}, false},
        {"a drawing that is no picture", {left, left}, {left, "no picture"}, {}, {}, true},
        {"fewer slides stored", {left, left}, {left}, {}, {}, true},
        {"drawing ended early", {left}, {centred}, QStringLiteral("time"), {1}, true},
    };
    for (const auto& c : cases) {
        SlideDrawings read = drawings(folder.path(), QStringLiteral("read"), c.read);
        read.endedEarly = c.endedEarly;
        const LookComparison compared =
            compareLooks(read, drawings(folder.path(), QStringLiteral("stored"), c.stored));
        EXPECT_EQ(compared.similarity.size(), std::min(c.read.size(), c.stored.size())) << c.what;
        QList<int> differing;
        bool unchecked = false;
        for (const MigrationWarning& warning : compared.warnings) {
            if (warning.kind == QLatin1String(warning_kind::LooksDifferent))
                differing = warning.slides;
            unchecked = unchecked || warning.kind == QLatin1String(warning_kind::Unchecked);
        }
        EXPECT_EQ(differing, c.differing) << c.what;
        EXPECT_EQ(unchecked, c.unchecked) << c.what;
    }
}

TEST(SlideLooks, ASlideThatDiffersIsDrawnAgainFromBothAndComparedAnew)
{
    // As a time field shows: the second drawing a second later than the first.
    QTemporaryDir folder;
    const QByteArray left = slideWithHeadingAt(20);
    const QByteArray centred = slideWithHeadingAt(110);
    const SlideDrawings read = drawings(folder.path(), QStringLiteral("read"), {left, left});
    const SlideDrawings stored = drawings(folder.path(), QStringLiteral("stored"), {left, centred});
    for (const bool alikeWhenDrawnAgain : {true, false}) {
        QList<int> asked;
        const LookComparison compared = compareLooks(
            read, stored, [&](int slide) -> std::optional<std::pair<QString, QString>> {
                asked.append(slide);
                const QString again = QDir(folder.path()).filePath(QStringLiteral("again"));
                test::writeFile(again, alikeWhenDrawnAgain ? left : centred);
                return std::pair{read.pictures[slide], again};
            });
        EXPECT_EQ(asked, alikeWhenDrawnAgain ? QList<int>{1} : QList<int>({1, 1}));
        EXPECT_EQ(compared.warnings.isEmpty(), alikeWhenDrawnAgain);
    }
}
