/*
 * Checks the path helpers in two ways: the purely textual ones through a table of inputs and
 * expected results, the ones that ask the file system against a real temporary folder.
 */
#include "PathHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tallowmere;

namespace {

// One table row: the helper's name, the text given to it and the text it must return.
struct Case
{
    const char* helper;
    const char* input;
    const char* expected;
};

// Turns the name in a row into a call. A name that matches none of the tests falls through to
// collapseSeparators, so a new helper needs a branch here before its rows mean anything.
QString apply(const QString& helper, const QString& input)
{
    if (helper == QLatin1String("fileNameOf"))
        return fileNameOf(input);
    if (helper == QLatin1String("folderOf"))
        return folderOf(input);
    if (helper == QLatin1String("withoutExtension"))
        return withoutExtension(input);
    return collapseSeparators(input);
}

} // namespace

TEST(PathHelpers, NamesFoldersExtensionsAndSeparators)
{
    // The rows fix the edge cases. A folder keeps its final slash, so folder plus file name gives
    // the path again: "/talks/" and "q3.pptx". A leading dot starts no extension, and a backslash
    // is an ordinary character. Inside a path separators collapse pair by pair, once: three
    // slashes make one pair and one left over, so two remain, and four make two pairs, so again
    // two. At the start a run of three shrinks to one.
    const Case cases[] = {{"fileNameOf", "/talks/q3.pptx", "q3.pptx"},
                          {"fileNameOf", "b.ppt", "b.ppt"},
                          {"fileNameOf", "/talks/", ""},
                          {"fileNameOf", "", ""},
                          {"fileNameOf", R"(/talks/back\slash.ppt)", R"(back\slash.ppt)"},
                          {"folderOf", "/talks/q3.pptx", "/talks/"},
                          {"folderOf", "/", "/"},
                          {"folderOf", "b.ppt", ""},
                          {"folderOf", "", ""},
                          {"withoutExtension", "", ""},
                          {"withoutExtension", ".hidden", ".hidden"},
                          {"withoutExtension", "x", "x"},
                          {"withoutExtension", "x.y.z", "x.y"},
                          {"withoutExtension", "q3.pptx", "q3"},
                          {"withoutExtension", "name.", "name"},
                          {"collapseSeparators", "/talks//q3.odp", "/talks/q3.odp"},
                          {"collapseSeparators", "//talks/q3.odp", "/talks/q3.odp"},
                          {"collapseSeparators", "///talks//x", "/talks/x"},
                          {"collapseSeparators", "talks//x", "talks/x"},
                          {"collapseSeparators", R"(/a\\b.ppt)", R"(/a\\b.ppt)"},
                          {"collapseSeparators", "/a///b", "/a//b"},
                          {"collapseSeparators", "/a////b", "/a//b"},
                          {"collapseSeparators", "", ""}};
    // A mismatch does not stop the loop, and the helper and input are printed because the rows
    // share one assertion.
    for (const Case& c : cases)
        EXPECT_EQ(apply(QString::fromUtf8(c.helper), QString::fromUtf8(c.input)),
                  QString::fromUtf8(c.expected))
            << c.helper << "(" << c.input << ")";
}

TEST(PathHelpers, FileSystemQuestions)
{
    QTemporaryDir dir;
    // The space and the accented letter check that the name reaches the file system unharmed.
    const QString file = dir.filePath(QStringLiteral("deck é.ppt"));
    // Opening for writing creates the file, and the temporary object closes it at the end of the
    // statement, so an empty file counts as existing.
    QFile(file).open(QIODevice::WriteOnly);

    EXPECT_TRUE(fileExists(file));
    EXPECT_FALSE(fileExists(dir.filePath(QStringLiteral("missing.ppt"))));
    // An empty path is neither a file nor a folder; it must not be taken for the current
    // directory.
    EXPECT_FALSE(fileExists(QString()));

    // Something exists at this path, but a plain file must not pass as a folder.
    EXPECT_FALSE(folderExists(file));
    EXPECT_FALSE(folderExists(QString()));
    EXPECT_FALSE(folderExists(dir.filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(folderExists(dir.path()));
    // The form with a final slash, as folderOf returns it, must be accepted too.
    EXPECT_TRUE(folderExists(dir.path() + QLatin1Char('/')));
}
