/*
 * Spools a page's rows to a temporary file as they arrive, then writes them in sorted order as
 * JavaScript data files. Adding a row serializes it and its name into the spool and keeps just a
 * small entry in memory, holding the offset, the lengths and the sort keys. The final write
 * flushes the spool, sorts indexes into those entries, emits the index, and then reads each row
 * back by offset into its numbered part. All rows must be added before that write. Failed file
 * operations surface as Failure exceptions.
 */
#include "PageRows.h"

#include "Failure.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <unistd.h>

namespace tallowmere {

namespace {

// A text as a JSON string, quoted and escaped.
QByteArray jsonString(const QString& text)
{
    // QJsonDocument holds an array or object here, not a bare string, so the text is wrapped in an
    // array and the two brackets are cut off: ["a"] becomes "a".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// A file of the page's folder written a piece at a time.
class PartFile
{
public:
    explicit PartFile(const QString& path) : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail();
    }
    PartFile& operator<<(const QByteArray& bytes)
    {
        if (m_file.write(bytes) != bytes.size())
            fail();
        return *this;
    }
    void close()
    {
        // QFile buffers its writes, so a full disk may show only here. Destroying the file without
        // this call would close it with no exception to report the loss.
        if (!m_file.flush())
            fail();
        m_file.close();
    }

private:
    [[noreturn]] void fail()
    {
        throw Failure(QStringLiteral("the page's data cannot be written: ") + m_file.fileName() +
                      QStringLiteral(" (") + m_file.errorString() + QLatin1Char(')'));
    }
    QFile m_file;
};

} // namespace

void writePageFile(const QString& path, const QByteArray& bytes)
{
    PartFile file(path);
    file << bytes;
    file.close();
}

// The rows kept on disk: written through a buffer of their own, read back a row at a time from
// where it lies. Its descriptor is opened, read and closed by the program's own calls alone, so
// that a thread checker sees its whole life.
class PageRows::KeptRows
{
public:
    explicit KeptRows(const QString& folder)
    {
        // O_EXCL refuses an existing name, so a file already there is never overwritten. Only that
        // collision earns another random name, up to 100 tries; other errors end the loop at once.
        for (int attempt = 0; m_descriptor < 0 && attempt < 100; ++attempt) {
            m_path = QDir(folder).filePath(
                QStringLiteral(".rows-%1").arg(QRandomGenerator::global()->generate64(), 0, 36));
            m_descriptor = ::open(QFile::encodeName(m_path).constData(),
                                  O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (m_descriptor < 0 && errno != EEXIST)
                break;
        }
        if (m_descriptor < 0)
            throw Failure(QStringLiteral("the page's rows cannot be kept: ") + folder +
                          QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(errno)) +
                          QLatin1Char(')'));
    }
    ~KeptRows()
    {
        ::close(m_descriptor);
        ::unlink(QFile::encodeName(m_path).constData());
    }
    KeptRows(const KeptRows&) = delete;
    KeptRows& operator=(const KeptRows&) = delete;

    // Where the next bytes go.
    qint64 end() const { return m_written + m_buffer.size(); }
    void append(const QByteArray& bytes)
    {
        m_buffer += bytes;
        // Rows gather in memory until the buffer reaches 1 MiB, which spares a system call for
        // each row.
        if (m_buffer.size() >= (1 << 20))
            flush();
    }
    void flush()
    {
        // A write may take only part of the buffer or be interrupted by a signal, so the loop
        // resumes after the bytes already accepted.
        for (qsizetype done = 0; done < m_buffer.size();) {
            const ssize_t wrote = ::write(m_descriptor, m_buffer.constData() + done,
                                          std::size_t(m_buffer.size() - done));
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                fail(QStringLiteral("cannot be kept"));
            done += wrote;
        }
        m_written += m_buffer.size();
        m_buffer.clear();
    }
    // The caller sizes the array to the exact length wanted, and it is filled completely or
    // Failure is thrown. Bytes still in the buffer are not on disk, so flush must come first.
    void read(qint64 offset, QByteArray& bytes)
    {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t got = ::pread(m_descriptor, bytes.data() + done,
                                        std::size_t(bytes.size() - done), offset + done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                fail(QStringLiteral("cannot be read back"));
            done += got;
        }
    }

private:
    [[noreturn]] void fail(const QString& what) const
    {
        throw Failure(QStringLiteral("the page's rows ") + what + QStringLiteral(": ") + m_path +
                      QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(errno)) +
                      QLatin1Char(')'));
    }

    QString m_path;
    int m_descriptor = -1;
    QByteArray m_buffer;
    qint64 m_written = 0;
};

PageRows::PageRows(const QString& folder)
    : m_folder(folder), m_spill(std::make_unique<KeptRows>(folder))
{}

