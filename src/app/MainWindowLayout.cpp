/*
 * Creates the main window's controls, connects them to the handlers and prepares them for keyboard
 * and screen-reader use. buildControls makes every control first, because the descriptions, the
 * tab order and the connections after it use the pointers unchecked. The list view receives
 * callbacks that ask the window and the run whether the list may be changed. Once events flow,
 * eventFilter watches the buttons, frames, text field and window, and switches the mouse pointer
 * between the hand and the default.
 */
#include "FileListView.h"
#include "MainWindow.h"
#include "ProgressBar.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

namespace tallowmere {

namespace {

QRect twips(int left, int top, int width, int height)
{
    // For example, 405 twips make 27 pixels, and 3710 make 247.33, rounded to 247.
    auto px = [](int t) { return qRound(t / 15.0); };
    return {px(left), px(top), px(width), px(height)};
}

QFont arialBold(double points)
{
    QFont font(QStringLiteral("Arial"));
    // setPointSizeF accepts the 11.25 points of the buttons as well as the 9 of the other text.
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}
} // namespace

void MainWindow::buildControls()
{
    setFixedSize(536, 446);
    setFont(arialBold(9));
    setMouseTracking(true);

    m_listView = new FileListView(m_list, m_services.pointer, this);
    m_listView->setObjectName(QStringLiteral("ListView1"));
    m_listView->setGeometry(twips(120, 120, 7800, 2535));
    m_listView->setFont(arialBold(9));
    // Two separate questions: listLocked() covers changes to the list in general, while swapping
    // rows is barred by its own test for as long as a run is converting.
    m_listView->setBusyTest([this] { return listLocked(); });
    m_listView->setReorderLockedTest([this] { return m_run.isConverting(); });
    m_listView->setDragPointerFile(programFile(QStringLiteral("drag.ico")));
    connect(m_listView, &FileListView::pointerMovedOver, this, [this] { m_pointer.showDefault(); });

    m_progressBar = new ProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar->setGeometry(twips(120, 6160, 7800, 405));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(true);
    m_progressBar->setAlignment(Qt::AlignCenter);
    m_progressBar->setCaption(QStringLiteral("Progress Bar"));

    // Makes a button that takes part in the pointer handling: tracking delivers moves without a
    // pressed mouse button, and the filter sends them to eventFilter. The parent owns the button
    // and is the origin of its geometry.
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
    // One option is selected from the start, so the pair, which excludes each other as children of
    // one frame, is never without a choice.
    m_option1->setChecked(true);
    // Holds the folder field and its browse button, so that disabling this one frame disables
    // both.
    m_frame4 = new QGroupBox(m_frame3);
    m_frame4->setObjectName(QStringLiteral("Frame4"));
    m_frame4->setGeometry(twips(480, 510, 6840, 810));
    m_text1 = new QLineEdit(m_frame4);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setGeometry(twips(240, 300, 5670, 345));
    m_pushButton3 = button("PushButton3", "...", twips(6000, 300, 600, 345), m_frame4);

    // Has to follow the creation of the last control, as it takes the address of nearly all of
    // them.
    describeForAssistiveTools();

    // Without these, the hand shown over a button would stay when the mouse moves on to the
    // window, a frame or the text field.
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
    // Esc stops a run in progress, as "Stop Converting" does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut belongs to the window, so Esc works whichever control has the focus. With no
    // run converting it does nothing.
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_run.isConverting())
            m_run.stop();
    });
    connect(m_option1, &QRadioButton::clicked, this, &MainWindow::Option_Click);
    connect(m_option2, &QRadioButton::clicked, this, &MainWindow::Option_Click);
    // Only typing emits textEdited; text set by the program has to be stored by the code that sets
    // it.
    connect(m_text1, &QLineEdit::textEdited, this,
            [this] { runUntrapped("Text1_Change", [this] { Text1_Change(); }); });
}

void MainWindow::describeForAssistiveTools()
{
    // Names for what has no caption of its own, and descriptions where a caption alone does not
    // say what happens; buttons are read by their captions.
    const struct
    {
        // An entry pairs a control with its texts. An empty string means that the control keeps
        // what it has, so PushButton4 is still read by its caption and gains only a description.
        QWidget* widget;
        const char* name;
        const char* description;
    } described[] = {
        {m_listView, "Presentations to convert",
         "The files that Start Converting turns into OpenDocument presentations. Delete or "
         "double-click removes a file; drag a row onto another to swap them."},
        {m_progressBar, "Conversion progress", "How far the conversion run has come."},
        {m_text1, "Output folder",
         "The folder that receives the results when Save results to "
         "this folder is selected."},
        {m_pushButton3, "Choose output folder", "Opens a folder browser for the output folder."},
        {m_frame4, "Output folder", ""},
        {m_pushButton4, "",
         "Asks for an extension and a folder, then adds every matching file "
         "below that folder."},
        {m_pushButton9, "", "Adds the bundled sample presentations to the list."},
    };
    for (const auto& entry : described) {
        // Skipping empty texts matters for the buttons: the caption remains the spoken name when
        // no other name is set.
        if (*entry.name != '\0')
            entry.widget->setAccessibleName(QString::fromLatin1(entry.name));
        if (*entry.description != '\0')
            entry.widget->setAccessibleDescription(QString::fromLatin1(entry.description));
    }
    // The keyboard goes through the window in reading order.
    const QList<QWidget*> order = {m_listView,    m_pushButton1, m_pushButton4, m_pushButton8,
                                   m_pushButton9, m_option1,     m_text1,       m_pushButton3,
                                   m_option2,     m_pushButton2};
    // Each call links one control to the next, so the pairs must be set from first to last. The
    // loop starts at 1 because it looks back one place: ten controls give nine links.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The bar is not in the order above and takes no input, so Tab must not stop on it.
    m_progressBar->setFocusPolicy(Qt::NoFocus);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only moves over the watched widget itself count: a move that a child passed on to its
    // container (an option button inside its frame, say) leaves the pointer as it is.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Over an option button, childAt on the frame finds that button, so the frame's copy of the
    // move is ignored. The type test comes first since the cast depends on it.
    if (event->type() == QEvent::MouseMove && widget != nullptr &&
        widget->childAt(static_cast<QMouseEvent*>(event)->position().toPoint()) == nullptr) {
        if (qobject_cast<QPushButton*>(watched) != nullptr)
            m_pointer.showHand();
        else
            m_pointer.showDefault();
    }
    // The event goes on to its widget whether or not the pointer was changed.
    return QWidget::eventFilter(watched, event);
}

} // namespace tallowmere
