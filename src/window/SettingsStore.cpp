/*
 * Keeps named text values in one INI file per application and turns some of them into truth values
 * and a memory limit. The calls that take a key table entry go through the general ones, which
 * open the file anew each time. A failed write throws, while a missing value reads as the caller's
 * default.
 */
#include "SettingsStore.h"

#include "EngineDefaults.h"
#include "Failure.h"
#include "LegacyReport.h"

#include <QSettings>
#include <QStandardPaths>

namespace tallowmere {

namespace {} // namespace

SettingsStore::SettingsStore(QString root) : m_root(std::move(root)) {}

QString SettingsStore::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString SettingsStore::filePath(const QString& appName) const
{
    return m_root + QLatin1Char('/') + appName + QLatin1Char('/') + appName +
           QStringLiteral(".ini");
}

QString SettingsStore::GetSetting(const QString& appName, const QString& section,
                                  const QString& key, const QString& defaultValue) const
{
    const QSettings settings(filePath(appName), QSettings::IniFormat);
    return settings.value(section + QLatin1Char('/') + key, defaultValue).toString();
}

void SettingsStore::SaveSetting(const QString& appName, const QString& section, const QString& key,
                                const QString& value)
{
    QSettings settings(filePath(appName), QSettings::IniFormat);
    settings.setValue(section + QLatin1Char('/') + key, value);
    // Writes the value out now instead of when the object goes, so that the status checked next
    // covers the write to the file.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw Failure(QStringLiteral("The setting \"") + key +
                          QStringLiteral("\" could not be saved to ") + filePath(appName) +
                          QLatin1Char('.'),
                      FailureCause::PermissionDenied);
}

// The fallback passed here replaces the key's own one when the setting is absent.
QString SettingsStore::get(const SettingKey& key, const QString& fallback) const
{
    return GetSetting(QString::fromLatin1(AppName), QString::fromLatin1(Section),
                      QString::fromLatin1(key.name), fallback);
}

void SettingsStore::save(const SettingKey& key, const QString& value)
{
    SaveSetting(QString::fromLatin1(AppName), QString::fromLatin1(Section),
                QString::fromLatin1(key.name), value);
}

bool truthFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Text that is neither word must be a number: "0" is false, "-1" and "0.5" are true, and empty
    // text throws.
    bool isNumber = false;
    const double number = trimmed.toDouble(&isNumber);
    if (!isNumber)
        throw Failure(QStringLiteral("Type mismatch"));
    return number != 0.0;
}

QString textFromTruth(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

long officeMemoryCeiling(const SettingsStore& settings)
{
    constexpr long Least = engine_defaults::LeastMemoryCeilingMiB;
    bool ok = false;
    long mebibytes = 0;
    try {
        mebibytes = settings.get(settings_key::OfficeMemory).toLong(&ok);
    } catch (const std::exception&) {
        ok = false; // an unreadable settings file keeps the default
    }
    // An absent setting reads as empty text, which is no number, so it ends at the default, as
    // does a number below the least. A value equal to the least is taken.
    return ok && mebibytes >= Least ? mebibytes : engine_defaults::MemoryCeilingMiB;
}

} // namespace tallowmere
