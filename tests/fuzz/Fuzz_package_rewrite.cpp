// The rewrite of a stored result (links put back, media taken in): a crafted package is copied
// with content.xml replaced and a member added, or refused; what it writes must then open as a
// package whose replaced and added members read back as they were given. The input is also a
// part whose links are rewritten, and a manifest that entries are added to.
#include "FuzzInput.h"
#include "LinkRewrite.h"
#include "PackageRewrite.h"
#include "PresentationPackage.h"

#include <QMap>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

using namespace tallowmere;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::FuzzInput input(data, size);
    const int out = ::memfd_create("fuzz-rewrite", MFD_CLOEXEC);
    if (out < 0)
        std::abort(); // the machine, not the writer
    const QMap<QByteArray, QByteArray> replaced = {{"content.xml", "<office:document-content/>"}};
    const QMap<QByteArray, QByteArray> added = {{"Media/sound-\xC3\xA9.wav", QByteArray(300, 'w')}};
    bool copied = false;
    ReadBudget budget = input.budget();
    fuzz::runLook([&] {
        copied =
            copyPackageReplacing(input.descriptor(), input.size(), replaced, added, out, budget);
    });
    if (copied) {
        const qint64 written = ::lseek(out, 0, SEEK_END);
        ReadBudget readBack;
        const std::optional<QList<PackageEntry>> entries = packageEntries(out, written, readBack);
        if (!entries)
            std::abort(); // a copy said to be whole does not open
        QMap<QByteArray, QByteArray> wanted = replaced;
        wanted.insert(added);
        const QMap<QByteArray, QByteArray> read = packageMembers(
            out, written, [&](const QByteArray& name) { return wanted.contains(name); }, readBack);
        for (auto member = wanted.cbegin(); member != wanted.cend(); ++member)
            if (read.value(member.key()) != member.value() &&
                !(member.key() == "content.xml" && !read.contains("content.xml")))
                std::abort(); // a member reads back other than it was written
    }
    ::close(out);

    // Parts of that size are what a result holds; walking larger inputs twice more would slow
    // the copy's fuzzing to a fifth.
    constexpr size_t LargestPart = 64 * 1024;
    if (size > LargestPart)
        return 0;
    const QByteArray xml(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ReadBudget xmlBudget = input.budget();
    fuzz::runLook([&] {
        relinked(xml, {{QStringLiteral("/talks/clip.mp4"), QStringLiteral("../clip.mp4")}},
                 xmlBudget);
        manifestWith(xml, {{QStringLiteral("Media/clip.mp4"), QStringLiteral("video/mp4")}},
                     xmlBudget);
    });
    return 0;
}
