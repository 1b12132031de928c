#pragma once

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace tallowmere {

// The signature every compound file (the container of PowerPoint 97 decks, Word and Excel
// documents of that time, and password-protected Office Open XML packages) starts with.
inline constexpr char CompoundFileSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// The names of the storages and streams a compound file's directory lists, read through its
// sector chains from the open file (only the header, the allocation table sectors that the
// directory's chain needs, and the directory itself). Nothing when the file is no compound file
// or its header or chains are damaged: cut, pointing outside the file, or looping.
std::optional<QStringList> compoundEntryNames(int descriptor, qint64 size);
// The content of the named stream, read through its chain; nothing when there is no such stream,
// it is larger than "most" bytes, or the file is damaged.
std::optional<QByteArray> compoundStream(int descriptor, qint64 size, const QString& name,
                                         qint64 most);

} // namespace tallowmere
