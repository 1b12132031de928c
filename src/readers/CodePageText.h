#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tallowmere {

// Text written in a Windows code page (as Office writes names without Unicode), through iconv;
// read as Latin-1 when the code page is not known or the bytes do not fit it.
QString textInCodePage(const QByteArray& bytes, std::optional<int> codePage);

// The text of UTF-16LE bytes up to its first end mark.
QString textFromUtf16(const QByteArray& bytes);

// Single-byte characters up to their first end mark.
QByteArray untilEndMark(const QByteArray& bytes);

} // namespace tallowmere
