/*
 * Pins down the list's row texts, the swapping of a held row with the row under the pointer, and
 * the marks for row states. The list's own calls count rows from 1, while the model indexes given
 * to data() count from 0. A drag needs both buttonDown and rowClicked before move changes texts.
 * What move did is read from the list and from its returned select and ensureVisible, where 0
 * means there is nothing to select or scroll to.
 */
#include "FileList.h"

#include "Failure.h"
#include "RowDrag.h"
#include "RowMarks.h"

#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

void fillList(FileList& list, std::initializer_list<const char*> texts)
{
    for (const char* text : texts)
        list.addRow(QString::fromLatin1(text));
}

} // namespace

TEST(FileList, RowsAreTextsInAddedOrder)
{
    FileList list;
    list.addRow(QStringLiteral("/b.ppt"));
    list.addRow(QStringLiteral("/a.ppt"));
    list.addRow(QStringLiteral("/b.ppt")); // no de-duplication
    list.addRow(QString());                // no checks at all
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.rowText(1), QStringLiteral("/b.ppt"));
    EXPECT_EQ(list.rowText(3), QStringLiteral("/b.ppt"));
    EXPECT_TRUE(list.containsText(QStringLiteral("/a.ppt")));
    // Case counts in the comparison, so two paths that differ only in case are different rows.
    EXPECT_FALSE(list.containsText(QStringLiteral("/A.ppt")));

    // Only this row goes, not its equal twin, and the rows below move up: the second "/b.ppt"
    // becomes row 2 and the empty text row 3.
    list.removeAt(1);
    EXPECT_EQ(list.rows(),
              QStringList({QStringLiteral("/a.ppt"), QStringLiteral("/b.ppt"), QString()}));
    list.setRowText(3, QStringLiteral("/c.ppt"));
    EXPECT_EQ(list.rowText(3), QStringLiteral("/c.ppt"));
    // Three rows are left, so 4 is just past the end and 0 just before the first; both throw.
    EXPECT_THROW(list.rowText(4), Failure);
    EXPECT_THROW(list.removeAt(0), Failure);
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

