/*
 * Shows a run report in a dialog: a summary, a sortable list of the files that need attention, and
 * buttons for what to do next. The constructor builds the widgets once; refresh then rebuilds the
 * rows, the summary and the state of the buttons from m_report, and has to be called again after
 * the report changes. The row menu, the mouse and the menu key all work through the list's current
 * item. Copying and saving as text are done here, while converting, opening and removing leave the
 * dialog as signals.
 */
#include "RunReportView.h"

#include "PathHelpers.h"
#include "PlainToolTip.h"
#include "RunReport.h"
#include "UserDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <limits>

namespace tallowmere {

namespace {

// The header labels are given in this order. ColumnCount stays last, since its value is the number
// of columns.
enum Column { FileColumn, OutcomeColumn, WhatColumn, ResultColumn, FolderColumn, ColumnCount };

// A file of the report: its name first, whole; the outcome, what happened and the folder. By
// outcome it sorts as the report reads (failures first, each group in the list's order).
class ReportItem : public QTreeWidgetItem
{
public:
    // Giving the list to the base class adds the row to it and makes the list its owner.
    ReportItem(QTreeWidget* list, const RunReport::Entry& entry)
        : QTreeWidgetItem(list), m_outcome(static_cast<int>(entry.outcome)),
          m_position(entry.position)
    {
        const QString folder = folderOf(entry.file);
        setText(FileColumn, fileNameOf(entry.file));
        setText(OutcomeColumn, RunReport::outcomeText(entry.outcome));
        setText(WhatColumn, entry.what);
        setText(ResultColumn, entry.result.isEmpty() ? QString() : fileNameOf(entry.result));
        setText(FolderColumn, folder);
        // The cell shows just the file's name, so the whole path is kept with it for the row
        // menu's actions to read back.
        setData(FileColumn, Qt::UserRole, entry.file);
        setToolTip(FileColumn, plainToolTip(entry.file));
        setToolTip(WhatColumn, plainToolTip(entry.what));
        if (!entry.result.isEmpty())
            setToolTip(ResultColumn, plainToolTip(entry.result));
        setToolTip(FolderColumn, plainToolTip(folder));
        // Aligned to the top because a wrapped cause can make the row several lines high.
        for (int column = 0; column < ColumnCount; ++column)
            setTextAlignment(column, Qt::AlignLeft | Qt::AlignTop);
    }
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // The cast holds because refresh puts nothing but ReportItems in the list.
        const auto& item = static_cast<const ReportItem&>(other);
        switch (treeWidget()->sortColumn()) {
        case OutcomeColumn:
            // Compares the outcomes' numbers and not their labels: by label, "Converted with
            // warnings" would come before "Failed".
            return std::pair(m_outcome, m_position) < std::pair(item.m_outcome, item.m_position);
        case FileColumn:
            // Upper and lower case count the same here. Files of the same name from different
            // folders keep the order of the run's list.
            return std::pair(text(FileColumn).toLower(), m_position) <
                   std::pair(item.text(FileColumn).toLower(), item.m_position);
        default:
            // The other columns sort by their text with case counted, so "Zeta" comes before
            // "alpha"; equal texts fall back to the position.
            return std::pair(text(treeWidget()->sortColumn()), m_position) <
                   std::pair(item.text(treeWidget()->sortColumn()), item.m_position);
        }
    }

private:
    int m_outcome;
    int m_position;
};

// A cause or a list of losses takes as many lines as it needs at the column's width.
class WrappedText : public QStyledItemDelegate
{
public:
    // The list is also the delegate's parent and deletes it, so m_list stays valid as long as the
    // delegate lives.
    explicit WrappedText(QTreeWidget* list) : QStyledItemDelegate(list), m_list(list) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The other columns keep the usual size; the cause alone can make a row higher.
        if (index.column() != WhatColumn)
            return size;
        // The room lost at both sides of the cell. With a focus margin of 2 this is 6, so a column
        // 300 wide leaves 294 for the text.
        const int margins = 2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
        // The floor of 80 keeps a very narrow column from wrapping a cause into an extremely tall
        // row.
        const int width = std::max(80, m_list->header()->sectionSize(WhatColumn) - margins);
        // The rectangle is far higher than any cause, so the width alone decides where lines break
        // and the result tells the height they take.
        const QRect needed =
            option.fontMetrics.boundingRect(QRect(0, 0, width, std::numeric_limits<int>::max() / 2),
                                            Qt::TextWordWrap, index.data().toString());
        // A short cause does not make the row lower than the usual height.
        size.setHeight(std::max(size.height(), needed.height() + margins));
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The list's own settings, wrapping on and no shortening, reach every column through the
        // option; the exceptions below are made once the base class has filled it in.
        QStyledItemDelegate::initStyleOption(option, index);
        // Only the cause wraps; a long folder is shortened at its start, so that its last
        // folders, which tell same-named decks apart, stay (its tooltip is whole).
        if (index.column() != WhatColumn)
            option->features &= ~QStyleOptionViewItem::WrapText;
        if (index.column() == FolderColumn)
            option->textElideMode = Qt::ElideLeft;
    }

private:
    QTreeWidget* m_list;
};

} // namespace

