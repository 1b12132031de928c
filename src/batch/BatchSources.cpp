/*
 * Turns files, folders and list entries into a list of sources, and tells which share of a split
 * run a source falls in. Files named directly and files found in folders go through one add step,
 * so a repeat is caught whichever way it was reached. Names refused along the way go to the
 * skipped callback with a reason, while a list that cannot be opened throws. For names the
 * system's encoding cannot read, nameBytes finds the bytes on disk and escapedBytes writes bytes
 * as plain ASCII.
 */
#include "BatchSources.h"

#include "Failure.h"
#include "FileConversion.h"
#include "FolderIntake.h"
#include "FolderModel.h"
#include "FolderWalk.h"
#include "PathHelpers.h"
#include "SourceRecord.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

namespace tallowmere {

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
    // A list ending in its separator yields an empty last entry, dropped below. Trimming only
    // tests for blankness: a name keeps its own leading and trailing spaces.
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
    // A failed step has no path to report, so the reason goes out with an empty one, folded onto a
    // single line.
    const auto stepFailed = [&](WalkStep, const QString& reason) {
        QString text = reason;
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
        skipped(QString(), text.simplified());
    };
    WalkContext context{model, stepFailed, skipped, stop};
    QStringList patterns;
    // "ppt,pps,pot" becomes "*.ppt;*.pps;*.pot".
    for (const QString& kind : extension.split(QLatin1Char(','), Qt::SkipEmptyParts))
        patterns.append(QStringLiteral("*.") + kind.trimmed());
    const QString pattern = patterns.join(QLatin1Char(';'));
    // One name, however it is reached (symbolic links, "..", named twice), is one source: the
    // same path once links are resolved. Hard links are names of their own, each converted
    // under its own name: the same in every share, whichever share a name falls in.
    QList<BatchSource> sources;
    QSet<QString> seen;
    // Paths that stat cannot read have no canonical form, so their repeats are told by the path
    // text alone.
    QSet<QString> unknown;
    auto add = [&](const QString& path, const struct stat* known) {
        struct stat info
        {
        };
        if (known == nullptr && ::stat(QFile::encodeName(path).constData(), &info) == 0)
            known = &info;
        if (known == nullptr) {
            if (!unknown.contains(path)) {
                // Kept as a source of size 0 rather than dropped, so a missing file still appears
                // in the result.
                unknown.insert(path);
                sources.append({path, 0});
            }
            return;
        }
        // Empty when the file vanished after the stat; the path as given then stands in, or all
        // such files would count as one.
        const QString resolved = QFileInfo(path).canonicalFilePath();
        if (seen.contains(resolved.isEmpty() ? path : resolved))
            return;
        seen.insert(resolved.isEmpty() ? path : resolved);
        // The first name that reached the file is kept, not the resolved one.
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
        // stat follows symbolic links, so a link to a folder is searched like the folder itself.
        const bool exists = ::stat(QFile::encodeName(path).constData(), &info) == 0;
        if (exists && S_ISDIR(info.st_mode)) {
            const RowSink found = [&](const QStringList& files) {
                // The walk hands over names only; the null makes add read size and identity
                // itself.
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
                // Copied here because the entry's memory does not outlive closedir.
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
        // A plain char may be negative: unsigned, the byte E9 compares as 233 and is written \xE9.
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

// Shares count from 1 and remainders from 0: with 4 shares, a hash leaving remainder 2 belongs to
// share 3. Needs shards to be at least 1.
bool inShard(const QString& source, int shard, int shards)
{
    // FNV-1a over the path's bytes: the same on every machine and in every run.
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : QFile::encodeName(source)) {
        // Without the cast a byte above 7F could be sign-extended and alter the upper bits, giving
        // different shares where char is signed.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash % static_cast<quint64>(shards) == static_cast<quint64>(shard - 1);
}

} // namespace tallowmere
