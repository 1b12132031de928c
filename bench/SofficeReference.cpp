#include "SofficeReference.h"

#include "OfficeLocator.h"
#include "OfficeProfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

qint64 runSofficeConverter(const QString& profile, const QString& outDir, const QStringList& files,
                           const QString& temporaryFolder)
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
    if (!temporaryFolder.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);
        process.setProcessEnvironment(environment);
    }
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(tallowmere::OfficeLocator().find(), arguments);
    process.waitForFinished(-1);
    return timer.nsecsElapsed();
}

void prepareReferenceProfile(const QString& profile, const QString& deck, const QString& scratch)
{
    runSofficeConverter(profile, scratch, {deck});
    const QFileInfo office(QFileInfo(tallowmere::OfficeLocator().find()).canonicalFilePath());
    tallowmere::prepareOfficeProfile(
        profile, tallowmere::installedOfficeVersion(office.dir().filePath(QStringLiteral(".."))));
    runSofficeConverter(profile, scratch, {deck});
}

int odpCount(const QString& folder)
{
    return static_cast<int>(QDir(folder).entryList({QStringLiteral("*.odp")}, QDir::Files).size());
}

QStringList copyDecks(const QString& from, const QString& into)
{
    QDir().mkpath(into);
    QStringList files;
    for (const QFileInfo& deck : QDir(from).entryInfoList(
             {QStringLiteral("*.ppt"), QStringLiteral("*.pptx"), QStringLiteral("*.pptm")},
             QDir::Files, QDir::Name)) {
        const QString copy = into + QLatin1Char('/') + deck.fileName();
        QFile::copy(deck.absoluteFilePath(), copy);
        QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        files << copy;
    }
    return files;
}
