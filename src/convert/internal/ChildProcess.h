#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace tallowmere {

// A child process that dies with this program and with nothing else. Every child is started
// from one thread that lives as long as the program, so that the parent-death signal it is
// given (which the kernel ties to the starting *thread*) fires only when the program ends, not
// when a worker thread that asked for the child finishes. Usable from any thread: the state is
// read with waitpid, not through an event loop.
class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess(); // kills a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program with its output discarded; throws Failure when it cannot.
    void start(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment);
    pid_t pid() const { return m_pid; }
    bool running();
    // Waits up to the time for the child to end; true when it has ended.
    bool waitForExit(int milliseconds);
    void terminate();
    void kill();
    // The exit status of an ended child (-1 when it was ended by a signal).
    int exitCode() const { return m_exitCode; }

private:
    pid_t m_pid = 0;
    bool m_ended = true;
    int m_exitCode = -1;
};

} // namespace tallowmere
