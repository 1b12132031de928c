/*
 * Keeps one status line on a terminal by returning to its start, erasing it and writing it again.
 * Callers' threads and the ticker thread share the progress and the output under one mutex, so
 * their writes cannot mix. The constructor draws first and then starts the ticker; the destructor
 * clears the line and joins it.
 */
#include "LiveLine.h"

#include "TerminalText.h"
#include "TextCut.h"

#include <QFileInfo>
#include <chrono>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tallowmere {

namespace {

// To the start of the line, and the line emptied.
constexpr const char* ClearLine = "\r\033[K";

} // namespace

// At least 20 columns, so that the width left after render's cut stays positive.
LiveLine::LiveLine(Write write, QStringList names, int columns, RunProgress progress)
    : m_write(std::move(write)), m_names(std::move(names)), m_columns(std::max(20, columns)),
      m_progress(std::move(progress))
{
    {
        const std::lock_guard first(m_mutex);
        redraw();
    }
    m_ticker = std::thread([this] {
        std::unique_lock lock(m_mutex);
        while (!m_finishing) {
            m_changed.wait_for(lock, std::chrono::seconds(1));
            // Checked again after the wait, or a tick could redraw the line the destructor has
            // just cleared.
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
    // Wakes the ticker at once; otherwise the join could wait out its second.
    m_changed.notify_all();
    m_ticker.join();
}

void LiveLine::print(const QString& line)
{
    const std::lock_guard lock(m_mutex);
    // The message takes the live line's place, and its newline moves the redrawn one below.
    m_write(ClearLine + terminalText(line).toLocal8Bit() + '\n');
    redraw();
}

void LiveLine::show(RunProgress progress)
{
    const std::lock_guard lock(m_mutex);
    m_progress = std::move(progress);
    redraw();
}

// Text of 80 characters on 80 columns is cut at 76 and given three dots, which leaves the last
// column free.
QString LiveLine::render() const
{
    const RunTally& tally = m_progress.tally;
    QString text = QStringLiteral("[%1/%2] %3 converted, %4 up to date, %5 failed")
                       .arg(tally.done())
                       .arg(m_progress.total)
                       .arg(tally.converted)
                       .arg(tally.upToDate)
                       .arg(tally.failed);
    const auto at = RunProgress::Clock::now();
    // No rate yet means no time to go either, so both are left out.
    if (const std::optional<double> rate = m_progress.filesPerMinute(at))
        text += QStringLiteral(" | %1 | %2 to go")
                    .arg(rateText(*rate), clockText(m_progress.secondsToGo(at).value_or(0)));
    QStringList now;
    for (const std::size_t index : m_progress.inProgress)
        now.append(terminalText(QFileInfo(m_names[static_cast<qsizetype>(index)]).fileName()));
    if (!now.isEmpty())
        text += QStringLiteral(" | now: ") + now.join(QStringLiteral(", "));
    // Never wider than the terminal: a wrapped line could not be redrawn in place.
    if (text.size() >= m_columns)
        text = textCutAt(text, m_columns - 4) + QStringLiteral("...");
    return text;
}

void LiveLine::redraw()
{
    m_write(ClearLine + terminalText(render()).toLocal8Bit());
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
