#include "BatchSources.h"

#include "BatchConverter.h"
#include "Failure.h"
#include "FileList.h"
#include "FolderIntake.h"
#include "FolderModel.h"
#include "FolderWalk.h"
#include "OutputPath.h"
#include "PathHelpers.h"
#include "UserDialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cstdio>

namespace tallowmere {

namespace {

// The folder walk's own reports, told as skipped entries instead of message boxes.
class SkipReportingDialogs : public UserDialogs
{
public:
    explicit SkipReportingDialogs(std::function<void(const QString&, const QString&)> skipped)
        : m_skipped(std::move(skipped))
    {}
    MessageAnswer showMessage(const MessageBoxRequest& request) override
    {
        QString text = request.text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
        m_skipped(QString(), text.simplified());
        return request.defaultButton;
    }
    QStringList getOpenFileNames(const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QString getText(const QString&, const QString&, const QString&) override { return {}; }

private:
    std::function<void(const QString&, const QString&)> m_skipped;
};

} // namespace

QStringList readSourceList(const QString& file, bool nullSeparated)
{
    QFile input;
    const bool opened = file == QLatin1String("-")
                            ? input.open(stdin, QIODevice::ReadOnly)
                            : (input.setFileName(file), input.open(QIODevice::ReadOnly));
    if (!opened)
        throw Failure(QStringLiteral("the list cannot be read: ") + file + QStringLiteral(" (") +
                      input.errorString() + QLatin1Char(')'));
    const QByteArray all = input.readAll();
    QStringList entries;
    for (QByteArray entry : all.split(nullSeparated ? '\0' : '\n')) {
        if (!nullSeparated && entry.endsWith('\r'))
            entry.chop(1);
        if (!entry.isEmpty())
            entries.append(QFile::decodeName(entry));
    }
    return entries;
}

QStringList gatherSources(const QStringList& items, const QString& extension,
                          const std::function<void(const QString&, const QString&)>& skipped)
{
    PosixFolderModel model;
    SkipReportingDialogs dialogs(skipped);
    WalkContext context{model, dialogs, [] {}, skipped};
    FileList list;
    const QString pattern = QStringLiteral("*.") + extension;
    for (const QString& item : items) {
        const QString path = QFileInfo(item).absoluteFilePath();
        if (FolderExists(path))
            addFolderTree(path, pattern, list, context, [&](const std::exception& failure) {
                skipped(QString(), QString::fromLocal8Bit(failure.what()));
            });
        else
            list.addRow(path);
    }
    QStringList sources;
    QSet<QString> seen;
    for (const QString& source : list.rows()) {
        const QString canonical = QFileInfo(source).canonicalFilePath();
        const QString key = canonical.isEmpty() ? source : canonical;
        if (!seen.contains(key)) {
            seen.insert(key);
            sources.append(source);
        }
    }
    return sources;
}

bool inShard(const QString& source, int shard, int shards)
{
    // FNV-1a over the path's bytes: the same on every machine and in every run.
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : QFile::encodeName(source)) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash % static_cast<quint64>(shards) == static_cast<quint64>(shard - 1);
}

std::vector<BatchJob> assignOutputs(const QStringList& sources, const QString& outFolder,
                                    QStringList* notes)
{
    // Numbering in path order makes the names independent of the order of the sources.
    QStringList ordered = sources;
    ordered.sort();
    QHash<QString, QString> outputOf;
    QHash<QString, QString> takenBy; // output path -> the source that writes it
    for (const QString& source : std::as_const(ordered)) {
        if (outputOf.contains(source))
            continue;
        const QString wanted = outputPath(source, !outFolder.isEmpty(), outFolder);
        QString output = wanted;
        for (int n = 2; takenBy.contains(output); ++n)
            output = StripExtension(wanted) + QStringLiteral(" (%1).odp").arg(n);
        if (output != wanted && notes)
            notes->append(QStringLiteral("note: %1 and %2 would both be written to %3; the second "
                                         "is written as %4")
                              .arg(takenBy.value(wanted), source, wanted, output));
        takenBy.insert(output, source);
        outputOf.insert(source, output);
    }
    std::vector<BatchJob> jobs;
    jobs.reserve(static_cast<std::size_t>(sources.size()));
    for (const QString& source : sources)
        jobs.push_back({source, outputOf.value(source)});
    return jobs;
}

} // namespace tallowmere
