#pragma once

#include <QString>

namespace tallowmere {

// Paths as the system takes them: '/' separates, and a leading run of separators is the root.
inline constexpr QChar separator()
{
    return QLatin1Char('/');
}

// The text after the last separator (the whole path when there is none).
QString fileNameOf(const QString& path);
// The text up to and including the last separator; empty when there is none.
QString folderOf(const QString& path);
// A bare file name without its last extension; ".hidden" and "x" stay as they are.
QString withoutExtension(const QString& name);
// Each pair of consecutive separators made one, taken left to right without overlap (three in
// a row become two); a leading run is the root, one separator.
QString collapseSeparators(const QString& path);

// How the private folders in which results are written begin (".tallowmere-HOST-PID-XXXXXX"):
// folder searches leave them out.
inline constexpr const char* PrivateFolderPrefix = ".tallowmere-";
// True for the name of an OpenDocument presentation (.odp, .otp, .fodp): a result, never a
// source.
bool isOpenDocumentPresentationName(const QString& name);
// True for the names of Office Open XML presentations (.pptx, .pptm, .potx, .potm, .ppsx,
// .ppsm), which are zip packages; the older kinds are compound files.
bool isOfficeOpenXmlPresentationName(const QString& name);

// True when the path's last-modification time can be read.
bool fileExists(const QString& path);
// True when the path names a folder.
bool folderExists(const QString& path);
// The deepest folder that holds every one of the absolute folders given ("/" at the least).
QString commonFolder(const QStringList& folders);

} // namespace tallowmere
