#pragma once

#include "ReadBudget.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tallowmere {

// One result written as a transaction. The office stores into a private folder created beside
// the final name (same file system, so the final step is an atomic rename); only a complete
// presentation is moved over the final name. Whatever else happens, the private folder and
// everything the office left in it are removed, and a file already under the final name stays
// exactly as it was.
//
// Every step after the first look goes through descriptors held from that look: the output
// folder is opened once, the private folder is made inside it and validated, emptied and
// removed through its own descriptor (its name only while it still names that folder), the
// result is read through the private folder's descriptor and moved into the held output folder
// without replacing anything there unless it is to. A rename or link swapped in by someone else
// meanwhile changes nothing: nothing is taken from, written into or removed from it.
class StagedOutput
{
public:
    // Throws Failure (in the user's words) when the output folder cannot take the result.
    // Once per folder and process, it first removes private folders that earlier runs on this
    // machine left there when they were killed (their process is gone): only real folders of
    // the user's own, through descriptors; an entry that is a link, or someone else's, is never
    // entered or emptied.
    explicit StagedOutput(const QString& finalPath);
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // Where the office is to store the result: an unpredictable name in the private folder.
    const QString& stagingPath() const { return m_stagingPath; }
    // Where the result goes when committed.
    const QString& finalPath() const { return m_finalPath; }
    // Reads the staged file through the private folder's descriptor, when it is a regular file
    // there: the look says whether it is a complete presentation (and may throw). While the file
    // stays as it was then (the same file, size and times), the commit takes that answer instead
    // of reading it again.
    void read(const std::function<bool(int descriptor, qint64 size)>& look);
    // Moves a complete presentation to the final name; throws Failure when the staged file is
    // not one (nothing is changed then). With a source given, a result of another source that
    // stands under the final name by now is kept, and Failure says so.
    // What stands there is looked at on the budget.
    void commit(const QString& keepOthersThan = QString(), ReadBudget budget = {});
    // Replaces the staged file with what the copy writes from it (given the staged file, its size
    // and a new file in the private folder); when the copy returns false or throws, the staged
    // file stays as it was. Through the private folder's descriptor, as every step.
    bool rewrite(const std::function<bool(int staged, qint64 size, int copy)>& copy);

    // ".tallowmere-HOST-": how this machine's private folders begin (the process id follows).
    static QString folderPrefix();

    // The moments between a check and the use it guards. Tests put a rival's move there (a
    // rename, a swap, a file landing) to show that it changes nothing; the program sets none.
    enum class Moment { BeforeCommit, BeforeRemoval };
    static void setRivalForTests(std::function<void(Moment, const QString& stagingFolder)> rival);

private:
    // The staged file as the last read found it.
    struct Read
    {
        QByteArray file; // its device, inode, size and times
        bool complete = false;
    };
    std::optional<Read> m_read;
    QString m_finalPath;
    QString m_stagingFolder;
    QString m_stagingPath;
    QByteArray m_stagingName;
    QByteArray m_resultName;
    int m_folderDescriptor = -1;
    int m_stagingDescriptor = -1;
};

// Flushes the file systems that hold these results to disk, once each, so that the renames that
// put them in place are on disk when the batch ends. (A result that a power cut left incomplete
// is never taken as up to date anyway: that test checks the package.)
void syncOutputFolders(const QStringList& outputs);

} // namespace tallowmere