TEST(FileList, ATooltipShowsNamesAndCausesThatLookLikeMarkupAsTheyAre)
{
    FileList list;
    list.addRow(QStringLiteral("/talks/<b>bold</b>.ppt"));
    list.setRowState(1, FileList::RowState::Failed, QStringLiteral("<img src=x> broke"));
    list.addRow(QStringLiteral("/talks/plain.ppt"));
    const QString marked = list.data(list.index(0, 0), Qt::ToolTipRole).toString();
    // Shown as text: the markup escaped, where a tooltip would otherwise draw it.
    EXPECT_TRUE(marked.contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt;"))) << marked.toStdString();
    EXPECT_TRUE(marked.contains(QStringLiteral("&lt;img src=x&gt; broke"))) << marked.toStdString();
    // A row whose state was never set shows its text alone.
    EXPECT_EQ(list.data(list.index(1, 0), Qt::ToolTipRole).toString(),
              QStringLiteral("/talks/plain.ppt"));
}

TEST(RowDrag, StepByStepCarriesTheTextAlong)
{
    FileList list;
    fillList(list, {"one", "two", "three", "four"});
    RowDrag drag;
    drag.buttonDown();
    drag.rowClicked(1);
    EXPECT_EQ(drag.move(list, 1, 330).select, 0); // over its own row: nothing
    // Each step swaps the held text with the row under the pointer, and the next step starts from
    // there: two one three, then two three one. The height 330 lies between the scroll thresholds.
    EXPECT_EQ(drag.move(list, 2, 330).select, 2);
    EXPECT_EQ(drag.move(list, 3, 330).select, 3);
    EXPECT_EQ(list.rows(), QStringList({QStringLiteral("two"), QStringLiteral("three"),
                                        QStringLiteral("one"), QStringLiteral("four")}));
    EXPECT_EQ(drag.dragRow(), 3);
}

TEST(RowDrag, OneJumpSwapsOnlyTwoRows)
{
    FileList list;
    fillList(list, {"one", "two", "three", "four"});
    RowDrag drag;
    drag.buttonDown();
    drag.rowClicked(1);
    // No row in between is visited, so rows 1 and 4 trade texts while two and three stay where
    // they are.
    drag.move(list, 4, 330);
    EXPECT_EQ(list.rows(), QStringList({QStringLiteral("four"), QStringLiteral("two"),
                                        QStringLiteral("three"), QStringLiteral("one")}));
}

TEST(RowDrag, EqualTextsNoRowAndButtonUpChangeNothing)
{
    FileList list;
    fillList(list, {"same", "same", "other"});
    RowDrag drag;
    // Row 3 holds a different text, so the missing button alone is what stops this move.
    drag.rowClicked(1);
    EXPECT_EQ(drag.move(list, 3, 330).select, 0); // button not down
    drag.buttonDown();
    EXPECT_EQ(drag.move(list, 2, 330).select, 0); // equal text
    EXPECT_EQ(drag.move(list, 0, 330).select, 0); // no row under the pointer
    EXPECT_EQ(list.rows(), QStringList({QStringLiteral("same"), QStringLiteral("same"),
                                        QStringLiteral("other")}));
}

TEST(RowDrag, ScrollThresholdsAreScreenHeights)
{
    // ensure is the row to scroll to: with row 5 hit, a height of 304 asks for 4 and a height of
    // 365 for 6.
    const struct
    {
        int from, hit, y, ensure;
    } cases[] = {
        {4, 5, 300, 4},                 // above 305: the row before
        {4, 5, 304, 4}, {4, 5, 305, 0}, // between: nothing
        {4, 5, 364, 0}, {4, 5, 365, 6}, // from 365: the row after
        {5, 6, 400, 0},                 // the last row has none after it
        {2, 1, 300, 0},                 // the first row has none before it
    };
    for (const auto& c : cases) {
        // Built anew for each case, because a move swaps texts and carries the held row with it.
        FileList list;
        fillList(list, {"1", "2", "3", "4", "5", "6"});
        RowDrag drag;
        drag.buttonDown();
        drag.rowClicked(c.from);
        EXPECT_EQ(drag.move(list, c.hit, c.y).ensureVisible, c.ensure) << c.hit << "@" << c.y;
    }
}

TEST(RowMarks, EachStateHasAShapeOfItsOwnThatStaysWhenSelected)
{
    using State = FileList::RowState;
    const State states[] = {State::Waiting,   State::Converting,
                            State::Converted, State::ConvertedWithWarnings,
                            State::Failed,    State::NotConverted};
    QList<QImage> seen;
    for (const State state : states) {
        const QIcon mark = rowMark(state);
        ASSERT_FALSE(mark.isNull()) << static_cast<int>(state);
        const QImage normal = mark.pixmap(16, QIcon::Normal).toImage();
        // Qt may tint an icon's image for a selected row, which would change the mark; both modes
        // must give the same pixels.
        EXPECT_EQ(mark.pixmap(16, QIcon::Selected).toImage(), normal) << static_cast<int>(state);
        // Told apart without colour: the shapes differ in what they cover, not only in hue.
        QImage shape(normal.size(), QImage::Format_Mono);
        // Every pixel is written, as a new QImage starts with undefined contents. A pixel belongs
        // to the shape when it is darker than 200 and more than half opaque.
        for (int y = 0; y < normal.height(); ++y)
            for (int x = 0; x < normal.width(); ++x)
                shape.setPixel(x, y,
                               qGray(normal.pixel(x, y)) < 200 && qAlpha(normal.pixel(x, y)) > 128);
        // Comparing with all earlier shapes covers each pair of the six states once.
        for (const QImage& other : std::as_const(seen))
            EXPECT_NE(shape, other) << static_cast<int>(state);
        seen.append(shape);
    }
    EXPECT_TRUE(rowMark(State::None).isNull());
}
