#pragma once

#include <QList>
#include <QString>

namespace tallowmere {

// What a run left to act on: every file that failed, with its cause, and every file converted
// with warnings, with what its result does not keep. Filled as files end, in the order they
// end; read by the run report view and copied or saved as plain text.
class RunReport
{
public:
    struct Entry
    {
        QString file;
        bool failed = false; // otherwise converted with warnings
        QString what;        // the cause, or the warnings one a line
    };

    void clear() { m_entries.clear(); }
    void add(Entry entry) { m_entries.append(std::move(entry)); }
    const QList<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    int failures() const;
    // "Failed: " or "Converted with warnings: ", as the entry is.
    static QString heading(const Entry& entry);

    // One block a file: "Failed: FILE" or "Converted with warnings: FILE", then each line of
    // what happened, indented.
    QString text() const;

private:
    QList<Entry> m_entries;
};

} // namespace tallowmere
