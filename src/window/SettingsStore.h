#pragma once

#include "SettingKeys.h"

#include <QString>

namespace tallowmere {

// The per-user store of named text values: <root>/<application>/<application>.ini, one INI
// group per section. Every read and write goes to the file at once, so running copies of the
// program see each other's last writes.
class SettingsStore
{
public:
    static constexpr const char* AppName = "Brantleaf";
    static constexpr const char* Section = "Tallowmere";

    // The root is the user's configuration folder unless a test names another.
    explicit SettingsStore(QString root = defaultRoot());
    static QString defaultRoot();

    QString GetSetting(const QString& appName, const QString& section, const QString& key,
                       const QString& defaultValue) const;
    // Throws Failure when the value cannot be stored.
    void SaveSetting(const QString& appName, const QString& section, const QString& key,
                     const QString& value);

    // The program's own application name and section, through the key table.
    QString get(const SettingKey& key) const { return get(key, QString::fromLatin1(key.fallback)); }
    QString get(const SettingKey& key, const QString& fallback) const;
    void save(const SettingKey& key, const QString& value);

    QString filePath(const QString& appName) const;

private:
    QString m_root;
};

// The memory an office may use, in MiB: the OfficeMemory setting when it is a whole number of
// at least the engine's least, else the engine's default.
long officeMemoryCeiling(const SettingsStore& settings);

// "True"/"False" in any letter case, or a number (true when not zero); else a type mismatch.
bool truthFromText(const QString& text);
QString textFromTruth(bool value);

} // namespace tallowmere
