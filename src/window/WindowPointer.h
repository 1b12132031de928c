#pragma once

#include <QCursor>
#include <optional>

class QWidget;

namespace tallowmere {

// The main window's mouse pointer as a value the handlers test, shown as the matching cursor.
class WindowPointer
{
public:
    enum Value { Default = 0, Arrow = 1, Hourglass = 11, Custom = 99 };

    explicit WindowPointer(QWidget& window) : m_window(window) {}

    int value() const { return m_value; }
    void set(int value);
    bool busy() const { return m_value == Hourglass; }
    void setCustomCursor(const QCursor& cursor) { m_custom = cursor; }
    bool hasCustomCursor() const { return m_custom.has_value(); }

    // Hover rules: the hand over push buttons, the default elsewhere, never over the hourglass.
    void showHand()
    {
        if (!busy())
            set(Custom);
    }
    void showDefault()
    {
        if (!busy())
            set(Default);
    }

private:
    QWidget& m_window;
    int m_value = Default;
    std::optional<QCursor> m_custom;
};

} // namespace tallowmere
