/*
 * Saves the file list with its last report, and the last run's lines, in two files of a state
 * folder, and reads them back as one sitting. An empty folder name turns saving and dropping into
 * no-ops and makes loading give an empty sitting. Loading also settles rows that were still
 * waiting or converting when saved: they come back as not converted, in the row and in the report
 * alike.
 */
#include "SittingStore.h"

#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <array>

namespace tallowmere {

namespace {

constexpr const char* ListFile = "sitting.json";
constexpr const char* LinesFile = "last-run.jsonl";
// The files' version: a later program may keep more, and reads this one.
constexpr int Version = 1;

// A row's state as the file names it, by the enumeration's order.
constexpr std::array<const char*, 8> StateNames = {
    "none",   "waiting",       "converting", "converted", "converted-with-warnings",
    "failed", "not-converted", "up-to-date"};

// The state's number is the index into the names, so the names must follow the enumeration's
// order; a state beyond them throws from at().
QString stateName(FileList::RowState state)
{
    return QString::fromLatin1(StateNames.at(static_cast<std::size_t>(state)));
}

// A missing or unknown name gives None, so the row is still loaded, just without a state.
FileList::RowState stateNamed(const QString& name)
{
    for (std::size_t i = 0; i < StateNames.size(); ++i)
        if (name == QLatin1String(StateNames[i]))
            return static_cast<FileList::RowState>(i);
    return FileList::RowState::None;
}

// The bytes go to a temporary file that replaces the old one only at commit, so a failed write
// leaves the earlier file whole. The folder is made first because opening the file does not create
// it.
void writeWhole(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Failure(path + QStringLiteral(": ") + file.errorString());
}

// A file that is missing or cannot be opened reads as empty, which the loading takes as nothing
// kept.
QByteArray readWhole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QString SittingStore::defaultFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset variable gives an empty path, which is not absolute either, so unset and relative
    // values both end at the folder under the home.
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir(state).filePath(QStringLiteral("Tallowmere"));
}

void SittingStore::saveList(const FileList& list, const RunReport& report) const
{
    if (m_folder.isEmpty())
        return;
    QJsonArray rows;
    for (int row = 1; row <= list.count(); ++row) {
        QJsonObject entry{{QStringLiteral("file"), list.rowText(row)}};
        // A row without a state stores only its file; the loading reads the absent fields as None
        // and empty texts.
        if (list.rowState(row) != FileList::RowState::None) {
            entry.insert(QStringLiteral("state"), stateName(list.rowState(row)));
            entry.insert(QStringLiteral("cause"), list.rowCause(row));
            entry.insert(QStringLiteral("result"), list.rowResult(row));
        }
        rows.append(entry);
    }
    const QJsonObject sitting{{QStringLiteral("version"), Version},
                              {QStringLiteral("rows"), rows},
                              {QStringLiteral("report"), report.toJson()}};
    writeWhole(QDir(m_folder).filePath(QString::fromLatin1(ListFile)),
               QJsonDocument(sitting).toJson(QJsonDocument::Compact));
}

void SittingStore::saveLines(const QList<QJsonObject>& lines) const
{
    if (m_folder.isEmpty())
        return;
    QByteArray bytes;
    // Compact JSON holds no raw line break, since those within strings are escaped, so the break
    // added here marks the end of one object.
    for (const QJsonObject& line : lines)
        bytes += QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    writeWhole(QDir(m_folder).filePath(QString::fromLatin1(LinesFile)), bytes);
}

void SittingStore::dropLines() const
{
    if (!m_folder.isEmpty())
        QFile::remove(QDir(m_folder).filePath(QString::fromLatin1(LinesFile)));
}

SittingStore::Sitting SittingStore::load() const
{
    Sitting sitting;
    if (m_folder.isEmpty())
        return sitting;
    const QJsonObject kept =
        QJsonDocument::fromJson(readWhole(QDir(m_folder).filePath(QString::fromLatin1(ListFile))))
            .object();
    // Missing or unreadable JSON gives an empty object, whose version reads as 0 and stops the
    // loading here, before the run's lines are read. Higher versions go on.
    if (kept.value(QStringLiteral("version")).toInt() < Version)
        return sitting;
    sitting.report = RunReport::fromJson(kept.value(QStringLiteral("report")).toObject());
    // A copy that grows by one for each interrupted row and is handed to the report with that
    // row's entry, so the report's counts keep up with its entries.
    RunTally tally = sitting.report.tally();
    const QJsonArray rows = kept.value(QStringLiteral("rows")).toArray();
    for (const QJsonValue& value : rows) {
        const QJsonObject entry = value.toObject();
        Row row{entry.value(QStringLiteral("file")).toString(),
                stateNamed(entry.value(QStringLiteral("state")).toString()),
                entry.value(QStringLiteral("cause")).toString(),
                entry.value(QStringLiteral("result")).toString()};
        if (row.file.isEmpty())
            continue;
        if (row.state == FileList::RowState::Waiting ||
            row.state == FileList::RowState::Converting) {
            // The program ended under the run: the file was not converted.
            row.state = FileList::RowState::NotConverted;
            row.cause = QStringLiteral("The program ended before this file was converted.");
            row.result.clear();
            ++tally.notDone;
            // The row is appended only after this, so the present size is the index it will have,
            // counted from 0: after two kept rows, the third gets 2. Rows skipped for want of a
            // file do not count.
            sitting.report.add({row.file,
                                RunReport::Outcome::NotConverted,
                                row.cause,
                                {},
                                static_cast<int>(sitting.rows.size())},
                               tally);
        }
        sitting.rows.append(row);
    }
    const QList<QByteArray> lines =
        readWhole(QDir(m_folder).filePath(QString::fromLatin1(LinesFile))).split('\n');
    for (const QByteArray& line : lines) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        // The break after the last line leaves an empty piece at the end of the split; it parses
        // to an empty object and is dropped, as is a line that is not a whole JSON object.
        if (!object.isEmpty())
            sitting.lines.append(object);
    }
    return sitting;
}

} // namespace tallowmere
