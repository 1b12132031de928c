// Our own readers of compound files and zip packages beside the well-kept libraries that read
// them too (libgsf, libzip), in the same run: the time to read what the program needs of each
// deck (a compound file's directory and its "PowerPoint Document" stream; a package's directory
// and every member checked), and what each makes of the crafted files (each library's look runs
// in a child process of its own, ended after ten seconds); then our rewrite of a package (a
// member replaced, one added) beside libzip's.
#include "CompoundFile.h"
#include "CraftedFiles.h"
#include "FileBytes.h"
#include "PackageFiles.h"
#include "PackageRewrite.h"
#include "PresentationPackage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <gsf/gsf.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

using namespace tallowmere;

namespace {

// Ours: the directory and the document stream; true when both were read.
bool oursCompound(const QString& path)
{
    ReadBudget budget;
    return withRegularFile(path, [&](int descriptor, qint64 size) {
        std::optional<CompoundFile> file = CompoundFile::open(descriptor, size, budget);
        return file && file->stream(QStringLiteral("PowerPoint Document"), qint64(1) << 30);
    });
}

bool gsfCompound(const QString& path)
{
    GsfInput* input = gsf_input_stdio_new(QFile::encodeName(path).constData(), nullptr);
    GsfInfile* file = input ? gsf_infile_msole_new(input, nullptr) : nullptr;
    bool read = false;
    if (file) {
        if (GsfInput* stream = gsf_infile_child_by_name(file, "PowerPoint Document")) {
            const gsf_off_t size = gsf_input_size(stream);
            QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
            read = gsf_input_read(stream, static_cast<size_t>(size),
                                  reinterpret_cast<guint8*>(bytes.data())) != nullptr;
            g_object_unref(stream);
        }
        g_object_unref(file);
    }
    if (input)
        g_object_unref(input);
    return read;
}

// Every member of the package unpacked, when each read whole.
std::optional<QMap<QByteArray, QByteArray>> wholePackage(const QString& path)
{
    ReadBudget budget;
    std::optional<QMap<QByteArray, QByteArray>> whole;
    withRegularFile(path, [&](int descriptor, qint64 size) {
        QList<QByteArray> names;
        auto members = packageMembers(
            descriptor, size, [](const QByteArray&) { return true; }, budget, &names);
        if (!names.isEmpty() && members.size() == names.size())
            whole = std::move(members);
        return true;
    });
    return whole;
}

// Ours: every member where the directory says, each checked against its checksum (member names
// of a package, then each unpacked, as the complete-package check and the looks do).
bool oursPackage(const QString& path)
{
    return wholePackage(path).has_value();
}

bool zipPackage(const QString& path)
{
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return false;
    bool whole = true;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count && whole; ++i) {
        zip_file_t* member = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        whole = member != nullptr;
        while (member && zip_fread(member, buffer.data(), zip_uint64_t(buffer.size())) > 0) {
        }
        if (member)
            whole = zip_fclose(member) == 0;
    }
    zip_close(archive);
    return whole && count > 0;
}

// What the program's rewrite of a result does to a package: one member replaced (deflated
// anew), one added with a name beyond ASCII, the rest copied packed as it is.
const QByteArray ReplacedMember = QByteArrayLiteral("[Content_Types].xml");
const QByteArray AddedMember = QByteArrayLiteral("Media/añadido.wav");

QByteArray replacement()
{
    return QByteArray("<?xml version=\"1.0\"?><Types>") + QByteArray(4096, ' ') + "</Types>";
}

QByteArray addition()
{
    QByteArray bytes(256 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) % 251);
    return bytes;
}

// Ours: the copy written to a descriptor, as the result's links are rewritten.
bool oursRewrite(const QString& path, const QString& out)
{
    static const QByteArray replaced = replacement();
    static const QByteArray added = addition();
    ReadBudget budget;
    const int target =
        ::open(QFile::encodeName(out).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (target < 0)
        return false;
    const bool copied = withRegularFile(path, [&](int descriptor, qint64 size) {
        return copyPackageReplacing(descriptor, size, {{ReplacedMember, replaced}},
                                    {{AddedMember, added}}, target, budget);
    });
    return ::close(target) == 0 && copied;
}

// libzip's way: the package copied whole, then changed where it is (libzip writes the changed
// archive to a file of its own beside it and renames it over).
bool zipRewrite(const QString& path, const QString& out)
{
    static const QByteArray replaced = replacement();
    static const QByteArray added = addition();
    QFile::remove(out);
    if (!QFile::copy(path, out))
        return false;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(out).constData(), 0, &error);
    if (!archive)
        return false;
    const zip_int64_t index = zip_name_locate(archive, ReplacedMember.constData(), 0);
    zip_source_t* first =
        zip_source_buffer(archive, replaced.constData(), zip_uint64_t(replaced.size()), 0);
    zip_source_t* second =
        zip_source_buffer(archive, added.constData(), zip_uint64_t(added.size()), 0);
    bool changed = index >= 0 && first && second &&
                   zip_file_replace(archive, zip_uint64_t(index), first, 0) == 0;
    if (!changed && first)
        zip_source_free(first);
    changed =
        changed && zip_file_add(archive, AddedMember.constData(), second, ZIP_FL_ENC_UTF_8) >= 0;
    if (!changed) {
        if (second)
            zip_source_free(second);
        zip_discard(archive);
        return false;
    }
    return zip_close(archive) == 0;
}

