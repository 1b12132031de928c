// The migration page drawn from a report's lines (--from-report): whatever the lines hold, the
// page is written, every element in it is one of the page's own (a report's text never becomes
// markup), and the data its script draws from is data.
#include "Failure.h"
#include "MigrationPage.h"
#include "PageMarkup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

using namespace tallowmere;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("run.jsonl"));
    const QString page = dir.filePath(QStringLiteral("page.html"));
    QFile lines(report);
    if (!lines.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        lines.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size))
        std::abort(); // the machine, not the page
    lines.close();
    try {
        writeMigrationPageOfReports({report}, page);
    } catch (const Failure&) {
        return 0;
    }
    QFile written(page);
    if (!written.open(QIODevice::ReadOnly) ||
        !test::onlyOwnElements(QString::fromUtf8(written.readAll())))
        std::abort(); // a report's text became markup
    // What the page's script draws from is data: no text of a report's ends it.
    const QString folder = pageFilesFolderOf(page);
    if (!test::pageParts(folder, QStringLiteral("rows")) ||
        !test::pageParts(folder, QStringLiteral("names")) ||
        !test::pageData(folder, QStringLiteral("folders.js")))
        std::abort();
    return 0;
}
