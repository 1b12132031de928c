/*
 * Turns handlers and steps into the location texts and line numbers shown in error reports.
 * reportLocation gives the text, while conversionStepLine and walkStepLine give the number for a
 * failed step. applicationErrorReporter binds a handler to its dialogs and leaves the line and
 * description to each call. Nothing here keeps state between calls.
 */
#include "LegacyReport.h"

#include "ErrorTrap.h"

namespace tallowmere {

QString reportLocation(ReportedHandler handler)
{
    const char* window = "in Corvisk2021/08/31.Form1.";
    const char* name = "";
    switch (handler) {
    case ReportedHandler::StartUp:
        name = "Form_Load";
        break;
    case ReportedHandler::AddFiles:
        name = "PushButton1_Click";
        break;
    case ReportedHandler::StartConverting:
        name = "PushButton2_Click";
        break;
    case ReportedHandler::ChooseOutputFolder:
        name = "PushButton3_Click";
        break;
    case ReportedHandler::AddAllFilesInFolder:
        name = "PushButton4_Click";
        break;
    case ReportedHandler::ClearList:
        name = "PushButton8_Click";
        break;
    case ReportedHandler::LoadSampleFiles:
        name = "PushButton9_Click";
        break;
    case ReportedHandler::AddDroppedItems:
        name = "ListView1_OLEDragDrop";
        break;
    case ReportedHandler::OutputOptionChosen:
        name = "Option_Click";
        break;
    case ReportedHandler::OutputFolderEdited:
        name = "Text1_Change";
        break;
    case ReportedHandler::FolderWalk:
        // The walk's location has a different prefix, so it returns whole, with its own trailing
        // space, instead of being joined below.
        return QStringLiteral("in MirravelTitle2021/08/31.AddFolder.GetSubDirectories2016 ");
    }
    // The trailing space belongs to the location: StartUp ends in "Form1.Form_Load ".
    return QString::fromLatin1(window) + QString::fromLatin1(name) + QLatin1Char(' ');
}

int conversionStepLine(ConversionStep step, bool resultsIntoFolder)
{
    switch (step) {
    case ConversionStep::Output:
        // Only this step depends on the output rule: 122 when results go into the chosen folder,
        // 126 when they go beside the source.
        return resultsIntoFolder ? start_converting_line::IntoFolder
                                 : start_converting_line::BesideSource;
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
    // A value that matches no case gives 0, the same number as UnnumberedLine.
    return 0;
}

int walkStepLine(WalkStep step)
{
    switch (step) {
    case WalkStep::LookAtFolder:
        return 112;
    case WalkStep::WalkDeeper:
        return 150;
    case WalkStep::CheckSubfolder:
        return 154;
    case WalkStep::KeepSubfolder:
        return 158;
    }
    return 0;
}

std::function<void(int line, const QString& description)>
applicationErrorReporter(UserDialogs& dialogs, ReportedHandler handler)
{
    // dialogs is held by reference and must outlive the returned function; handler is copied.
    return [&dialogs, handler](int line, const QString& description) {
        reportApplicationError(dialogs, reportLocation(handler), line, description);
    };
}

} // namespace tallowmere
