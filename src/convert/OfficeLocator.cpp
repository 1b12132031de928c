#include "OfficeLocator.h"

#include <QDir>
#include <QFileInfo>

namespace tallowmere {

OfficeLocator::OfficeLocator()
{
    m_folders = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    m_folders.append(QStringLiteral("/usr/lib/libreoffice/program"));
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

} // namespace tallowmere
