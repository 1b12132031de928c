#include <QApplication>
#include <csignal>
#include <gtest/gtest.h>

// Widget tests run on the offscreen platform (with a screen of a desktop's size) unless the
// caller chose another.
int main(int argc, char** argv)
{
    // As the program's front ends do: a write to a dead office's pipe fails, it ends nothing.
    std::signal(SIGPIPE, SIG_IGN);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", TALLOWMERE_TEST_PLATFORM);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
