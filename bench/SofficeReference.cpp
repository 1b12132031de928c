#include "SofficeReference.h"

#include "OfficeLocator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QUrl>

qint64 runSofficeConverter(const QString& profile, const QString& outDir, const QStringList& files)
{
    QStringList arguments = {QStringLiteral("-env:UserInstallation=") +
                                 QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
                             QStringLiteral("--headless"),
                             QStringLiteral("--convert-to"),
                             QStringLiteral("odp"),
                             QStringLiteral("--outdir"),
                             outDir};
    arguments += files;
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(tallowmere::OfficeLocator().find(), arguments);
    process.waitForFinished(-1);
    return timer.nsecsElapsed();
}

int odpCount(const QString& folder)
{
    return static_cast<int>(QDir(folder).entryList({QStringLiteral("*.odp")}, QDir::Files).size());
}
