/*
 * Pins how the open dialog's answer becomes list rows: a single path passes through untouched,
 * even with a doubled slash, while among several paths a leading double slash shrinks to one.
 */
#include "DialogIntake.h"

#include <gtest/gtest.h>

using namespace tallowmere;

TEST(DialogIntake, OneFileUnchangedSeveralCleaned)
{
    EXPECT_EQ(rowsFromOpenDialog({QStringLiteral("/talks//a.pptx")}),
              QStringList{QStringLiteral("/talks//a.pptx")});
    EXPECT_EQ(rowsFromOpenDialog({QStringLiteral("/talks/b.ppt"), QStringLiteral("//a.ppt")}),
              QStringList({QStringLiteral("/talks/b.ppt"), QStringLiteral("/a.ppt")}));
    EXPECT_EQ(rowsFromOpenDialog({QStringLiteral("/x.ppt"), QStringLiteral("/d/y.ppt")}),
              QStringList({QStringLiteral("/x.ppt"), QStringLiteral("/d/y.ppt")}));
    EXPECT_TRUE(rowsFromOpenDialog({}).isEmpty());
}
