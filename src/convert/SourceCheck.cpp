#include "SourceCheck.h"

#include "CompoundFile.h"
#include "FailureText.h"
#include "FileBytes.h"
#include "OpenDescriptor.h"
#include "PathHelpers.h"
#include "SourceContent.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallowmere {

namespace {

// A PowerPoint 97 file keeps a "Current User" record whose header token says whether the
// document is encrypted (0xF3D1C4DF) or not (0xE391C05F). Only that small stream is read, and
// only after a failed load.
bool isEncryptedPowerPoint97(const QString& path, ReadBudget& budget)
{
    return withRegularFile(path, [&](int descriptor, qint64 size) {
        constexpr qint64 Largest = 4096;
        const std::optional<QByteArray> user =
            compoundStream(descriptor, size, QStringLiteral("Current User"), Largest, budget);
        // recType 0x0FF6, then the record length, the atom's size (20) and the token.
        return user && user->size() >= 16 && word(*user, 2) == 0x0FF6 &&
               longWord(*user, 8) == 0x14 && longWord(*user, 12) == 0xF3D1C4DF;
    });
}

} // namespace

QString loadFailureText(const QString& source, const QString& officeDetail, ReadBudget& budget)
{
    try {
        if (isEncryptedPowerPoint97(source, budget))
            return failure_text::encrypted();
    } catch (const LookEnded&) {
        // The office's own word stands.
    }
    return failure_text::damaged(officeDetail);
}

std::optional<LookEnd>
checkSource(const QString& path, ReadBudget& budget,
            const std::function<void(int descriptor, qint64 size)>& furtherLook)
{
    // One descriptor for the checks and the look: what is looked at is what was checked, even
    // if the name is given to something else meanwhile. Opened without waiting, so that a pipe
    // put under the name holds nothing up; then refused as no file.
    const QByteArray native = QFile::encodeName(path);
    const OpenDescriptor file(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        throw Failure(errno == ENOENT || errno == ENOTDIR ? failure_text::notFound()
                                                          : failure_text::notReadable());
    struct stat info
    {
    };
    if (::fstat(file.get(), &info) != 0)
        throw Failure(failure_text::notReadable());
    if (!S_ISREG(info.st_mode))
        throw Failure(failure_text::notAFile());
    if (isOpenDocumentPresentationName(path))
        throw Failure(failure_text::alreadyOpenDocument());
    if (info.st_size == 0)
        throw Failure(failure_text::empty());
    SourceContent content;
    if (const std::optional<LookEnd> ended = lookEndedEarly(
            [&] { content = identifySourceContent(file.get(), info.st_size, budget); }))
        return ended;
    switch (content.kind) {
    case SourceContent::Kind::PowerPoint:
        if (!furtherLook)
            return std::nullopt;
        return lookEndedEarly([&] { furtherLook(file.get(), info.st_size); });
    case SourceContent::Kind::Encrypted:
        throw Failure(failure_text::encrypted());
    case SourceContent::Kind::OpenDocumentPresentation:
        throw Failure(failure_text::alreadyOpenDocument());
    case SourceContent::Kind::Other:
        throw Failure(failure_text::notPowerPoint(content.what));
    }
    return std::nullopt;
}

} // namespace tallowmere
