#include "ResultLinks.h"

#include "PackageRewrite.h"
#include "PresentationPackage.h"
#include "XmlParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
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

namespace {

// Files of our own taken in are small (sounds the office keeps in its gallery).
constexpr qint64 LargestTakenIn = qint64(64) << 20;
constexpr const char* ManifestPart = "META-INF/manifest.xml";

} // namespace

bool rewriteResultLinks(StagedOutput& staged, QHash<QString, QString> links,
                        const QStringList& filesTakenIn, ReadBudget budget)
{
    return staged.rewrite([&](int descriptor, qint64 size, int copy) {
        QList<QByteArray> names;
        const QMap<QByteArray, QByteArray> parts = packageMembers(
            descriptor, size,
            [](const QByteArray& name) {
                return name == "content.xml" || name == "styles.xml" || name == ManifestPart;
            },
            budget, &names);
        QMap<QByteArray, QByteArray> added;
        QByteArray manifestEntries;
        QStringList files;
        for (const QString& path : filesTakenIn)
            files.append(QDir::cleanPath(path));
        files.removeDuplicates(); // a sound plays at many moments: one copy
        for (const QString& path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly) || file.size() > LargestTakenIn)
                return false;
            const QString fileName = QFileInfo(path).fileName();
            QByteArray member = "Media/" + fileName.toUtf8();
            for (int n = 2; names.contains(member) || added.contains(member); ++n)
                member = "Media/" + QByteArray::number(n) + '-' + fileName.toUtf8();
            added.insert(member, file.readAll());
            links.insert(path, QString::fromUtf8(member));
            manifestEntries += "<manifest:file-entry manifest:full-path=\"" +
                               escapedAttribute(QString::fromUtf8(member)) +
                               "\" manifest:media-type=\"" +
                               QMimeDatabase().mimeTypeForFile(path).name().toUtf8() + "\"/>";
        }
        QMap<QByteArray, QByteArray> changed;
        for (auto part = parts.cbegin(); part != parts.cend(); ++part) {
            QByteArray rewritten =
                part.key() == ManifestPart ? part.value() : relinked(part.value(), links, budget);
            if (part.key() == ManifestPart && !manifestEntries.isEmpty())
                rewritten.replace("</manifest:manifest>", manifestEntries + "</manifest:manifest>");
            if (rewritten != part.value())
                changed.insert(part.key(), rewritten);
        }
        return (!changed.isEmpty() || !added.isEmpty()) &&
               copyPackageReplacing(descriptor, size, changed, added, copy, budget);
    });
}

} // namespace tallowmere
