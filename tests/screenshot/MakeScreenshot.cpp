// Draws the main window after a run over a few presentations into a PNG, and its run report
// into a second one, for the README:
//   build/bin/make_screenshot docs/window.png docs/run-report.png
#include "FileList.h"
#include "OfficeSuite.h"
#include "PackageFiles.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdio>

using namespace tallowmere;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_screenshot WINDOW.png REPORT.png\n");
        return 2;
    }
    test::WindowFixture fixture;
    MainWindow& window = fixture.start();
    // A finished run over five presentations, one of them damaged and one with macros: the rows
    // say where they stand, the bar says the outcome, the run report lists the two.
    QDir().mkpath(fixture.path(QStringLiteral("Talks/2019")));
    QStringList rows;
    for (const char* name : {"Talks/Quarterly Review.pptx", "Talks/Sales by Region.ppt",
                             "Talks/2019/Harbour Photo.pptx", "Talks/2019/Board meeting.pptm",
                             "Talks/Launch plan.ppt"}) {
        rows.append(fixture.path(QString::fromLatin1(name)));
        test::writeFile(rows.last(), test::fakeDeck());
    }
    test::writeFile(rows[3], test::zipArchive({{"ppt/presentation.xml", "<p/>"},
                                               {"ppt/vbaProject.bin", "VBA"}}));
    fixture.office.loadThrows = {fileUrl(rows[4])};
    fixture.store(QStringLiteral("ReportEachFailure"), QStringLiteral("False"));
    window.fileList().addRows(rows);
    fixture.control<QRadioButton>("Option2")->setChecked(true);
    fixture.control<QPushButton>("PushButton2")->click();
    if (!QTest::qWaitFor([&] { return !window.conversionRun().isConverting(); }, 30000)) {
        std::fprintf(stderr, "make_screenshot: the run did not end\n");
        return 1;
    }
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "png")) {
        std::fprintf(stderr, "make_screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    window.showRunReport();
    QWidget& report = window.runReportView();
    report.resize(760, 300);
    QApplication::processEvents();
    if (!report.grab().save(QString::fromLocal8Bit(argv[2]), "png")) {
        std::fprintf(stderr, "make_screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
