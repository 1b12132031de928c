#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace tallowmere {

class FileListView;

// What assistive tools see of the file list: a list whose first child is its column header
// and whose other children are the rows, in the order the view numbers them in its focus and
// selection events. A row is focused only while the list has the keyboard focus, and offers
// no action: selecting and removing go through the list's own keys.
class FileListAccessible : public QAccessibleWidget
{
public:
    explicit FileListAccessible(FileListView* view);
    ~FileListAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // The child index of a row (0-based), as the view's events give it.
    static int childIndexOfRow(int row) { return row + 1; }
    static int rowOfChildIndex(int index) { return index - 1; }

private:
    FileListView* view() const;

    mutable QHash<int, QAccessible::Id> m_rows;
};

// One row of the file list: its path is its name, its state in the last run its description.
// Its one action opens its menu, where the view has one. Row HeaderRow is the column header.
class FileRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    static constexpr int HeaderRow = -1;

    FileRowAccessible(FileListView* view, int row) : m_view(view), m_row(row) {}

    int row() const { return m_row; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<FileListView> m_view;
    int m_row;
};

} // namespace tallowmere
