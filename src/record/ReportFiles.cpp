#include "ReportFiles.h"

#include "Failure.h"
#include "ReportLine.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <variant>

namespace tallowmere {

namespace {

// The next line of the file, read a piece at a time so that a longer line than the longest
// is passed over to its end, never held whole, and said to be too long.
QByteArray nextLine(QFile& file, bool& tooLong)
{
    static thread_local char piece[64 * 1024];
    QByteArray line;
    tooLong = false;
    do {
        const qint64 got = file.readLine(piece, sizeof piece);
        if (got <= 0)
            break;
        if (line.size() + got > LongestReportLine) {
            tooLong = true;
            line.clear();
        }
        if (!tooLong)
            line.append(piece, qsizetype(got));
        if (piece[got - 1] == '\n')
            break;
    } while (!file.atEnd());
    return tooLong ? QByteArray() : line;
}

} // namespace

void readReports(const QStringList& reports, const ReportLineSink& sink)
{
    for (const QString& report : reports) {
        QFile file(report);
        if (!file.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("the report cannot be read: ") + report +
                          QStringLiteral(" (") + file.errorString() + QLatin1Char(')'));
        for (qint64 number = 1; !file.atEnd(); ++number) {
            bool tooLong = false;
            const QByteArray line = nextLine(file, tooLong);
            if (tooLong) {
                sink.leftOut(QStringLiteral("%1, line %2: longer than a report line")
                                 .arg(report)
                                 .arg(number));
                continue;
            }
            if (line.trimmed().isEmpty())
                continue;
            const QJsonDocument document = QJsonDocument::fromJson(line);
            const QJsonObject object = document.object();
            if (!document.isObject()) {
                sink.leftOut(QStringLiteral("%1, line %2: no JSON object").arg(report).arg(number));
            } else if (isSummaryLine(object)) {
                sink.summary(runSummaryOf(object));
            } else if (std::optional<FileRecord> source = fileRecordOf(object)) {
                sink.file(std::move(*source));
            } else {
                sink.leftOut(
                    QStringLiteral("%1, line %2: no record of a source").arg(report).arg(number));
            }
        }
    }
}

namespace {

// What the reading thread hands to the sink's, in order, a bounded number at a time.
class LineQueue
{
public:
    using Item = std::variant<FileRecord, RunSummary, QString>;
    // The reading thread's side gives up when the sink's side has.
    struct SinkGone
    {
    };

    void push(Item&& item)
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [&] { return m_items.size() < Bound || m_sinkGone; });
        if (m_sinkGone)
            throw SinkGone();
        m_items.push_back(std::move(item));
        m_ready.notify_one();
    }
    // The next item; none once the reading has ended and every item was taken.
    std::optional<Item> pop()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return !m_items.empty() || m_ended; });
        if (m_items.empty()) {
            if (m_failure)
                std::rethrow_exception(m_failure);
            return std::nullopt;
        }
        Item item = std::move(m_items.front());
        m_items.pop_front();
        m_room.notify_one();
        return item;
    }
    void end(std::exception_ptr failure)
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        m_failure = std::move(failure);
        m_ready.notify_one();
    }
    void sinkGone()
    {
        const std::lock_guard lock(m_mutex);
        m_sinkGone = true;
        m_room.notify_one();
    }

private:
    static constexpr std::size_t Bound = 1024;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_room;
    std::deque<Item> m_items;
    bool m_ended = false;
    bool m_sinkGone = false;
    std::exception_ptr m_failure;
};

} // namespace

void readReportsAside(const QStringList& reports, const ReportLineSink& sink)
{
    LineQueue queue;
    std::thread reader([&] {
        std::exception_ptr failure;
        try {
            readReports(reports, {[&](FileRecord&& file) { queue.push(std::move(file)); },
                                  [&](RunSummary&& summary) { queue.push(std::move(summary)); },
                                  [&](const QString& line) { queue.push(line); }});
        } catch (const LineQueue::SinkGone&) {
        } catch (...) {
            failure = std::current_exception();
        }
        queue.end(failure);
    });
    try {
        while (std::optional<LineQueue::Item> item = queue.pop()) {
            if (FileRecord* file = std::get_if<FileRecord>(&*item))
                sink.file(std::move(*file));
            else if (RunSummary* summary = std::get_if<RunSummary>(&*item))
                sink.summary(std::move(*summary));
            else
                sink.leftOut(std::get<QString>(*item));
        }
    } catch (...) {
        queue.sinkGone();
        reader.join();
        throw;
    }
    reader.join();
}

RunRecord readReportLines(const QStringList& reports)
{
    RunRecord record;
    readReports(reports,
                {[&](FileRecord&& file) { record.files.append(std::move(file)); },
                 [&](RunSummary&& summary) { record.summaries.append(std::move(summary)); },
                 [&](const QString& line) { record.leftOut.append(line); }});
    return record;
}

} // namespace tallowmere
