#include "ResultLinks.h"

#include "XmlParts.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace tallowmere {

namespace {

QByteArray escapedAttribute(const QString& value)
{
    return value.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&apos;")).toUtf8();
}

} // namespace

QHash<QString, QString> relativeLinksFrom(const QString& source, const QStringList& written)
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(source).absolutePath() + QLatin1Char('/'));
    QHash<QString, QString> links;
    for (const QString& link : written) {
        // Written with the deck's own separators (Windows writes "..\a.pptx" as well).
        const QString forward = QString(link).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QUrl reached = folder.resolved(QUrl(forward));
        if (reached.isLocalFile())
            links.insert(QDir::cleanPath(reached.toLocalFile()), QStringLiteral("../") + forward);
    }
    return links;
}

QByteArray relinked(const QByteArray& xml, const QHash<QString, QString>& links, ReadBudget& budget)
{
    QByteArray out;
    qsizetype copied = 0;
    forEachStartElement(xml, budget, [&](const XmlElement& element) {
        const std::optional<QByteArrayView> written = element.writtenAttribute("xlink:href");
        if (!written)
            return;
        const QUrl url(xmlUnescaped(*written));
        if (!url.isLocalFile())
            return;
        const auto link = links.constFind(QDir::cleanPath(url.toLocalFile()));
        if (link == links.cend())
            return;
        const qsizetype at = written->data() - xml.constData();
        out += QByteArrayView(xml).sliced(copied, at - copied);
        out += escapedAttribute(*link);
        copied = at + written->size();
    });
    if (copied == 0)
        return xml;
    out += QByteArrayView(xml).sliced(copied);
    return out;
}

} // namespace tallowmere
