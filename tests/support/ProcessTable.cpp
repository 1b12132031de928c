/*
 * Answers questions about processes by reading Linux's /proc afresh on each call, with nothing
 * cached. A process can end between being listed and being read; its files then read as empty,
 * which the callers take as no match, an empty field or 0.
 */
#include "ProcessTable.h"

#include <QDir>
#include <QFile>
#include <csignal>

namespace tallowmere::test {

namespace {

QByteArray procFile(pid_t pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QList<pid_t> allProcesses()
{
    QList<pid_t> processes;
    // The directory also holds entries such as "self" and "sys"; the conversion flag drops them.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (number)
            processes.append(pid);
    }
    return processes;
}

QList<pid_t> childrenOf(pid_t parent)
{
    QList<pid_t> children;
    for (const pid_t pid : allProcesses()) {
        // "PID (COMMAND) STATE PPID …": the command may hold spaces and parentheses.
        const QByteArray stat = procFile(pid, "stat");
        // Counting starts after the last parenthesis: "42 (a) b) S 7" leaves "S" and "7", so index
        // 1 is the parent. An empty read gives a single empty field and fails the size test.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == parent)
            children.append(pid);
    }
    return children;
}

QByteArray statusField(pid_t pid, const char* field)
{
    // The colon makes the name match whole, so "Sig" does not find "SigBlk".
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : procFile(pid, "status").split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    return {};
}

quint64 signalSet(pid_t pid, const char* field)
{
    // The kernel writes these masks in hexadecimal without a prefix; an empty field converts to 0.
    return statusField(pid, field).toULongLong(nullptr, 16);
}

QByteArray commandLine(pid_t pid)
{
    return procFile(pid, "cmdline");
}

bool processExists(qint64 pid)
{
    // Signal 0 delivers nothing and only checks the target. The test for a positive number matters
    // because kill takes 0 and negative numbers as process groups.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

bool processRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    // The state letter stands two bytes after the parenthesis that closes the command; the size
    // test comes first so that a short read is not indexed past its end.
    return end > 0 && end + 2 < line.size() && line[end + 2] != 'Z';
}

} // namespace tallowmere::test
