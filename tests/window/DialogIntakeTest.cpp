#include "DialogIntake.h"

#include <gtest/gtest.h>

using namespace tallowmere;

TEST(DialogIntake, OneFileUnchangedSeveralCleaned)
{
    EXPECT_EQ(rowsFromOpenDialog({QStringLiteral(R"(D:\Talks\\a.pptx)")}, PathStyle::Windows),
              QStringList{QStringLiteral(R"(D:\Talks\\a.pptx)")});
    EXPECT_EQ(rowsFromOpenDialog({QStringLiteral(R"(C:\b.ppt)"), QStringLiteral(R"(C:\a.ppt)")},
                                 PathStyle::Windows),
              QStringList({QStringLiteral(R"(C:\b.ppt)"), QStringLiteral(R"(C:\a.ppt)")}));
    EXPECT_EQ(rowsFromOpenDialog({QStringLiteral(R"(\\srv\share\decks\x.ppt)"),
                                  QStringLiteral(R"(\\srv\share\decks\y.ppt)")},
                                 PathStyle::Windows),
              QStringList({QStringLiteral(R"(\\srv\share\decks\x.ppt)"),
                           QStringLiteral(R"(\\srv\share\decks\y.ppt)")}));
    EXPECT_EQ(rowsFromOpenDialog({QStringLiteral("/x.ppt"), QStringLiteral("/d/y.ppt")}),
              QStringList({QStringLiteral("/x.ppt"), QStringLiteral("/d/y.ppt")}));
    EXPECT_TRUE(rowsFromOpenDialog({}).isEmpty());
}
