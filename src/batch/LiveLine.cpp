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

LiveLine::LiveLine(Write write, QStringList names, int workers, int columns)
    : m_write(std::move(write)), m_names(std::move(names)), m_workers(std::max(1, workers)),
      m_columns(std::max(20, columns)), m_ended(static_cast<std::size_t>(m_names.size()), false)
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

void LiveLine::ended(std::size_t index, FileOutcome::Status status)
{
    const std::lock_guard lock(m_mutex);
    if (index >= m_ended.size() || m_ended[index])
        return;
    m_ended[index] = true;
    ++m_done;
    if (status == FileOutcome::Status::Converted)
        ++m_converted;
    else if (status == FileOutcome::Status::UpToDate)
        ++m_upToDate;
    else if (status == FileOutcome::Status::Failed)
        ++m_failed;
    redraw();
}

QString LiveLine::render() const
{
    const int total = static_cast<int>(m_names.size());
    QString text = QStringLiteral("[%1/%2] %3 converted, %4 up to date, %5 failed")
                       .arg(m_done)
                       .arg(total)
                       .arg(m_converted)
                       .arg(m_upToDate)
                       .arg(m_failed);
    const double seconds = static_cast<double>(m_clock.elapsed()) / 1000.0;
    if (m_done > 0 && seconds > 0) {
        const double perMinute = m_done * 60.0 / seconds;
        text += QStringLiteral(" | %1 files/min | %2 to go")
                    .arg(perMinute, 0, 'f', perMinute < 10 ? 1 : 0)
                    .arg(duration(static_cast<qint64>((total - m_done) * seconds / m_done)));
    }
    // The files in progress: hand-out goes in order, one file at a time for each office.
    QStringList now;
    for (std::size_t i = 0; i < m_ended.size() && now.size() < m_workers; ++i)
        if (!m_ended[i])
            now.append(QFileInfo(m_names[static_cast<qsizetype>(i)]).fileName());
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
