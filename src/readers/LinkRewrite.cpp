/*
 * Edits XML parts as bytes: start elements are parsed only to find where to cut or insert, and the
 * rest of the text is kept exactly as written. Values put in are escaped first.
 */
#include "LinkRewrite.h"

#include "XmlParts.h"

#include <QDir>

namespace tallowmere {

namespace {

// Both kinds of quote are escaped because the value may land between either kind in the source.
QByteArray escapedAttribute(const QString& value)
{
    return value.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&apos;")).toUtf8();
}

} // namespace

QString linkKey(const QUrl& url)
{
    const QString path = QDir::cleanPath(url.toLocalFile());
    return url.hasFragment() ? path + QLatin1Char('#') + url.fragment(QUrl::FullyEncoded) : path;
}

QByteArray relinked(const QByteArray& xml, const QHash<QString, QString>& links, ReadBudget& budget)
{
    QByteArray out;
    // Offset in the source up to which output is done. A value of 10 bytes at 40 copies bytes 0 to
    // 39, appends the link and moves this to 50.
    qsizetype copied = 0;
    forEachStartElement(xml, budget, [&](const XmlElement& element) {
        const std::optional<QByteArrayView> written =
            element.writtenAttribute(isXlinkNamespace, "href", "xlink");
        if (!written)
            return;
        const QUrl url(xmlUnescaped(*written));
        if (!url.isLocalFile())
            return;
        const auto link = links.constFind(linkKey(url));
        if (link == links.cend())
            return;
        const qsizetype at = written->data() - xml.constData();
        out += QByteArrayView(xml).sliced(copied, at - copied);
        out += escapedAttribute(*link);
        copied = at + written->size();
    });
    // Still zero only if nothing was replaced, since a value never ends at the start of the part.
    if (copied == 0)
        return xml;
    out += QByteArrayView(xml).sliced(copied);
    return out;
}

std::optional<QByteArray> manifestWith(const QByteArray& manifest,
                                       const QList<ManifestEntry>& entries, ReadBudget& budget)
{
    // The root element's name as written, and the prefix of its namespace.
    QByteArray root;
    forEachStartElement(manifest, budget, [&](const XmlElement& element) {
        if (root.isEmpty())
            root = element.name().toByteArray();
    });
    // A root closed in its own start tag has no end tag to insert before, so it gives nothing.
    const qsizetype end = manifest.lastIndexOf("</" + root);
    if (root.isEmpty() || end < 0 || !root.endsWith("manifest"))
        return std::nullopt;
    // From "manifest:manifest" the colon is at 8 and the prefix is "manifest:"; a root without a
    // colon gives an empty prefix.
    const qsizetype colon = root.indexOf(':');
    const QByteArray prefix = colon < 0 ? QByteArray() : root.first(colon + 1);
    QByteArray added;
    for (const ManifestEntry& entry : entries)
        added += '<' + prefix + "file-entry " + prefix + "full-path=\"" +
                 escapedAttribute(entry.path) + "\" " + prefix + "media-type=\"" +
                 escapedAttribute(entry.mediaType) + "\"/>";
    QByteArray written = manifest;
    written.insert(end, added);
    return written;
}

} // namespace tallowmere
