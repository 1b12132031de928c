#pragma once

#include "RunRecord.h"

#include <QString>
#include <QStringList>

namespace tallowmere {

// Finds the office's start program ("soffice"): on the PATH or in LibreOffice's usual
// install folders, or only in the folders given.
class OfficeLocator
{
public:
    OfficeLocator(); // PATH and the usual install folders
    explicit OfficeLocator(QStringList folders);

    // The full path of soffice, or the empty text when there is none.
    QString find() const;
    const QStringList& folders() const { return m_folders; }

private:
    QStringList m_folders;
};

// The office's name and version ("LibreOffice 7.4") as its bootstrap settings beside the start
// program say it; empty when they do not.
QString officeProduct(const QString& soffice);

// The facts of a run started by this command, with this program's version and the office it
// finds.
RunFacts runFactsOfThisProgram(const QString& command);

} // namespace tallowmere
