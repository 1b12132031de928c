// The window's Stop as a user presses it, many times in a row, on real offices: a run of real
// decks (tests/decks or the folder given, copied until there are 40) started and stopped
// between 0.3 and 4 seconds in, again and again. After every stop the run must end, no failure
// report may have been raised, the rows must add up (converted + not converted = all), and no
// office the stop ended may be left behind as an ended ("defunct") process.
// Prints how many stops went right and how long the run took to end after each stop, next to
// the time a run of the same files takes when it is not stopped.
#include "FileList.h"
#include "MainWindow.h"
#include "ProcessTable.h"
#include "SofficeReference.h"
#include "UnoOffice.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace tallowmere;

int main(int argc, char** argv)
{
    const QString from = startOfficeBenchmark(argc, argv, true);
    QApplication app(argc, argv);
    const int stops = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    QTemporaryDir work;
    const QStringList decks = copyDecks(from, work.filePath(QStringLiteral("decks")));
    if (decks.isEmpty()) {
        std::fprintf(stderr, "no decks in %s\n", qPrintable(from));
        return 2;
    }
    QStringList files;
    for (int copy = 0; files.size() < 40; ++copy)
        for (const QString& deck : decks) {
            const QString name = QStringLiteral("%1/%2-%3")
                                     .arg(work.filePath(QStringLiteral("decks")))
                                     .arg(copy)
                                     .arg(QFileInfo(deck).fileName());
            if (copy > 0)
                QFile::copy(deck, name);
            files.append(copy > 0 ? name : deck);
        }
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);

    test::WindowFixture fixture;
    fixture.runOffices = [] { return std::unique_ptr<OfficeSuite>(std::make_unique<UnoOffice>()); };
    const int offices = 2;
    fixture.store(QStringLiteral("Jobs"), QString::number(offices));
    fixture.store(QStringLiteral("Preview"), QStringLiteral("False"));
    UnoOffice checkOffice;
    MainWindow& window = fixture.start(&checkOffice);
    window.show();
    window.prepareOffices();
    window.fileList().addRows(files);
    fixture.control<QRadioButton>("Option1")->setChecked(true);
    fixture.control<QLineEdit>("Text1")->setText(out);
    auto* start = fixture.control<QPushButton>("PushButton2");

    QElapsedTimer whole;
    whole.start();
    if (!fixture.convert()) {
        std::fprintf(stderr, "the run without a stop did not end\n");
        return 1;
    }
    const double unstopped = seconds(whole);
    std::printf("%d files, %d offices; a run without a stop: %.2f s\n",
                static_cast<int>(files.size()), offices, unstopped);

    int right = 0;
    std::vector<double> endings;
    for (int i = 0; i < stops; ++i) {
        fixture.dialogs.shownMessages.clear();
        const int delayMs = 300 + static_cast<int>(QRandomGenerator::global()->bounded(3700));
        QTest::mouseClick(start, Qt::LeftButton);
        QTest::qWait(delayMs);
        const bool wasRunning = window.conversionRun().isConverting();
        QElapsedTimer ending;
        ending.start();
        QTest::mouseClick(start, Qt::LeftButton); // "Stop Converting"
        const bool ended =
            QTest::qWaitFor([&] { return !window.conversionRun().isConverting(); }, 60000);
        endings.push_back(seconds(ending));
        int converted = 0;
        int notConverted = 0;
        for (int row = 1; row <= window.fileList().count(); ++row) {
            const FileList::RowState state = window.fileList().rowState(row);
            converted += FileList::isConverted(state) ? 1 : 0;
            notConverted += state == FileList::RowState::NotConverted ? 1 : 0;
        }
        QStringList reports;
        for (const MessageBoxRequest& box : fixture.dialogs.shownMessages)
            if (box.caption == QLatin1String("Application Error"))
                reports.append(box.text);
        // Ended offices are cleared away as their files end: none is left defunct.
        const auto defunct = [] {
            int count = 0;
            for (const pid_t child : test::childrenOf(::getpid()))
                count += test::statusField(child, "State").startsWith('Z') ? 1 : 0;
            return count;
        };
        const bool reaped = QTest::qWaitFor([&] { return defunct() == 0; }, 1000);
        const bool good = ended && reports.isEmpty() && reaped &&
                          (!wasRunning || converted + notConverted == window.fileList().count());
        right += good ? 1 : 0;
        if (!good)
            std::printf(
                "stop %d after %d ms: %s%s%s, %d converted + %d not converted of %d\n", i + 1,
                delayMs, ended ? "ended" : "DID NOT END", reaped ? "" : ", ended offices left",
                reports.isEmpty() ? "" : qPrintable(QStringLiteral(", report: ") + reports.first()),
                converted, notConverted, static_cast<int>(window.fileList().count()));
        if (!ended)
            break;
    }
    std::sort(endings.begin(), endings.end());
    std::printf("%d of %d stops right; the run ended %.2f s after the stop at the median, %.2f s "
                "at worst (a run without a stop: %.2f s)\n",
                right, stops, endings[endings.size() / 2], endings.back(), unstopped);
    return right == stops ? 0 : 1;
}
