#include <QCoreApplication>
#include <csignal>
#include <gtest/gtest.h>

// Tests of the engine and batch mode: no GUI platform, as on a server.
int main(int argc, char** argv)
{
    // As the program's front ends do: a write to a dead office's pipe fails, it ends nothing.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
