#include "ResultLinks.h"

#include "PackageRewrite.h"
#include "PresentationPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QUrl>

namespace tallowmere {

namespace {

// Written with the deck's own separators (Windows writes "..\a.pptx" as well).
QString forwardSlashed(const QString& link)
{
    return QString(link).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Whether two paths name one file: the same path, or a copy of it (of the same size and bytes: a
// tree the user carried along with the results).
bool sameFile(const QString& one, const QString& other)
{
    if (one == other)
        return true;
    const QFileInfo first(one);
    const QFileInfo second(other);
    if (!first.isFile() || !second.isFile() || first.size() != second.size())
        return false;
    constexpr qint64 LargestCompared = qint64(16) << 20;
    if (first.size() > LargestCompared)
        return true; // as large to the byte: taken for the same
    QFile a(one);
    QFile b(other);
    return a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
}

} // namespace

QHash<QString, QString> relativeLinksFrom(const QString& source, const QString& output,
                                          const QStringList& written,
                                          const QStringList& writtenAbsolute, ReadBudget budget)
{
    const QUrl sourceFolder =
        QUrl::fromLocalFile(QFileInfo(source).absolutePath() + QLatin1Char('/'));
    const QUrl resultFolder =
        QUrl::fromLocalFile(QFileInfo(output).absolutePath() + QLatin1Char('/'));
    // A file the deck also links to absolutely keeps the office's absolute link: which of the
    // result's links to it was written which way cannot be told.
    QSet<QString> absolute;
    for (const QString& link : writtenAbsolute) {
        const QString forward = forwardSlashed(link);
        const QUrl url =
            forward.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(forward) : QUrl(forward);
        if (url.isLocalFile())
            absolute.insert(linkKey(url));
    }
    QHash<QString, QString> links;
    // Whether the result reaches the file, by the file: many links (with fragments of their
    // own, say) may name one.
    QHash<QString, bool> reachedFromResult;
    for (const QString& link : written) {
        budget.check();
        const QString forward = forwardSlashed(link);
        const QUrl reached = sourceFolder.resolved(QUrl(forward));
        if (!reached.isLocalFile())
            continue;
        const QString key = linkKey(reached);
        // The first form of a link keeps its place: another form of the same link (the same file
        // and fragment) cannot be told from it in the result.
        if (absolute.contains(key) || links.contains(key))
            continue;
        // Relative only where the same link reaches the same file from the result; elsewhere the
        // office's absolute link to the source's file stays.
        const QUrl fromResult = resultFolder.resolved(QUrl(forward));
        if (!fromResult.isLocalFile())
            continue;
        const QString there = QDir::cleanPath(reached.toLocalFile());
        const QString here = QDir::cleanPath(fromResult.toLocalFile());
        const QString pair = there + QChar(0) + here;
        auto same = reachedFromResult.find(pair);
        if (same == reachedFromResult.end())
            same = reachedFromResult.insert(pair, sameFile(there, here));
        if (*same)
            links.insert(key, QStringLiteral("../") + forward);
    }
    return links;
}

namespace {

// Files of our own taken in are small (sounds the office keeps in its gallery).
constexpr qint64 LargestTakenIn = qint64(64) << 20;
constexpr const char* ManifestPart = "META-INF/manifest.xml";

} // namespace

bool rewriteResultLinks(StagedOutput& staged, QHash<QString, QString> links,
                        const QStringList& filesTakenIn, ReadBudget budget)
{
    return staged.rewrite([&](int descriptor, qint64 size, int copy) {
        QList<QByteArray> names;
        const QMap<QByteArray, QByteArray> parts = packageMembers(
            descriptor, size,
            [](const QByteArray& name) {
                return name == "content.xml" || name == "styles.xml" || name == ManifestPart;
            },
            budget, &names);
        QMap<QByteArray, QByteArray> added;
        QList<ManifestEntry> manifestEntries;
        QStringList files;
        for (const QString& path : filesTakenIn)
            files.append(QDir::cleanPath(path));
        files.removeDuplicates(); // a sound plays at many moments: one copy
        for (const QString& path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly) || file.size() > LargestTakenIn)
                return false;
            const QString fileName = QFileInfo(path).fileName();
            QByteArray member = "Media/" + fileName.toUtf8();
            for (int n = 2; names.contains(member) || added.contains(member); ++n)
                member = "Media/" + QByteArray::number(n) + '-' + fileName.toUtf8();
            added.insert(member, file.readAll());
            links.insert(path, QString::fromUtf8(member));
            manifestEntries.append(
                {QString::fromUtf8(member), QMimeDatabase().mimeTypeForFile(path).name()});
        }
        QMap<QByteArray, QByteArray> changed;
        for (auto part = parts.cbegin(); part != parts.cend(); ++part) {
            QByteArray rewritten = part.value();
            if (part.key() != ManifestPart) {
                rewritten = relinked(part.value(), links, budget);
            } else if (!manifestEntries.isEmpty()) {
                const std::optional<QByteArray> named =
                    manifestWith(part.value(), manifestEntries, budget);
                if (!named)
                    return false; // members the manifest could not name: not taken in
                rewritten = *named;
            }
            if (rewritten != part.value())
                changed.insert(part.key(), rewritten);
        }
        return (!changed.isEmpty() || !added.isEmpty()) &&
               copyPackageReplacing(descriptor, size, changed, added, copy, budget);
    });
}

bool addResultPreview(StagedOutput& staged, const QByteArray& png, ReadBudget budget)
{
    constexpr const char* PreviewPart = "Thumbnails/thumbnail.png";
    return !png.isEmpty() && staged.rewrite([&](int descriptor, qint64 size, int copy) {
        QList<QByteArray> names;
        const QMap<QByteArray, QByteArray> parts = packageMembers(
            descriptor, size, [](const QByteArray& name) { return name == ManifestPart; }, budget,
            &names);
        if (names.contains(PreviewPart) || !parts.contains(ManifestPart))
            return false;
        const std::optional<QByteArray> named =
            manifestWith(parts.value(ManifestPart),
                         {{QString::fromLatin1(PreviewPart), QStringLiteral("image/png")}}, budget);
        return named && copyPackageReplacing(descriptor, size, {{ManifestPart, *named}},
                                             {{PreviewPart, png}}, copy, budget);
    });
}

} // namespace tallowmere
