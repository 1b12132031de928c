#include "XmlParts.h"

namespace tallowmere {

void forEachStartElement(const QByteArray& xml, ReadBudget& budget,
                         const std::function<void(const QXmlStreamReader& element)>& visit)
{
    constexpr int CheckEvery = 4096;
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    for (int tokens = 1; !reader.atEnd(); ++tokens) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            visit(reader);
        if (tokens % CheckEvery == 0)
            budget.check();
    }
}

QStringView localName(const QXmlStreamReader& element)
{
    const QStringView name = element.qualifiedName();
    return name.sliced(name.indexOf(QLatin1Char(':')) + 1);
}

} // namespace tallowmere
