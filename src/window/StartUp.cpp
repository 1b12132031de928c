#include "AppIcon.h"
#include "ApplicationTitle.h"
#include "CursorFile.h"
#include "DesktopOpener.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "FileListView.h"
#include "LegacyReport.h"
#include "MainWindow.h"
#include "OfficeCheck.h"
#include "PathHelpers.h"
#include "RandomDraw.h"
#include "SampleFiles.h"
#include "SettingsStore.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardPaths>

namespace tallowmere {

void MainWindow::startUp()
{
    ErrorTrap trap(reportLocation(ReportedHandler::StartUp), m_services.dialogs);
    SettingsStore& settings = m_services.settings;

    trap.at(start_up_line::SkinColours, [&] { applySkinColours(); });
    if (fileExists(programFile(QStringLiteral("HAND-M.CUR"))))
        trap.at(start_up_line::HandPointer, [&] {
            const auto cursor = loadCursorFile(programFile(QStringLiteral("HAND-M.CUR")));
            if (!cursor)
                throw Failure(QStringLiteral("Invalid picture"));
            m_pointer.setCustomCursor(*cursor);
        });
    trap.at(start_up_line::HomePage, [&] { visitHomePageAtRandom(); });
    // The sample list is recorded once; a first try that failed is made again.
    for (const int line : {start_up_line::SampleList, start_up_line::SampleListAgain})
        if (trap.test(line, [&] { return settings.get(settings_key::SampleList).isEmpty(); }))
            trap.at(line, [&] { recordSampleFiles(); });
    setWindowTitle(QString::fromLatin1(ProductName));
    setWindowIcon(applicationIcon());
    SetApplicationTitle();
    m_listView->setHeaderHidden(false);
    m_listView->setColumnWidth(0, FileListView::ColumnWidthPixels);
    trap.at(start_up_line::OutputFolder, [&] {
        const QString desktop = desktopFolder();
        setOutputFolderText(settings.get(settings_key::OutputFolder, desktop));
    });
    trap.at(start_up_line::ResultsIntoFolder, [&] {
        selectOption(*m_resultsIntoFolder,
                     truthFromText(settings.get(settings_key::ResultsIntoFolder)));
    });
    trap.at(start_up_line::ResultsBesideSource, [&] {
        selectOption(*m_resultsBesideSource,
                     truthFromText(settings.get(settings_key::ResultsBesideSource)));
    });
    m_outputFolderFrame->setEnabled(m_resultsIntoFolder->isChecked());
    m_keepTree->setChecked(settingTruth(settings_key::KeepTree));
    m_convertUpToDate->setChecked(settingTruth(settings_key::ConvertUpToDate));
    // The list and the last report as the last sitting left them.
    restoreSitting();
    // Where the window was when it was last closed (kept on a screen there is now).
    try {
        const QString geometry = settings.get(settings_key::WindowGeometry);
        if (!geometry.isEmpty())
            restoreGeometry(QByteArray::fromBase64(geometry.toLatin1()));
    } catch (const std::exception&) {
        // An unreadable setting: the default size.
    }
}

void MainWindow::checkOfficeInBackground(std::function<void()> afterwards)
{
    if (m_officeCheck.joinable())
        return;
    m_officeCheck = std::thread([this, afterwards = std::move(afterwards)] {
        const OfficeCheckResult found =
            checkOffice(m_services.office, m_officeCheckStop.get_token());
        if (afterwards)
            afterwards();
        if (m_officeCheckStop.stop_requested())
            return; // the window is going: nothing to tell
        // Handed over under a lock of its own (what the posted call carries is the toolkit's to
        // synchronise, which a thread checker cannot see): the call is posted under it too, so
        // that its taking the lock orders even the call's own making before its end.
        const std::lock_guard handOver(m_officeFoundMutex);
        m_officeFound = found;
        QMetaObject::invokeMethod(
            this,
            [this] {
                OfficeCheckResult told;
                {
                    const std::lock_guard lock(m_officeFoundMutex);
                    told = m_officeFound.value_or(OfficeCheckResult{});
                }
                ErrorTrap trap(reportLocation(ReportedHandler::StartUp), m_services.dialogs);
                trap.at(start_up_line::OfficeCheck, [&] {
                    m_endRequested = !tellOfficeCheck(told, m_services.dialogs, m_services.opener);
                });
                m_officeChecked = true;
                if (m_endRequested)
                    close();
            },
            Qt::QueuedConnection);
    });
}

void MainWindow::applySkinColours()
{
    // Without a skin engine only the colour steps of a skin remain: the window, frames and
    // option buttons take the button-face colour.
    if (!QFileInfo::exists(programFile(QStringLiteral("x/o.cjs"))))
        return;
    const QColor face = palette().color(QPalette::Button);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{this, m_saveOptionFrame, m_resultsIntoFolder,
                                         m_resultsBesideSource, m_outputFolderFrame}) {
        QPalette colours = widget->palette();
        colours.setColor(QPalette::Window, face);
        widget->setPalette(colours);
        widget->setAutoFillBackground(true);
    }
}

void MainWindow::visitHomePageAtRandom()
{
    const int draw = static_cast<int>(m_services.random.next() * 100) + 1;
    if (draw == 7)
        m_services.opener.open(QUrl(QString::fromLatin1(HomePage)));
}

void MainWindow::recordSampleFiles()
{
    const QString plain = sampleListText(m_services.programFolder, m_services.folders);
    m_services.settings.save(settings_key::SampleList,
                             EncodeText(plain, QString::fromLatin1(SampleListKey)));
}

QString MainWindow::desktopFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty())
        throw Failure(QStringLiteral("Invalid procedure call or argument"));
    return desktop + separator();
}

} // namespace tallowmere
