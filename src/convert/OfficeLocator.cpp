/*
 * Searches an ordered list of folders, fixed when the locator is built, for an executable soffice,
 * and reads the product name from the settings beside it for a run's facts.
 */
#include "OfficeLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tallowmere {

OfficeLocator::OfficeLocator()
{
    // PATH comes first, so its soffice wins over the install folders; empty entries are dropped
    // because QDir takes an empty path as the current folder.
    m_folders = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    m_folders.append(QStringLiteral("/usr/lib/libreoffice/program"));
    // Sorted by name, so libreoffice7.4 is tried before libreoffice7.6.
    const QStringList optInstalls = QDir(QStringLiteral("/opt"))
                                        .entryList({QStringLiteral("libreoffice*")},
                                                   QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& install : optInstalls)
        m_folders.append(QStringLiteral("/opt/") + install + QStringLiteral("/program"));
}

OfficeLocator::OfficeLocator(QStringList folders) : m_folders(std::move(folders)) {}

QString OfficeLocator::find() const
{
    for (const QString& folder : m_folders) {
        const QFileInfo candidate(QDir(folder).filePath(QStringLiteral("soffice")));
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return {};
}

QString officeProduct(const QString& soffice)
{
    if (soffice.isEmpty())
        return {};
    // Links are resolved first: a /usr/bin/soffice linked to /usr/lib/libreoffice/program/soffice
    // leads to the bootstraprc in that program folder.
    QFile settings(QFileInfo(QFileInfo(soffice).canonicalFilePath())
                       .dir()
                       .filePath(QStringLiteral("bootstraprc")));
    if (!settings.open(QIODevice::ReadOnly))
        return {};
    while (!settings.atEnd()) {
        const QString line = QString::fromUtf8(settings.readLine(4096)).trimmed();
        // Section 1 runs to the line's end, so "ProductKey=LibreOffice 7.4" gives "LibreOffice
        // 7.4", and any further equals sign stays in the value.
        if (line.startsWith(QLatin1String("ProductKey=")))
            return line.section(QLatin1Char('='), 1).trimmed();
    }
    return {};
}

RunFacts runFactsOfThisProgram(const QString& command)
{
    return {command, QStringLiteral("tallowmere ") + QCoreApplication::applicationVersion(),
            officeProduct(OfficeLocator().find())};
}

} // namespace tallowmere
