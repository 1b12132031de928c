/*
 * Words the messages a person reads when a file is not converted. Most functions build one
 * sentence from their arguments alone and keep no state. Two do more: twice() rewrites a message
 * made by another function here, and so depends on its exact wording, and storeFailureText() looks
 * at the disk to choose between two messages.
 */
#include "FailureText.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tallowmere {

namespace failure_text {

QString notFound()
{
    return QStringLiteral("File not found.");
}

QString notAFile()
{
    return QStringLiteral("This is a folder or a device, not a presentation file.");
}

QString notReadable()
{
    return QStringLiteral("The file cannot be read: permission denied.");
}

QString empty()
{
    return QStringLiteral("The file is empty.");
}

QString encrypted()
{
    return QStringLiteral("The presentation is password-protected or encrypted; it cannot be "
                          "converted without its password.");
}

QString damaged(const QString& officeDetail)
{
    QString text = QStringLiteral("The office could not read the file; it is damaged or not in a "
                                  "format the office knows.");
    // The detail is optional; without this check an empty one would leave a bare pair of
    // parentheses at the end.
    if (!officeDetail.isEmpty())
        text += QStringLiteral(" (") + officeDetail + QLatin1Char(')');
    return text;
}

QString notAPresentation(const QString& kind)
{
    return QStringLiteral("Not a presentation: the office opened it as %1. Nothing was written.")
        .arg(kind);
}

QString notPowerPoint(const QString& what)
{
    return QStringLiteral("Not a PowerPoint presentation: the file is %1. Nothing was written.")
        .arg(what);
}

QString linksIntoOwnFolders(const QStringList& links)
{
    QStringList files;
    // Local file links are shown as plain paths, others as they stand. Duplicates are removed only
    // after that, so two spellings of one file, such as "a%20b.png" and "a b.png" in the same
    // folder, are named once.
    for (const QString& link : links)
        files.append(QUrl(link).isLocalFile() ? QUrl(link).toLocalFile() : link);
    files.removeDuplicates();
    return QStringLiteral("The result would not hold all of the deck: it would refer to %1 in "
                          "the office's private folders, which other machines do not have and "
                          "which are cleared. Nothing was written.")
        .arg(files.join(QStringLiteral(", ")));
}

QString outputFolderMissing(const QString& folder)
{
    return QStringLiteral("The output folder does not exist: ") + folder;
}

QString outputFolderNotWritable(const QString& folder)
{
    return QStringLiteral("The output folder cannot be written to (permission denied): ") + folder;
}

QString diskFull(const QString& folder)
{
    return QStringLiteral("The disk is full: the result could not be written to ") + folder +
           QStringLiteral(". Nothing was changed there.");
}

QString storeFailed(const QString& officeDetail)
{
    return QStringLiteral("The office could not store the result (") + officeDetail +
           QStringLiteral("). Nothing was changed.");
}

QString invalidResult()
{
    return QStringLiteral("The office did not produce a complete presentation. Nothing was "
                          "changed.");
}

QString timedOut(int seconds)
{
    // twice() keeps what comes before the first semicolon, so the part that still holds after a
    // second failure has to stand in front of it.
    return QStringLiteral("No answer from the office after %1 %2; it was ended and will be "
                          "started again.")
        .arg(seconds)
        .arg(seconds == 1 ? QStringLiteral("second") : QStringLiteral("seconds"));
}

QString officeStopped()
{
    return QStringLiteral("The office stopped unexpectedly; it will be started again.");
}

QString alreadyOpenDocument()
{
    return QStringLiteral("Already an OpenDocument presentation; there is nothing to convert.");
}

QString nameTooLong(const QString& output)
{
    return QStringLiteral("The result's name is too long for the output folder: ") + output;
}

QString resultOfAnotherSource(const QString& output, const QString& otherSource)
{
    // Both values are filled in by a single call: with two chained calls, a "%2" inside the first
    // path would be taken for a placeholder and replaced by the second.
    return QStringLiteral("%1 holds the result of another source (%2); it was left as it is.")
        .arg(output, otherSource);
}

QString notOurResult(const QString& output)
{
    return QStringLiteral("%1 is not a result of this program; it was left as it is.").arg(output);
}

// Turns the message of a first failure into that of a second one. The stopped message is
// recognised by its full text; others are cut at the first semicolon, which drops the promise of a
// new start: "No answer from the office after 120 seconds" is kept and ", twice, …" follows. A
// message without a semicolon is kept whole.
QString twice(const QString& officeFailureText)
{
    if (officeFailureText == officeStopped())
        return QStringLiteral("The office stopped twice on this file, also in a fresh office; the "
                              "file was given up.");
    // "No answer from the office after N seconds; …"
    return officeFailureText.section(QLatin1Char(';'), 0, 0) +
           QStringLiteral(", twice, also in a fresh office; the file was given up.");
}

QString unexpected(const QString& what)
{
    return QStringLiteral("The file could not be converted: %1. Nothing was changed.").arg(what);
}

QString needsTooMuchMemory(long ceilingMiB)
{
    // Whole GiB are shown as such, the rest in MiB: 2048 becomes "2 GiB", 1536 stays "1536 MiB".
    const QString amount = ceilingMiB % 1024 == 0 ? QStringLiteral("%1 GiB").arg(ceilingMiB / 1024)
                                                  : QStringLiteral("%1 MiB").arg(ceilingMiB);
    return QStringLiteral("The presentation needs more memory than allowed (%1); the office was "
                          "ended and will be started again.")
        .arg(amount);
}

} // namespace failure_text

// Decides from the space free now, not from what the office said, whether a full disk is the
// likely cause. Less than 1 MiB counts as full: 200 free blocks of 4096 bytes (819200) do, 256 of
// them (1048576) do not. When the folder's file system cannot be queried, the office's own detail
// is reported.
QString storeFailureText(const QString& folder, const QString& officeDetail)
{
    struct statvfs space
    {
    };
    constexpr unsigned long long NearlyFull = 1024 * 1024;
    if (::statvfs(QFile::encodeName(folder).constData(), &space) == 0 &&
        static_cast<unsigned long long>(space.f_bavail) * space.f_frsize < NearlyFull)
        return failure_text::diskFull(folder);
    return failure_text::storeFailed(officeDetail);
}

} // namespace tallowmere
