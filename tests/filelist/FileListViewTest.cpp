/*
 * Sends mouse and key events to a shown list widget and reads the outcome from the list's rows,
 * the drag state, the selection and the viewport's cursor. The fixture turns a row number counted
 * from 1 into a point in the viewport, which is where the mouse events go. Tests change the list
 * and the busy flag directly, after the view has been set up on them.
 */
#include "FileListView.h"

#include "FileList.h"
#include "ScriptedSeams.h"
#include "WidgetEvents.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

struct ListFixture
{
    ListFixture()
    {
        view.resize(520, 169);
        view.show();
        // The flag is read through this on each call, so a test can set busy at any time; the
        // fixture must stay where it was built.
        view.setBusyTest([this] { return busy; });
        // Nothing exists at this path yet; a test that wants an image saves one there before it
        // presses a button.
        view.setDragPointerFile(dir.filePath(QStringLiteral("drag.ico")));
    }

    void fill(int rows)
    {
        for (int i = 1; i <= rows; ++i)
            list.addRow(QStringLiteral("/decks/%1.ppt").arg(i));
    }
    // visualRect answers in viewport coordinates, and for a row scrolled out of sight the point
    // lies outside the viewport.
    QPoint rowCentre(int index) { return view.visualRect(list.index(index - 1, 0)).center(); }
    void press(int row, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(view.viewport(), button, {}, rowCentre(row));
    }
    // A pointer step with the button still held.
    void moveTo(int row) { test::movePointer(view.viewport(), rowCentre(row), Qt::LeftButton); }
    void release(int row)
    {
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, rowCentre(row));
    }

    QTemporaryDir dir;
    FileList list;
    test::ScriptedPointer pointer;
    // Built from list and pointer, so it has to stand below them: members are initialised in the
    // order they are declared.
    FileListView view{list, pointer};
    bool busy = false;
};

} // namespace

TEST(FileListView, DeleteKeyAndDoubleClickRemoveTheSelectedRow)
{
    ListFixture f;
    QTest::keyClick(f.view.viewport(), Qt::Key_Delete); // empty list: nothing happens
    f.fill(3);
    f.view.selectRow(2);
    // Neither a letter nor Backspace removes the selected row; only Delete does so here.
    QTest::keyClick(&f.view, Qt::Key_A);
    QTest::keyClick(&f.view, Qt::Key_Backspace);
    EXPECT_EQ(f.list.count(), 3);
    QTest::keyClick(&f.view, Qt::Key_Delete);
    EXPECT_EQ(f.list.rows(),
              QStringList({QStringLiteral("/decks/1.ppt"), QStringLiteral("/decks/3.ppt")}));

    // The former third row has moved up to row 2 and is the one removed.
    QTest::mouseDClick(f.view.viewport(), Qt::LeftButton, {}, f.rowCentre(2));
    EXPECT_EQ(f.list.rows(), QStringList{QStringLiteral("/decks/1.ppt")});
}

TEST(FileListView, BusyWindowRefusesRemoval)
{
    ListFixture f;
    f.fill(2);
    f.view.selectRow(1);
    // Set only after the row is selected, so the refusal cannot come from a missing selection.
    f.busy = true;
    QTest::keyClick(&f.view, Qt::Key_Delete);
    QTest::mouseDClick(f.view.viewport(), Qt::LeftButton, {}, f.rowCentre(1));
    EXPECT_EQ(f.list.count(), 2);
}

TEST(FileListView, DraggingInsideTheListSwapsTextsAndSelectionFollows)
{
    ListFixture f;
    f.fill(4);
    f.press(1);
    EXPECT_TRUE(f.view.rowDrag().isDragging());
    // The first text moves down one row per step: 2 1 3 4, then 2 3 1 4, and the selection ends on
    // row 3 with it.
    f.moveTo(2);
    f.moveTo(3);
    f.release(3);
    EXPECT_FALSE(f.view.rowDrag().isDragging());
    EXPECT_EQ(f.list.rows(),
              QStringList({QStringLiteral("/decks/2.ppt"), QStringLiteral("/decks/3.ppt"),
                           QStringLiteral("/decks/1.ppt"), QStringLiteral("/decks/4.ppt")}));
    EXPECT_EQ(f.view.selectedRow(), 3);
    // Without drag.ico the pointer stays the normal one and the drag still worked.
    EXPECT_EQ(f.view.viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST(FileListView, DragPointerImageAndRightButton)
{
    ListFixture f;
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    ASSERT_TRUE(icon.save(f.dir.filePath(QStringLiteral("drag.ico")), "ico"));
    f.fill(2);
    // The right button starts a drag just as the left one does, and its release puts the arrow
    // back.
    f.press(1, Qt::RightButton);
    EXPECT_TRUE(f.view.rowDrag().isDragging());
    EXPECT_EQ(f.view.viewport()->cursor().shape(), Qt::BitmapCursor);
    QTest::mouseRelease(f.view.viewport(), Qt::RightButton, {}, f.rowCentre(1));
    EXPECT_EQ(f.view.viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST(FileListView, ARightClickWhoseReleaseTheMenuTookCarriesNothingAfterwards)
{
    ListFixture f;
    f.fill(3);
    // The right button's press reaches the list; its release goes to the rows' menu.
    f.press(1, Qt::RightButton);
    // Passes no held button, unlike moveTo. Were row 1 still carried, this step or the click after
    // it could swap the first two texts.
    test::movePointer(f.view.viewport(), f.rowCentre(2));
    f.press(2);
    f.release(2);
    QTest::mouseDClick(f.view.viewport(), Qt::LeftButton, {}, f.rowCentre(3));
    EXPECT_EQ(f.list.rows(),
              QStringList({QStringLiteral("/decks/1.ppt"), QStringLiteral("/decks/2.ppt")}));
}

TEST(FileListView, LargeListScrollsToADraggedRow)
{
    ListFixture f;
    f.fill(200);
    // Shown: the row's middle is inside the viewport (a row far below has a place too, outside).
    const auto shown = [&](int row) {
        return f.view.viewport()->rect().contains(f.rowCentre(row));
    };
    // Row 150 must start out of view, or the check after scrolling would prove nothing.
    ASSERT_FALSE(shown(150));
    f.view.ensureRowVisible(150);
    // Waits with the event loop running, since the scroll need not be finished when the call
    // returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(150); })) << f.rowCentre(150).y();
    // The centre is worked out again after the scroll, and rowAt must lead back from it to the
    // same row number.
    EXPECT_EQ(f.view.rowAt(f.rowCentre(150)), 150);
}
