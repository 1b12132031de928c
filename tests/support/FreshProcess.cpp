/*
 * Reruns the current gtest test in a child copy of the test program, handing it a role and data
 * through two environment variables. The same test body runs on both sides, so it has to look at
 * the role first and start a child only when the role is empty; otherwise each child would start
 * another. The parent then judges the child by its exit and its output.
 */
#include "FreshProcess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace tallowmere::test {

namespace {

constexpr const char* RoleVariable = "TALLOWMERE_TEST_ROLE";
constexpr const char* DataVariable = "TALLOWMERE_TEST_DATA";

} // namespace

QString freshProcessRole()
{
    return qEnvironmentVariable(RoleVariable);
}

QString freshProcessData()
{
    return qEnvironmentVariable(DataVariable);
}

void expectPassesInFreshProcess(const QString& role, const QString& data)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_NE(test, nullptr);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(RoleVariable), role);
    environment.insert(QString::fromLatin1(DataVariable), data);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=%1.%2")
             .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    // 240000 ms is four minutes. A child that could not start also ends up here, and the fatal
    // assertion returns before the output is read.
    ASSERT_TRUE(process.waitForFinished(240000)) << role.toStdString() << ": did not end";
    const QByteArray output = process.readAll();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << role.toStdString() << "\n"
                                                          << output.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << role.toStdString() << "\n" << output.toStdString();
    // A filter that matched nothing would pass without running anything.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace tallowmere::test
