#pragma once

#include "ConversionRun.h"
#include "FileList.h"
#include "FolderWalk.h"
#include "RunHost.h"
#include "Services.h"
#include "WindowPointer.h"

#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tallowmere {

class FileListView;
class ProgressBar;

// The main window. Its handlers read as numbered steps through the error trap; the work
// itself is done by the list, the run and the helpers they call.
class MainWindow : public QWidget, private RunHost
{
    Q_OBJECT
public:
    static constexpr const char* HomePage = "https://www.tallowmere.org/";

    explicit MainWindow(Services services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up steps. Afterwards endRequested() tells whether the program must end
    // (no office could be reached).
    void Form_Load();
    bool endRequested() const { return m_endRequested; }

    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton3_Click();
    void PushButton4_Click();
    void PushButton8_Click();
    void PushButton9_Click();
    // Starts the run's offices ahead of the first run.
    void prepareOffices();
    // Files and folders the program was opened with, taken as a drop of them.
    void addOpenedPaths(const QStringList& paths) { ListView1_OLEDragDrop(paths); }

    FileList& fileList() { return m_list; }
    FileListView& listView() { return *m_listView; }
    WindowPointer& pointer() { return m_pointer; }
    ConversionRun& conversionRun() { return m_run; }

    // The desktop folder with a trailing separator; fails when it cannot be resolved.
    static QString GetDesktopFolder();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void describeForAssistiveTools();
    void ApplySkin();
    void VisitHomePageAtRandom();
    void RecordSampleFiles();
    void LoadSampleFiles();
    void UpdateOutputFolderState();
    void Text1_Change();
    void setText1(const QString& text);
    void selectOption(QRadioButton& option, bool selected);
    void Option_Click();
    // A handler without numbered lines: a failure is still reported, under its name.
    void ListView1_OLEDragDrop(const QStringList& paths);
    WalkContext walkContext();
    void runUntrapped(const char* handler, const std::function<void()>& body);
    bool listLocked() const;
    int officesPerRun();
    QString programFile(const QString& name) const;

    // RunHost
    int rowCount() override { return m_list.count(); }
    QString rowText(int index) override { return m_list.rowText(index); }
    bool option1Selected() override;
    bool option2Selected() override;
    QString outputFolderText() override;
    void setProgressValue(double percent) override;
    void setProgressText(const QString& text) override;
    void setBusyPointer(bool busy) override;
    void setRunning(bool running) override;

    Services m_services;
    FileList m_list;
    WindowPointer m_pointer;
    ConversionRun m_run;
    bool m_endRequested = false;
    bool m_closing = false;

    FileListView* m_listView = nullptr;
    ProgressBar* m_progressBar = nullptr;
    QPushButton* m_pushButton1 = nullptr;
    QPushButton* m_pushButton2 = nullptr;
    QPushButton* m_pushButton3 = nullptr;
    QPushButton* m_pushButton4 = nullptr;
    QPushButton* m_pushButton8 = nullptr;
    QPushButton* m_pushButton9 = nullptr;
    QGroupBox* m_frame3 = nullptr;
    QGroupBox* m_frame4 = nullptr;
    QRadioButton* m_option1 = nullptr;
    QRadioButton* m_option2 = nullptr;
    QLineEdit* m_text1 = nullptr;
};

} // namespace tallowmere
