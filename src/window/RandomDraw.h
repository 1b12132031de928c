#pragma once

namespace tallowmere {

// The random generator's next value in [0, 1).
class RandomDraw
{
public:
    virtual ~RandomDraw() = default;
    virtual double next() = 0;
};

} // namespace tallowmere
