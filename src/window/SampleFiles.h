#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tallowmere {

class FolderModel;

inline constexpr const char* SampleListKey = "marigold";
inline constexpr const char* SamplesFolderName = "Samples";
inline constexpr const char* OpenSamplesQuestion =
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?";

// The character-shift codec of the stored sample list. It works on the text's UTF-8 bytes
// (codes 1 to 255) and keeps one character per byte, so every path survives unchanged. Texts
// of 32,767 codes or more fail with an overflow. The yield runs once per code.
QByteArray encodeCodes(const QByteArray& codes, const QString& key,
                       const std::function<void()>& yield = {});
QByteArray decodeCodes(const QByteArray& codes, const QString& key,
                       const std::function<void()>& yield = {});
QString EncodeText(const QString& text, const QString& key,
                   const std::function<void()>& yield = {});
QString DecodeText(const QString& text, const QString& key,
                   const std::function<void()>& yield = {});

// The full paths of the files in the samples folder, joined by "|".
QString sampleListText(const QString& programFolder, FolderModel& model);

// True when some row holds exactly this path.
bool ListContainsPath(const QStringList& rows, const QString& path);

// The recorded samples that still exist and are not among the rows yet, each once.
QStringList recordedSamplesToAdd(const QString& plainList, const QStringList& rows);

} // namespace tallowmere
