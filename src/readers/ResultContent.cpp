#include "ResultContent.h"

#include "CompoundFile.h"
#include "DeckSurvey.h"
#include "FileBytes.h"
#include "PresentationPackage.h"
#include "ResultReceipt.h"
#include "XmlParts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QUrl>
#include <iconv.h>
#include <sys/mman.h>

namespace tallowmere {

namespace {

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
    const QString clean = QDir::cleanPath(path);
    for (const QString& folder : folders) {
        const QString root = QDir::cleanPath(folder);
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
        if (url.isLocalFile() && isInsideFolders(url.toLocalFile(), ownFolders)) {
            found.ownLinks.append(href);
            return;
        }
        const bool inPackage = url.isRelative() && !href.startsWith(QLatin1Char('#')) &&
                               members.contains(memberName(url.path()).toUtf8());
        if (element.name() == "draw:plugin" && !inPackage)
            found.linkedMedia.append(url.isLocalFile() ? url.toLocalFile() : href);
        else if (element.name() == "draw:object-ole" && inPackage &&
                 !found.seenObjects.contains(memberName(url.path()))) {
            found.seenObjects.insert(memberName(url.path()));
            found.opaqueObjects.append(memberName(url.path()));
            if (onMasters)
                found.onMasters.insert(memberName(url.path()));
        }
    });
}

