#pragma once

#include "DesktopNotifier.h"
#include "DesktopOpener.h"
#include "PointerPosition.h"
#include "RandomDraw.h"
#include "UserDialogs.h"

#include <QDBusConnection>

class QFileDialog;
class QWidget;

namespace tallowmere {

// The real dialogs: Qt's message boxes, file and folder choosers and input prompt.
class QtUserDialogs : public UserDialogs
{
public:
    void setOwner(QWidget* owner) { m_owner = owner; }

    MessageAnswer showMessage(const MessageBoxRequest& request) override;
    QStringList getOpenFileNames(const QString& title, const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& startFolder) override;
    QString getText(const QString& prompt, const QString& caption,
                    const QString& defaultText) override;
    QString getSaveFileName(const QString& title, const QString& startPath,
                            const QString& filter) override;

    // Sets up an open-file dialog: several existing files, the filter matched in any case.
    static void configureOpenDialog(QFileDialog& dialog, const QString& title,
                                    const QString& filter);
    // Message texts use CR and CR LF line ends; the box wants LF.
    static QString displayText(const QString& text);

private:
    QWidget* m_owner = nullptr;
};

class QtDesktopOpener : public DesktopOpener
{
public:
    // The desktop's services on this bus (the session bus unless a test gives one).
    explicit QtDesktopOpener(const QDBusConnection& bus = QDBusConnection::sessionBus());
    bool open(const QUrl& url) override;
    // Through the freedesktop file manager service (FileManager1's ShowItems) where the desktop
    // runs one, which opens the folder with the file selected.
    bool showInFolder(const QString& file) override;

private:
    QDBusConnection m_bus;
};

// The freedesktop notification service on the session bus.
class FreedesktopNotifier : public DesktopNotifier
{
public:
    void notify(const QString& summary, const QString& body) override;
};

class SystemRandomDraw : public RandomDraw
{
public:
    double next() override;
};

class CursorPointerPosition : public PointerPosition
{
public:
    QPoint screenPosition() override;
};

} // namespace tallowmere
