// Adding, showing, scrolling and clearing 100,000 rows in the list, next to Qt's item-based
// QTreeWidget doing the same, and the process's peak memory with the rows listed.
#include "FileList.h"
#include "FileListView.h"
#include "ScriptedSeams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTreeWidget>
#include <cstdio>
#include <sys/resource.h>

using namespace tallowmere;

namespace {

constexpr int Rows = 100000;

// The high-water mark of the whole process, in KiB on Linux. It never falls, so a later reading
// includes whatever peaked before it.
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Spreads the rows over 97 folders: row 100 is deck-100.pptx in folder 3.
QString rowPath(int i)
{
    return QStringLiteral("/home/user/Presentations/Quarterly reviews/%1/deck-%2.pptx")
        .arg(i % 97)
        .arg(i);
}

double ms(QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

struct Figures
{
    double add, show, scroll, clear;
};

// Takes both widgets through the same steps, with adding and clearing left to the callbacks. The
// view must come in hidden, so that adding is timed without painting.
template <class AddRow, class Clear>
Figures measure(QAbstractItemView& view, AddRow addRow, Clear clear)
{
    Figures f{};
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Rows; ++i)
        addRow(rowPath(i));
    // Inside the timed span, so that work the widget put off is charged to the step that caused
    // it.
    QApplication::processEvents();
    f.add = ms(timer);

    timer.restart();
    view.show();
    view.repaint();
    QApplication::processEvents();
    f.show = ms(timer);

    timer.restart();
    QScrollBar* bar = view.verticalScrollBar();
    for (int step = 0; step <= 100; ++step) {
        // 101 positions from the top to the exact end: with a maximum of 5000, step 50 gives 2500.
        bar->setValue(bar->maximum() * step / 100);
        // Paints at once; mere update requests would be merged and the steps in between never
        // drawn.
        view.viewport()->repaint();
    }
    f.scroll = ms(timer);

    timer.restart();
    clear();
    QApplication::processEvents();
    f.clear = ms(timer);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform plugin when constructed. A value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long baseKiB = peakKiB();

    FileList list;
    test::ScriptedPointer pointer;
    Figures ours{};
    long oursKiB = 0;
    {
        FileListView view(list, pointer);
        view.resize(520, 169);
        ours = measure(
            view, [&](const QString& path) { list.addRow(path); },
            [&] {
                // Read first thing in the clear callback, while every row is still listed.
                oursKiB = peakKiB();
                list.clear();
            });
    }

    Figures reference{};
    long referenceKiB = 0;
    {
        QTreeWidget tree;
        tree.resize(520, 169);
        tree.setHeaderLabel(QStringLiteral("PowerPoint File(s)"));
        // Spares the tree from measuring each row's height.
        tree.setUniformRowHeights(true);
        reference = measure(
            tree, [&](const QString& path) { new QTreeWidgetItem(&tree, QStringList{path}); },
            [&] {
                referenceKiB = peakKiB();
                tree.clear();
            });
    }

    std::printf("%d rows                 FileList+view   QTreeWidget (reference)   ratio\n", Rows);
    auto line = [](const char* what, double a, double b) {
        // The reference's time over ours, so above 1 means ours is faster: 50 ms against 100 ms
        // prints 2.00x.
        std::printf("%-22s %10.1f ms   %10.1f ms              %5.2fx\n", what, a, b, b / a);
    };
    line("add, one row at a time", ours.add, reference.add);
    line("show", ours.show, reference.show);
    line("scroll top to bottom", ours.scroll, reference.scroll);
    line("clear", ours.clear, reference.clear);
    std::printf("peak memory with rows listed: %ld MiB (process before: %ld MiB); "
                "the reference run after it peaked at %ld MiB\n",
                oursKiB / 1024, baseKiB / 1024, referenceKiB / 1024);
    return 0;
}
