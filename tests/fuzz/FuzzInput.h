#pragma once

#include "ReadBudget.h"

#include <cstddef>
#include <cstdint>

namespace tallowmere::fuzz {

// The fuzzer's input as an open file (the readers read files), and a budget small enough that
// a look that runs out of it ends quickly.
class FuzzInput
{
public:
    FuzzInput(const uint8_t* data, size_t size);
    ~FuzzInput();
    FuzzInput(const FuzzInput&) = delete;
    FuzzInput& operator=(const FuzzInput&) = delete;

    int descriptor() const { return m_descriptor; }
    qint64 size() const { return m_size; }
    ReadBudget budget() const;

private:
    int m_descriptor = -1;
    qint64 m_size = 0;
};

// Runs the look; a look that ended on its budget or a loop is a good ending.
template <class Look> void runLook(Look look)
{
    try {
        look();
    } catch (const LookEnded&) {
    }
}

} // namespace tallowmere::fuzz
