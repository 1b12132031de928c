#include "RunTrail.h"

#include "Failure.h"
#include "MigrationPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace tallowmere {

namespace {

// A name whose text, page and picture folder are all free.
QString freeStem(const QString& folder, const QDateTime& ended)
{
    const QString dated =
        QStringLiteral("Tallowmere run ") + ended.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString stem = dir.filePath(n == 1 ? dated : dated + QStringLiteral(" (%1)").arg(n));
        const QString page = stem + QStringLiteral(".html");
        bool taken = false;
        for (const QString& path : {stem + QStringLiteral(".txt"), page, pictureFolderOf(page)})
            taken = taken || QFileInfo::exists(path) || QFileInfo(path).isSymLink();
        if (!taken)
            return stem;
    }
}

} // namespace

RunTrail::~RunTrail()
{
    wait();
}

void RunTrail::wait()
{
    if (m_pageWriter.joinable())
        m_pageWriter.join();
}

RunTrail::Files RunTrail::keep(const QString& folder, const QDateTime& ended, const QString& text,
                               const QList<QJsonObject>& lines)
{
    wait();
    QDir().mkpath(folder); // the documents folder, with results beside their sources
    const QString stem = freeStem(folder, ended);
    Files files{stem + QStringLiteral(".txt"), stem + QStringLiteral(".html")};
    // Only a file made now: one that came under the name meanwhile is left as it is.
    QFile out(files.text);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        out.write(text.toUtf8()) != text.toUtf8().size() || !out.flush())
        throw Failure(files.text + QStringLiteral(": ") + out.errorString());
    out.close();
    writePage(files.page, lines);
    return files;
}

void RunTrail::writePage(const QString& page, const QList<QJsonObject>& lines)
{
    wait();
    m_pageWriter = std::thread([this, page, lines] {
        try {
            writeMigrationPage(reportLinesOf(lines), page);
        } catch (const Failure& failure) {
            QMetaObject::invokeMethod(
                this, [this, page, why = failure.description()] { emit pageFailed(page, why); },
                Qt::QueuedConnection);
        }
    });
}

} // namespace tallowmere
