/*
 * Works out what a batch has to convert and where each result goes. readSourceList turns a list
 * file into items, gatherSources expands items into distinct files with their sizes, inShard tells
 * whether a path falls to one of several runs, and assignOutputs pairs the sources with output
 * names that do not clash. The functions share no state and pass plain lists. Both the sharding
 * and the numbering are made to depend on the paths rather than on the order in which they come.
 */
#include "BatchSources.h"

#include "BatchConverter.h"
#include "Failure.h"
#include "FolderIntake.h"
#include "FolderModel.h"
#include "FolderWalk.h"
#include "OutputPath.h"
#include "PathHelpers.h"
#include "UserDialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QSet>
#include <cstdio>
#include <sys/stat.h>

namespace tallowmere {

namespace {

// The folder walk's own reports, told as skipped entries instead of message boxes.
class SkipReportingDialogs : public UserDialogs
{
public:
    explicit SkipReportingDialogs(std::function<void(const QString&, const QString&)> skipped)
        : m_skipped(std::move(skipped))
    {}
    // The message box carries no separate path, so the path is told as empty and the whole text
    // becomes the reason. The default button is returned because nobody can be asked.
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

// Entries are not trimmed, since spaces may belong to a file name. With NUL separators line breaks
// are kept as well, as they too are legal in a name.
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
        // Lists with Windows line ends leave a carriage return on each entry, which would
        // otherwise become part of the name. It goes before the empty check, so that a blank line
        // of this kind is dropped too.
        if (!nullSeparated && entry.endsWith('\r'))
            entry.chop(1);
        if (!entry.isEmpty())
            entries.append(QFile::decodeName(entry));
    }
    return entries;
}

QList<BatchSource> gatherSources(const QStringList& items, const QString& extension,
                                 const std::function<void(const QString&, const QString&)>& skipped)
{
    PosixFolderModel model;
    SkipReportingDialogs dialogs(skipped);
    WalkContext context{model, dialogs, [] {}, skipped};
    const QString pattern = QStringLiteral("*.") + extension;
    // One file, however it is reached (links, "..", named twice), is one source: the same
    // device and inode.
    QList<BatchSource> sources;
    // Files that stat() can reach are told apart by identity, the others by their path text, as
    // they have no identity to compare.
    QSet<QPair<quint64, quint64>> seen;
    QSet<QString> unknown;
    // known spares a second stat() when the caller already has the result; null means look it up
    // here. stat() follows links, so a link and its target count as one file, listed under the
    // path met first.
    auto add = [&](const QString& path, const struct stat* known) {
        struct stat info
        {
        };
        if (known == nullptr && ::stat(QFile::encodeName(path).constData(), &info) == 0)
            known = &info;
        // A file that cannot be looked up is still listed, with size 0, rather than dropped
        // silently.
        if (known == nullptr) {
            if (!unknown.contains(path)) {
                unknown.insert(path);
                sources.append({path, 0});
            }
            return;
        }
        const QPair<quint64, quint64> identity(known->st_dev, known->st_ino);
        if (seen.contains(identity))
            return;
        seen.insert(identity);
        sources.append({path, static_cast<qint64>(known->st_size)});
    };
    for (const QString& item : items) {
        const QString path = QFileInfo(item).absoluteFilePath();
        struct stat info
        {
        };
        const bool exists = ::stat(QFile::encodeName(path).constData(), &info) == 0;
        if (exists && S_ISDIR(info.st_mode)) {
            const RowSink found = [&](const QStringList& files) {
                for (const QString& file : files)
                    add(file, nullptr);
            };
            // A failure of the walk is passed on as a skipped entry, with no path of its own.
            addFolderTree(path, pattern, found, context, [&](const std::exception& failure) {
                skipped(QString(), QString::fromLocal8Bit(failure.what()));
            });
        } else {
            add(path, exists ? &info : nullptr);
        }
    }
    return sources;
}

// shard runs from 1 to shards, and shards must not be 0 because it divides the hash. With 4
// shards, a hash leaving remainder 2 belongs to shard 3. The path is hashed as written, so every
// run has to name a file by the same path.
bool inShard(const QString& source, int shard, int shards)
{
    // FNV-1a over the path's bytes: the same on every machine and in every run.
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : QFile::encodeName(source)) {
        // The cast keeps bytes above 127 from being sign-extended, which would make the hash
        // depend on whether char is signed.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash % static_cast<quint64>(shards) == static_cast<quint64>(shard - 1);
}

// Jobs stay in the order of the sources; only their outputs are changed, through the indexes kept
// in byOutput.
std::vector<BatchJob> assignOutputs(const QStringList& sources, const QString& outFolder,
                                    QStringList* notes)
{
    std::vector<BatchJob> jobs;
    jobs.reserve(static_cast<std::size_t>(sources.size()));
    QHash<QString, QList<std::size_t>> byOutput; // wanted output -> the jobs that want it
    for (const QString& source : sources) {
        jobs.push_back({source, outputPath(source, !outFolder.isEmpty(), outFolder)});
        byOutput[jobs.back().output].append(jobs.size() - 1);
    }
    // Where several sources want one output, numbering them in path order makes the names
    // independent of the order of the sources. (The same source twice keeps one name.)
    QSet<QString> taken;
    // All wanted names are reserved before any numbering. If one source wants talk (2).odp by
    // itself, the second of two that want talk.odp goes on to talk (3).odp, wherever it stands in
    // the list.
    for (const BatchJob& job : jobs)
        taken.insert(job.output);
    for (auto group = byOutput.cbegin(); group != byOutput.cend(); ++group) {
        if (group.value().size() < 2)
            continue;
        QList<std::size_t> members = group.value();
        std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
            return jobs[a].source < jobs[b].source;
        });
        const QString& wanted = group.key();
        const QString& first = jobs[members.first()].source;
        QHash<QString, QString> numbered; // source -> its numbered output
        int n = 2;
        // The first in path order keeps the plain name. A repeat of it is passed over, and a
        // repeat of a later source reuses the number that source was given, without a second note.
        for (const std::size_t member : members.mid(1)) {
            BatchJob& job = jobs[member];
            if (job.source == first)
                continue;
            if (const auto known = numbered.constFind(job.source); known != numbered.cend()) {
                job.output = known.value();
                continue;
            }
            QString output;
            // n carries on from one member to the next, so numbers already tried for this name are
            // not tried again.
            do
                output = StripExtension(wanted) + QStringLiteral(" (%1).odp").arg(n++);
            while (taken.contains(output));
            taken.insert(output);
            numbered.insert(job.source, output);
            if (notes)
                notes->append(QStringLiteral("note: %1 and %2 would both be written to %3; the "
                                             "second is written as %4")
                                  .arg(first, job.source, wanted, output));
            job.output = output;
        }
    }
    return jobs;
}

} // namespace tallowmere
