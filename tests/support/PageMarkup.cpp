/*
 * Reads a written migration page back for tests, using text search and regular expressions rather
 * than an HTML parser. The markup check looks at the script tags first, then at the opening tags
 * of the body, and stops at the first one that breaks a rule. The data readers cut the JSON value
 * out of the assignment in a data file, and the parts reader calls the single-file reader for
 * consecutive numbers and joins the arrays. Unexpected content is answered with false or nullopt,
 * not with an exception.
 */
#include "PageMarkup.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace tallowmere::test {

bool onlyOwnElements(const QString& page)
{
    // Names are compared with their case, so a tag written in capitals fails even where its
    // lower-case name is listed.
    static const QSet<QString> ours = {
        QStringLiteral("h1"),      QStringLiteral("p"),      QStringLiteral("dl"),
        QStringLiteral("dt"),      QStringLiteral("dd"),     QStringLiteral("br"),
        QStringLiteral("nav"),     QStringLiteral("a"),      QStringLiteral("table"),
        QStringLiteral("thead"),   QStringLiteral("tbody"),  QStringLiteral("tr"),
        QStringLiteral("th"),      QStringLiteral("td"),     QStringLiteral("button"),
        QStringLiteral("div"),     QStringLiteral("ul"),     QStringLiteral("li"),
        QStringLiteral("i"),       QStringLiteral("img"),    QStringLiteral("details"),
        QStringLiteral("summary"), QStringLiteral("figure"), QStringLiteral("figcaption"),
        QStringLiteral("h2"),      QStringLiteral("input"),  QStringLiteral("span"),
        QStringLiteral("noscript")};
    // The page's markup, then its scripts: its own, and its data files from its folder.
    const qsizetype body = page.indexOf(QStringLiteral("<body>")) + 6;
    // This is the first script tag of the whole page, so one in the head lies before the body and
    // fails the page.
    const qsizetype script = page.indexOf(QStringLiteral("<script"));
    // A missing tag gives -1: without a body tag the start comes out as 5, and without a script
    // the second test holds.
    if (body < 6 || script < body)
        return false;
    static const QRegularExpression scriptTag(QStringLiteral("<script[^>]*>"));
    for (auto it = scriptTag.globalMatch(page.mid(script)); it.hasNext();) {
        const QString found = it.next().captured(0);
        if (found != QLatin1String("<script>") &&
            !found.startsWith(QStringLiteral("<script src=\"page_files/")))
            return false;
    }
    // Stopping at the first script keeps comparisons and strings in the script source from being
    // taken for tags.
    const QString markup = page.mid(body, script - body);
    // A letter must follow the opening bracket, so closing tags do not match and are not looked
    // up.
    static const QRegularExpression tag(QStringLiteral("<([A-Za-z][A-Za-z0-9]*)([^<>]*)>"));
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
    static const QRegularExpression handler(QStringLiteral("\\son[a-z]*\\s*="),
                                            QRegularExpression::CaseInsensitiveOption);
    for (auto it = tag.globalMatch(markup); it.hasNext();) {
        const QRegularExpressionMatch found = it.next();
        const QString name = found.captured(1);
        const QString attributes = found.captured(2);
        // Quoted values are removed before the search, so a title that quotes "onerror=" passes
        // while the same words outside quotes fail.
        if (!ours.contains(name) || QString(attributes).remove(quoted).contains(handler))
            return false;
        // The order and spacing of the attributes count too: the text must begin exactly as the
        // page writes it.
        if (name == QLatin1String("img") &&
            !attributes.startsWith(QStringLiteral(" loading=\"lazy\" src=\"page_files/")))
            return false;
        // A line break is inside a dd element when the last opening dd before it comes after the
        // last closing one. With neither present both searches give -1, and the break is refused.
        const QStringView before = QStringView(markup).first(found.capturedStart());
        if (name == QLatin1String("br") && before.lastIndexOf(QStringLiteral("<dd>")) <=
                                               before.lastIndexOf(QStringLiteral("</dd>")))
            return false;
    }
    return true;
}

std::optional<QJsonValue> pageData(const QString& folder, const QString& file)
{
    QFile data(QDir(folder).filePath(file));
    if (!data.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = data.readAll();
    const qsizetype equals = bytes.indexOf('=');
    // The first equals sign ends the name. In "tallowmere.a=5;" with its newline, 16 bytes long,
    // it stands at 12, so the value has 16 - 12 - 3 = 1 byte: the sign and the two closing bytes
    // are taken off.
    if (equals < 0 || !bytes.startsWith("tallowmere.") || !bytes.endsWith(";\n"))
        return std::nullopt;
    // The value, wrapped so that a bare one reads as JSON too.
    const QJsonDocument document =
        QJsonDocument::fromJson('[' + bytes.mid(equals + 1, bytes.size() - equals - 3) + ']');
    // An empty value leaves an empty array and "1,2" makes two elements; neither is a single
    // value.
    if (!document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

std::optional<QJsonArray> pageParts(const QString& folder, const QString& kind)
{
    QJsonArray all;
    // Parts count from 0 and end at the first missing number. Without a part 0 the result is an
    // empty array, not nullopt.
    for (int part = 0;
         QFile::exists(QDir(folder).filePath(QStringLiteral("%1-%2.js").arg(kind).arg(part)));
         ++part) {
        const std::optional<QJsonValue> value =
            pageData(folder, QStringLiteral("%1-%2.js").arg(kind).arg(part));
        // One unreadable part rejects the whole, so a test does not compare against a shortened
        // list.
        if (!value || !value->isArray())
            return std::nullopt;
        for (const QJsonValue& item : value->toArray())
            all.append(item);
    }
    return all;
}

} // namespace tallowmere::test
