// The migration page drawn from a report's lines (--from-report): whatever the lines hold, the
// page is written, and every element in it is one of the page's own (a report's text never
// becomes markup).
#include "Failure.h"
#include "MigrationPage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <cstdlib>

using namespace tallowmere;

namespace {

// Every element in the page's body is one the page writes of its own, with attributes of its
// own: no handler ("onerror="), a picture only from its folder of pictures, a line break only
// between the run's facts.
bool onlyOwnElements(const QString& page)
{
    static const QSet<QString> ours = {
        QStringLiteral("h1"),    QStringLiteral("p"),     QStringLiteral("dl"),
        QStringLiteral("dt"),    QStringLiteral("dd"),    QStringLiteral("br"),
        QStringLiteral("nav"),   QStringLiteral("a"),     QStringLiteral("table"),
        QStringLiteral("thead"), QStringLiteral("tbody"), QStringLiteral("tr"),
        QStringLiteral("th"),    QStringLiteral("td"),    QStringLiteral("button"),
        QStringLiteral("div"),   QStringLiteral("ul"),    QStringLiteral("li"),
        QStringLiteral("i"),     QStringLiteral("img")};
    const qsizetype body = page.indexOf(QStringLiteral("<body>")) + 6;
    const qsizetype script = page.lastIndexOf(QStringLiteral("<script>"));
    if (body < 6 || script < body || page.count(QStringLiteral("<script")) != 1)
        return false;
    const QString markup = page.mid(body, script - body);
    static const QRegularExpression tag(QStringLiteral("<([A-Za-z][A-Za-z0-9]*)([^<>]*)>"));
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
    static const QRegularExpression handler(QStringLiteral("\\son[a-z]*\\s*="),
                                            QRegularExpression::CaseInsensitiveOption);
    for (auto it = tag.globalMatch(markup); it.hasNext();) {
        const QRegularExpressionMatch found = it.next();
        const QString name = found.captured(1);
        const QString attributes = found.captured(2);
        if (!ours.contains(name) || QString(attributes).remove(quoted).contains(handler))
            return false;
        if (name == QLatin1String("img") &&
            !attributes.startsWith(QStringLiteral(" loading=\"lazy\" src=\"page_files/")))
            return false;
        const QStringView before = QStringView(markup).first(found.capturedStart());
        if (name == QLatin1String("br") && before.lastIndexOf(QStringLiteral("<dd>")) <=
                                               before.lastIndexOf(QStringLiteral("</dd>")))
            return false;
    }
    return true;
}

} // namespace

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
        writeMigrationPage(readReportLines({report}), page);
    } catch (const Failure&) {
        return 0;
    }
    QFile written(page);
    if (!written.open(QIODevice::ReadOnly) ||
        !onlyOwnElements(QString::fromUtf8(written.readAll())))
        std::abort(); // a report's text became markup
    return 0;
}
