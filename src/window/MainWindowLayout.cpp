/*
 * Creates the main window's controls, connects their signals and lays them out again as the window
 * grows. buildControls comes first: it makes the widgets, then calls describeForAssistiveTools and
 * connectControls, which both use the pointers it has just set. From then on control arrives
 * through signals: buttons call the window's handlers, the run refreshes its report, and changes
 * to the list reset the bar and are kept for the next sitting. resizeEvent works from the places
 * recorded in m_placed, and eventFilter sets the pointer and handles Enter for the widgets it is
 * installed on.
 */
#include "DesktopOpener.h"
#include "Failure.h"
#include "FileListView.h"
#include "MainWindow.h"
#include "ProgressBar.h"
#include "RowMenu.h"
#include "UserDialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QUrl>

namespace tallowmere {

namespace {

// Turns a rectangle in twips into pixels at 15 twips to the pixel, the ratio at 96 dots per inch.
// Each value is rounded by itself: (120, 120, 7800, 2535) gives 8, 8, 520 and 169, and a top of
// 6160 (410.67) gives 411.
QRect twips(int left, int top, int width, int height)
{
    auto px = [](int t) { return qRound(t / 15.0); };
    return {px(left), px(top), px(width), px(height)};
}

// Point sizes here can be fractions (11.25 for the buttons), hence setPointSizeF; setPointSize
// takes whole points only.
QFont arialBold(double points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}
} // namespace

// Each control is owned by its Qt parent, so none is deleted by hand. connectControls is called
// last because connecting needs controls that exist, and because the starting values set before it
// then reach no handler.
void MainWindow::buildControls()
{
    // The designed size is the default and the least; the list takes any room added.
    setMinimumSize(536, 446);
    // While the window is hidden Qt holds the resize event back until it is shown, so resizeEvent
    // then finds the children placed below.
    resize(536, 446);
    setFont(arialBold(9));
    setMouseTracking(true);

    m_listView = new FileListView(m_list, m_services.pointer, this);
    m_listView->setObjectName(QStringLiteral("ListView1"));
    m_listView->setGeometry(twips(120, 120, 7800, 2535));
    m_listView->setFont(arialBold(9));
    // Both tests are handed over as functions, not values, since their answers change while the
    // window lives. Reordering asks about the run alone.
    m_listView->setBusyTest([this] { return listLocked(); });
    m_listView->setReorderLockedTest([this] { return m_run.isConverting(); });
    m_listView->setDragPointerFile(programFile(QStringLiteral("drag.ico")));
    connect(m_listView, &FileListView::pointerMovedOver, this, [this] { m_pointer.showDefault(); });
    m_rowMenu = new RowMenu(*m_listView, m_services.opener, [this] { return listLocked(); });

    m_progressBar = new ProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar->setGeometry(twips(120, 6160, 6300, 405));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(true);
    m_progressBar->setAlignment(Qt::AlignCenter);
    m_progressBar->setCaption(QStringLiteral("Progress Bar"));

    // Every push button of the window itself is made here. The event filter gives it the hand
    // pointer and the Enter key (see eventFilter); mouse tracking makes moves arrive while no
    // mouse button is held down.
    auto button = [this](const char* name, const char* caption, QRect geometry, QWidget* parent) {
        auto* b = new QPushButton(QString::fromLatin1(caption), parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(geometry);
        b->setFont(arialBold(11.25));
        b->setMouseTracking(true);
        b->installEventFilter(this);
        return b;
    };
    m_addFilesButton = button("PushButton1", "&Add PPT File(s)", twips(120, 2745, 3840, 405), this);
    m_addFolderButton =
        button("PushButton4", "Add All PPT Files In &Folder", twips(4080, 2745, 3840, 405), this);
    m_startButton = button("PushButton2", "&Start Converting", twips(120, 5640, 7800, 405), this);
    m_clearButton = button("PushButton8", "&Clear List", twips(120, 3255, 3840, 405), this);
    m_samplesButton =
        button("PushButton9", "&Load Sample/Example Files", twips(4080, 3255, 3840, 405), this);
    // Beside the bar, the run's outcome to act on.
    m_reportButton = button("RunReportButton", "&Run Report", twips(6480, 6160, 1440, 405), this);
    // Has to follow button(), which sets 11.25 points; this button is only 96 pixels wide (1440 /
    // 15).
    m_reportButton->setFont(arialBold(9));
    m_reportButton->setEnabled(false);
    m_reportView = new RunReportView(m_run.report(), m_services.dialogs, this);
    // With a parent alone the view would be drawn inside this window; the flag makes it a window
    // of its own that is still deleted with its parent.
    m_reportView->setWindowFlag(Qt::Window);

    m_saveOptionFrame = new QGroupBox(QStringLiteral("Save Option"), this);
    m_saveOptionFrame->setObjectName(QStringLiteral("Frame3"));
    m_saveOptionFrame->setGeometry(twips(120, 3710, 7800, 1815));
    // The two option buttons must keep the same parent: Qt makes sibling radio buttons exclusive,
    // so moving one into the inner frame would let both be selected.
    m_resultsBesideSource = new QRadioButton(
        QStringLiteral("Save results in folder of &original file"), m_saveOptionFrame);
    m_resultsBesideSource->setObjectName(QStringLiteral("Option2"));
    m_resultsBesideSource->setGeometry(twips(240, 1410, 3615, 255));
    m_resultsIntoFolder =
        new QRadioButton(QStringLiteral("Save results &to this folder:"), m_saveOptionFrame);
    m_resultsIntoFolder->setObjectName(QStringLiteral("Option1"));
    m_resultsIntoFolder->setGeometry(twips(240, 300, 3615, 255));
    m_resultsIntoFolder->setChecked(true);
    // Places inside this frame count from its own corner: the "..." button at 6000 twips stands
    // 400 pixels from the frame's left edge, and the frame itself 32 pixels from that of the save
    // options.
    m_outputFolderFrame = new QGroupBox(m_saveOptionFrame);
    m_outputFolderFrame->setObjectName(QStringLiteral("Frame4"));
    m_outputFolderFrame->setGeometry(twips(480, 510, 6840, 810));
    m_outputFolderEdit = new QLineEdit(m_outputFolderFrame);
    m_outputFolderEdit->setObjectName(QStringLiteral("Text1"));
    m_outputFolderEdit->setGeometry(twips(240, 300, 5670, 345));
    m_chooseFolderButton =
        button("PushButton3", "...", twips(6000, 300, 600, 345), m_outputFolderFrame);
    // Beside the options: what a run does with the folders and with results already there.
    m_keepTree = new QCheckBox(QStringLiteral("&Keep folder tree"), m_saveOptionFrame);
    m_keepTree->setObjectName(QStringLiteral("KeepTree"));
    m_keepTree->setGeometry(twips(3960, 300, 3600, 255));
    m_convertUpToDate =
        new QCheckBox(QStringLiteral("Convert up-to-date files a&gain"), m_saveOptionFrame);
    m_convertUpToDate->setObjectName(QStringLiteral("ConvertAgain"));
    m_convertUpToDate->setGeometry(twips(3960, 1410, 3600, 255));

    describeForAssistiveTools();

    // These surfaces lie around the buttons. Watching them too lets eventFilter put the default
    // pointer back when the mouse leaves a button; otherwise the hand would stay.
    for (QWidget* plain : std::initializer_list<QWidget*>{
             this, m_saveOptionFrame, m_outputFolderFrame, m_outputFolderEdit}) {
        plain->setMouseTracking(true);
        plain->installEventFilter(this);
    }

    connectControls();
}

// Qt calls the slots of one signal in the order they were connected, and several signals here have
// more than one. For inserted rows the bar is reset first, then the rows are marked as waiting,
// then the sitting is kept, so keep that order when adding a connection.
void MainWindow::connectControls()
{
    connect(m_addFilesButton, &QPushButton::clicked, this, &MainWindow::addFiles);
    connect(m_startButton, &QPushButton::clicked, this, &MainWindow::startConverting);
    connect(m_chooseFolderButton, &QPushButton::clicked, this, &MainWindow::chooseOutputFolder);
    connect(m_addFolderButton, &QPushButton::clicked, this, &MainWindow::addAllFilesInFolder);
    connect(m_clearButton, &QPushButton::clicked, this, &MainWindow::clearList);
    connect(m_samplesButton, &QPushButton::clicked, this, &MainWindow::loadSampleFiles);
    connect(m_reportButton, &QPushButton::clicked, this, &MainWindow::showRunReport);
    connect(m_reportView, &RunReportView::convertFailedAgain, this,
            &MainWindow::convertFailedAgain);
    connect(m_reportView, &RunReportView::convertRest, this, &MainWindow::convertRest);
    connect(m_reportView, &RunReportView::openSource, this,
            [this](const QString& file) { m_services.opener.open(QUrl::fromLocalFile(file)); });
    connect(m_reportView, &RunReportView::showSourceInFolder, this,
            [this](const QString& file) { m_services.opener.showInFolder(file); });
    connect(m_reportView, &RunReportView::showWhatWasLost, this, &MainWindow::showWhatWasLost);
    connect(m_reportView, &RunReportView::removeConvertedRows, this,
            &MainWindow::removeConvertedRows);
    connect(m_reportView, &RunReportView::openOutputFolder, this, &MainWindow::openOutputFolder);
    connect(m_reportView, &RunReportView::saveWebPage, this, &MainWindow::saveWebPage);
    connect(m_reportView, &RunReportView::reportEachFailureChosen, this,
            &MainWindow::reportEachFailureChosen);
    // The run can emit the same choice as the report view; both end in one handler, so the setting
    // is dealt with in one place.
    connect(&m_run, &ConversionRun::reportEachFailureChosen, this,
            &MainWindow::reportEachFailureChosen);
    // The button is enabled from the first change on, so the report can be opened while the run
    // still goes on. A hidden view is not refreshed here.
    connect(&m_run, &ConversionRun::reportChanged, this, [this] {
        m_reportButton->setEnabled(true);
        if (m_reportView->isVisible())
            m_reportView->refresh(m_run.isConverting());
    });
    connect(&m_run, &ConversionRun::ending, this, &MainWindow::tellRunEnded);
    connect(&m_run.trail(), &RunTrail::pageFailed, this,
            [this](const QString& page, const QString& why) {
                showPlainMessage(m_services.dialogs,
                                 QStringLiteral("The web page could not be saved as %1: %2")
                                     .arg(QDir::toNativeSeparators(page), why));
            });
    // Passes false outright, so the view shows the run as over whatever isConverting() answers at
    // this moment.
    connect(&m_run, &ConversionRun::finished, this, [this] {
        m_reportButton->setEnabled(true); // every file's outcome, to save
        if (m_reportView->isVisible())
            m_reportView->refresh(false);
    });
    connect(m_listView, &FileListView::pathsDropped, this, &MainWindow::addDroppedItems);
    // Esc stops a run in progress, as "Stop Converting" does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // With no run in progress the key does nothing.
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_run.isConverting())
            m_run.stop();
    });
    // The outcome of the last run stays on the bar, with its value, until the list changes.
    const auto listChanged = [this] {
        // Rows can be added during a run. Without this test each addition would set the bar back
        // to 0 and wipe the run's caption.
        if (!m_run.isConverting()) {
            m_progressBar->setValue(0);
            m_progressBar->setCaption(QStringLiteral("Progress Bar"));
        }
    };
    connect(&m_list, &QAbstractItemModel::rowsInserted, this, listChanged);
    // Rows added during a run wait for the next one.
    connect(&m_list, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                // The model counts rows from 0 and setRowState from 1, hence row + 1: rows 4 to 5
                // of the signal are marked as 5 and 6.
                if (m_run.isConverting())
                    for (int row = first; row <= last; ++row)
                        m_list.setRowState(row + 1, FileList::RowState::Waiting);
            });
    // Each change is kept for the next sitting.
    connect(&m_list, &QAbstractItemModel::rowsInserted, this, &MainWindow::keepSitting);
    connect(&m_list, &QAbstractItemModel::rowsRemoved, this, &MainWindow::keepSitting);
    connect(&m_list, &QAbstractItemModel::rowsMoved, this, &MainWindow::keepSitting);
    connect(&m_list, &QAbstractItemModel::modelReset, this, &MainWindow::keepSitting);
    connect(&m_list, &QAbstractItemModel::dataChanged, this, &MainWindow::keepSitting);
    connect(&m_run, &ConversionRun::finished, this, [this] {
        // The failure is caught here because an exception must not leave a slot through Qt's
        // signal code, and so that keepSitting below still runs.
        try {
            m_sitting.saveLines(m_run.reportLines());
        } catch (const Failure&) {
            // The page of this run is drawn from the run itself until the program ends.
        }
        keepSitting();
    });
    connect(&m_list, &QAbstractItemModel::rowsRemoved, this, listChanged);
    connect(&m_list, &QAbstractItemModel::rowsMoved, this, listChanged);
    connect(&m_list, &QAbstractItemModel::modelReset, this, listChanged);
    connect(&m_list, &QAbstractItemModel::dataChanged, this, listChanged);
    // clicked comes from the user's action and not from setChecked, so code that sets the options
    // or check boxes from stored settings does not save them again.
    connect(m_resultsIntoFolder, &QRadioButton::clicked, this, &MainWindow::outputOptionChosen);
    connect(m_resultsBesideSource, &QRadioButton::clicked, this, &MainWindow::outputOptionChosen);
    connect(m_keepTree, &QCheckBox::clicked, this,
            [this](bool checked) { saveChoice(settings_key::KeepTree, checked); });
    connect(m_convertUpToDate, &QCheckBox::clicked, this,
            [this](bool checked) { saveChoice(settings_key::ConvertUpToDate, checked); });
    // textEdited is sent for the user's edits only, not for setText, so filling in the folder from
    // code does not store it. It comes with each keystroke, and so does the save.
    connect(m_outputFolderEdit, &QLineEdit::textEdited, this, [this] {
        runUntrapped(ReportedHandler::OutputFolderEdited, [this] { saveOutputFolder(); });
    });
}

