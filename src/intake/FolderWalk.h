#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <stop_token>

namespace tallowmere {

class FolderModel;

// The steps of a folder walk that can fail on their own; the walk goes on with the next.
enum class WalkStep {
    LookAtFolder,   // whether a folder about to be listed is a link
    WalkDeeper,     // the levels below the subfolders found
    CheckSubfolder, // whether a subfolder found is still there
    KeepSubfolder,  // whether a subfolder found is one to walk (no link)
};

// What a folder walk works with: the file system, whom it tells what it leaves out, and when to
// stop. The walk only tells: the window turns the events into its reports, batch mode into its
// "skipped:" lines. The walk runs on whatever thread calls it, and the calls come from there.
struct WalkContext
{
    using Skipped = std::function<void(const QString& path, const QString& reason)>;
    using StepFailed = std::function<void(WalkStep step, const QString& reason)>;

    FolderModel& model;
    StepFailed stepFailed;
    // Told of every entry the walk leaves out that the user may have wanted: a name that
    // cannot be represented, a path over the system's limit, a folder that cannot be listed.
    Skipped skipped = {};
    // Stopped (Ctrl-C, the window closing): the walk ends at its next entry with what it found
    // so far.
    std::stop_token stop = {};
};

inline constexpr int PathLengthLimit = 4096;

// Why a folder search leaves out an OpenDocument presentation it finds: a result (perhaps one
// of ours), never a source. Told to the walk's skipped as a note, not as a failure.
inline constexpr const char* AlreadyOpenDocument = "already an OpenDocument presentation";
// Why a name that the system's encoding cannot read is left out.
inline constexpr const char* NameNotInEncoding = "the name is not valid in the system's encoding";

// Extends the list of folders (each ending in a separator) with every folder below them, level
// by level; protected folders, links to folders and the program's own private folders are left
// out with their subtrees, and
// folders whose subfolders cannot be listed (permission denied, not found) are dropped.
void collectSubfolders(QStringList& folders, bool recurse, WalkContext& context);

// The names of the openable files directly in the folder that match the pattern, in order.
// OpenDocument presentations are left out (told as AlreadyOpenDocument).
QStringList listFolderFiles(const QString& folder, const QString& pattern, FolderModel& model,
                            const WalkContext::Skipped& skipped = {});

// Wildcards without regard to case; "*.*" matches every name, and a pattern ending in a
// three-letter extension also matches longer extensions that begin with it.
class NamePattern
{
public:
    explicit NamePattern(const QString& pattern);
    bool matches(const QString& name) const;

private:
    bool m_everything = false;
    QRegularExpression m_expression;
};

// True when the name holds a control character (C0, DEL, C1) or a byte that did not decode.
bool hasBadNameChar(const QString& name);

} // namespace tallowmere
