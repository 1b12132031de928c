/*
 * Keeps one process-wide title, starting as the product name and replaced by a shortened form of
 * whatever name is set.
 */
#include "ApplicationTitle.h"

namespace tallowmere {

namespace {
QString& titleSlot()
{
    static QString title = QString::fromLatin1(ProductName);
    return title;
}
} // namespace

QString applicationTitle()
{
    return titleSlot();
}

QString titleFromProductName(const QString& productName)
{
    QString title = productName;
    // The test comes last, so even a short name loses a word: "Deck Tool 5" becomes "Deck Tool".
    do {
        const qsizetype blank = title.lastIndexOf(QLatin1Char(' '));
        if (blank < 0)
            break;
        title.truncate(blank);
    } while (title.size() > 40);
    return title;
}

void SetApplicationTitle(const QString& productName)
{
    titleSlot() = titleFromProductName(productName);
}

} // namespace tallowmere
