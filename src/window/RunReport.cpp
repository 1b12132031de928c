#include "RunReport.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>

namespace tallowmere {

namespace {

bool toActOn(const RunReport::Entry& entry)
{
    return entry.outcome != RunReport::Outcome::Converted;
}

} // namespace

QString RunReport::folderToSaveIn() const
{
    QString folder = m_outputFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

void RunReport::begin(const QString& outputFolder, QDateTime started)
{
    m_entries.clear();
    m_tally = {};
    m_outputFolder = outputFolder;
    m_started = std::move(started);
}

void RunReport::add(Entry entry, const RunTally& tally)
{
    m_tally = tally;
    // Kept in reading order: the outcome's group, then the place in the list.
    const auto before = [](const Entry& a, const Entry& b) {
        return std::pair(a.outcome, a.position) < std::pair(b.outcome, b.position);
    };
    m_entries.insert(std::upper_bound(m_entries.cbegin(), m_entries.cend(), entry, before),
                     std::move(entry));
}

QList<RunReport::Entry> RunReport::toActOn() const
{
    QList<Entry> entries;
    std::copy_if(m_entries.cbegin(), m_entries.cend(), std::back_inserter(entries),
                 [](const Entry& entry) { return tallowmere::toActOn(entry); });
    return entries;
}

QString RunReport::outcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Failed:
        return QStringLiteral("Failed");
    case Outcome::ConvertedWithWarnings:
        return QStringLiteral("Converted with warnings");
    case Outcome::Converted:
        return QStringLiteral("Converted");
    case Outcome::NotConverted:
        break;
    }
    return QStringLiteral("Not converted");
}

QString RunReport::text() const
{
    QString text = QStringLiteral("Run report, %1\n").arg(m_started.toString(Qt::ISODate));
    text += QStringLiteral("%1 files: %2, %3 failed, %4 not converted\n")
                .arg(m_tally.ended())
                .arg(m_tally.convertedText())
                .arg(m_tally.failed)
                .arg(m_tally.notDone);
    text += m_outputFolder.isEmpty()
                ? QStringLiteral("Results beside their sources\n")
                : QStringLiteral("Output folder: ") + m_outputFolder + QLatin1Char('\n');
    for (const Entry& entry : m_entries) {
        text += QLatin1Char('\n') + outcomeText(entry.outcome) + QStringLiteral(": ") + entry.file +
                QLatin1Char('\n');
        if (!entry.result.isEmpty())
            text += QStringLiteral("    Result: ") + entry.result + QLatin1Char('\n');
        for (const QString& line : entry.what.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            text += QStringLiteral("    ") + line + QLatin1Char('\n');
    }
    return text;
}

} // namespace tallowmere
