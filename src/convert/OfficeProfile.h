#pragma once

#include <QString>
#include <QStringList>

namespace tallowmere {

// The folder that holds the offices' private profiles (office-profile-N), in the user's cache.
QString officeProfilesRoot();

// True for a file of an office's own gallery (office-profile-N/user/gallery/…, where it keeps the
// sounds of transitions and animations, and those an old deck holds), seen from the root: the
// only files of the program's folders that a result may take in.
bool isOfficeGalleryFile(const QString& path, const QString& profilesRoot = officeProfilesRoot());
// The galleries of the offices' profiles there are now.
QStringList officeGalleryFolders(const QString& profilesRoot = officeProfilesRoot());

// The office's own version ("7.4"), read from its installation (the folder that holds
// program/ and share/); empty when it cannot be read.
QString installedOfficeVersion(const QString& installFolder);

// Prepares a private office profile so that every start is quick and quiet: the office's own
// version is recorded as the last one used (otherwise every headless start repeats the
// first-start work, graphics self-tests included), and documents are opened without lock
// files, since they are only read. Settings the office wrote itself are kept.
void prepareOfficeProfile(const QString& profileFolder, const QString& officeVersion);

} // namespace tallowmere
