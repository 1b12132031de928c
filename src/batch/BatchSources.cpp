#include "BatchSources.h"

#include "Failure.h"
#include "FileConversion.h"
#include "FolderIntake.h"
#include "FolderModel.h"
#include "FolderWalk.h"
#include "OutputPath.h"
#include "PathHelpers.h"
#include "SourceRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QSet>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

namespace tallowmere {

namespace {} // namespace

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
        // A blank line is no path (a NUL-separated list says exactly what it means).
        if (!entry.isEmpty() && (nullSeparated || !entry.trimmed().isEmpty()))
            entries.append(QFile::decodeName(entry));
    }
    return entries;
}

QList<BatchSource> gatherSources(const QStringList& items, const QString& extension,
                                 const std::function<void(const QString&, const QString&)>& skipped,
                                 std::stop_token stop)
{
    PosixFolderModel model;
    const auto stepFailed = [&](WalkStep, const QString& reason) {
        QString text = reason;
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
        skipped(QString(), text.simplified());
    };
    WalkContext context{model, stepFailed, skipped, stop};
    QStringList patterns;
    for (const QString& kind : extension.split(QLatin1Char(','), Qt::SkipEmptyParts))
        patterns.append(QStringLiteral("*.") + kind.trimmed());
    const QString pattern = patterns.join(QLatin1Char(';'));
    // One name, however it is reached (symbolic links, "..", named twice), is one source: the
    // same path once links are resolved. Hard links are names of their own, each converted
    // under its own name: the same in every share, whichever share a name falls in.
    QList<BatchSource> sources;
    QSet<QString> seen;
    QSet<QString> unknown;
    auto add = [&](const QString& path, const struct stat* known) {
        struct stat info
        {
        };
        if (known == nullptr && ::stat(QFile::encodeName(path).constData(), &info) == 0)
            known = &info;
        if (known == nullptr) {
            if (!unknown.contains(path)) {
                unknown.insert(path);
                sources.append({path, 0});
            }
            return;
        }
        const QString resolved = QFileInfo(path).canonicalFilePath();
        if (seen.contains(resolved.isEmpty() ? path : resolved))
            return;
        seen.insert(resolved.isEmpty() ? path : resolved);
        sources.append({path, static_cast<qint64>(known->st_size),
                        static_cast<quint64>(known->st_dev), static_cast<quint64>(known->st_ino)});
    };
    for (const QString& item : items) {
        if (stop.stop_requested())
            break;
        const QString path = QFileInfo(item).absoluteFilePath();
        // A name whose bytes the system's encoding cannot read (it arrived with stand-ins for
        // them) cannot be opened by that name: said as the folder walk says it.
        if (path.contains(QChar(0xFFFD))) {
            skipped(path, QString::fromLatin1(NameNotInEncoding));
            continue;
        }
        struct stat info
        {
        };
        const bool exists = ::stat(QFile::encodeName(path).constData(), &info) == 0;
        if (exists && S_ISDIR(info.st_mode)) {
            const RowSink found = [&](const QStringList& files) {
                for (const QString& file : files)
                    add(file, nullptr);
            };
            addFolderTree(path, pattern, found, context, [&](const std::exception& failure) {
                skipped(QString(), QString::fromLocal8Bit(failure.what()));
            });
            if (stop.stop_requested())
                break;
        } else if (isOpenDocumentPresentationName(path)) {
            skipped(path, QString::fromLatin1(AlreadyOpenDocument));
        } else {
            add(path, exists ? &info : nullptr);
        }
    }
    return sources;
}

QByteArray nameBytes(const QString& path)
{
    if (!path.contains(QChar(0xFFFD)))
        return {};
    QByteArray resolved;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (i > 0)
            resolved += '/';
        if (!part.contains(QChar(0xFFFD))) {
            resolved += QFile::encodeName(part);
            continue;
        }
        DIR* folder = ::opendir(resolved.isEmpty() ? "/" : resolved.constData());
        if (folder == nullptr)
            return {};
        QByteArray found;
        while (const dirent* entry = ::readdir(folder))
            if (QFile::decodeName(entry->d_name) == part) {
                found = entry->d_name;
                break;
            }
        ::closedir(folder);
        if (found.isEmpty())
            return {};
        resolved += found;
    }
    return resolved;
}