// Needs every widget it names to exist already. raise() reorders a widget among its siblings only,
// so that list names direct children of the window, with the save options as one entry; the
// keyboard order further down names the controls inside that frame one by one.
void MainWindow::describeForAssistiveTools()
{
    // Names for what has no caption of its own, and descriptions where a caption alone does not
    // say what happens; buttons are read by their captions.
    const struct
    {
        QWidget* widget;
        const char* name;
        const char* description;
    } described[] = {
        {m_listView, "Presentations to convert",
         "The files that Start Converting turns into OpenDocument presentations. Delete or "
         "double-click removes a file; drag a row onto another to swap them."},
        {m_progressBar, "Conversion progress", "How far the conversion run has come."},
        {m_outputFolderEdit, "Output folder",
         "The folder that receives the results when Save results to "
         "this folder is selected."},
        {m_chooseFolderButton, "Choose output folder",
         "Opens a folder browser for the output folder."},
        {m_outputFolderFrame, "Output folder panel", ""},
        {m_keepTree, "",
         "With results saved to the chosen folder, each goes into the folders its file is in, "
         "below the folder that all files of the list share."},
        {m_convertUpToDate, "",
         "Converts files again whose results were made from them as they are now; otherwise "
         "those are left as they are and marked up to date."},
        {m_addFolderButton, "",
         "Asks for an extension and a folder, then adds every matching file "
         "below that folder."},
        {m_samplesButton, "", "Adds the bundled sample presentations to the list."},
        {m_reportButton, "",
         "Lists the files of the last run that failed or converted with warnings, with what "
         "happened; from there the failed files can be converted again and the output folder "
         "opened."},
    };
    // An empty string means "leave it": the check boxes and buttons without a name here go on
    // being read by their captions, which setting an empty name is not meant to touch.
    for (const auto& entry : described) {
        if (*entry.name != '\0')
            entry.widget->setAccessibleName(QString::fromLatin1(entry.name));
        if (*entry.description != '\0')
            entry.widget->setAccessibleDescription(QString::fromLatin1(entry.description));
    }
    // Assistive tools meet the controls in reading order too (they follow the order of the
    // children, which raising each in turn sets).
    for (QWidget* widget :
         {static_cast<QWidget*>(m_listView), static_cast<QWidget*>(m_addFilesButton),
          static_cast<QWidget*>(m_addFolderButton), static_cast<QWidget*>(m_clearButton),
          static_cast<QWidget*>(m_samplesButton), static_cast<QWidget*>(m_saveOptionFrame),
          static_cast<QWidget*>(m_startButton), static_cast<QWidget*>(m_progressBar),
          static_cast<QWidget*>(m_reportButton)})
        widget->raise();
    // The keyboard goes through the window in reading order.
    const QList<QWidget*> order = {
        m_listView,      m_addFilesButton,      m_addFolderButton,  m_clearButton,
        m_samplesButton, m_resultsIntoFolder,   m_outputFolderEdit, m_chooseFolderButton,
        m_keepTree,      m_resultsBesideSource, m_convertUpToDate,  m_startButton,
        m_reportButton};
    // setTabOrder links one pair at a time, so the pairs must be set from front to back: first to
    // second, then second to third. A control added to the window needs its place in this list.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The bar takes no input, so Tab passes over it.
    m_progressBar->setFocusPolicy(Qt::NoFocus);
}

