#include "OfficeProfile.h"

#include "LookupCache.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace tallowmere {

QString officeProfilesRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Tallowmere");
}

bool isOfficeGalleryFile(const QString& path, const QString& profilesRoot)
{
    // root/office-profile-N/user/gallery/NAME (a file in the gallery or in a folder of its).
    const QString clean = QDir::cleanPath(path);
    const QString root = QDir::cleanPath(profilesRoot) + QLatin1Char('/');
    if (!clean.startsWith(root))
        return false;
    const QStringList parts = clean.mid(root.size()).split(QLatin1Char('/'));
    return parts.size() >= 4 && parts[0].startsWith(QLatin1String("office-profile-")) &&
           parts[1] == QLatin1String("user") && parts[2] == QLatin1String("gallery");
}

QStringList officeGalleryFolders(const QString& profilesRoot)
{
    QStringList folders;
    for (const QString& profile :
         QDir(profilesRoot).entryList({QStringLiteral("office-profile-*")}, QDir::Dirs))
        folders.append(profilesRoot + QLatin1Char('/') + profile + QStringLiteral("/user/gallery"));
    return folders;
}

namespace {

struct ProfileSetting
{
    const char* path;
    const char* name;
    QString value;
};

QString settingItem(const ProfileSetting& setting)
{
    return QStringLiteral("<item oor:path=\"%1\"><prop oor:name=\"%2\" oor:op=\"fuse\"><value>%3"
                          "</value></prop></item>")
        .arg(QString::fromLatin1(setting.path), QString::fromLatin1(setting.name),
             setting.value.toHtmlEscaped());
}

} // namespace

QString installedOfficeVersion(const QString& installFolder)
{
    // Read once per installation: the file is two megabytes and every office start asks.
    static LookupCache<QString> versions;
    return versions.get(installFolder, [&] {
        QFile main(QDir(installFolder).filePath(QStringLiteral("share/registry/main.xcd")));
        if (!main.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray text = main.readAll();
        const QByteArray property = "<prop oor:name=\"ooSetupVersion\">";
        const qsizetype at = text.indexOf(property);
        QString version;
        if (at >= 0) {
            static const QRegularExpression value(QStringLiteral(R"(^\s*<value>([^<]+)</value>)"));
            const QRegularExpressionMatch match =
                value.match(QString::fromUtf8(text.mid(at + property.size(), 200)));
            if (match.hasMatch())
                version = match.captured(1).trimmed();
        }
        return version;
    });
}

void prepareOfficeProfile(const QString& profileFolder, const QString& officeVersion)
{
    QList<ProfileSetting> settings = {
        // The documents are only read: no lock file beside a source (one left by a killed
        // office would stop the next office), and no look at the locks of others.
        {"/org.openoffice.Office.Common/Misc", "UseLocking", QStringLiteral("false")},
        // A stranger's deck reaches nothing outside itself: no linked picture, object or data
        // is fetched from the network or read from another file (the links stay links), and
        // no macro runs.
        {"/org.openoffice.Office.Common/Security/Scripting", "BlockUntrustedRefererLinks",
         QStringLiteral("true")},
        {"/org.openoffice.Office.Common/Security/Scripting", "MacroSecurityLevel",
         QStringLiteral("3")},
        {"/org.openoffice.Office.Common/Security/Scripting", "DisableMacrosExecution",
         QStringLiteral("true")},
        // Links to local files are stored as they are, not relative to where the office
        // stores: it stores into a private folder one level below the result's final place.
        {"/org.openoffice.Office.Common/Save/URL", "FileSystem", QStringLiteral("false")},
    };
    if (!officeVersion.isEmpty())
        settings.append({"/org.openoffice.Setup/Product", "ooSetupLastVersion", officeVersion});

    const QString user = QDir(profileFolder).filePath(QStringLiteral("user"));
    QDir().mkpath(user);
    const QString path = QDir(user).filePath(QStringLiteral("registrymodifications.xcu"));
    QFile existing(path);
    QStringList lines;
    if (existing.open(QIODevice::ReadOnly))
        lines = QString::fromUtf8(existing.readAll()).split(QLatin1Char('\n'));
    existing.close();

    QStringList wanted;
    for (const ProfileSetting& setting : settings)
        wanted.append(settingItem(setting));
    const bool upToDate = std::all_of(wanted.cbegin(), wanted.cend(),
                                      [&](const QString& item) { return lines.contains(item); });
    if (upToDate)
        return;

    // The office writes one item a line; ours replace any earlier value of the same settings.
    QStringList kept;
    for (const QString& line : lines) {
        const bool ours = std::any_of(settings.cbegin(), settings.cend(), [&](const auto& s) {
            return line.contains(
                       QStringLiteral("oor:name=\"%1\"").arg(QString::fromLatin1(s.name))) &&
                   line.contains(
                       QStringLiteral("oor:path=\"%1\"").arg(QString::fromLatin1(s.path)));
        });
        if (!ours && !line.contains(QLatin1String("</oor:items>")) && !line.trimmed().isEmpty())
            kept.append(line);
    }
    if (kept.isEmpty() || !kept.first().startsWith(QLatin1String("<?xml")))
        kept = {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                QStringLiteral("<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                               "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">")};
    kept += wanted;
    kept.append(QStringLiteral("</oor:items>"));
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write((kept.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        file.commit();
    }
}

} // namespace tallowmere
