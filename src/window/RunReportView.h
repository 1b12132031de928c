#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace tallowmere {

class RunReport;
class UserDialogs;

// The run report: a window of its own, beside the main window, listing every file of the last
// run that failed, converted with warnings or was left by a stop, with what happened, a row a
// file. Reachable by
// keyboard (the list takes the focus; each row reads as the file and what happened) and by
// screen readers; its text can be copied or saved. Its buttons act on the outcome: convert the
// failed rows again, convert the rest that a stop left, remove the converted rows, open the
// output folder.
class RunReportView : public QDialog
{
    Q_OBJECT
public:
    RunReportView(const RunReport& report, UserDialogs& dialogs, QWidget* parent = nullptr);

    // Shows the report as it stands now (called as files end, too).
    void refresh(bool running);
    // The "Show a report box for each failure" choice, as the settings hold it.
    void setReportEachFailure(bool each);

    // Puts the report's text on the clipboard.
    void copy();
    // Asks where to save the text and writes it there; a failure to write is told in a box.
    void save();

signals:
    void convertFailedAgain();
    // "Convert the rest": the files a stop left, and the failed ones too when asked.
    void convertRest(bool withFailed);
    // A row's "Open source" and "Show source in folder", with the source's path.
    void openSource(const QString& file);
    void showSourceInFolder(const QString& file);
    // A row's "What was lost": its slides as read and as stored, with the source's path.
    void showWhatWasLost(const QString& file);
    void removeConvertedRows();
    void openOutputFolder();
    // "Save as web page...": the migration page of the run.
    void saveWebPage();
    void reportEachFailureChosen(bool each);

private:
    // The size it opens at, from what it lists.
    void fitToContent();
    // The menu of the row at the point (in the list's viewport), or of the current row.
    void showRowMenu(const QPoint& point);
    // The menu key shows the current row's menu.
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // The rows' menu (for tests and assistive tools).
    QMenu& rowMenu() { return *m_rowMenu; }

private:
    const RunReport& m_report;
    UserDialogs& m_dialogs;
    QLabel* m_summary = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_saveWebPage = nullptr;
    QPushButton* m_again = nullptr;
    QPushButton* m_rest = nullptr;
    QPushButton* m_remove = nullptr;
    QCheckBox* m_eachFailure = nullptr;
    QCheckBox* m_restWithFailed = nullptr;
    QMenu* m_rowMenu = nullptr;
};

} // namespace tallowmere
