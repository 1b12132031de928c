/*
 * Counts decks by folder, then lays the folders out as a tree whose counts are summed from the
 * leaves up. count gives each new folder the next key, which is its index in both the path list
 * and the count list, so these must grow together. tree only reads them, and belongs after the
 * last count, since a key added later has no place in its answer.
 */
#include "FolderTable.h"

#include <QJsonObject>
#include <QMap>
#include <functional>

namespace tallowmere {

namespace {

// The folder that holds the path ("/a" holds "/a/b", "/" holds "/a"); empty for a top one.
QString parentOf(const QString& path)
{
    // The root's only slash is at 0, so without this test it would come out as its own parent and
    // never be a top folder.
    if (path == QLatin1String("/"))
        return {};
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString nameOf(const QString& path)
{
    if (path == QLatin1String("/"))
        return path;
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

void add(QList<int>& sum, const QList<int>& more)
{
    // Lists reach only as far as the highest column counted in them, so the shorter sum is padded
    // with zeros first.
    if (sum.size() < more.size())
        sum.resize(more.size());
    for (qsizetype column = 0; column < more.size(); ++column)
        sum[column] += more[column];
}

} // namespace

int FolderTable::count(const QString& folder, const QList<int>& columns)
{
    auto found = m_keys.constFind(folder);
    if (found == m_keys.cend()) {
        found = m_keys.insert(folder, int(m_paths.size()));
        m_paths.append(folder);
        m_counts.append(QList<int>());
    }
    QList<int>& counts = m_counts[*found];
    for (const int column : columns) {
        if (counts.size() <= column)
            counts.resize(column + 1);
        ++counts[column];
    }
    return *found;
}

QList<int> FolderTable::tree(const QDir& pageFolder, QJsonArray& folders) const
{
    // Every folder that holds a deck, and those that hold them: what each holds, by name.
    QMap<QString, QMap<QString, QString>> children;
    QMap<QString, QString> tops;
    for (const QString& path : m_paths) {
        // Climbs from each folder to its top: "/a/b" enters "b" under "/a", "a" under "/", then
        // "/" as a top. A folder already entered ends the climb, as its ancestors were entered
        // with it.
        for (QString at = path;;) {
            const QString parent = parentOf(at);
            QMap<QString, QString>& siblings = parent.isEmpty() ? tops : children[parent];
            if (siblings.contains(nameOf(at)))
                break;
            siblings.insert(nameOf(at), at);
            if (parent.isEmpty())
                break;
            at = parent;
        }
    }
    QList<int> places(m_paths.size(), -1);
    const std::function<QList<int>(const QString&, QString, int)> walk =
        [&](const QString& path, QString shown, int parent) -> QList<int> {
        // A key of -1 marks a folder that is there only because it holds others. With one deck
        // folder "/archive/2021", "/" and "/archive" both fold away and one row shows the full
        // path.
        const int key = m_keys.value(path, -1);
        const QMap<QString, QString> inside = children.value(path);
        // A folder with no deck of its own and one folder in it is shown as one with it.
        if (key < 0 && inside.size() == 1)
            return walk(inside.first(), joined(shown, inside.firstKey()), parent);
        // The row goes in ahead of its children, so that they can name its place as their parent.
        // Its end and sums are known only after the walk below and are put in then.
        const int place = int(folders.size());
        folders.append(QJsonObject{{QStringLiteral("n"), shown},
                                   {QStringLiteral("p"), parent},
                                   {QStringLiteral("l"), pageFolder.relativeFilePath(path)}});
        QList<int> sum = key < 0 ? QList<int>() : m_counts[key];
        if (key >= 0)
            places[key] = place;
        for (auto child = inside.cbegin(); child != inside.cend(); ++child)
            add(sum, walk(child.value(), child.key(), place));
        QJsonObject folder = folders[place].toObject();
        // One past the last descendant: a folder at place 0 with two beneath it ends at 3.
        folder.insert(QStringLiteral("e"), int(folders.size()));
        QJsonArray shownCounts;
        for (const int count : sum)
            shownCounts.append(count);
        folder.insert(QStringLiteral("c"), shownCounts);
        folders[place] = folder;
        return sum;
    };
    for (auto top = tops.cbegin(); top != tops.cend(); ++top)
        walk(top.value(), top.value(), -1);
    return places;
}

} // namespace tallowmere
