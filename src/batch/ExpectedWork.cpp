/*
 * Estimates the work of converting a deck as its byte size plus ChartWork for each chart part in
 * its package.
 */
#include "ExpectedWork.h"

#include "PresentationPackage.h"

#include <QRegularExpression>

namespace tallowmere {

namespace {

int chartCount(const QString& path)
{
    // Anchored at both ends: chart12.xml counts, its relationships under _rels do not.
    static const QRegularExpression chartPart(QStringLiteral("^ppt/charts/chart[0-9]*\\.xml$"));
    int charts = 0;
    for (const QByteArray& name : packageMemberNames(path))
        if (chartPart.match(QString::fromUtf8(name)).hasMatch())
            ++charts;
    return charts;
}

} // namespace

qint64 expectedWork(const QString& path, qint64 size)
{
    return size + ChartWork * chartCount(path);
}

} // namespace tallowmere
