/*
 * Holds the fuzzer's bytes in an anonymous in-memory file, so readers that take a descriptor need
 * no file on disk.
 */
#include "FuzzInput.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace tallowmere::fuzz {

FuzzInput::FuzzInput(const uint8_t* data, size_t size)
    : m_descriptor(::memfd_create("fuzz-input", MFD_CLOEXEC)), m_size(static_cast<qint64>(size))
{
    // A short write aborts too, since m_size would then claim more bytes than the file holds.
    if (m_descriptor < 0 || ::write(m_descriptor, data, size) != static_cast<ssize_t>(size))
        std::abort(); // the machine, not the reader
}

FuzzInput::~FuzzInput()
{
    ::close(m_descriptor);
}

ReadBudget FuzzInput::budget() const
{
    ReadBudget budget({}, std::chrono::seconds(10));
    budget.setLimits(qint64(256) << 20, qint64(64) << 20);
    return budget;
}

} // namespace tallowmere::fuzz
