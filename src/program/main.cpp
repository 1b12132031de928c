#include "BatchMode.h"
#include "FolderModel.h"
#include "MainWindow.h"
#include "OfficeTeardown.h"
#include "PlatformSeams.h"
#include "SettingsStore.h"
#include "SittingStore.h"
#include "UnoOffice.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <csignal>
#include <cstdio>

namespace {

int runWindow(int argc, char* argv[])
{
    // An office that dies while we write to its pipe must fail the call (EPIPE, then a disposed
    // bridge), not end the window with SIGPIPE. Batch mode says the same for itself.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    tallowmere::QtUserDialogs dialogs;
    tallowmere::QtDesktopOpener opener;
    tallowmere::FreedesktopNotifier notifier;
    tallowmere::SystemRandomDraw random;
    tallowmere::CursorPointerPosition pointer;
    tallowmere::UnoOffice office;
    tallowmere::SettingsStore settings;
    tallowmere::PosixFolderModel folders;
    // Declared before the window, so it goes after it: the program ends once the offices the
    // window let go have ended.
    tallowmere::OfficeTeardown officeTeardown;

    tallowmere::UnoOffice::Options officeOptions;
    officeOptions.memoryCeilingMiB = tallowmere::officeMemoryCeiling(settings);
    tallowmere::MainWindow window({dialogs, opener, notifier, random, pointer, office, settings,
                                   folders, QCoreApplication::applicationDirPath(),
                                   [officeOptions] {
                                       return std::unique_ptr<tallowmere::OfficeSuite>(
                                           std::make_unique<tallowmere::UnoOffice>(officeOptions));
                                   },
                                   &officeTeardown, tallowmere::SittingStore::defaultFolder()});
    dialogs.setOwner(&window);
    window.startUp();
    window.show();
    // The office that answered the check is ended: the run's own offices do the converting.
    window.checkOfficeInBackground([&office] { office.shutdown(); });
    // The run's offices start while the user fills the list.
    QTimer::singleShot(0, &window, [&window] { window.prepareOffices(); });

    // Opened with files or folders: they join the list as a drop of them would.
    QStringList opened;
    for (const QString& item : app.arguments().mid(1))
        opened.append(QFileInfo(item).absoluteFilePath());
    if (!opened.isEmpty())
        window.addOpenedPaths(opened);
    return app.exec();
}

// The window needs a display, unless a platform was chosen explicitly (offscreen, vnc, ...).
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("Tallowmere"));
    QCoreApplication::setOrganizationName(QStringLiteral("Brantleaf"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TALLOWMERE_VERSION));

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (tallowmere::wantsConsole(arguments)) {
        QCoreApplication app(argc, argv);
        return tallowmere::runBatch(app.arguments());
    }
    if (!hasDisplay()) {
        std::fprintf(
            stderr, "tallowmere: there is no display to show the window on (neither DISPLAY nor "
                    "WAYLAND_DISPLAY is set).\n"
                    "To convert without a window: tallowmere --convert [--out DIR] FILE|FOLDER...\n"
                    "Try 'tallowmere --help'.\n");
        return tallowmere::ExitUsage;
    }
    return runWindow(argc, argv);
}
