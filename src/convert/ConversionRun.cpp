/*
 * Converts the rows of the list one after another when the button is clicked, showing progress and
 * reporting what fails. Each step runs inside an error trap under a fixed number, so that a report
 * can name the place and a failing step does not end the run. The office's own steps happen in one
 * call to convertFile, and their failures are brought back into the trap afterwards.
 */
#include "ConversionRun.h"

#include "ErrorTrap.h"
#include "Failure.h"
#include "FileConversion.h"
#include "OutputPath.h"
#include "PathHelpers.h"
#include "RunHost.h"
#include "UserDialogs.h"

namespace tallowmere {

namespace {

// Gives the number under which a failure inside convertFile is reported, since that one call
// covers several numbered steps.
int lineOf(ConversionStep step)
{
    switch (step) {
    case ConversionStep::ServiceManager:
        return 130;
    case ConversionStep::Desktop:
        return 132;
    case ConversionStep::Load:
        return 134;
    case ConversionStep::Store:
        return 138;
    case ConversionStep::Close:
        return 140;
    }
    return 0;
}

} // namespace

ConversionRun::ConversionRun(RunHost& host, OfficeSuite& office, UserDialogs& dialogs)
    : m_host(host), m_office(office), m_dialogs(dialogs)
{}

void ConversionRun::PushButton2_Click()
{
    // Events are handled between files, so a second click can arrive while a run is under way; the
    // flag turns it away.
    if (m_isConverting) // 100
        return;
    ErrorTrap trap(QString::fromLatin1(Location), m_dialogs);
    trap.at(102, [&] { m_isConverting = true; });

    bool empty = trap.test(104, [&] { return m_host.rowCount() == 0; });
    // The folder is looked at only when there are rows, and a missing one does not matter with
    // option 2 selected.
    bool folderOk = !empty && trap.test(106, [&] {
        return FolderExists(m_host.outputFolderText()) || m_host.option2Selected();
    });

    if (!empty && folderOk) {
        int n = 0;
        trap.at(108, [&] { n = m_host.rowCount(); });
        QString source;
        QString output;
        for (int i = 1; i <= n; ++i) {
            trap.at(110, [&] { source = m_host.rowText(i); });
            trap.at(112, [&] {
                // Rows count from 1, and the value is set before the file is converted: row 2 of 8
                // shows 25, and the last row shows 100 while it is still being worked on. The cast
                // keeps the division from dropping the fraction.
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
            // Lines 130 to 142: the office's steps for this file. A failing step is reported
            // at its own line, and only the first one of the file.
            const FileOutcome outcome = convertFile(m_office, source, output, m_settings);
            // convertFile returns its failure as a value; throwing it here lets the trap handle it
            // like that of any other step. A close error is reported only when the conversion
            // itself did not fail.
            if (outcome.failed())
                trap.at(lineOf(outcome.failedStep), [&] { throw Failure(outcome.error); });
            else if (!outcome.closeError.isEmpty())
                trap.at(lineOf(ConversionStep::Close), [&] { throw Failure(outcome.closeError); });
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
    // Reached with an empty list and a missing folder too, so that the next click is accepted.
    trap.at(160, [&] { m_isConverting = false; });
}

} // namespace tallowmere