RunReportView::RunReportView(const RunReport& report, UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_report(report), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("RunReport"));
    setWindowTitle(QStringLiteral("Run Report"));

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("RunReportSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextFormat(Qt::PlainText); // it names files
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("RunReportList"));
    m_list->setColumnCount(ColumnCount);
    m_list->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Outcome"),
                             QStringLiteral("What happened"), QStringLiteral("Result"),
                             QStringLiteral("Folder")});
    m_list->setRootIsDecorated(false);
    // A name is never cut: its column is as wide as the longest; a cause wraps instead.
    m_list->setUniformRowHeights(false);
    m_list->setWordWrap(true);
    m_list->setTextElideMode(Qt::ElideNone);
    m_list->setAccessibleName(
        QStringLiteral("Files that failed, converted with warnings or were not converted"));
    // The spare width belongs to the cause's column, not to the last one.
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(FileColumn, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(OutcomeColumn, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(WhatColumn, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(ResultColumn, QHeaderView::ResizeToContents);
    // Interactive, so that fitToContent can set this width; Qt ignores resizeSection for columns
    // that stretch or fit their contents.
    m_list->header()->setSectionResizeMode(FolderColumn, QHeaderView::Interactive);
    // Sorted by a click on a column's header (or its keys); by outcome at first, which is the
    // report's own order.
    m_list->setItemDelegate(new WrappedText(m_list));
    // Rows take their heights afresh when the cause's column grows or shrinks.
    connect(m_list->header(), &QHeaderView::sectionResized, m_list, [this](int section) {
        // Row heights depend on this column's width, so other sections need no new layout of their
        // own. As this column stretches, widening another one usually changes it too and leads
        // here.
        if (section == WhatColumn)
            m_list->doItemsLayout();
    });
    // Each row's source can be opened or shown in its folder, by its menu (right click or the
    // menu key on the current row).
    m_rowMenu = new QMenu(this);
    m_rowMenu->setObjectName(QStringLiteral("RunReportRowMenu"));
    QAction* openSourceAction = m_rowMenu->addAction(QStringLiteral("Open &source"));
    openSourceAction->setObjectName(QStringLiteral("RunReportOpenSource"));
    QAction* showSourceAction = m_rowMenu->addAction(QStringLiteral("Show source in &folder"));
    showSourceAction->setObjectName(QStringLiteral("RunReportShowSource"));
    QAction* whatWasLostAction = m_rowMenu->addAction(QStringLiteral("What was &lost"));
    whatWasLostAction->setObjectName(QStringLiteral("RunReportWhatWasLost"));
    // Reads the current row when an action is triggered, not when the menu is built, so it stays
    // right after refresh has replaced the rows. It gives an empty path when there is no current
    // row, and the actions then do nothing.
    const auto currentSource = [this] {
        const QTreeWidgetItem* item = m_list->currentItem();
        return item != nullptr ? item->data(FileColumn, Qt::UserRole).toString() : QString();
    };
    connect(openSourceAction, &QAction::triggered, this, [this, currentSource] {
        if (const QString file = currentSource(); !file.isEmpty())
            emit openSource(file);
    });
    connect(showSourceAction, &QAction::triggered, this, [this, currentSource] {
        if (const QString file = currentSource(); !file.isEmpty())
            emit showSourceInFolder(file);
    });
    connect(whatWasLostAction, &QAction::triggered, this, [this, currentSource] {
        if (const QString file = currentSource(); !file.isEmpty())
            emit showWhatWasLost(file);
    });
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &RunReportView::showRowMenu);
    // The filter sees the menu key before the list does, so the menu can open on the current row
    // instead of wherever the pointer is.
    m_list->installEventFilter(this);
    // Sorting stays on, so rows that refresh adds later are placed by ReportItem's comparison in
    // whichever column was chosen last.
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(OutcomeColumn, Qt::AscendingOrder);
    m_summary->setBuddy(m_list);

    m_copy = new QPushButton(QStringLiteral("&Copy"), this);
    m_save = new QPushButton(QStringLiteral("&Save..."), this);
    m_saveWebPage = new QPushButton(QStringLiteral("Save as &web page..."), this);
    m_saveWebPage->setObjectName(QStringLiteral("RunReportSaveWebPage"));
    m_again = new QPushButton(QStringLiteral("Convert &failed again"), this);
    m_rest = new QPushButton(QStringLiteral("Convert the res&t"), this);
    m_rest->setObjectName(QStringLiteral("RunReportConvertRest"));
    m_remove = new QPushButton(QStringLiteral("&Remove converted rows"), this);
    auto* open = new QPushButton(QStringLiteral("&Open output folder"), this);
    // Push buttons in a dialog are auto-default unless told otherwise, and Return pressed in the
    // list would then press one of them.
    for (QPushButton* button : {m_copy, m_save, m_saveWebPage, m_again, m_rest, m_remove, open})
        button->setAutoDefault(false);
    m_copy->setObjectName(QStringLiteral("RunReportCopy"));
    m_save->setObjectName(QStringLiteral("RunReportSave"));
    m_again->setObjectName(QStringLiteral("RunReportConvertFailedAgain"));
    m_remove->setObjectName(QStringLiteral("RunReportRemoveConverted"));
    open->setObjectName(QStringLiteral("RunReportOpenOutputFolder"));
    m_restWithFailed = new QCheckBox(QStringLiteral("&Include failed files"), this);
    m_restWithFailed->setObjectName(QStringLiteral("RunReportRestWithFailed"));
    m_restWithFailed->setAccessibleDescription(
        QStringLiteral("Convert the rest converts the failed files again too."));
    m_eachFailure = new QCheckBox(QStringLiteral("Show a report &box for each failure"), this);
    m_eachFailure->setObjectName(QStringLiteral("RunReportEachFailure"));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto* actions = new QHBoxLayout;
    for (QPushButton* button : {m_copy, m_save, m_saveWebPage, m_again, m_rest, m_remove, open})
        actions->addWidget(button);
    actions->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_list, 1);
    layout->addLayout(actions);
    auto* foot = new QHBoxLayout;
    foot->addWidget(m_restWithFailed);
    foot->addWidget(m_eachFailure);
    foot->addStretch();
    foot->addWidget(close);
    layout->addLayout(foot);

    connect(m_copy, &QPushButton::clicked, this, &RunReportView::copy);
    connect(m_save, &QPushButton::clicked, this, &RunReportView::save);
    connect(m_saveWebPage, &QPushButton::clicked, this, &RunReportView::saveWebPage);
    connect(m_again, &QPushButton::clicked, this, &RunReportView::convertFailedAgain);
    // The check box is read at the moment of the click, so its latest state goes with the signal.
    connect(m_rest, &QPushButton::clicked, this,
            [this] { emit convertRest(m_restWithFailed->isChecked()); });
    connect(m_remove, &QPushButton::clicked, this, &RunReportView::removeConvertedRows);
    connect(open, &QPushButton::clicked, this, &RunReportView::openOutputFolder);
    // clicked reports the person's own choice alone. setReportEachFailure changes the box from
    // code, which emits toggled but not clicked, so the setting is not sent back to where it came
    // from.
    connect(m_eachFailure, &QCheckBox::clicked, this, &RunReportView::reportEachFailureChosen);
    // The Close button has the reject role, so the box reports it through rejected.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Comes last, as it uses the list, the summary and the buttons made above. The dialog is not
    // visible yet, so this also gives it its first size.
    refresh(false);
}

