#include "PathHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

struct Case
{
    const char* helper;
    const char* input;
    const char* expected;
};

QString apply(const QString& helper, const QString& input, PathStyle style)
{
    if (helper == QLatin1String("GetFileName"))
        return GetFileName(input, style);
    if (helper == QLatin1String("GetFolderPath"))
        return GetFolderPath(input, style);
    if (helper == QLatin1String("StripExtension"))
        return StripExtension(input);
    return CleanPath(input, style);
}

void expectCases(std::initializer_list<Case> cases, PathStyle style)
{
    for (const Case& c : cases)
        EXPECT_EQ(apply(QString::fromUtf8(c.helper), QString::fromUtf8(c.input), style),
                  QString::fromUtf8(c.expected))
            << c.helper << "(" << c.input << ")";
}

} // namespace

TEST(PathHelpers, WindowsStyleTable)
{
    expectCases({{"GetFileName", R"(C:\a\b.ppt)", "b.ppt"},
                 {"GetFileName", "b.ppt", "b.ppt"},
                 {"GetFileName", R"(C:\a\)", ""},
                 {"GetFileName", "", ""},
                 {"GetFileName", "C:/a/b.ppt", "C:/a/b.ppt"},
                 {"GetFolderPath", R"(C:\a\b.ppt)", R"(C:\a\)"},
                 {"GetFolderPath", R"(C:\)", R"(C:\)"},
                 {"GetFolderPath", "b.ppt", ""},
                 {"GetFolderPath", "", ""},
                 {"StripExtension", "", ""},
                 {"StripExtension", ".hidden", ".hidden"},
                 {"StripExtension", "x", "x"},
                 {"StripExtension", "x.y.z", "x.y"},
                 {"StripExtension", "q3.pptx", "q3"},
                 {"StripExtension", "name.", "name"},
                 {"CleanPath", R"(C:\Talks\\q3.ppt)", R"(C:\Talks\q3.ppt)"},
                 {"CleanPath", R"(C:\Talks\\\q3.ppt)", R"(C:\Talks\\q3.ppt)"},
                 {"CleanPath", R"(C:\a\\\\b)", R"(C:\a\\b)"},
                 {"CleanPath", R"(\\srv\share\x.ppt)", R"(\\srv\share\x.ppt)"},
                 {"CleanPath", R"(\srv\share)", R"(\\srv\share)"},
                 {"CleanPath", R"(\\\srv\share\\x.ppt)", R"(\\srv\share\x.ppt)"},
                 {"CleanPath", R"(\)", R"(\\)"},
                 {"CleanPath", "", ""}},
                PathStyle::Windows);
}

TEST(PathHelpers, PosixStyle)
{
    expectCases({{"GetFileName", "/talks/q3.pptx", "q3.pptx"},
                 {"GetFileName", R"(/talks/back\slash.ppt)", R"(back\slash.ppt)"},
                 {"GetFolderPath", "/talks/q3.pptx", "/talks/"},
                 {"GetFolderPath", "/", "/"},
                 {"CleanPath", "/talks//q3.odp", "/talks/q3.odp"},
                 {"CleanPath", "//talks/q3.odp", "/talks/q3.odp"},
                 {"CleanPath", "///talks//x", "/talks/x"},
                 {"CleanPath", R"(/a\\b.ppt)", R"(/a\\b.ppt)"},
                 {"CleanPath", "/a///b", "/a//b"}},
                PathStyle::Posix);
}

TEST(PathHelpers, FileSystemQuestions)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("deck é.ppt"));
    QFile(file).open(QIODevice::WriteOnly);

    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(dir.filePath(QStringLiteral("missing.ppt"))));
    EXPECT_FALSE(FileExists(QString()));

    EXPECT_FALSE(FolderExists(file));
    EXPECT_FALSE(FolderExists(QString()));
    EXPECT_FALSE(FolderExists(dir.filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(FolderExists(dir.path()));
    EXPECT_TRUE(FolderExists(dir.path() + QLatin1Char('/')));
}