// The bytes as an open file, for the readers that work on one.
template <class Look> auto lookIntoBytes(const QByteArray& bytes, Look look)
{
    decltype(look(0, 0)) found{};
    const int descriptor = ::memfd_create("embedded-object", MFD_CLOEXEC);
    if (descriptor < 0)
        return found;
    if (::write(descriptor, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size())
        found = look(descriptor, bytes.size());
    ::close(descriptor);
    return found;
}

const QString UnknownKind = QStringLiteral("object from another program");

// The code page a compound file's summary says its names are written in: the first section of
// the property set, its property 1 (a 16-bit integer), or nothing.
std::optional<int> summaryCodePage(const QByteArray& summary)
{
    constexpr quint32 CodePage = 1;
    constexpr quint32 TypeShort = 2;
    const std::optional<qsizetype> at = propertyValueAt(summary, CodePage);
    if (!at || *at + 6 > summary.size() || longWord(summary, *at) != TypeShort)
        return std::nullopt;
    return int(word(summary, *at + 4));
}

// A name written in the code page (Windows code pages, as Office writes them), through iconv;
// as Latin-1 when the code page is not known or the bytes do not fit it.
QString fromCodePage(const QByteArray& bytes, std::optional<int> codePage)
{
    constexpr int Utf8CodePage = 65001;
    if (codePage == Utf8CodePage)
        return QString::fromUtf8(bytes);
    if (!codePage || *codePage == 1252 || *codePage <= 0)
        return QString::fromLatin1(bytes);
    const QByteArray name = "CP" + QByteArray::number(*codePage);
    iconv_t converter = iconv_open("UTF-8", name.constData());
    if (converter == iconv_t(-1))
        return QString::fromLatin1(bytes);
    QByteArray in = bytes;
    QByteArray out(bytes.size() * 4 + 4, '\0');
    char* inAt = in.data();
    char* outAt = out.data();
    size_t inLeft = size_t(in.size());
    size_t outLeft = size_t(out.size());
    const bool done = iconv(converter, &inAt, &inLeft, &outAt, &outLeft) != size_t(-1);
    iconv_close(converter);
    return done ? QString::fromUtf8(out.constData(), out.size() - qsizetype(outLeft))
                : QString::fromLatin1(bytes);
}

// The user's words for the kinds of object whose programs name them in their own.
QString userWords(const QString& name)
{
    if (name.contains(QLatin1String("Package"), Qt::CaseInsensitive))
        return QStringLiteral("packaged file");
    if (name.contains(QLatin1String("PBrush"), Qt::CaseInsensitive) ||
        name.contains(QLatin1String("Paintbrush"), Qt::CaseInsensitive) ||
        name.compare(QLatin1String("Bitmap Image"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Paint picture");
    if (name.contains(QLatin1String("CorelDRAW"), Qt::CaseInsensitive))
        return QStringLiteral("CorelDRAW drawing");
    return name;
}

// The user's name for the kind of an object the office keeps as it came, and whether it is a
// chart made with Microsoft Graph.
QString objectKind(const QByteArray& bytes, ReadBudget& budget, bool& chart)
{
    chart = false;
    if (bytes.startsWith("PK\x03\x04")) {
        const QList<QByteArray> names = lookIntoBytes(bytes, [&](int descriptor, qint64 size) {
            return packageMemberNames(descriptor, size, budget);
        });
        const auto has = [&](const char* prefix) {
            return std::any_of(names.begin(), names.end(),
                               [&](const QByteArray& name) { return name.startsWith(prefix); });
        };
        if (has("xl/"))
            return QStringLiteral("Excel workbook");
        if (has("word/"))
            return QStringLiteral("Word document");
        if (has("ppt/"))
            return QStringLiteral("PowerPoint presentation");
        return UnknownKind;
    }
    // A stream of the object's compound file (at most 64 KiB), or nothing.
    const auto stream = [&](const QString& name) {
        return lookIntoBytes(bytes, [&](int descriptor, qint64 size) {
            return compoundStream(descriptor, size, name, 64 * 1024, budget);
        });
    };
    // A compound file says what made it in its "\1CompObj" stream: a header of 28 bytes, then
    // the length of the type's name and the name.
    const std::optional<QByteArray> description = stream(QStringLiteral("\x01"
                                                                        "CompObj"));
    if (description && description->size() >= 32) {
        const qint64 length = longWord(*description, 28);
        if (length > 1 && 32 + length <= description->size()) {
            const std::optional<QByteArray> summary = stream(QStringLiteral("\x05"
                                                                            "SummaryInformation"));
            const QString name = fromCodePage(description->mid(32, length - 1),
                                              summary ? summaryCodePage(*summary) : std::nullopt)
                                     .trimmed();
            // Told by the program's identifier, whatever the language of its name.
            chart = description->contains("MSGraph.Chart") ||
                    name.contains(QLatin1String("Microsoft Graph"));
            if (!name.isEmpty())
                return userWords(name);
        }
    }
    return UnknownKind;
}

void addObjectWarnings(int descriptor, qint64 size, const References& found, ReadBudget& budget,
                       QList<MigrationWarning>& warnings)
{
    const QStringList& objects = found.opaqueObjects;
    if (objects.isEmpty())
        return;
    const QSet<QString> wanted(objects.cbegin(), objects.cend());
    const QMap<QByteArray, QByteArray> contents = packageMembers(
        descriptor, size,
        [&](const QByteArray& name) { return wanted.contains(QString::fromUtf8(name)); }, budget);
    QMap<QString, int> kinds;
    int charts = 0;
    // The office gives each master page that shows an object a copy of its own: those copies
    // are one object of the deck's.
    QSet<QByteArray> onMasters;
    for (const QString& object : objects) {
        const QByteArray bytes = contents.value(object.toUtf8());
        if (found.onMasters.contains(object)) {
            const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
            if (onMasters.contains(digest))
                continue;
            onMasters.insert(digest);
        }
        bool chart = false;
        const QString kind = objectKind(bytes, budget, chart);
        if (chart)
            ++charts;
        else
            ++kinds[kind];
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

} // namespace

ResultContent readResultContent(int descriptor, qint64 size, const QStringList& ownFolders,
                                ReadBudget& budget)
{
    ResultContent content;
    QList<QByteArray> names;
    QMap<QByteArray, QByteArray> parts = packageMembers(
        descriptor, size,
        [](const QByteArray& name) {
            return name == "content.xml" || name == "styles.xml" || name == "META-INF/manifest.xml";
        },
        budget, &names);
    const QSet<QByteArray> members(names.cbegin(), names.cend());
    const QByteArray manifest = parts.take("META-INF/manifest.xml");
    References found;
    for (auto part = parts.cbegin(); part != parts.cend(); ++part)
        readReferences(part.value(), part.key() == "styles.xml", members, ownFolders, budget,
                       found);
    content.receipt =
        resultReceipt(parts.value("content.xml"), manifestMediaTypes(manifest, budget), budget);
    content.linksIntoOwnFolders = found.ownLinks;
    addObjectWarnings(descriptor, size, found, budget, content.warnings);
    if (!found.linkedMedia.isEmpty())
        content.warnings.append(
            {QString::fromLatin1(warning_kind::LinkedMedia),
             QStringLiteral("Media is linked from outside the deck and plays only where that "
                            "file is: ") +
                 found.linkedMedia.join(QStringLiteral(", ")) + QLatin1Char('.')});
    return content;
}

} // namespace tallowmere