void RunReportView::refresh(bool running)
{
    // This deletes the items, and the current row goes with them; no pointer to an item may be
    // kept across a refresh.
    m_list->clear();
    const QList<RunReport::Entry> entries = m_report.toActOn();
    // The list takes ownership in the item's constructor, so the pointer need not be kept.
    for (const RunReport::Entry& entry : entries)
        new ReportItem(m_list, entry);
    const RunTally& tally = m_report.tally();
    // The listed entries decide which sentence is used, and the tally gives its numbers. Two
    // failures, three files with warnings and one not done read "2 failed, 3 converted with
    // warnings, 1 not converted."
    QString summary = entries.isEmpty() ? QStringLiteral("Nothing failed, and nothing lost "
                                                         "anything in its conversion.")
                                        : QStringLiteral("%1 failed, %2 converted with warnings")
                                              .arg(tally.failed)
                                              .arg(tally.withWarnings);
    // Ends the sentence with the counts; the other sentence has its own full stop. Each later part
    // begins with a space for this reason.
    if (!entries.isEmpty())
        summary += tally.notDone > 0 ? QStringLiteral(", %1 not converted.").arg(tally.notDone)
                                     : QStringLiteral(".");
    if (tally.upToDate > 0)
        summary += QStringLiteral(" %1 up to date, left as they were.").arg(tally.upToDate);
    if (running)
        summary += QStringLiteral(" The run is still going.");
    if (!m_report.trail().isEmpty()) {
        QStringList names;
        for (const QString& file : m_report.trail())
            names.append(QLatin1Char('"') + fileNameOf(file) + QLatin1Char('"'));
        // The folder is taken from the first kept file and stands for all of them. Both values go
        // into one arg call, so a "%2" in the folder's name is not replaced by the file names.
        summary += QStringLiteral(" This report is saved in %1 as %2.")
                       .arg(QDir::toNativeSeparators(folderOf(m_report.trail().first())),
                            names.join(QStringLiteral(" and ")));
    }
    m_summary->setText(summary);
    // Copying and saving take the report as it stands and so work during a run; the web page, the
    // conversions and the removal wait until it has ended.
    m_copy->setEnabled(!m_report.isEmpty());
    m_save->setEnabled(!m_report.isEmpty());
    m_saveWebPage->setEnabled(!running && !m_report.isEmpty());
    m_again->setEnabled(!running && tally.failed > 0);
    m_rest->setEnabled(!running && tally.notDone > 0);
    // The box only matters to "Convert the rest", so it needs that button to be enabled and at
    // least one failure to include.
    m_restWithFailed->setEnabled(m_rest->isEnabled() && tally.failed > 0);
    m_remove->setEnabled(!running);
    // Gives the menu key a row to act on straight away: the first in the present sort order.
    if (m_list->topLevelItemCount() > 0 && m_list->currentItem() == nullptr)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    // A visible dialog keeps its size, so a refresh during a run does not undo a size the person
    // has chosen.
    if (!isVisible())
        fitToContent();
}

