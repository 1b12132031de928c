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
        // The block closes the file at its end, which flushes what was written before readReports
        // opens it by its path.
        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"source\":\"/a/one.pptx\",\"status\":\"converted\"}\n");
        // A line longer than any report line: its whole length is passed over, however it ends.
        const QByteArray longLine =
            "{\"source\":\"/a/long.pptx\",\"status\":\"failed\",\"error\":\"" +
            QByteArray(LongestReportLine, 'x') + "\"}\n";
        // A short write, on a full disk for one, could leave a line within the limit and test
        // something else.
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

    // A report that is not there throws for the whole call, where a bad line is only named to the
    // third handler and the reading goes on.
    EXPECT_THROW(readReports({dir.filePath(QStringLiteral("none.jsonl"))}, {}), Failure);
}
