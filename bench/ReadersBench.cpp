// Our own readers of compound files and zip packages beside the well-kept libraries that read
// them too (libgsf, libzip), in the same run: the time to read what the program needs of each
// deck (a compound file's directory and its "PowerPoint Document" stream; a package's directory
// and every member checked), and what each makes of the crafted files (each library's look runs
// in a child process of its own, ended after ten seconds).
#include "CompoundFile.h"
#include "CraftedFiles.h"
#include "FileBytes.h"
#include "PackageFiles.h"
#include "PresentationPackage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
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

// Ours: every member where the directory says, each checked against its checksum (member names
// of a package, then each unpacked, as the complete-package check and the looks do).
bool oursPackage(const QString& path)
{
    ReadBudget budget;
    return withRegularFile(path, [&](int descriptor, qint64 size) {
        QList<QByteArray> names;
        const auto members = packageMembers(
            descriptor, size, [](const QByteArray&) { return true; }, budget, &names);
        return !names.isEmpty() && members.size() == names.size();
    });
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

    QTemporaryDir dir;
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