// Each layout is worked out from the places at the default size, not from the current ones, so
// rounding does not add up over many resizes and shrinking the window brings the controls back
// exactly. Controls inside the save options are not direct children and keep their places within
// that frame.
void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Recorded once, before anything is moved. Even if the first event already brings a larger
    // size, the children still stand where buildControls put them.
    if (m_placed.isEmpty()) // the places the controls have at the default size
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            m_placed.insert(child, child->geometry());
    // The room added beyond the least size, which is also the designed one; never negative, so no
    // control shrinks below its design.
    const int wider = std::max(0, width() - minimumWidth());
    const int taller = std::max(0, height() - minimumHeight());
    // At the default size the list's bottom is 176 (8 + 169 - 1) and its middle 267. The first
    // buttons below it start at 183, so comparing tops tells what must move down.
    const int listBottom = m_placed.value(m_listView).bottom();
    const int middle = m_placed.value(m_listView).center().x();
    for (auto placed = m_placed.cbegin(); placed != m_placed.cend(); ++placed) {
        QRect place = placed.value();
        if (placed.key() == m_listView) {
            // Only the right and bottom edges move: the list takes all the added height, and what
            // is below it just shifts.
            place.adjust(0, 0, wider, taller);
        } else if (placed.key() == m_reportButton) { // stays at the bar's right end
            // Tested before the general case: at 96 pixels wide and starting at 432 it would pass
            // for a right-column control and be stretched.
            place.translate(wider, taller);
        } else if (place.top() > listBottom) {
            place.translate(0, taller);
            // Width tells full-width controls from columns: the progress bar (420) and the start
            // button (520) exceed 267, the column buttons (256) do not. With 100 pixels added, a
            // left button grows from 256 to 306 and ends at 314, while its neighbour moves from
            // 272 to 322, so the gap stays 8. For an odd number the right column takes the extra
            // pixel.
            if (place.width() > middle) // full width: grows with the window
                place.setWidth(place.width() + wider);
            else if (place.left() < middle) // left column
                place.setWidth(place.width() + wider / 2);
            else // right column
                place.adjust(wider / 2, 0, wider, 0);
        }
        placed.key()->setGeometry(place);
    }
}

// Sees the events of the push buttons, the window itself, the save option frames and the folder
// edit before they do.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only moves over the watched widget itself count: a move that a child passed on to its
    // container (an option button inside its frame, say) leaves the pointer as it is.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Return and Enter press the focused button, as Space does.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button != nullptr && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // animateClick shows the button going down and then sends clicked as a mouse click
            // would. Returning true ends the key press here, so the button does not handle it as
            // well.
            button->animateClick();
            return true;
        }
    }
    // childAt gives null when no child lies under the point, which means that the move belongs to
    // the watched widget itself.
    if (event->type() == QEvent::MouseMove && widget != nullptr &&
        widget->childAt(static_cast<QMouseEvent*>(event)->position().toPoint()) == nullptr) {
        if (qobject_cast<QPushButton*>(watched) != nullptr)
            m_pointer.showHand();
        else
            m_pointer.showDefault();
    }
    // Mouse moves are passed on too; only the pointer was changed, and the widget still handles
    // them.
    return QWidget::eventFilter(watched, event);
}

} // namespace tallowmere
