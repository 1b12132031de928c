/*
 * Creates the services and the main window, runs its start-up steps and enters the event loop
 * unless they asked to end; the window holds the services by reference, so they are declared first
 * and outlive it.
 */
#include "FolderModel.h"
#include "MainWindow.h"
#include "PlatformSeams.h"
#include "SettingsStore.h"
#include "UnoOffice.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallowmere"));
    QApplication::setOrganizationName(QStringLiteral("Brantleaf"));

    tallowmere::QtUserDialogs dialogs;
    tallowmere::QtDesktopOpener opener;
    tallowmere::SystemRandomDraw random;
    tallowmere::CursorPointerPosition pointer;
    tallowmere::UnoOffice office;
    tallowmere::SettingsStore settings;
    tallowmere::PosixFolderModel folders;

    tallowmere::MainWindow window({dialogs, opener, random, pointer, office, settings, folders,
                                   QCoreApplication::applicationDirPath()});
    // The window needs the dialogs to exist, so they learn their owner afterwards, but before
    // Form_Load can show a message.
    dialogs.setOwner(&window);
    window.Form_Load();
    if (window.endRequested())
        return 0;
    window.show();
    return app.exec();
}
