// The window's run ("Start Converting") on the real window (offscreen) with real offices, over
// the presentations of tests/decks (or the folder given), next to batch mode with the same
// number of offices and LibreOffice's own converter with a fresh profile, in one run. Also the
// longest time the window's event loop went without processing events during the run, and the
// time from constructing the window to its being shown.
#include "BatchMode.h"
#include "FileList.h"
#include "MainWindow.h"
#include "SofficeReference.h"
#include "UnoOffice.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>

using namespace tallowmere;

namespace {

struct WindowRun
{
    double seconds = 0;
    double longestStallMs = 0;
    int converted = 0;
};

WindowRun runInWindow(const QStringList& files, const QString& out, int offices)
{
    QDir().mkpath(out);
    test::WindowFixture fixture;
    fixture.runOffices = [] { return std::unique_ptr<OfficeSuite>(std::make_unique<UnoOffice>()); };
    fixture.store(QStringLiteral("Jobs"), QString::number(offices));
    UnoOffice checkOffice;
    MainWindow& window = fixture.start(&checkOffice);
    window.show();
    window.prepareOffices();
    QTest::qWait(3000); // the offices start while the user fills the list
    window.fileList().addRows(files);
    fixture.control<QRadioButton>("Option1")->setChecked(true);
    fixture.control<QLineEdit>("Text1")->setText(out);

    // A timer every millisecond measures how long the event loop goes without turning.
    WindowRun result;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        result.longestStallMs =
            std::max(result.longestStallMs, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    tick.start();
    fixture.convert();
    result.seconds = seconds(timer);
    tick.stop();
    result.converted = odpCount(out);
    return result;
}

double batchSeconds(const QString& decks, const QString& out, int jobs)
{
    QDir().mkpath(out);
    BatchOptions quiet;
    quiet.report = [](const QString&) {};
    QElapsedTimer timer;
    timer.start();
    runBatch({QStringLiteral("tallowmere"), QStringLiteral("--convert"), QStringLiteral("--jobs"),
              QString::number(jobs), QStringLiteral("--out"), out, decks},
             quiet);
    return seconds(timer);
}

} // namespace

int main(int argc, char** argv)
{
    const QString shared = startOfficeBenchmark(argc, argv, true);
    QApplication app(argc, argv);
    QTemporaryDir work;
    const QString decks = work.filePath(QStringLiteral("decks"));
    const QStringList files = copyDecks(shared, decks);
    const int offices = std::clamp(QThread::idealThreadCount(), 1, 4);
    std::printf("%d presentations, %d offices (one per core)\n", static_cast<int>(files.size()),
                offices);

    QElapsedTimer shown;
    shown.start();
    {
        test::WindowFixture fixture;
        UnoOffice checkOffice;
        MainWindow& window = fixture.start(&checkOffice);
        window.show();
        QApplication::processEvents();
        std::printf("window constructed, started up (office check included) and shown: %.2f s\n",
                    seconds(shown));
    }

    const double reference =
        static_cast<double>(runSofficeConverter(work.filePath(QStringLiteral("fresh-profile")),
                                                work.filePath(QStringLiteral("soffice")), files)) /
        1e9;
    const WindowRun window = runInWindow(files, work.filePath(QStringLiteral("window")), offices);
    const double batch = batchSeconds(decks, work.filePath(QStringLiteral("batch")), offices);
    std::printf("soffice --headless --convert-to odp (fresh profile): %6.2f s  (%d converted)\n",
                reference, odpCount(work.filePath(QStringLiteral("soffice"))));
    std::printf("batch mode --jobs %d:                                %6.2f s\n", offices, batch);
    std::printf("window's run, %d offices:                            %6.2f s  (%d converted)\n",
                offices, window.seconds, window.converted);
    std::printf("window / batch: %.2fx; window / soffice: %.2fx\n", window.seconds / batch,
                window.seconds / reference);
    std::printf("longest event-loop stall during the window's run: %.1f ms\n",
                window.longestStallMs);
    return 0;
}
