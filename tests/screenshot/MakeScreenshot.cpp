// Draws the main window with a few presentations listed into a PNG, for the README:
//   build/bin/make_screenshot docs/window.png
#include "FileList.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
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
    window.fileList().addRows({QStringLiteral("/home/ana/Talks/Quarterly Review.pptx"),
                               QStringLiteral("/home/ana/Talks/Sales by Region.ppt"),
                               QStringLiteral("/home/ana/Talks/2019/Harbour Photo.pptx"),
                               QStringLiteral("/home/ana/Talks/2019/Board meeting.pptm"),
                               QStringLiteral("/home/ana/Talks/Archive/Launch plan.ppt")});
    fixture.control<QLineEdit>("Text1")->setText(QStringLiteral("/home/ana/Converted/"));
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "png")) {
        std::fprintf(stderr, "make_screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