QString escapedBytes(const QByteArray& bytes)
{
    QString text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\')
            text += QStringLiteral("\\\\");
        else if (byte >= 0x20 && byte < 0x7F)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x") +
                    QString::number(byte, 16).rightJustified(2, QLatin1Char('0')).toUpper();
    }
    return text;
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
                                    QStringList* notes, const OutputAssignment& assignment)
{
    std::vector<BatchJob> jobs;
    jobs.reserve(static_cast<std::size_t>(sources.size()));
    QHash<QString, QList<std::size_t>> byOutput; // wanted output -> the jobs that want it
    QSet<QString> taken;                         // every wanted name: never a numbered one
    const QDir root(assignment.treeRoot);
    for (const QString& source : sources) {
        const QString output =
            assignment.treeRoot.isEmpty()
                ? outputPath(source, !outFolder.isEmpty(), outFolder)
                : outputPath(
                      source, true,
                      QFileInfo(QDir(outFolder).filePath(root.relativeFilePath(source))).path());
        jobs.push_back({source, output});
        byOutput[jobs.back().output].append(jobs.size() - 1);
        taken.insert(jobs.back().output);
    }
    const auto look = assignment.lookAtResult ? assignment.lookAtResult : lookAtExistingResult;
    // The highest number that a name "STEM (N).odp" in a folder has, by folder and stem: a
    // numbered result of a source may stand past names that are free by now. Each folder is
    // listed once.
    QHash<QString, QHash<QString, int>> numbered;
    const auto highestNumber = [&](const QString& wanted) {
        const QFileInfo info(wanted);
        auto folder = numbered.find(info.path());
        if (folder == numbered.end()) {
            folder = numbered.insert(info.path(), {});
            for (const QString& name :
                 QDir(info.path()).entryList({QStringLiteral("* (*).odp")}, QDir::Files)) {
                const qsizetype open = name.lastIndexOf(QStringLiteral(" ("));
                bool number = false;
                const int n = name.mid(open + 2, name.size() - open - 7).toInt(&number);
                if (number && n > 1) {
                    int& highest = (*folder)[name.left(open)];
                    highest = std::max(highest, n);
                }
            }
        }
        return folder->value(info.completeBaseName());
    };
    for (auto group = byOutput.cbegin(); group != byOutput.cend(); ++group) {
        if (assignment.stop.stop_requested())
            break;
        const QList<std::size_t>& members = group.value();
        if (assignment.decides &&
            std::none_of(members.cbegin(), members.cend(),
                         [&](std::size_t m) { return assignment.decides(jobs[m].source); }))
            continue; // no job of this run is in the group: its names are not needed
        // The sources of the group in path order (the same source twice keeps one name), so
        // that the names do not depend on the order of the list.
        QStringList groupSources;
        for (const std::size_t member : members)
            groupSources.append(jobs[member].source);
        groupSources.sort();
        groupSources.removeDuplicates();
        const QString& wanted = group.key();
        const auto candidate = [&](int n) {
            return n == 1 ? wanted : withoutExtension(wanted) + QStringLiteral(" (%1).odp").arg(n);
        };
        QHash<int, ExistingResult> seen;
        const auto existing = [&](int n) -> const ExistingResult& {
            auto found = seen.find(n);
            if (found == seen.end())
                found = seen.insert(n, look(candidate(n)));
            return found.value();
        };
        const auto usable = [&](int n) { return n == 1 || !taken.contains(candidate(n)); };

        // A source keeps the name whose result records it; the others take, in path order,
        // the first name that is free or holds no record, never one that records another
        // source (in this list or not).
        QHash<QString, int> named; // source -> n
        QSet<int> claimed;
        constexpr int MostNumbers = 10000;
        const int highest = highestNumber(wanted);
        for (int n = 1, free = 0; n <= MostNumbers && named.size() < groupSources.size() &&
                                  (free < groupSources.size() || n <= highest);
             ++n) {
            if (!usable(n))
                continue;
            const ExistingResult& result = existing(n);
            if (result.state == ExistingResult::State::Recorded &&
                groupSources.contains(result.recordedSource) &&
                !named.contains(result.recordedSource)) {
                named.insert(result.recordedSource, n);
                claimed.insert(n);
            }
            if (result.state == ExistingResult::State::Missing)
                ++free;
        }
        int next = 1;
        for (const QString& source : std::as_const(groupSources)) {
            if (named.contains(source))
                continue;
            while (next < MostNumbers && (!usable(next) || claimed.contains(next) ||
                                          existing(next).state == ExistingResult::State::Recorded))
                ++next;
            named.insert(source, next);
            claimed.insert(next);
        }
        for (const std::size_t member : members)
            jobs[member].output = candidate(named.value(jobs[member].source));

        if (!notes)
            continue;
        for (const QString& source : std::as_const(groupSources)) {
            const int n = named.value(source);
            if (n == 1)
                continue;
            const ExistingResult& first = existing(1);
            const QString holder = first.state == ExistingResult::State::Recorded
                                       ? first.recordedSource
                                       : named.key(1, groupSources.first());
            if (groupSources.contains(holder) && holder != source)
                notes->append(QStringLiteral("note: %1 and %2 would both be written to %3; the "
                                             "second is written as %4")
                                  .arg(holder, source, wanted, candidate(n)));
            else
                notes->append(QStringLiteral("note: %1 holds the result of %2; %3 is written as "
                                             "%4")
                                  .arg(wanted, holder, source, candidate(n)));
        }
    }
    return jobs;
}

} // namespace tallowmere
