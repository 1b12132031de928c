/*
 * Builds markup as text, escaping every value and text on the way in; the shorter element
 * overloads all end in the one that takes attributes and Html content.
 */
#include "Html.h"

#include <cstring>

namespace tallowmere {

Html Html::text(const QString& text)
{
    return Html(text.toHtmlEscaped());
}

Html Html::element(const char* tag, const Attributes& attributes, const Html& content)
{
    // Tag and attribute names go in unescaped, so they must be the program's own words; only the
    // values are escaped.
    QString markup = QLatin1Char('<') + QLatin1String(tag);
    for (const auto& [name, value] : attributes)
        markup += QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") +
                  value.toHtmlEscaped() + QLatin1Char('"');
    markup += QLatin1Char('>');
    // These elements return before the content is used, so content passed with them is dropped.
    if (std::strcmp(tag, "img") == 0 || std::strcmp(tag, "br") == 0 ||
        std::strcmp(tag, "input") == 0)
        return Html(markup);
    return Html(markup + content.m_markup + QStringLiteral("</") + QLatin1String(tag) +
                QLatin1Char('>'));
}

Html Html::element(const char* tag, const Html& content)
{
    return element(tag, Attributes{}, content);
}

Html Html::element(const char* tag, const Attributes& attributes, const QString& text)
{
    return element(tag, attributes, Html::text(text));
}

Html Html::element(const char* tag, const QString& text)
{
    return element(tag, Attributes{}, Html::text(text));
}

Html Html::ours(const char* markup)
{
    // Nothing is escaped here: report text must go through text() instead.
    return Html(QString::fromUtf8(markup));
}

Html& Html::operator+=(const Html& more)
{
    m_markup += more.m_markup;
    return *this;
}

} // namespace tallowmere
