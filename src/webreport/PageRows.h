#pragma once

#include <QFile>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tallowmere {

// How the page's rows are split into script files a page opened from a file can load: the rows
// themselves, and the names that the search box looks through.
inline constexpr int RowsPerPart = 500;
inline constexpr int NamesPerPart = 50000;
// How many kinds of warning the page can filter by (the rest are shown, not filtered).
inline constexpr int MostFilteredKinds = 31;

// The rows of a page: each kept on disk as it comes (so that a page of a million rows holds a
// few bytes a row in memory), and written out at the end into the page's folder in the order the
// page lists them: by outcome (what needs acting on first), then by folder, then as they came.
class PageRows
{
public:
    explicit PageRows(const QString& folder);
    ~PageRows();

    // A row, with its source's name, its outcome's rank, its warnings' kinds (a bit each), its
    // count of warnings and its folder's key.
    void add(const QJsonObject& row, const QString& name, int rank, quint32 kinds, int warnings,
             int folderKey);

    // Writes the rows into the folder: "index.js" (for each row in order its outcome's rank,
    // kinds, warnings and folder's place in the folder tree, which "places" gives for each key),
    // "rows-N.js" and "names-N.js". Throws Failure when they cannot be written.
    void write(const QList<int>& places);

private:
    struct Entry
    {
        qint64 offset;
        quint32 length;
        quint32 nameLength;
        quint32 kinds;
        qint32 folderKey;
        quint16 warnings;
        quint8 rank;
    };
    // Where the rows are kept while the page is drawn: a file of the page's folder, created,
    // written, read back and removed by this alone.
    class KeptRows;
    QString m_folder;
    std::unique_ptr<KeptRows> m_spill;
    std::vector<Entry> m_entries;
};

// Writes a file of the page's folder whole, or throws Failure.
void writePageFile(const QString& path, const QByteArray& bytes);

} // namespace tallowmere
