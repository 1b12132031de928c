#include "LiveLine.h"

#include <QFileInfo>
#include <chrono>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tallowmere {

namespace {

// To the start of the line, and the line emptied.
constexpr const char* ClearLine = "\r\033[K";

QString duration(qint64 seconds)
{
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

LiveLine::LiveLine(Write write, QStringList names, int columns)
    : m_write(std::move(write)), m_names(std::move(names)), m_columns(std::max(20, columns))
{
    m_clock.start();
    {
        const std::lock_guard first(m_mutex);
        redraw();
    }
    m_ticker = std::thread([this] {
        std::unique_lock lock(m_mutex);
        while (!m_finishing) {
            m_changed.wait_for(lock, std::chrono::seconds(1));
            if (!m_finishing)
                redraw();
        }
    });
}

LiveLine::~LiveLine()
{
    {
        const std::lock_guard lock(m_mutex);
        m_finishing = true;
        m_write(ClearLine);
    }
    m_changed.notify_all();
    m_ticker.join();
}

void LiveLine::print(const QString& line)
{
    const std::lock_guard lock(m_mutex);
    m_write(ClearLine + line.toLocal8Bit() + '\n');
    redraw();
}

void LiveLine::started(std::size_t index)
{
    const std::lock_guard lock(m_mutex);
    m_inProgress.push_back(index);
    redraw();
}

void LiveLine::ended(std::size_t index, const FileOutcome& outcome)
{
    const std::lock_guard lock(m_mutex);
    std::erase(m_inProgress, index);
    m_tally.count(outcome);
    redraw();
}

QString LiveLine::render() const
{
    const int total = static_cast<int>(m_names.size());
    const int done = m_tally.done();
    QString text = QStringLiteral("[%1/%2] %3 converted, %4 up to date, %5 failed")
                       .arg(done)
                       .arg(total)
                       .arg(m_tally.converted)
                       .arg(m_tally.upToDate)
                       .arg(m_tally.failed);
    const double seconds = static_cast<double>(m_clock.elapsed()) / 1000.0;
    if (done > 0 && seconds > 0) {
        const double perMinute = done * 60.0 / seconds;
        text += QStringLiteral(" | %1 files/min | %2 to go")
                    .arg(perMinute, 0, 'f', perMinute < 10 ? 1 : 0)
                    .arg(duration(static_cast<qint64>((total - done) * seconds / done)));
    }
    QStringList now;
    for (const std::size_t index : m_inProgress)
        now.append(QFileInfo(m_names[static_cast<qsizetype>(index)]).fileName());
    if (!now.isEmpty())
        text += QStringLiteral(" | now: ") + now.join(QStringLiteral(", "));
    // Never wider than the terminal: a wrapped line could not be redrawn in place.
    if (text.size() >= m_columns)
        text = text.left(m_columns - 4) + QStringLiteral("...");
    return text;
}

void LiveLine::redraw()
{
    m_write(ClearLine + render().toLocal8Bit());
}

bool LiveLine::terminalWanted()
{
    return ::isatty(STDERR_FILENO) == 1 && qEnvironmentVariable("TERM") != QLatin1String("dumb");
}

int LiveLine::terminalColumns()
{
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

} // namespace tallowmere
