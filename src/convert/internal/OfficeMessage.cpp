#include "OfficeMessage.h"

#include <QRegularExpression>

namespace tallowmere {

QString withoutOfficeSourceLocations(const QString& officeMessage)
{
    // The office appends where in its own sources an error was raised ("at …/loadenv.cxx:189"),
    // which says nothing to the user.
    static const QRegularExpression location(
        QStringLiteral(R"((\s+at)?\s*\S*\.(cxx|hxx|cpp|hpp|c|h):\d+(:\d+)?:?)"));
    QString text = officeMessage;
    text.remove(location);
    // The office writes some of its error codes with the prefix twice ("0x0x20d").
    text.replace(QStringLiteral("0x0x"), QStringLiteral("0x"));
    return text.simplified();
}

} // namespace tallowmere
