#pragma once

#include <unistd.h>

namespace tallowmere {

// An open file descriptor, closed when this goes, whatever is thrown meanwhile (a look whose
// budget ran out, say). A negative one is none.
class OpenDescriptor
{
public:
    explicit OpenDescriptor(int descriptor) : m_descriptor(descriptor) {}
    ~OpenDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    OpenDescriptor(const OpenDescriptor&) = delete;
    OpenDescriptor& operator=(const OpenDescriptor&) = delete;

    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

} // namespace tallowmere
