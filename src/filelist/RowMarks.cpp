/*
 * Paints a small icon for each row state on first use and hands out the stored one afterwards.
 * rowMark finds the slot by the state's enum value and calls draw only while that slot is empty.
 * Pixmaps need the GUI application to exist, so the first call must come after its creation.
 */
#include "RowMarks.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>

namespace tallowmere {

namespace {

constexpr int Size = 16;

QPixmap draw(FileList::RowState state)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The box spans 2.5 to 13.5 with its centre at 8, 8. The margin leaves room for the two pixels
    // by which the white rim reaches outside the circles and squares.
    const QRectF box(2.5, 2.5, Size - 5, Size - 5);
    QPainterPath shape;
    QColor colour;
    bool hollow = false;
    switch (state) {
    case FileList::RowState::None:
        return {};
    case FileList::RowState::Waiting:
        shape.addEllipse(box);
        colour = Qt::gray;
        hollow = true;
        break;
    case FileList::RowState::Converting:
        shape.moveTo(box.topLeft());
        shape.lineTo(box.right(), box.center().y());
        shape.lineTo(box.bottomLeft());
        shape.closeSubpath();
        colour = Qt::blue;
        break;
    case FileList::RowState::Converted:
        shape.addEllipse(box);
        colour = Qt::darkGreen;
        break;
    case FileList::RowState::ConvertedWithWarnings:
        shape.moveTo(box.center().x(), box.top() - 1);
        shape.lineTo(box.right() + 1, box.bottom());
        shape.lineTo(box.left() - 1, box.bottom());
        shape.closeSubpath();
        colour = Qt::darkYellow;
        break;
    case FileList::RowState::Failed:
        shape.addRect(box);
        colour = Qt::red;
        break;
    case FileList::RowState::NotConverted:
        shape.addRect(box);
        colour = QColor(255, 140, 0);
        hollow = true;
        break;
    case FileList::RowState::UpToDate: // a converted row's mark, drawn hollow
        shape.addEllipse(box);
        colour = Qt::darkGreen;
        hollow = true;
        break;
    }
    // A light rim first, then the shape: visible on white and on a dark highlight alike.
    painter.strokePath(shape, QPen(Qt::white, 4));
    // The 2-pixel outline runs along the middle of the 4-pixel rim, leaving a pixel of white on
    // both sides. A filled shape covers the rim's inner half instead.
    if (hollow) {
        painter.strokePath(shape, QPen(colour, 2));
    } else {
        painter.fillPath(shape, colour);
        painter.setPen(QPen(Qt::white, 1.6));
        const QPointF c = box.center();
        // With y growing downwards, the tick runs from 5, 8 through 7, 10.5 to 11, 5.5. Converting
        // matches none of these tests and stays a plain triangle.
        if (state == FileList::RowState::Converted) {
            painter.drawPolyline(QPolygonF(
                {{c.x() - 3, c.y()}, {c.x() - 1, c.y() + 2.5}, {c.x() + 3, c.y() - 2.5}}));
        } else if (state == FileList::RowState::Failed) {
            painter.drawLine(QPointF(c.x() - 2.5, c.y() - 2.5), QPointF(c.x() + 2.5, c.y() + 2.5));
            painter.drawLine(QPointF(c.x() - 2.5, c.y() + 2.5), QPointF(c.x() + 2.5, c.y() - 2.5));
        } else if (state == FileList::RowState::ConvertedWithWarnings) {
            painter.drawLine(QPointF(c.x(), c.y() - 2), QPointF(c.x(), c.y() + 1.5));
            painter.drawPoint(QPointF(c.x(), c.y() + 3.5));
        }
    }
    return pixmap;
}

} // namespace

QIcon rowMark(FileList::RowState state)
{
    // One slot per RowState value, eight in all. A state added to the enum needs a larger array,
    // or at() throws for it.
    static std::array<QIcon, 8> marks;
    QIcon& mark = marks.at(static_cast<std::size_t>(state));
    // None keeps its null icon, so a row that was never in a run shows no mark.
    if (mark.isNull() && state != FileList::RowState::None) {
        const QPixmap pixmap = draw(state);
        // The same when selected: no tint that could hide it in the highlight.
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Selected, QIcon::Active})
            mark.addPixmap(pixmap, mode);
    }
    return mark;
}

} // namespace tallowmere
