#pragma once

#include <QObject>
#include <functional>

class QAction;
class QMenu;

namespace tallowmere {

class DesktopOpener;
class FileListView;

// The menu of a row of the file list, by right click, the menu key or an assistive tool:
// open the row's result, show it in its folder (both through the desktop's opener, for a
// converted row whose result is there) and remove the row from the list (refused while the
// list is locked). Return opens the selected row's result and Ctrl+Return shows its folder,
// without the menu; the menu key shows the selected row's menu.
class RowMenu : public QObject
{
    Q_OBJECT
public:
    RowMenu(FileListView& view, DesktopOpener& opener, std::function<bool()> listLocked);

    QMenu& menu() { return *m_menu; }
    // The row (1-based) whose menu shows, or that the keys act on: the selected one.
    void openResult();
    void showResultInFolder();
    void removeRow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAt(const QPoint& point);
    // The result of the selected row, when it is converted and its result is there.
    QString selectedResult() const;

    FileListView& m_view;
    DesktopOpener& m_opener;
    std::function<bool()> m_listLocked;
    QMenu* m_menu;
    QAction* m_open;
    QAction* m_show;
    QAction* m_remove;
};

} // namespace tallowmere
