#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <csignal>
#include <mutex>
#include <sys/types.h>

namespace tallowmere {

// A child process that dies with this program and with nothing else. Every child is started
// from one thread that lives as long as the program, so that the parent-death signal it is
// given (which the kernel ties to the starting *thread*) fires only when the program ends, not
// when a worker thread that asked for the child finishes. It starts clean: default signal mask
// and dispositions, no descriptor of ours but its standard ones (on /dev/null), and a process
// group of its own, so that a Ctrl-C meant for us reaches it only through us.
//
// Usable from any thread: the state is read with waitpid, and signals are sent under the same
// lock that reaps the child, so a signal can never hit another process that reused its id.
class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess(); // kills a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program with its output discarded; throws Failure when it cannot. With a data
    // limit, the kernel refuses the child more memory than that (its heap and private mappings).
    void start(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment, qint64 dataLimitBytes = 0);
    pid_t pid() const;
    bool running();
    // Waits up to the time for the child to end; true when it has ended.
    bool waitForExit(int milliseconds);
    void terminate() { signal(SIGTERM); }
    void kill() { signal(SIGKILL); }
    // Sends the signal to the child and its process group (the helpers it started) while the
    // child has not been reaped; false when it had ended.
    bool signal(int number);
    // The child's resident memory in MiB, 0 once it has ended.
    long residentMiB();
    // The exit status of an ended child (-1 when it was ended by a signal).
    int exitCode() const;

private:
    bool runningLocked();

    mutable std::mutex m_mutex;
    pid_t m_pid = 0;
    bool m_ended = true;
    int m_exitCode = -1;
};

} // namespace tallowmere
