/*
 * Lists the files of a folder that match a pattern, and extends a list of folders with their
 * subfolders, level by level when asked to recurse. The folder walk gathers children of the given
 * folders into a second list, calls itself on that list to deepen it, and then appends the entries
 * that pass a last check. Disk access goes through the model and the path helpers, and the
 * context's yield is called between steps.
 */
#include "FolderWalk.h"

#include "ErrorTrap.h"
#include "Failure.h"
#include "FolderModel.h"
#include "PathHelpers.h"

#include <QRegularExpression>

namespace tallowmere {

// The first two tests compare the whole value, so a hidden system folder with one more attribute
// does not match them; the link test looks at its single bit.
bool isProtectedFolder(int attributes)
{
    // Hidden system folders, and (never followed) links to folders.
    return attributes == (Directory | System | Hidden) ||
           attributes == (Directory | System | Hidden | ReparsePoint) ||
           (attributes & ReparsePoint) != 0;
}

// Rejects control characters (below 32, and 127 to 159) and U+FFFD, the character that replaces
// undecodable input.
bool HasBadNameChar(const QString& name)
{
    for (const QChar c : name) {
        const char16_t code = c.unicode();
        if (code < 32 || (code >= 127 && code <= 159) || code == 0xFFFD)
            return true;
    }
    return false;
}

bool matchesPattern(const QString& name, const QString& pattern)
{
    if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*"))
        return true;
    QString regex = QRegularExpression::wildcardToRegularExpression(
        pattern, QRegularExpression::DefaultWildcardConversion);
    // "*.ppt" finds .pptx and .pptm too, as a listing through short names does.
    static const QRegularExpression threeLetterExtension(QStringLiteral("\\.[^.*?]{3}$"));
    // The pattern's last dot must be followed by exactly three characters that are not wildcards.
    // "*.ppt" then accepts "a.pptx" but not "a.ppt.bak", since the added part allows no further
    // dot; "*.pptx" is left exact.
    if (threeLetterExtension.match(pattern).hasMatch()) {
        regex.chop(QStringLiteral("\\z").size()); // the anchor closing the converted pattern
        regex += QStringLiteral("[^.]*\\z");
    }
    return QRegularExpression(regex, QRegularExpression::CaseInsensitiveOption).match(name).hasMatch();
}

// Returns bare names in the model's order. Nothing is caught here, so a failure in the model
// reaches the caller.
QStringList ListFolderFiles(const QString& folder, const QString& pattern, FolderModel& model)
{
    QString prefix = folder;
    if (!prefix.endsWith(separator()))
        prefix += separator();
    QStringList names;
    for (const QString& name : model.fileNames(prefix))
        if (matchesPattern(name, pattern) && model.isOpenableFile(prefix + name))
            names.append(name);
    return names;
}

void GetSubDirectories2016(QStringList& folders, bool recurse, WalkContext& context)
{
    ErrorTrap trap(QString::fromLatin1(WalkLocation), context.dialogs);
    FolderModel& model = context.model;
    QStringList found;
    // Once a folder's subfolders were asked for, failures of later folders count as failures
    // to list them rather than being reported.
    bool listingFailuresOnly = false;

    // The loop runs over a copy because a failed listing removes its entry from folders meanwhile.
    const QStringList pass = folders;
    for (const QString& entry : pass) {
        try {
            // Entries skipped here or for their length are not walked, but they stay in folders.
            if (!FolderExists(entry))                     // 108
                continue;
            if (entry.size() >= PathLengthLimit)          // 110
                continue;
            int attributes = 0;
            bool looked = true;
            if (listingFailuresOnly)
                attributes = model.attributes(entry);     // 112
            else
                looked = trap.at(112, [&] { attributes = model.attributes(entry); });
            context.yield();                              // 114
            // When the attributes could not be read, this test is passed over and the listing is
            // still tried.
            if (looked && !model.isRoot(entry) && isProtectedFolder(attributes)) // 116
                continue;
            listingFailuresOnly = true;
            for (const QString& name : model.subfolderNames(entry)) { // 118
                context.yield();                                       // 120
                if (name.size() >= PathLengthLimit || HasBadNameChar(name) ||
                    name == QLatin1String(".") || name == QLatin1String("..")) // 124-130
                    continue;
                // No separator is put between the two, so each entry must already end with one.
                found.append(entry + name + separator());              // 132, 134
            }
        } catch (const Failure& failure) {
            // 136-148: a folder that cannot be listed leaves the result.
            if (failure.number() == PermissionDenied || failure.number() == PathNotFound)
                folders.removeOne(entry);
        } catch (const std::exception&) {
            // Anything else ends this folder's listing; the walk goes on.
        }
    }

    // The call extends found in place: for A holding B and C, with D inside B, found grows from B,
    // C to B, C, D, and folders ends as A, B, C, D.
    if (recurse && !found.isEmpty())                      // 150
        trap.at(150, [&] { GetSubDirectories2016(found, true, context); });
    for (const QString& entry : found) {                  // 152
        if (!trap.test(154, [&] { return FolderExists(entry); }))
            continue;
        trap.at(156, [&] { context.yield(); });
        trap.at(158, [&] {
            // The loop above only skips protected folders without removing them, so they are
            // filtered out here. A root is accepted without reading its attributes.
            if (model.isRoot(entry) || !isProtectedFolder(model.attributes(entry)))
                folders.append(entry);                    // 160
        });
    }
}

} // namespace tallowmere
