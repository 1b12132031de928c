#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <sys/types.h>

namespace tallowmere::test {

// What /proc tells of processes, for tests that wait for a process to reach a state rather
// than for a fixed time.

// Every process there is now.
QList<pid_t> allProcesses();
// The processes whose parent is this one.
QList<pid_t> childrenOf(pid_t parent);
// A field of /proc/PID/status ("VmRSS", "SigBlk", …) as it stands there, trimmed; empty when
// the process is gone.
QByteArray statusField(pid_t pid, const char* field);
// A signal set of /proc/PID/status ("SigBlk", "SigIgn", "ShdPnd", …) as a mask: bit N-1 is
// signal N. 0 when the process is gone.
quint64 signalSet(pid_t pid, const char* field);
inline quint64 signalBit(int signal)
{
    return quint64(1) << (signal - 1);
}
// The program and its arguments, separated by NUL bytes; empty when the process is gone.
QByteArray commandLine(pid_t pid);
// The process is there (running, or ended and not reaped yet).
bool processExists(qint64 pid);
// The process is there and has not ended (an ended child not reaped yet is a zombie, state Z).
bool processRuns(qint64 pid);

} // namespace tallowmere::test
