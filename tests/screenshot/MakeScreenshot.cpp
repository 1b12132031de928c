// Draws the main window after a run over a few presentations into a PNG, for the README:
//   build/bin/make_screenshot docs/window.png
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_screenshot OUTPUT.png\n");
        return 2;
    }
    test::WindowFixture fixture;
    MainWindow& window = fixture.start();
    // A finished run over five presentations, one of them damaged: the rows say where they
    // stand, the bar says the outcome.
    QDir().mkpath(fixture.path(QStringLiteral("Talks/2019")));
    QStringList rows;
    for (const char* name : {"Talks/Quarterly Review.pptx", "Talks/Sales by Region.ppt",
                             "Talks/2019/Harbour Photo.pptx", "Talks/2019/Board meeting.pptm",
                             "Talks/Launch plan.ppt"}) {
        rows.append(fixture.path(QString::fromLatin1(name)));
        test::writeFile(rows.last(), test::fakeDeck());
    }
    fixture.office.loadThrows = {fileUrl(rows[3])};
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
    return 0;
}
