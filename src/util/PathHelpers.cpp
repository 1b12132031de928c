/*
 * Cuts paths at their last separator, tidies repeated separators, tells presentation kinds by
 * suffix and asks the system what a path names. The name functions work on the text alone and
 * never touch the disk; only fileExists and folderExists do. No state is kept between calls.
 * folderOf and fileNameOf cut at the same place, so their results joined give the path back.
 */
#include "PathHelpers.h"

#include <QFile>
#include <algorithm>
#include <sys/stat.h>

namespace tallowmere {

QString fileNameOf(const QString& path)
{
    const qsizetype p = path.lastIndexOf(separator());
    return p < 0 ? path : path.mid(p + 1);
}

QString folderOf(const QString& path)
{
    const qsizetype p = path.lastIndexOf(separator());
    return p < 0 ? QString() : path.left(p + 1);
}

QString withoutExtension(const QString& name)
{
    // Only the last dot counts: "deck.v2.pptx" gives "deck.v2".
    const qsizetype p = name.lastIndexOf(QLatin1Char('.'));
    // A dot at the very start (".ppt") names a file without an extension.
    return p >= 1 ? name.left(p) : name;
}

namespace {

QString collapsePairs(QStringView text, QChar sep)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out.append(text[i]);
        // The second of a pair is stepped over, not compared again, so "a///b" gives "a//b".
        if (text[i] == sep && i + 1 < text.size() && text[i + 1] == sep)
            ++i;
    }
    return out;
}

} // namespace

QString collapseSeparators(const QString& path)
{
    const QChar sep = separator();
    if (!path.startsWith(sep))
        return collapsePairs(path, sep);
    // The leading run is taken off whole first. Left to the pairing, "///a" would keep two
    // separators at its root.
    qsizetype k = 0;
    while (k < path.size() && path[k] == sep)
        ++k;
    return QString(sep) + collapsePairs(QStringView(path).mid(k), sep);
}

bool isOpenDocumentPresentationName(const QString& name)
{
    return name.endsWith(QLatin1String(".odp"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".otp"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".fodp"), Qt::CaseInsensitive);
}

bool isOfficeOpenXmlPresentationName(const QString& name)
{
    static const QStringList suffixes = {QStringLiteral(".pptx"), QStringLiteral(".pptm"),
                                         QStringLiteral(".potx"), QStringLiteral(".potm"),
                                         QStringLiteral(".ppsx"), QStringLiteral(".ppsm")};
    // Only the end of the name is compared, in either letter case: "A.PPTX" counts.
    return std::any_of(suffixes.cbegin(), suffixes.cend(), [&](const QString& suffix) {
        return name.endsWith(suffix, Qt::CaseInsensitive);
    });
}

bool fileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat info
    {
    };
    // stat follows symbolic links, so a link whose target is gone counts as missing.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

bool folderExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QString commonFolder(const QStringList& folders)
{
    if (folders.isEmpty())
        return QStringLiteral("/");
    // The first folder's parts can only shrink from here. Whole names are compared, so "/a/b" and
    // "/a/bc" share "/a"; with nothing shared the join is empty and "/" is left.
    QStringList common = folders.first().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        qsizetype same = 0;
        while (same < common.size() && same < parts.size() && common[same] == parts[same])
            ++same;
        common = common.mid(0, same);
    }
    return QLatin1Char('/') + common.join(QLatin1Char('/'));
}

} // namespace tallowmere
