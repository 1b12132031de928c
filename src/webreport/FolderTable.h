#pragma once

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tallowmere {

// The columns a deck is counted in, in the folder table's order: every deck, converted without
// losses, with losses, failed; then a column for each kind of warning, in the order the page
// met them.
enum FolderColumn { AllDecks, CleanDecks, DecksWithLosses, FailedDecks, FirstKindColumn };

// Where the losses are: the decks counted by the folder they are in, and at the end the tree of
// those folders, each with the counts of all it holds at any depth.
class FolderTable
{
public:
    // Counts a deck in its folder, in the columns given; the folder's key.
    int count(const QString& folder, const QList<int>& columns);

    // The tree, in the order a walk of it meets the folders (so that a folder's own and all
    // beneath it are the folders from its place to its "end"), with the folders that hold no
    // deck and only one folder folded into it ("/archive/2021"): for each folder its shown
    // name, its parent's place (-1 for a top folder), its end, its path from the page's folder,
    // and its counts. Gives each key's place in the tree.
    QList<int> tree(const QDir& pageFolder, QJsonArray& folders) const;

private:
    QHash<QString, int> m_keys;
    QStringList m_paths;
    QList<QList<int>> m_counts;
};

} // namespace tallowmere
