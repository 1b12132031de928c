// The main window on a fake office, for a check over the desktop's accessibility bus: two
// presentations are listed, one of which the office cannot open, and the run is left to
// whoever presses "Start Converting" (the check does, as a screen reader user would). The
// program ends when its standard input is closed.
#include "PackageFiles.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <thread>
#include <unistd.h>

using namespace tallowmere;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tallowmere"));

    test::WindowFixture f;
    f.store(QStringLiteral("ReportEachFailure"), QStringLiteral("False"));
    f.store(QStringLiteral("Option1"), QStringLiteral("0"));
    f.store(QStringLiteral("Option2"), QStringLiteral("1"));
    MainWindow& window = f.start();
    const QString converts = f.path(QStringLiteral("quarterly.ppt"));
    const QString fails = f.path(QStringLiteral("damaged.ppt"));
    test::writeFile(converts, test::fakeDeck());
    test::writeFile(fails, test::fakeDeck());
    f.office.loadThrows << QUrl::fromLocalFile(fails).toString(QUrl::FullyEncoded);
    // Each file takes a moment, as a real one does, so that a listener reads the bar's value
    // before it moves on.
    f.office.onLoad = [] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); };
    window.fileList().addRows({converts, fails});
    window.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) <= 0)
            QCoreApplication::quit();
    });
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    return app.exec();
}
