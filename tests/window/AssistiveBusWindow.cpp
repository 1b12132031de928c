// The main window on a fake office, for a check over the desktop's accessibility bus: two
// presentations are listed, one of which the office cannot open, and the run is left to
// whoever presses "Start Converting" (the check does, as a screen reader user would). With
// "rest": three presentations, a run stopped after the first, and the run report shown, for
// whoever presses "Convert the rest". The program ends when its standard input is closed.
#include "PackageFiles.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <functional>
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
    // A byte on standard input is told to the scenario; its end (or two minutes) ends the program.
    std::function<void()> byteHeard = [] {};
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) <= 0)
            QCoreApplication::quit();
        else
            byteHeard();
    });
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);

    if (argc > 1 && QByteArray(argv[1]) == "rest") {
        QStringList decks;
        for (const char* name : {"january.ppt", "february.ppt", "march.ppt"}) {
            decks.append(f.path(QString::fromLatin1(name)));
            test::writeFile(decks.last(), test::fakeDeck(name));
        }
        const QString held = QUrl::fromLocalFile(decks[1]).toString(QUrl::FullyEncoded);
        f.office.blockLoadsOf = {held};
        window.fileList().addRows(decks);
        window.startConverting();
        if (!QTest::qWaitFor([&] { return f.office.isBlocked(held); }, 60000))
            return 2;
        window.conversionRun().stop();
        if (!QTest::qWaitFor([&] { return !window.conversionRun().isConverting(); }, 60000))
            return 2;
        f.office.blockLoadsOf.clear();
        window.show();
        window.showRunReport();
        return app.exec();
    }
    const QString converts = f.path(QStringLiteral("quarterly.ppt"));
    const QString fails = f.path(QStringLiteral("damaged.ppt"));
    test::writeFile(converts, test::fakeDeck());
    test::writeFile(fails, test::fakeDeck());
    f.office.loadThrows << QUrl::fromLocalFile(fails).toString(QUrl::FullyEncoded);
    // The second file waits until the listener has heard the bar at half (a byte on standard
    // input says so), so that it reads the value before it moves on, however busy the machine.
    std::atomic<bool> heardHalf = false;
    std::atomic<int> loads = 0;
    f.office.onLoad = [&] {
        if (++loads > 1)
            for (int waited = 0; !heardHalf && waited < 60000; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    byteHeard = [&] { heardHalf = true; };
    window.fileList().addRows({converts, fails});
    window.show();
    return app.exec();
}