// Defined here because the unique_ptr needs the complete KeptRows type to delete it, and the
// header only declares that class.
PageRows::~PageRows() = default;

void PageRows::add(const QJsonObject& row, const QString& name, int rank, quint32 kinds,
                   int warnings, int folderKey)
{
    const QByteArray bytes = QJsonDocument(row).toJson(QJsonDocument::Compact);
    const QByteArray quoted = jsonString(name);
    // The offset must be taken before the appends. Row and name lie back to back, so one read
    // fetches both: a 120-byte row at offset 1000 with a 12-byte name puts the name at 1120 and
    // the next row at 1132.
    const qint64 offset = m_spill->end();
    m_spill->append(bytes);
    m_spill->append(quoted);
    m_entries.push_back({offset, quint32(bytes.size()), quint32(quoted.size()), kinds, folderKey,
                         quint16(std::min(warnings, 0xFFFF)), quint8(rank)});
}

void PageRows::write(const QList<int>& places)
{
    m_spill->flush();
    // The page's order: by outcome, then by folder (so that the decks of a folder come
    // together), then as they came.
    std::vector<quint32> order(m_entries.size());
    std::iota(order.begin(), order.end(), 0U);
    // A key outside the list gives -1, which sorts before the real places within its rank and is
    // written to the index as -1.
    const auto placeOf = [&](const Entry& entry) { return places.value(entry.folderKey, -1); };
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        const Entry& x = m_entries[a];
        const Entry& y = m_entries[b];
        return x.rank != y.rank ? x.rank < y.rank : placeOf(x) < placeOf(y);
    });

    const QDir folder(m_folder);
    PartFile index(folder.filePath(QStringLiteral("index.js")));
    QByteArray piece = "tallowmere.index={\"ranks\":\"";
    // Ranks are packed as one character a row, so a rank must stay within 0 to 9 to be a digit.
    for (const quint32 at : order)
        piece += char('0' + m_entries[at].rank);
    index << piece << "\"";
    const auto numbers = [&](const char* key, auto value) {
        index << ",\n\"" << key << "\":[";
        QByteArray line;
        for (std::size_t at = 0; at < order.size(); ++at) {
            if (at > 0)
                line += ',';
            line += QByteArray::number(value(m_entries[order[at]]));
            // Long columns go out in pieces of about 64 KiB, so that the text of a large page is
            // not held in memory whole.
            if (line.size() > 65536) {
                index << line;
                line.clear();
            }
        }
        index << line << "]";
    };
    numbers("kinds", [](const Entry& entry) { return qint64(entry.kinds); });
    numbers("warnings", [](const Entry& entry) { return qint64(entry.warnings); });
    numbers("folders", [&](const Entry& entry) { return qint64(placeOf(entry)); });
    index << "};\n";
    index.close();

    // Each row and name read back from where it was kept, into its part of the rows and of the
    // names.
    std::unique_ptr<PartFile> rows;
    std::unique_ptr<PartFile> names;
    const auto begin = [&](std::unique_ptr<PartFile>& file, const char* kind, qint64 part) {
        file = std::make_unique<PartFile>(
            folder.filePath(QStringLiteral("%1-%2.js").arg(QLatin1String(kind)).arg(part)));
        *file << "tallowmere." << kind << "[" << QByteArray::number(part) << "]=[\n";
    };
    // Does nothing while no part is open, which covers the first row and a page without rows; such
    // a page gets an index with empty lists and no parts.
    const auto end = [](std::unique_ptr<PartFile>& file) {
        if (file) {
            *file << "];\n";
            file->close();
            file.reset();
        }
    };
    QByteArray bytes;
    for (std::size_t at = 0; at < order.size(); ++at) {
        const Entry& entry = m_entries[order[at]];
        // The same array is reused for each row. The raw views made from it below copy nothing and
        // are written out before the next resize.
        bytes.resize(qsizetype(entry.length) + entry.nameLength);
        m_spill->read(entry.offset, bytes);
        // With 500 rows to a part, row 499 ends rows-0 and row 500 closes it and opens rows-1.
        // Names follow the same scheme with their own, larger part size.
        if (at % RowsPerPart == 0) {
            end(rows);
            begin(rows, "rows", qint64(at / RowsPerPart));
        }
        if (at % NamesPerPart == 0) {
            end(names);
            begin(names, "names", qint64(at / NamesPerPart));
        }
        *rows << (at % RowsPerPart == 0 ? QByteArray() : QByteArrayLiteral(",\n"))
              << QByteArray::fromRawData(bytes.constData(), entry.length);
        *names << (at % NamesPerPart == 0 ? QByteArray() : QByteArrayLiteral(",\n"))
               << QByteArray::fromRawData(bytes.constData() + entry.length, entry.nameLength);
    }
    end(rows);
    end(names);
}

} // namespace tallowmere
