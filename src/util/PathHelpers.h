#pragma once

#include <QString>

namespace tallowmere {

// Windows paths use '\' and may start with a "\\server" share prefix; POSIX paths use '/'
// and a leading run of separators means the root only.
enum class PathStyle { Windows, Posix };

constexpr PathStyle nativePathStyle()
{
#ifdef Q_OS_WIN
    return PathStyle::Windows;
#else
    return PathStyle::Posix;
#endif
}

QChar separator(PathStyle style = nativePathStyle());

// The text after the last separator (the whole path when there is none).
QString GetFileName(const QString& path, PathStyle style = nativePathStyle());
// The text up to and including the last separator; empty when there is none.
QString GetFolderPath(const QString& path, PathStyle style = nativePathStyle());
// A bare file name without its last extension; ".hidden" and "x" stay as they are.
QString StripExtension(const QString& name);
// Collapses doubled separators in one left-to-right pass; see the source for the prefix rule.
QString CleanPath(const QString& path, PathStyle style = nativePathStyle());

// How the private folders in which results are written begin (".tallowmere-HOST-PID-XXXXXX"):
// folder searches leave them out.
inline constexpr const char* PrivateFolderPrefix = ".tallowmere-";
// True for the name of an OpenDocument presentation (.odp, .otp, .fodp): a result, never a
// source.
bool IsOpenDocumentPresentationName(const QString& name);
// True for the names of Office Open XML presentations (.pptx, .pptm, .potx, .potm, .ppsx,
// .ppsm), which are zip packages; the older kinds are compound files.
bool IsOfficeOpenXmlPresentationName(const QString& name);

// True when the path's last-modification time can be read.
bool FileExists(const QString& path);
// True when the path names a folder.
bool FolderExists(const QString& path);
// The deepest folder that holds every one of the absolute folders given ("/" at the least).
QString commonFolder(const QStringList& folders);

} // namespace tallowmere
