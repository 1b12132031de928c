#include "WindowPointer.h"

#include <QWidget>

namespace tallowmere {

void WindowPointer::set(int value)
{
    m_value = value;
    switch (value) {
    case Arrow:
        m_window.setCursor(Qt::ArrowCursor);
        break;
    case Hourglass:
        m_window.setCursor(Qt::WaitCursor);
        break;
    case Custom:
        if (m_custom)
            m_window.setCursor(*m_custom);
        else
            m_window.unsetCursor();
        break;
    default:
        m_window.unsetCursor();
        break;
    }
}

} // namespace tallowmere
