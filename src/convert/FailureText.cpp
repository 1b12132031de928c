#include "FailureText.h"

#include "CompoundFile.h"
#include "Failure.h"
#include "FileBytes.h"
#include "PathHelpers.h"
#include "SourceContent.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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
    return QStringLiteral("%1 holds the result of another source (%2); it was left as it is.")
        .arg(output, otherSource);
}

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
    const QString amount = ceilingMiB % 1024 == 0 ? QStringLiteral("%1 GiB").arg(ceilingMiB / 1024)
                                                  : QStringLiteral("%1 MiB").arg(ceilingMiB);
    return QStringLiteral("The presentation needs more memory than allowed (%1); the office was "
                          "ended and will be started again.")
        .arg(amount);
}

} // namespace failure_text

namespace {

// A PowerPoint 97 file keeps a "Current User" record whose header token says whether the
// document is encrypted (0xF3D1C4DF) or not (0xE391C05F). Only that small stream is read, and
// only after a failed load.
bool isEncryptedPowerPoint97(const QString& path)
{
    return lookIntoFile(path, [](int descriptor, qint64 size) {
        constexpr qint64 Largest = 4096;
        const std::optional<QByteArray> user =
            compoundStream(descriptor, size, QStringLiteral("Current User"), Largest);
        // recType 0x0FF6, then the record length, the atom's size (20) and the token.
        return user && user->size() >= 16 && word(*user, 2) == 0x0FF6 &&
               longWord(*user, 8) == 0x14 && longWord(*user, 12) == 0xF3D1C4DF;
    });
}

} // namespace

QString withoutOfficeSourceLocations(const QString& officeMessage)
{
    // The office appends where in its own sources an error was raised ("at …/loadenv.cxx:189"),
    // which says nothing to the user.
    static const QRegularExpression location(
        QStringLiteral(R"((\s+at)?\s*\S*\.(cxx|hxx|cpp|hpp|c|h):\d+(:\d+)?:?)"));
    QString text = officeMessage;
    text.remove(location);
    // The office writes some of its error codes with the prefix twice ("0x0x20d").
    text.replace(QStringLiteral("0x0x"), QStringLiteral("0x"));
    return text.simplified();
}

QString loadFailureText(const QString& source, const QString& officeDetail)
{
    if (isEncryptedPowerPoint97(source))
        return failure_text::encrypted();
    return failure_text::damaged(officeDetail);
}

void checkSource(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info
    {
    };
    if (::stat(native.constData(), &info) != 0)
        throw Failure(errno == EACCES ? failure_text::notReadable() : failure_text::notFound());
    if (!S_ISREG(info.st_mode))
        throw Failure(failure_text::notAFile());
    if (IsOpenDocumentPresentationName(path))
        throw Failure(failure_text::alreadyOpenDocument());
    const int descriptor = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        throw Failure(errno == ENOENT ? failure_text::notFound() : failure_text::notReadable());
    const SourceContent content =
        info.st_size == 0 ? SourceContent{} : identifySourceContent(descriptor, info.st_size);
    ::close(descriptor);
    if (info.st_size == 0)
        throw Failure(failure_text::empty());
    switch (content.kind) {
    case SourceContent::Kind::PowerPoint:
        return;
    case SourceContent::Kind::Encrypted:
        throw Failure(failure_text::encrypted());
    case SourceContent::Kind::OpenDocumentPresentation:
        throw Failure(failure_text::alreadyOpenDocument());
    case SourceContent::Kind::Other:
        throw Failure(failure_text::notPowerPoint(content.what));
    }
}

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
