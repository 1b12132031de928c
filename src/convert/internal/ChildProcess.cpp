#include "ChildProcess.h"

#include "Failure.h"

#include <QFile>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <mutex>
#include <queue>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tallowmere {

namespace {

// Runs tasks on one thread that is never ended.
class Launcher
{
public:
    static Launcher& instance()
    {
        static auto* launcher = new Launcher; // never destroyed: its thread must outlive all
        return *launcher;
    }
    template <class Task> auto run(Task task) -> decltype(task())
    {
        std::packaged_task<decltype(task())()> job(std::move(task));
        auto result = job.get_future();
        {
            const std::lock_guard lock(m_mutex);
            m_tasks.push([&job] { job(); });
        }
        m_changed.notify_one();
        return result.get();
    }

private:
    Launcher()
    {
        std::thread([this] {
            while (true) {
                std::function<void()> task;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [&] { return !m_tasks.empty(); });
                    task = std::move(m_tasks.front());
                    m_tasks.pop();
                }
                task();
            }
        }).detach();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::queue<std::function<void()>> m_tasks;
};

std::vector<QByteArray> nativeStrings(const QStringList& texts)
{
    std::vector<QByteArray> strings;
    for (const QString& text : texts)
        strings.push_back(QFile::encodeName(text));
    return strings;
}

std::vector<char*> pointers(std::vector<QByteArray>& strings)
{
    std::vector<char*> result;
    for (QByteArray& string : strings)
        result.push_back(string.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

ChildProcess::~ChildProcess()
{
    if (running()) {
        kill();
        waitForExit(3000);
    }
}

void ChildProcess::start(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment, qint64 dataLimitBytes)
{
    // Everything the child needs is prepared here: between fork and exec only async-signal-safe
    // calls are made.
    std::vector<QByteArray> argumentStrings = nativeStrings(QStringList{program} + arguments);
    std::vector<QByteArray> environmentStrings = nativeStrings(environment.toStringList());
    std::vector<char*> argv = pointers(argumentStrings);
    std::vector<char*> envp = pointers(environmentStrings);
    const QByteArray path = QFile::encodeName(program);
    const pid_t parent = ::getpid();

    // The launcher's thread forks: the error, if any, is its errno, taken there.
    int forkError = 0;
    const pid_t pid = Launcher::instance().run([&]() -> pid_t {
        const pid_t child = ::fork();
        if (child < 0)
            forkError = errno;
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(127);
            // Start clean: nothing of this program's signal handling, descriptors or
            // terminal process group is the office's business.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            struct sigaction standard
            {
            };
            standard.sa_handler = SIG_DFL;
            for (int number = 1; number < NSIG; ++number)
                ::sigaction(number, &standard, nullptr);
            ::setpgid(0, 0);
            if (dataLimitBytes > 0) {
                const rlimit limit{static_cast<rlim_t>(dataLimitBytes),
                                   static_cast<rlim_t>(dataLimitBytes)};
                ::setrlimit(RLIMIT_DATA, &limit);
            }
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0) {
                ::dup2(null, STDIN_FILENO);
                ::dup2(null, STDOUT_FILENO);
                ::dup2(null, STDERR_FILENO);
            }
            ::close_range(STDERR_FILENO + 1, ~0U, 0);
            ::execve(path.constData(), argv.data(), envp.data());
            ::_exit(127);
        }
        // Its own process group from here on, whichever of the two gets there first: a signal
        // to the group must never miss it.
        if (child > 0)
            ::setpgid(child, child);
        return child;
    });
    if (pid < 0)
        throw Failure(QStringLiteral("The office could not be started: ") +
                      QString::fromLocal8Bit(std::strerror(forkError)));
    const std::lock_guard lock(m_mutex);
    m_pid = pid;
    m_ended = false;
    m_exitCode = -1;
}

pid_t ChildProcess::pid() const
{
    const std::lock_guard lock(m_mutex);
    return m_pid;
}

bool ChildProcess::runningLocked()
{
    if (m_ended || m_pid <= 0)
        return false;
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == 0)
        return true;
    m_ended = true;
    m_exitCode = done == m_pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
}

bool ChildProcess::running()
{
    const std::lock_guard lock(m_mutex);
    return runningLocked();
}

bool ChildProcess::waitForExit(int milliseconds)
{
    for (int waited = 0; running(); waited += 10) {
        if (waited >= milliseconds)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool ChildProcess::signal(int number)
{
    // Not yet reaped: the id is still this child's, even if it has just ended, and so is its
    // process group, with whatever helpers the child started in it.
    const std::lock_guard lock(m_mutex);
    if (m_ended || m_pid <= 0)
        return false;
    return ::kill(-m_pid, number) == 0 || ::kill(m_pid, number) == 0;
}

long ChildProcess::residentMiB()
{
    pid_t pid = 0;
    {
        const std::lock_guard lock(m_mutex);
        if (m_ended || m_pid <= 0)
            return 0;
        pid = m_pid;
    }
    // The second field of /proc/PID/statm is the resident size in pages.
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    const long pages = fields.size() > 1 ? fields[1].toLong() : 0;
    return pages * ::sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

int ChildProcess::exitCode() const
{
    const std::lock_guard lock(m_mutex);
    return m_exitCode;
}

} // namespace tallowmere
