#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace tallowmere::test {

// A pointer step over a widget, delivered as the window system would (QTest's own mouseMove
// only moves the pointer on some platforms).
inline void movePointer(QWidget* widget, QPoint at = {-1, -1}, Qt::MouseButtons held = Qt::NoButton)
{
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, held,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace tallowmere::test
