#pragma once

#include <QByteArray>
#include <QString>

namespace tallowmere {

// An XML attribute's value as text: UTF-8, its named escapes undone.
inline QString xmlUnescaped(const QByteArray& value)
{
    QString text = QString::fromUtf8(value);
    if (!text.contains(QLatin1Char('&')))
        return text;
    return text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

} // namespace tallowmere
