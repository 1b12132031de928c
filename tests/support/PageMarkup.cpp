#include "PageMarkup.h"

#include <QRegularExpression>
#include <QSet>

namespace tallowmere::test {

bool onlyOwnElements(const QString& page)
{
    static const QSet<QString> ours = {
        QStringLiteral("h1"),      QStringLiteral("p"),      QStringLiteral("dl"),
        QStringLiteral("dt"),      QStringLiteral("dd"),     QStringLiteral("br"),
        QStringLiteral("nav"),     QStringLiteral("a"),      QStringLiteral("table"),
        QStringLiteral("thead"),   QStringLiteral("tbody"),  QStringLiteral("tr"),
        QStringLiteral("th"),      QStringLiteral("td"),     QStringLiteral("button"),
        QStringLiteral("div"),     QStringLiteral("ul"),     QStringLiteral("li"),
        QStringLiteral("i"),       QStringLiteral("img"),    QStringLiteral("details"),
        QStringLiteral("summary"), QStringLiteral("figure"), QStringLiteral("figcaption")};
    const qsizetype body = page.indexOf(QStringLiteral("<body>")) + 6;
    const qsizetype script = page.lastIndexOf(QStringLiteral("<script>"));
    if (body < 6 || script < body || page.count(QStringLiteral("<script")) != 1)
        return false;
    const QString markup = page.mid(body, script - body);
    static const QRegularExpression tag(QStringLiteral("<([A-Za-z][A-Za-z0-9]*)([^<>]*)>"));
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
    static const QRegularExpression handler(QStringLiteral("\\son[a-z]*\\s*="),
                                            QRegularExpression::CaseInsensitiveOption);
    for (auto it = tag.globalMatch(markup); it.hasNext();) {
        const QRegularExpressionMatch found = it.next();
        const QString name = found.captured(1);
        const QString attributes = found.captured(2);
        if (!ours.contains(name) || QString(attributes).remove(quoted).contains(handler))
            return false;
        if (name == QLatin1String("img") &&
            !attributes.startsWith(QStringLiteral(" loading=\"lazy\" src=\"page_files/")))
            return false;
        const QStringView before = QStringView(markup).first(found.capturedStart());
        if (name == QLatin1String("br") && before.lastIndexOf(QStringLiteral("<dd>")) <=
                                               before.lastIndexOf(QStringLiteral("</dd>")))
            return false;
    }
    return true;
}

} // namespace tallowmere::test
