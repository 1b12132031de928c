#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests of the engine and batch mode: no GUI platform, as on a server.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
