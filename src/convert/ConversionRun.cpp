#include "ConversionRun.h"

#include "ErrorTrap.h"
#include "Failure.h"
#include "OfficeSuite.h"
#include "OutputPath.h"
#include "PathHelpers.h"
#include "RunHost.h"
#include "UserDialogs.h"

#include <memory>

namespace tallowmere {


ConversionRun::ConversionRun(RunHost& host, OfficeSuite& office, UserDialogs& dialogs)
    : m_host(host), m_office(office), m_dialogs(dialogs)
{}

void ConversionRun::PushButton2_Click()
{
    if (m_isConverting) // 100
        return;
    ErrorTrap trap(QString::fromLatin1(Location), m_dialogs);
    trap.at(102, [&] { m_isConverting = true; });

    bool empty = trap.test(104, [&] { return m_host.rowCount() == 0; });
    bool folderOk = !empty && trap.test(106, [&] {
        return FolderExists(m_host.outputFolderText()) || m_host.option2Selected();
    });

    if (!empty && folderOk) {
        int n = 0;
        trap.at(108, [&] { n = m_host.rowCount(); });
        QString source;
        QString output;
        QString outputUrl;
        std::shared_ptr<OfficeServiceManager> serviceManager;
        std::shared_ptr<OfficeDesktop> desktop;
        std::shared_ptr<OfficeDocument> document;
        for (int i = 1; i <= n; ++i) {
            trap.at(110, [&] { source = m_host.rowText(i); });
            trap.at(112, [&] {
                m_host.setProgressValue(static_cast<double>(i) / m_host.rowCount() * 100.0);
            });
            trap.at(114, [&] {
                m_host.setProgressText(QStringLiteral("Processing: ") + GetFileName(source));
            });
            if (!m_host.yieldToEvents()) // 116: the program is ending
                return;
            trap.at(118, [&] { m_host.setBusyPointer(true); });
            // With neither option selected the result goes beside its source rather than
            // onto the previous file's output.
            if (trap.test(120, [&] { return m_host.option1Selected(); }))
                trap.at(122, [&] { output = outputPath(source, true, m_host.outputFolderText()); });
            else
                trap.at(126, [&] { output = outputPath(source, false, QString()); });
            trap.at(128, [&] { m_host.setBusyPointer(true); });
            trap.at(130, [&] { serviceManager = m_office.createServiceManager(); });
            trap.at(132, [&] {
                desktop = required(serviceManager)
                              .createInstance(QStringLiteral("com.sun.star.frame.Desktop"));
            });
            trap.at(134, [&] {
                document = required(desktop).loadComponentFromURL(
                    fileUrl(source), QStringLiteral("_blank"), 0,
                    {MakePropertyValue(QStringLiteral("Hidden"), true)});
            });
            trap.at(136, [&] { outputUrl = fileUrl(output); });
            trap.at(138, [&] {
                OfficeDocument& open = required(document);
                // Never write a result over its own source (a listed .odp beside itself).
                refuseOverwritingSource(source, output);
                open.storeToURL(outputUrl, {});
            });
            trap.at(140, [&] { required(document).close(false); });
            trap.at(142, [&] { document.reset(); });
            trap.at(144, [&] { m_host.setBusyPointer(true); });
        }
        trap.at(148, [&] { m_host.setBusyPointer(false); });
        trap.at(150, [&] { m_host.setProgressValue(0); });
        trap.at(152, [&] { m_host.setProgressText(QStringLiteral("Progress Bar")); });
        trap.at(154, [&] { showPlainMessage(m_dialogs, QStringLiteral("Done.")); });
    } else if (!empty) {
        trap.at(156, [&] {
            showPlainMessage(
                m_dialogs, QStringLiteral("Folder does not exist. Please select another folder."));
        });
    } else {
        trap.at(158, [&] { showPlainMessage(m_dialogs, QStringLiteral("No files added.")); });
    }
    trap.at(160, [&] { m_isConverting = false; });
}

} // namespace tallowmere
