// Reports read a line at a time.
#include "ReportFiles.h"

#include "Failure.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tallowmere;

TEST(ReportFiles, EachLineIsReadInOrderAndALineTooLongOrCutIsNamedAndPassedOver)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("share.jsonl"));
    {
        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"source\":\"/a/one.pptx\",\"status\":\"converted\"}\n");
        // A line longer than any report line: its whole length is passed over, however it ends.
        const QByteArray longLine =
            "{\"source\":\"/a/long.pptx\",\"status\":\"failed\",\"error\":\"" +
            QByteArray(LongestReportLine, 'x') + "\"}\n";
        ASSERT_EQ(file.write(longLine), longLine.size());
        file.write("{\"source\":\"/a/two.pptx\",\"status\":\"failed\"}\n");
        file.write("{\"summary\":true,\"converted\":1,\"failed\":1}\n");
        // A killed run's last line, without its end.
        file.write("{\"source\":\"/a/three.pptx\",\"sta");
    }
    QStringList sources;
    int summaries = 0;
    QStringList leftOut;
    readReports({report}, {[&](FileRecord&& file) { sources.append(file.source); },
                           [&](RunSummary&&) { ++summaries; },
                           [&](const QString& line) { leftOut.append(line); }});
    EXPECT_EQ(sources, QStringList({QStringLiteral("/a/one.pptx"), QStringLiteral("/a/two.pptx")}));
    EXPECT_EQ(summaries, 1);
    EXPECT_EQ(leftOut, QStringList({report + QStringLiteral(", line 2: longer than a report line"),
                                    report + QStringLiteral(", line 5: no JSON object")}));

    EXPECT_THROW(readReports({dir.filePath(QStringLiteral("none.jsonl"))}, {}), Failure);
}

TEST(ReportFiles, ReadAsideTheLinesComeInOrderAndEitherSidesFailureEndsBoth)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("run.jsonl"));
    {
        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int line = 0; line < 5000; ++line)
            file.write(QStringLiteral("{\"source\":\"/a/%1.pptx\",\"status\":\"converted\"}\n")
                           .arg(line)
                           .toUtf8());
        file.write("cut\n{\"summary\":true}\n");
    }
    QStringList order;
    readReportsAside({report}, {[&](FileRecord&& file) { order.append(file.source); },
                                [&](RunSummary&&) { order.append(QStringLiteral("summary")); },
                                [&](const QString& line) { order.append(line); }});
    ASSERT_EQ(order.size(), 5002);
    EXPECT_EQ(order[0], QStringLiteral("/a/0.pptx"));
    EXPECT_EQ(order[4999], QStringLiteral("/a/4999.pptx"));
    EXPECT_EQ(order[5000], report + QStringLiteral(", line 5001: no JSON object"));
    EXPECT_EQ(order[5001], QStringLiteral("summary"));

    // The side that takes the lines fails: the reading stops and the failure is the caller's.
    int taken = 0;
    EXPECT_THROW(readReportsAside({report}, {[&](FileRecord&&) {
                                                 if (++taken == 10)
                                                     throw Failure(QStringLiteral("disk full"));
                                             },
                                             [](RunSummary&&) {}, [](const QString&) {}}),
                 Failure);
    EXPECT_EQ(taken, 10);
    // The reading side fails (a report that is not there) once the lines before it are taken.
    taken = 0;
    EXPECT_THROW(readReportsAside(
                     {report, dir.filePath(QStringLiteral("none.jsonl"))},
                     {[&](FileRecord&&) { ++taken; }, [](RunSummary&&) {}, [](const QString&) {}}),
                 Failure);
    EXPECT_EQ(taken, 5000);
}
