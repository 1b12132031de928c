/*
 * Restores the window's saved state at start-up and turns clicks, drops and edits into changes to
 * the file list, the output folder and the settings. The handlers pass their steps to an ErrorTrap
 * with the handler's name and a step number, 0 where a handler has no numbers. The constructor
 * builds the controls first, because the other methods use the control pointers unchecked;
 * Form_Load then fills them from the settings. A conversion run comes back in through the small
 * overrides at the end, which give it the options and output folder and take its progress. The
 * state of m_pointer is shared: it shows that work is going on and also locks the list against
 * clearing.
 */
#include "MainWindow.h"

#include "AppIcon.h"
#include "ApplicationTitle.h"
#include "CursorFile.h"
#include "DesktopOpener.h"
#include "DialogIntake.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "FileListView.h"
#include "FolderBrowser.h"
#include "FolderIntake.h"
#include "OfficeCheck.h"
#include "PathHelpers.h"
#include "ProgressBar.h"
#include "RandomDraw.h"
#include "SampleFiles.h"
#include "SettingsStore.h"
#include "UserDialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStandardPaths>

namespace tallowmere {

namespace {

// For "Form_Load" this gives "in Corvisk2021/08/31.Form1.Form_Load ", with the blank at the end.
// Latin-1 is enough, as the handler names are plain ASCII literals.
QString location(const char* handler)
{
    return QStringLiteral("in Corvisk2021/08/31.Form1.") + QString::fromLatin1(handler) +
           QLatin1Char(' ');
}

// Design geometry is in twips, 15 to a pixel.
QRect twips(int left, int top, int width, int height)
{
    // Dividing by 15.0 keeps the fraction for qRound: 2535 twips are exactly 169 pixels, while
    // 6160 give 410.67 and so 411. Each value is rounded by itself.
    auto px = [](int t) { return qRound(t / 15.0); };
    return {px(left), px(top), px(width), px(height)};
}

// The size is set as a real number because the buttons use 11.25 points, which a whole point size
// could not hold.
QFont arialBold(double points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

} // namespace

// The run takes its office and dialogs from m_services, not from the moved parameter. That relies
// on the header declaring m_services ahead of m_run, as members are built in declared order. Both
// m_pointer and m_run receive the window while its control pointers are still null, so they cannot
// use the controls before buildControls has run.
MainWindow::MainWindow(Services services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_pointer(*this),
      m_run(*this, m_services.office, m_services.dialogs)
{
    setObjectName(QStringLiteral("Form1"));
    buildControls();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls()
{
    // The controls have fixed places and no layout, so the window must not change size. The widest
    // ones end at 120 + 7800 = 7920 twips, 528 pixels, which leaves 8 pixels at the right as at
    // the left.
    setFixedSize(536, 446);
    setFont(arialBold(9));
    setMouseTracking(true);

    m_listView = new FileListView(m_list, m_services.pointer, this);
    m_listView->setObjectName(QStringLiteral("ListView1"));
    m_listView->setGeometry(twips(120, 120, 7800, 2535));
    m_listView->setFont(arialBold(9));
    // The view gets a test to call rather than a value, so it can ask for the pointer's state of
    // the moment.
    m_listView->setBusyTest([this] { return m_pointer.busy(); });
    m_listView->setDragPointerFile(programFile(QStringLiteral("drag.ico")));
    // The list view does not get the event filter that the other controls get below; its own
    // signal brings the pointer back to the default.
    connect(m_listView, &FileListView::pointerMovedOver, this, [this] { m_pointer.showDefault(); });

    m_progressBar = new ProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar->setGeometry(twips(120, 6160, 7800, 405));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(true);
    m_progressBar->setAlignment(Qt::AlignCenter);
    m_progressBar->setCaption(QStringLiteral("Progress Bar"));

    // Geometry counts from the parent's corner, so a button inside a frame needs frame
    // coordinates. Mouse tracking makes moves arrive with no button held down, and the event
    // filter uses them to show the hand.
    auto button = [this](const char* name, const char* caption, QRect geometry, QWidget* parent) {
        auto* b = new QPushButton(QString::fromLatin1(caption), parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(geometry);
        b->setFont(arialBold(11.25));
        b->setMouseTracking(true);
        b->installEventFilter(this);
        return b;
    };
    m_pushButton1 = button("PushButton1", "Add PPT File(s)", twips(120, 2745, 3840, 405), this);
    m_pushButton4 =
        button("PushButton4", "Add All PPT Files In Folder", twips(4080, 2745, 3840, 405), this);
    m_pushButton2 = button("PushButton2", "Start Converting", twips(120, 5640, 7800, 405), this);
    m_pushButton8 = button("PushButton8", "Clear List", twips(120, 3255, 3840, 405), this);
    m_pushButton9 =
        button("PushButton9", "Load Sample/Example Files", twips(4080, 3255, 3840, 405), this);

    m_frame3 = new QGroupBox(QStringLiteral("Save Option"), this);
    m_frame3->setObjectName(QStringLiteral("Frame3"));
    m_frame3->setGeometry(twips(120, 3710, 7800, 1815));
    m_option2 =
        new QRadioButton(QStringLiteral("Save results in folder of original file"), m_frame3);
    m_option2->setObjectName(QStringLiteral("Option2"));
    m_option2->setGeometry(twips(240, 1410, 3615, 255));
    m_option1 = new QRadioButton(QStringLiteral("Save results to this folder:"), m_frame3);
    m_option1->setObjectName(QStringLiteral("Option1"));
    m_option1->setGeometry(twips(240, 300, 3615, 255));
    // This is the state before any setting is read. It stores nothing, since setChecked does not
    // emit clicked, the signal Option_Click is connected to.
    m_option1->setChecked(true);
    // Text1 and PushButton3 are children of this frame, so enabling or disabling the frame
    // switches both at once.
    m_frame4 = new QGroupBox(m_frame3);
    m_frame4->setObjectName(QStringLiteral("Frame4"));
    m_frame4->setGeometry(twips(480, 510, 6840, 810));
    m_text1 = new QLineEdit(m_frame4);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setGeometry(twips(240, 300, 5670, 345));
    m_pushButton3 = button("PushButton3", "...", twips(6000, 300, 600, 345), m_frame4);

    // These plain surfaces need the filter as much as the buttons do: a move over one of them is
    // what takes the hand away again after the mouse has left a button.
    for (QWidget* plain : std::initializer_list<QWidget*>{this, m_frame3, m_frame4, m_text1}) {
        plain->setMouseTracking(true);
        plain->installEventFilter(this);
    }

    connect(m_pushButton1, &QPushButton::clicked, this, &MainWindow::PushButton1_Click);
    connect(m_pushButton2, &QPushButton::clicked, this, &MainWindow::PushButton2_Click);
    connect(m_pushButton3, &QPushButton::clicked, this, &MainWindow::PushButton3_Click);
    connect(m_pushButton4, &QPushButton::clicked, this, &MainWindow::PushButton4_Click);
    connect(m_pushButton8, &QPushButton::clicked, this, &MainWindow::PushButton8_Click);
    connect(m_pushButton9, &QPushButton::clicked, this, &MainWindow::PushButton9_Click);
    connect(m_listView, &FileListView::pathsDropped, this, &MainWindow::ListView1_OLEDragDrop);
    // clicked comes from the user and not from setChecked, so code that selects an option has to
    // store the change itself, as selectOption does.
    connect(m_option1, &QRadioButton::clicked, this, &MainWindow::Option_Click);
    connect(m_option2, &QRadioButton::clicked, this, &MainWindow::Option_Click);
    // textEdited is emitted for typing but not for setText, which is why setText1 calls
    // Text1_Change itself.
    connect(m_text1, &QLineEdit::textEdited, this,
            [this] { runUntrapped("Text1_Change", [this] { Text1_Change(); }); });
}

// The name may hold a subfolder, as "x/o.cjs" does. Whether the file exists is left to the caller.
QString MainWindow::programFile(const QString& name) const
{
    return m_services.programFolder + QLatin1Char('/') + name;
}

// ---- start-up ---------------------------------------------------------------------------

void MainWindow::Form_Load()
{
    ErrorTrap trap(location("Form_Load"), m_services.dialogs);
    SettingsStore& settings = m_services.settings;

    trap.at(100, [&] { ApplySkin(); });
    if (trap.test(102, [&] { return FileExists(programFile(QStringLiteral("HAND-M.CUR"))); }))
        trap.at(104, [&] {
            // A cursor file that cannot be loaded is turned into a Failure, so it takes the same
            // way through the trap as other failing steps. A missing file is no failure: the test
            // before this step skips it.
            const auto cursor = loadCursorFile(programFile(QStringLiteral("HAND-M.CUR")));
            if (!cursor)
                throw Failure(QStringLiteral("Invalid picture"), 481);
            m_pointer.setCustomCursor(*cursor);
        });
    trap.at(106, [&] { VisitHomePageAtRandom(); });
    if (trap.test(108, [&] { return settings.get(QStringLiteral("Snapshot")).isEmpty(); }))
        trap.at(108, [&] { RecordSampleFiles(); });
    // The setting is read anew, so this second recording runs only if the setting is still empty
    // after step 108.
    if (trap.test(128, [&] { return settings.get(QStringLiteral("Snapshot")).isEmpty(); }))
        trap.at(128, [&] { RecordSampleFiles(); });
    trap.at(130, [&] {
        setWindowTitle(QString::fromLatin1(ProductName));
        setWindowIcon(applicationIcon());
        SetApplicationTitle();
    });
    trap.at(132, [&] { m_listView->setHeaderHidden(false); });
    trap.at(134, [&] { m_listView->setColumnWidth(0, FileListView::ColumnWidthPixels); });
    trap.at(136, [&] {
        const QString desktop = GetDesktopFolder();
        // The desktop folder is the fallback for a setting not yet stored. setText1 also saves
        // what it puts in the field, so on a first start the desktop folder becomes the stored
        // value.
        setText1(settings.get(QStringLiteral("Text1"), desktop));
    });
    trap.at(138, [&] {
        // Option1 is already selected by buildControls, so this call changes nothing whichever
        // value is stored. A stored choice of Option2 takes effect in the next step, and if both
        // are stored as false Option1 stays selected.
        selectOption(*m_option1,
                     truthFromText(settings.get(QStringLiteral("Option1"), QStringLiteral("1"))));
    });
    trap.at(140, [&] {
        selectOption(*m_option2,
                     truthFromText(settings.get(QStringLiteral("Option2"), QStringLiteral("0"))));
    });
    // The frame is set here as well because selectOption updates it only when the selection
    // changes, which it does not when Option1 simply stays selected.
    if (trap.test(142, [&] { return m_option1->isChecked(); }))
        trap.at(144, [&] { m_frame4->setEnabled(true); });
    else
        trap.at(146, [&] { m_frame4->setEnabled(false); });
    trap.at(148, [&] {
        // A refused check only sets the flag. The caller has to ask endRequested() after Form_Load
        // and end the program itself.
        m_endRequested = !CheckOpenOffice(m_services.office, m_services.dialogs, m_services.opener);
    });
}

void MainWindow::ApplySkin()
{
    // Without a skin engine only the colour steps of a skin remain: the window, frames and
    // option buttons take the button-face colour.
    if (!QFileInfo::exists(programFile(QStringLiteral("x/o.cjs"))))
        return;
    // The colour is read once, before the loop gives the window its new palette. Auto-fill is
    // needed because a child widget otherwise may leave its Window colour unpainted and let its
    // parent show through.
    const QColor face = palette().color(QPalette::Button);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{this, m_frame3, m_option1, m_option2, m_frame4}) {
        QPalette colours = widget->palette();
        colours.setColor(QPalette::Window, face);
        widget->setPalette(colours);
        widget->setAutoFillBackground(true);
    }
}

void MainWindow::VisitHomePageAtRandom()
{
    // With draws from 0 up to but not including 1 this gives whole numbers from 1 to 100. A draw
    // of 0.065 becomes 6.5, is cut to 6 and ends as 7, so an even draw opens the page at about one
    // start in a hundred.
    const int draw = static_cast<int>(m_services.random.next() * 100) + 1;
    if (draw == 7)
        m_services.opener.open(QUrl(QString::fromLatin1(HomePage)));
}

void MainWindow::RecordSampleFiles()
{
    // LoadSampleFiles decodes the stored text with the same key, so the two must change together.
    // The callback lets the window handle events while the text is encoded.
    const QString plain = sampleListText(m_services.programFolder, m_services.folders);
    m_services.settings.save(QStringLiteral("Snapshot"),
                             EncodeText(plain, QString::fromLatin1(SampleListKey),
                                        [] { QCoreApplication::processEvents(); }));
}

void MainWindow::LoadSampleFiles()
{
    const QString stored =
        m_services.settings.get(QStringLiteral("Snapshot"), textFromTruth(false));
    addRecordedSamples(DecodeText(stored, QString::fromLatin1(SampleListKey),
                                  [] { QCoreApplication::processEvents(); }),
                       m_list);
    // The samples are in the list before the question is asked; the answer decides only whether
    // their folder is opened as well. fromLocalFile makes a proper file URL of a path with blanks
    // or a "#" in it.
    if (showPlainMessage(m_services.dialogs, QString::fromLatin1(OpenSamplesQuestion),
                         MessageButtons::YesNo, MessageAnswer::Yes) == MessageAnswer::Yes)
        m_services.opener.open(QUrl::fromLocalFile(m_services.programFolder + separator() +
                                                   QString::fromLatin1(SamplesFolderName) +
                                                   separator()));
}

void MainWindow::PushButton9_Click()
{
    ErrorTrap trap(location("PushButton9_Click"), m_services.dialogs);
    trap.at(100, [&] { LoadSampleFiles(); });
}

QString MainWindow::GetDesktopFolder()
{
    // The empty answer has to be caught here, since adding the separator to it would leave a bare
    // separator, which reads as the root folder.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty())
        throw Failure(QStringLiteral("Invalid procedure call or argument"), 5);
    return desktop + separator();
}

// ---- output location --------------------------------------------------------------------

void MainWindow::selectOption(QRadioButton& option, bool selected)
{
    // The two options are one group: selecting one deselects the other, and deselecting the
    // selected one is refused, so exactly one stays selected.
    if (selected && !option.isChecked()) {
        option.setChecked(true);
        // setChecked does not lead to Option_Click, so the new state is stored here.
        UpdateOutputFolderState();
    }
}

void MainWindow::UpdateOutputFolderState()
{
    // Both options are stored each time, because selecting one has changed the other too.
    m_services.settings.save(QStringLiteral("Option1"), textFromTruth(m_option1->isChecked()));
    m_services.settings.save(QStringLiteral("Option2"), textFromTruth(m_option2->isChecked()));
    m_frame4->setEnabled(m_option1->isChecked());
}

void MainWindow::Option_Click()
{
    runUntrapped("Option_Click", [this] { UpdateOutputFolderState(); });
    // Repeated outside the trapped body: if saving a setting throws, UpdateOutputFolderState ends
    // before its last line, and the frame would no longer match the selected option.
    m_frame4->setEnabled(m_option1->isChecked());
}

void MainWindow::Text1_Change()
{
    // Runs for every edit, so the setting follows the typing, half-written paths included. The
    // text is not checked here.
    m_services.settings.save(QStringLiteral("Text1"), m_text1->text());
}

void MainWindow::setText1(const QString& text)
{
    if (m_text1->text() == text)
        return;
    {
        // Listeners of the field stay quiet while the program sets the text. The blocker's scope
        // ends before Text1_Change, which does the one save.
        const QSignalBlocker quiet(m_text1);
        m_text1->setText(text);
    }
    Text1_Change();
}

void MainWindow::PushButton3_Click()
{
    ErrorTrap trap(location("PushButton3_Click"), m_services.dialogs);
    QString folder;
    trap.at(100, [&] {
        // LastFolderDot is kept apart from the LastFolder of PushButton4_Click, so the output
        // folder and the source folder are remembered separately.
        folder = BrowseForFolder(m_services.dialogs, QString::fromLatin1(FolderPrompt),
                                 m_services.settings.get(QStringLiteral("LastFolderDot")));
    });
    if (trap.test(102, [&] { return folder.isEmpty(); }))
        return;
    trap.at(104, [&] { m_services.settings.save(QStringLiteral("LastFolderDot"), folder); });
    // The field always receives a folder with its separator at the end, and exactly one is added
    // if it is missing: "/home/decks" becomes "/home/decks/", while "/" stays as it is.
    if (trap.test(104, [&] { return !folder.endsWith(separator()); }))
        trap.at(106, [&] { setText1(folder + separator()); });
    else
        trap.at(106, [&] { setText1(folder); });
}

// ---- the list ---------------------------------------------------------------------------

void MainWindow::PushButton1_Click()
{
    ErrorTrap trap(location("PushButton1_Click"), m_services.dialogs);
    QStringList chosen;
    trap.at(112, [&] {
        chosen = m_services.dialogs.getOpenFileNames(QString::fromLatin1(OpenDialogTitle),
                                                     QString::fromLatin1(OpenDialogFilter));
    });
    if (trap.test(114, [&] { return chosen.isEmpty(); }))
        return;
    QStringList rows;
    trap.at(116, [&] { rows = rowsFromOpenDialog(chosen); });
    // One row and several rows are added in the same way; only the step number given to the trap
    // differs.
    const int line = rows.size() == 1 ? 122 : 140;
    for (const QString& row : rows)
        trap.at(line, [&] { m_list.addRow(row); });
}

void MainWindow::PushButton4_Click()
{
    ErrorTrap trap(location("PushButton4_Click"), m_services.dialogs);
    SettingsStore& settings = m_services.settings;
    QString extension;
    trap.at(100, [&] {
        extension = m_services.dialogs.getText(
            QString::fromLatin1(ExtensionPrompt), applicationTitle(),
            settings.get(QStringLiteral("Extension"), QStringLiteral("ppt")));
        // Only an extension that was entered is stored, so an empty answer keeps the one
        // remembered from before.
        if (!extension.isEmpty())
            settings.save(QStringLiteral("Extension"), extension);
    });
    if (trap.test(102, [&] { return extension.isEmpty(); }))
        return;
    QString folder;
    trap.at(104, [&] {
        folder = BrowseForFolder(m_services.dialogs, QString::fromLatin1(FolderPrompt),
                                 settings.get(QStringLiteral("LastFolder")));
    });
    if (trap.test(106, [&] { return folder.isEmpty(); }))
        return;
    trap.at(334, [&] { settings.save(QStringLiteral("LastFolder"), folder); });
    // The walk below lets events in, so clicks can arrive in the middle of it. The busy pointer
    // makes PushButton8_Click leave the list alone until step 136 resets it.
    trap.at(112, [&] { m_pointer.set(WindowPointer::Hourglass); });
    QStringList folders;
    trap.at(114, [&] { folders = {folder + separator()}; });
    WalkContext context = walkContext();
    trap.at(116, [&] { GetSubDirectories2016(folders, true, context); });
    // The extension is joined to the pattern as typed, so "ppt" gives "*.ppt". This step reads the
    // folder list that step 116 worked on and has to follow it.
    trap.at(118,
            [&] { addFilesOfFolders(folders, QStringLiteral("*.") + extension, m_list, context); });
    trap.at(136, [&] { m_pointer.set(WindowPointer::Default); });
}

void MainWindow::ListView1_OLEDragDrop(const QStringList& paths)
{
    // Also reached through addOpenedPaths, so paths the program was opened with go the same way as
    // a drop.
    runUntrapped("ListView1_OLEDragDrop", [&] {
        WalkContext context = walkContext();
        addDroppedPaths(paths, m_list, context);
    });
}

WalkContext MainWindow::walkContext()
{
    // The callback keeps the window painting during a long walk, but it also lets other handlers
    // run before the walk has ended.
    return {m_services.folders, m_services.dialogs, [] { QCoreApplication::processEvents(); }};
}

void MainWindow::PushButton8_Click()
{
    ErrorTrap trap(location("PushButton8_Click"), m_services.dialogs);
    trap.at(100, [&] {
        // The test is made at the click itself, since clicks also arrive while a walk or a run
        // lets events through.
        if (!m_pointer.busy())
            m_list.clear();
    });
}

// ---- window events ----------------------------------------------------------------------

void MainWindow::runUntrapped(const char* handler, const std::function<void()>& body)
{
    // Step number 0 stands for a handler without numbered lines. The trap lives just for this one
    // call.
    ErrorTrap(location(handler), m_services.dialogs).at(0, body);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Closing the window ends the program at once; a run in progress stops at its next step.
    m_closing = true;
    // quit only asks the event loop to end. A run that is still on the call stack learns of the
    // closing through m_closing, which yieldToEvents reports.
    event->accept();
    QCoreApplication::quit();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only moves over the watched widget itself count: a move that a child passed on to its
    // container (an option button inside its frame, say) leaves the pointer as it is.
    auto* widget = qobject_cast<QWidget*>(watched);
    // The event type is tested first because only then is the cast to QMouseEvent valid. The
    // position is relative to the watched widget, as childAt expects.
    if (event->type() == QEvent::MouseMove && widget != nullptr &&
        widget->childAt(static_cast<QMouseEvent*>(event)->position().toPoint()) == nullptr) {
        if (qobject_cast<QPushButton*>(watched) != nullptr)
            m_pointer.showHand();
        else
            m_pointer.showDefault();
    }
    // The base class lets the event pass, so setting the pointer never keeps a click or move from
    // its widget.
    return QWidget::eventFilter(watched, event);
}

// ---- what the conversion run reads and shows ---------------------------------------------

bool MainWindow::option1Selected()
{
    return m_option1->isChecked();
}

bool MainWindow::option2Selected()
{
    return m_option2->isChecked();
}

QString MainWindow::outputFolderText()
{
    return m_text1->text();
}

void MainWindow::setProgressValue(double percent)
{
    // Whole percents are shown, so 66.67 becomes 67 on the bar's range of 0 to 100.
    m_progressBar->setValue(qRound(percent));
}

void MainWindow::setProgressText(const QString& text)
{
    m_progressBar->setCaption(text);
}

void MainWindow::setBusyPointer(bool busy)
{
    // This does more than change the picture: while the pointer is busy the list cannot be
    // cleared, so the rows a run reads by index stay in place.
    m_pointer.set(busy ? WindowPointer::Hourglass : WindowPointer::Default);
}

bool MainWindow::yieldToEvents()
{
    // Waiting events are handled before the answer is given, so a close among them already counts.
    // False tells the run to stop.
    QCoreApplication::processEvents();
    return !m_closing;
}

} // namespace tallowmere
