#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace tallowmere {

// A piece of the migration page's markup. Only the page's own tags and attribute names make
// markup: every text and every attribute value goes in escaped, so that nothing a report holds
// (a deck's name, a warning, a status) can become an element, an attribute or a script.
class Html
{
public:
    using Attributes = QList<std::pair<const char*, QString>>;

    Html() = default;

    // Text, escaped.
    static Html text(const QString& text);
    // An element of the page's own, with its attributes (their values escaped) and content;
    // "img", "br" and "input" take none and have no end tag.
    static Html element(const char* tag, const Attributes& attributes, const Html& content = {});
    static Html element(const char* tag, const Html& content = {});
    // An element holding only text.
    static Html element(const char* tag, const Attributes& attributes, const QString& text);
    static Html element(const char* tag, const QString& text);
    // Markup written in the program itself, never from a report: the page's styles and script.
    static Html ours(const char* markup);

    Html& operator+=(const Html& more);
    friend Html operator+(Html first, const Html& second)
    {
        first += second;
        return first;
    }
    bool isEmpty() const { return m_markup.isEmpty(); }
    const QString& markup() const { return m_markup; }

private:
    explicit Html(QString markup) : m_markup(std::move(markup)) {}

    QString m_markup;
};

} // namespace tallowmere
