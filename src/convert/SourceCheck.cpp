#include "SourceCheck.h"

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

QString loadFailureText(const QString& source, const QString& officeDetail, ReadBudget& budget)
{
    try {
        if (withRegularFile(source, [&](int descriptor, qint64 size) {
                return isEncryptedPowerPoint97(descriptor, size, budget);
            }))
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
