#pragma once

#include <QPoint>

namespace tallowmere {

// Where the mouse pointer is on the screen, in pixels from the top-left corner.
class PointerPosition
{
public:
    virtual ~PointerPosition() = default;
    virtual QPoint screenPosition() = 0;
};

} // namespace tallowmere
