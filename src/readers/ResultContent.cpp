/*
 * Turns a stored presentation package into facts about it: links into given folders, warnings, a
 * receipt of its slides, a preview image and whether it is complete. readResultContent takes one
 * PackageDirectory through several visits. The first fetches the fixed parts; the references found
 * in content and styles, and the media types in the manifest, then decide which members the later
 * visits fetch. References carries what readReferences finds over to the warnings, and all the
 * work runs on the one ReadBudget passed in.
 */
#include "ResultContent.h"

#include "DeckSurvey.h"
#include "EmbeddedObject.h"
#include "PresentationPackage.h"
#include "ResultReceipt.h"
#include "XmlParts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QUrl>

namespace tallowmere {

namespace {

// Filled by one readReferences call for each part and then used as a whole, so an object that both
// parts name is listed once.
struct References
{
    QStringList ownLinks;
    QStringList linkedMedia;
    QStringList opaqueObjects; // member names, each once
    QSet<QString> seenObjects;
    // Of those, the ones master pages show (in styles.xml).
    QSet<QString> onMasters;
};

// A package member's name from a reference inside the package ("./Object 1", "Media/a.wav").
QString memberName(const QString& reference)
{
    return reference.startsWith(QLatin1String("./")) ? reference.mid(2) : reference;
}

} // namespace

bool isInsideFolders(const QString& path, const QStringList& folders)
{
    // Cleaning works on the text alone: "/a/b/../c" is tested as "/a/c", and links on the disk are
    // not followed.
    const QString clean = QDir::cleanPath(path);
    for (const QString& folder : folders) {
        const QString root = QDir::cleanPath(folder);
        // The added slash keeps a sibling out: "/a/bc" starts with "/a/b" but not with "/a/b/".
        if (clean == root || clean.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

namespace {

// Every xlink:href of the part, through the streaming reader: links into our own folders, media
// played from outside the package and objects inside it that the office keeps as they came.
void readReferences(const QByteArray& xml, bool onMasters, const QSet<QByteArray>& members,
                    const QStringList& ownFolders, ReadBudget& budget, References& found)
{
    forEachStartElement(xml, budget, [&](const XmlElement& element) {
        const QString href = element.attribute("xlink:href").value_or(QString());
        if (href.isEmpty())
            return;
        const QUrl url(href);
        // A link of our own is recorded as written and goes no further, so media inside these
        // folders is not reported a second time as linked media.
        if (url.isLocalFile() && isInsideFolders(url.toLocalFile(), ownFolders)) {
            found.ownLinks.append(href);
            return;
        }
        // A reference is inside the package only when it has no scheme and its member exists; a
        // fragment such as "#page1" names no member. Media whose member is absent is therefore
        // listed as linked, like media with a full address.
        const bool inPackage = url.isRelative() && !href.startsWith(QLatin1Char('#')) &&
                               members.contains(memberName(url.path()).toUtf8());
        if (element.name() == "draw:plugin" && !inPackage)
            found.linkedMedia.append(url.isLocalFile() ? url.toLocalFile() : href);
        else if (element.name() == "draw:object-ole" && inPackage &&
                 !found.seenObjects.contains(memberName(url.path()))) {
            found.seenObjects.insert(memberName(url.path()));
            found.opaqueObjects.append(memberName(url.path()));
            // Marked on the first sighting only. The caller reads content.xml before styles.xml,
            // so an object that a slide shows as well is not marked and counts on its own.
            if (onMasters)
                found.onMasters.insert(memberName(url.path()));
        }
    });
}

// Sorts the opaque objects into charts and other kinds and words one warning for each of the two
// groups. The members are fetched in a single visit, then handled in the order they were found,
// since the visit only fills a map.
void addObjectWarnings(PackageDirectory& package, const References& found,
                       std::optional<int> deckCodePage, ReadBudget& budget,
                       QList<MigrationWarning>& warnings)
{
    const QStringList& objects = found.opaqueObjects;
    if (objects.isEmpty())
        return;
    const QSet<QString> wanted(objects.cbegin(), objects.cend());
    QMap<QByteArray, QByteArray> contents;
    package.visit(
        [&](const QByteArray& name) { return wanted.contains(QString::fromUtf8(name)); },
        [&](const QByteArray& name, const QByteArray& content) { contents.insert(name, content); });
    QMap<QString, int> kinds;
    int charts = 0;
    // The office gives each master page that shows an object a copy of its own: those copies
    // are one object of the deck's.
    QSet<QByteArray> onMasters;
    for (const QString& object : objects) {
        const QByteArray bytes = contents.value(object.toUtf8());
        if (found.onMasters.contains(object)) {
            // Copies have different member names, so their bytes are compared by digest: three
            // masters showing equal bytes count as one object, while equal objects on slides are
            // still counted separately.
            const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
            if (onMasters.contains(digest))
                continue;
            onMasters.insert(digest);
        }
        const ObjectKind kind = embeddedObjectKind(bytes, deckCodePage, budget);
        if (kind.chart)
            ++charts;
        else
            ++kinds[kind.name];
    }
    if (charts > 0)
        warnings.append({QString::fromLatin1(warning_kind::Charts),
                         counted(charts,
                                 "1 chart made with Microsoft Graph is kept as a picture only: "
                                 "it looks as before but cannot be edited.",
                                 "%1 charts made with Microsoft Graph are kept as pictures only: "
                                 "they look as before but cannot be edited.")});
    if (kinds.isEmpty())
        return;
    QStringList listed;
    int total = 0;
    // The map is sorted by name, so the wording does not depend on the order in which objects were
    // found. One A and three B give "A, B ×3" and a total of 4.
    for (auto kind = kinds.cbegin(); kind != kinds.cend(); ++kind) {
        listed.append(kind.value() == 1
                          ? kind.key()
                          : kind.key() + QStringLiteral(" ×") + QString::number(kind.value()));
        total += kind.value();
    }
    warnings.append({QString::fromLatin1(warning_kind::EmbeddedObjects),
                     counted(total,
                             "1 embedded object cannot be edited here: it is kept as it came "
                             "and shown as a picture (",
                             "%1 embedded objects cannot be edited here: they are kept as they "
                             "came and shown as pictures (") +
                         listed.join(QStringLiteral(", ")) + QStringLiteral(").")});
}

// The text of each formula the manifest lists, by its member ("Object 1/").
QHash<QString, QString> formulaTexts(PackageDirectory& package,
                                     const QHash<QString, QString>& mediaTypes, ReadBudget& budget)
{
    QSet<QByteArray> wanted;
    // A formula is listed in the manifest as a folder: the entry "Object 1/" leads to the member
    // "Object 1/content.xml". Entries without the closing slash are passed over.
    for (auto type = mediaTypes.cbegin(); type != mediaTypes.cend(); ++type)
        if (isFormula(type.value()) && type.key().endsWith(QLatin1Char('/')))
            wanted.insert(type.key().toUtf8() + "content.xml");
    QHash<QString, QString> texts;
    if (wanted.isEmpty())
        return texts;
    package.visit([&](const QByteArray& name) { return wanted.contains(name); },
                  [&](const QByteArray& name, const QByteArray& formula) {
                      const QString text = formulaContentText(formula, budget);
                      keepLines(budget, {text});
                      // "content.xml" has 11 characters; cutting them off gives back "Object 1/",
                      // the key by which the receipt looks the text up.
                      texts.insert(QString::fromUtf8(name.chopped(11)), text);
                  });
    return texts;
}

} // namespace

ResultContent readResultContent(int descriptor, qint64 size, const QStringList& ownFolders,
                                std::optional<int> deckCodePage, ReadBudget& budget)
{
    ResultContent content;
    PackageDirectory package(descriptor, size, budget);
    QMap<QByteArray, QByteArray> parts;
    package.visit(
        [](const QByteArray& name) {
            return name == "content.xml" || name == "styles.xml" ||
                   name == "META-INF/manifest.xml" || name == "Thumbnails/thumbnail.png";
        },
        [&](const QByteArray& name, const QByteArray& part) {
            if (isThumbnailMember(name))
                takeThumbnailMember(content.preview, name, part);
            else
                parts.insert(name, part);
        });
    const QList<QByteArray> names = package.names();
    const QSet<QByteArray> members(names.cbegin(), names.cend());
    // Taken out of the map so that the loop below, which reads every part left in it, goes over
    // content and styles only.
    const QByteArray manifest = parts.take("META-INF/manifest.xml");
    References found;
    for (auto part = parts.cbegin(); part != parts.cend(); ++part)
        readReferences(part.value(), part.key() == "styles.xml", members, ownFolders, budget,
                       found);
    const QHash<QString, QString> mediaTypes = manifestMediaTypes(manifest, budget);
    // The formula texts are found through the media types, and the receipt needs both, so the
    // manifest has to be read first. A part the package lacks is passed on as empty bytes.
    content.receipt = resultReceipt(parts.value("content.xml"), parts.value("styles.xml"),
                                    mediaTypes, formulaTexts(package, mediaTypes, budget), budget);
    content.linksIntoOwnFolders = found.ownLinks;
    addObjectWarnings(package, found, deckCodePage, budget, content.warnings);
    if (!found.linkedMedia.isEmpty())
        content.warnings.append(
            {QString::fromLatin1(warning_kind::LinkedMedia),
             QStringLiteral("Media is linked from outside the deck and plays only where that "
                            "file is: ") +
                 found.linkedMedia.join(QStringLiteral(", ")) + QLatin1Char('.')});
    content.complete = package.complete();
    return content;
}

} // namespace tallowmere