bool RunReportView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        // A point outside the viewport makes showRowMenu fall back to the current row.
        showRowMenu(QPoint(-1, -1));
        // Consumed, so that the same key press does not also lead to customContextMenuRequested
        // and a second popup.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RunReportView::showRowMenu(const QPoint& point)
{
    QTreeWidgetItem* item =
        m_list->viewport()->rect().contains(point) ? m_list->itemAt(point) : nullptr;
    // A click below the last row also lands here and gets the current row's menu. With an empty
    // list there is none.
    if (item == nullptr)
        item = m_list->currentItem();
    if (item == nullptr)
        return;
    // The menu's actions read the current item, so the clicked row has to become current before
    // the menu opens.
    m_list->setCurrentItem(item);
    // The menu opens at the middle of the row whether the mouse or the key asked for it.
    const QPoint at = m_list->visualItemRect(item).center();
    m_rowMenu->popup(m_list->viewport()->mapToGlobal(at));
}

void RunReportView::fitToContent()
{
    // It opens wide enough for the names, outcomes, results and folders whole and a third of
    // its list for the causes, within the screen; where the screen is too narrow, the folders
    // give way first (shortened at their start). At least 720 by 420.
    const auto hint = [this](int column) {
        // The widest text of the column with its cell's margins, or its header.
        const int margins = 4 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
        // Starts from the header's own width, so a column of short or empty texts still shows its
        // title. With a focus margin of 2, a text 100 wide asks for 112, which wins over a header
        // of 60.
        int widest = m_list->header()->sectionSizeHint(column);
        for (int row = 0; row < m_list->topLevelItemCount(); ++row)
            widest = std::max(widest, m_list->fontMetrics().horizontalAdvance(
                                          m_list->topLevelItem(row)->text(column)) +
                                          margins);
        return widest;
    };
    // The cause is left out, as its column stretches over whatever the others leave.
    const int named = hint(FileColumn) + hint(OutcomeColumn) + hint(ResultColumn);
    const int folder = hint(FolderColumn);
    // Without a screen to ask, a room of 1280 by 800 is assumed.
    const QRect room = screen() != nullptr ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    const QMargins margins = layout()->contentsMargins();
    // The width the dialog needs beyond the list's columns. The scroll bar is counted whether or
    // not it shows, so its appearing does not narrow the columns.
    const int chrome = margins.left() + margins.right() + 2 * m_list->frameWidth() +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int listWidth =
        std::clamp((named + folder) * 3 / 2, 720 - chrome, room.width() * 19 / 20 - chrome);
    // A third of the list is set aside for causes before the folder gets its share. With 500 for
    // the names and 100 for the folder, a list of 900 leaves 900 - 300 - 500 = 100, the whole
    // folder; a list of 720 leaves -20, which becomes 60. The inner max keeps the upper bound from
    // falling below 60, as clamp requires.
    m_list->header()->resizeSection(
        FolderColumn, std::clamp(listWidth - listWidth / 3 - named, 60, std::max(60, folder)));
    // Allows two lines a row and eight more, counting an empty list as one row. Ten rows give 28
    // lines, which at a spacing of 16 make 448 + 120 = 568.
    const int lines = std::max(1, m_list->topLevelItemCount()) * 2 + 8;
    // The limit is four fifths of the screen's height, 640 on one 800 high, but not less than 420,
    // so that the bounds stay in order on a low screen.
    const int height = std::clamp(lines * fontMetrics().lineSpacing() + 120, 420,
                                  std::max(420, room.height() * 4 / 5));
    // The frame, margins and scroll bar taken off above are added back here, as listWidth covers
    // the columns alone.
    resize(listWidth + chrome, height);
}

void RunReportView::setReportEachFailure(bool each)
{
    m_eachFailure->setChecked(each);
}

void RunReportView::copy()
{
    // Copies every file of the run, also the clean ones that the list leaves out.
    QApplication::clipboard()->setText(m_report.text());
}

void RunReportView::save()
{
    const QString path = m_dialogs.getSaveFileName(
        QStringLiteral("Save Run Report"),
        QDir(m_report.folderToSaveIn()).filePath(QStringLiteral("Run report.txt")),
        QStringLiteral("Text files (*.txt)"));
    // An empty path means that the person cancelled, which is not reported as an error.
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
    // leaves an existing report as it was.
    QSaveFile file(path);
    // Encoded before writing because write counts bytes: a name with accents has more bytes than
    // characters, and the comparison below would fail on the text's length.
    const QByteArray text = m_report.text().toUtf8();
    // The steps stop at the first that fails, so errorString tells that step's cause. Without the
    // commit nothing would appear at the chosen path.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        showPlainMessage(m_dialogs, QStringLiteral("The report could not be saved to %1: %2")
                                        .arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace tallowmere