// Whether the copy is a package whose every member reads whole, with both changes in it.
bool rewriteReadsBack(const QString& out)
{
    const auto members = wholePackage(out);
    return members && members->value(ReplacedMember) == replacement() &&
           members->value(AddedMember) == addition();
}

double millisecondsFor(const std::function<bool(const QString&)>& read, const QString& path,
                       int rounds, bool& result)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        result = read(path);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6 / rounds;
}

// What the reader makes of the file, in a child process: "read", "refused", "crashed" or
// "hung" (still reading after ten seconds), with the time it took.
QString inChild(const std::function<bool(const QString&)>& read, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(10);
        try {
            ::_exit(read(path) ? 0 : 1);
        } catch (...) {
            ::_exit(1); // ours throws when a table loops or the budget runs out
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const QString what =
        WIFEXITED(status)
            ? WEXITSTATUS(status) == 0 ? QStringLiteral("read") : QStringLiteral("refused")
        : WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? QStringLiteral("hung")
                                                             : QStringLiteral("crashed");
    return QStringLiteral("%1 (%2 ms)").arg(what).arg(timer.elapsed());
}

} // namespace

int main(int argc, char** argv)
{
    const QString decks =
        argc > 1 ? QFile::decodeName(argv[1]) : QStringLiteral(TALLOWMERE_DECKS_DIR);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    std::printf("%-26s %10s %10s %8s\n", "deck", "ours ms", "library ms", "ratio");
    double ours = 0;
    double library = 0;
    for (const QFileInfo& deck : QDir(decks).entryInfoList(QDir::Files, QDir::Name)) {
        const QString path = deck.filePath();
        const bool compound = deck.suffix() == QLatin1String("ppt");
        if (!compound && !deck.suffix().startsWith(QLatin1String("ppt")))
            continue;
        bool oursRead = false;
        bool libraryRead = false;
        const double a =
            millisecondsFor(compound ? oursCompound : oursPackage, path, rounds, oursRead);
        const double b =
            millisecondsFor(compound ? gsfCompound : zipPackage, path, rounds, libraryRead);
        std::printf("%-26s %10.3f %10.3f %7.2fx%s\n", qPrintable(deck.fileName()), a, b, a / b,
                    oursRead == libraryRead ? "" : "  (they disagree)");
        ours += a;
        library += b;
    }
    std::printf("all decks: ours %.2f ms, the libraries (libgsf for .ppt, libzip for .pptx) "
                "%.2f ms: %.2fx\n\n",
                ours, library, ours / library);

    // The writer: each package rewritten as a result's links are, ours and libzip's.
    QTemporaryDir dir;
    std::printf("%-26s %10s %10s %8s\n", "package rewritten", "ours ms", "libzip ms", "ratio");
    double oursWriting = 0;
    double libzipWriting = 0;
    for (const QFileInfo& deck : QDir(decks).entryInfoList(QDir::Files, QDir::Name)) {
        if (!deck.suffix().startsWith(QLatin1String("ppt")) ||
            deck.suffix() == QLatin1String("ppt"))
            continue;
        const QString path = deck.filePath();
        const QString ourCopy = dir.filePath(QStringLiteral("ours.zip"));
        const QString libzipCopy = dir.filePath(QStringLiteral("libzip.zip"));
        bool oursWrote = false;
        bool libzipWrote = false;
        const double a =
            millisecondsFor([&](const QString& from) { return oursRewrite(from, ourCopy); }, path,
                            rounds, oursWrote);
        const double b =
            millisecondsFor([&](const QString& from) { return zipRewrite(from, libzipCopy); }, path,
                            rounds, libzipWrote);
        std::printf("%-26s %10.3f %10.3f %7.2fx%s\n", qPrintable(deck.fileName()), a, b, a / b,
                    oursWrote && libzipWrote && rewriteReadsBack(ourCopy) &&
                            rewriteReadsBack(libzipCopy)
                        ? ""
                        : "  (a copy is not whole)");
        oursWriting += a;
        libzipWriting += b;
    }
    std::printf("all packages rewritten: ours %.2f ms, libzip %.2f ms: %.2fx\n\n", oursWriting,
                libzipWriting, oursWriting / libzipWriting);

    std::printf("%-26s %-22s %-22s\n", "crafted file", "ours", "library");
    for (const test::CraftedFile& crafted : test::craftedFiles()) {
        const QString path = dir.filePath(crafted.name);
        test::writeFile(path, crafted.bytes);
        const bool compound = crafted.name.endsWith(QLatin1String(".ppt"));
        std::printf("%-26s %-22s %-22s\n", qPrintable(crafted.name),
                    qPrintable(inChild(compound ? oursCompound : oursPackage, path)),
                    qPrintable(inChild(compound ? gsfCompound : zipPackage, path)));
    }
    return 0;
}
