/*
 * Builds small folder trees in temporary folders, walks them, and compares the paths that come
 * back, made relative to the tree, with an expected list in its exact order. Tree makes the files
 * and folders; WalkFixture joins a folder model, the collected rows and the reasons of failed
 * steps to one walk context. A refused folder is played by RefusingModel, and one test repeats
 * that case on real permissions in a second process. The reasons are checked as well as the rows,
 * because a folder that is skipped must leave no failed step behind. File permissions and links
 * are those of a Unix system, so the tests need one.
 */
#include "FolderWalk.h"

#include "Failure.h"
#include "FolderIntake.h"
#include "FolderModel.h"
#include "FreshProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tallowmere;

namespace {

// The sink holds a reference, so the list must outlive it. It adds to what is there; whoever wants
// one walk's rows alone clears the list first.
RowSink appendTo(QStringList& rows)
{
    return [&rows](const QStringList& found) { rows += found; };
}

// A folder tree made by the test: "a/b/c.ppt" makes folders a, a/b and the file c.ppt.
struct Tree
{
    // The folder and what is in it are deleted with the Tree, so a Tree must live as long as its
    // paths are walked.
    QTemporaryDir dir;
    QString root() const { return dir.path(); }
    QString at(const QString& relative) const { return dir.filePath(relative); }
    // Opening a file makes no folders, so the parents are made first. The single byte keeps the
    // file from being empty.
    void file(const QString& relative)
    {
        QDir().mkpath(QFileInfo(at(relative)).path());
        QFile f(at(relative));
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
    void folder(const QString& relative) { QDir().mkpath(at(relative)); }
    // relativeFilePath() gives a folder without its closing slash. The slash is put back, so
    // "Work/" in an expected list is a folder and "r/a.ppt" a file.
    QStringList relative(const QStringList& paths) const
    {
        QStringList out;
        for (const QString& p : paths)
            out << QDir(root()).relativeFilePath(p) +
                       (p.endsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString());
        return out;
    }
};

// The real file system, except for folders it refuses to list.
class RefusingModel : public PosixFolderModel
{
public:
    // Compared as plain strings, so a folder must be spelled as the walk passes it, with its
    // closing slash: "r/locked/" and not "r/locked".
    QStringList refused;
    // The refusal comes before the real listing, so it works for root too, whom permission bits do
    // not stop.
    QStringList subfolderNames(const QString& folder) override
    {
        if (refused.contains(folder))
            throw Failure(QStringLiteral("Permission denied"), FailureCause::PermissionDenied);
        return PosixFolderModel::subfolderNames(folder);
    }
    // Unlike the subfolders, the files of a refused folder are an empty list and no exception.
    QStringList fileNames(const QString& folder) override
    {
        return refused.contains(folder) ? QStringList() : PosixFolderModel::fileNames(folder);
    }
};

// The context works on the fixture's own model and failedSteps, so both are declared before it. A
// test may still change model.refused after the fixture is made. The callback keeps the fixture's
// address, so a fixture must not be copied or moved.
struct WalkFixture
{
    RefusingModel model;
    QStringList failedSteps;
    WalkContext context{model,
                        [this](WalkStep, const QString& reason) { failedSteps.append(reason); }};
    QStringList list;

    // The list goes in with the start folder, closing slash included, and collectSubfolders() adds
    // to the same list. The start folder therefore comes first in the result.
    QStringList walk(const QString& folder)
    {
        QStringList folders{folder + QLatin1Char('/')};
        collectSubfolders(folders, true, context);
        return folders;
    }
    // Cleared first because the sink appends; a second scan with the same fixture would otherwise
    // return the first one's rows too.
    QStringList scan(const QString& folder, const QString& pattern)
    {
        list.clear();
        addFolderTree(folder, pattern, appendTo(list), context);
        return list;
    }
};

} // namespace

TEST(FolderWalk, PatternsMatchWithoutRegardToCase)
{
    // A pattern with a three-letter extension also takes longer extensions that begin with it:
    // "*.ppt" matches x.pptx and x.Pptm. Shorter and longer ones get no such reach: "*.do" refuses
    // a.doc, and "*.pptx" refuses report.pptxx. "*.*" matches a name without a dot.
    const struct
    {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"x.ppt", "*.ppt", true},        {"X.PPT", "*.ppt", true},
        {"x.pptx", "*.ppt", true},       {"x.Pptm", "*.ppt", true},
        {"x.ppt.bak", "*.ppt", false},   {"x.pp", "*.ppt", false},
        {"xppt", "*.ppt", false},        {"noext", "*.*", true},
        {".hidden", "*.*", true},        {"a.TXT", "*.txt", true},
        {"a.doc", "*.do", false},        {"a.do", "*.do", true},
        {"report.pptx", "*.pptx", true}, {"report.pptxx", "*.pptx", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamePattern(QString::fromUtf8(c.pattern)).matches(QString::fromUtf8(c.name)),
                  c.matches)
            << c.name << " ~ " << c.pattern;
}

TEST(FolderWalk, BadNameCharacters)
{
    // An empty name has no bad character. The cases sit on the edges of the control characters:
    // 127 and 0x9F are bad, 0xA0 right after them is allowed. U+FFFD is bad too, being the
    // character that replaces bytes which could not be decoded.
    EXPECT_FALSE(hasBadNameChar(QString()));
    EXPECT_FALSE(hasBadNameChar(QStringLiteral("Präsentationen 日本 what?")));
    EXPECT_TRUE(hasBadNameChar(QStringLiteral("tab\there")));
    EXPECT_TRUE(hasBadNameChar(QString(QChar(127))));
    EXPECT_TRUE(hasBadNameChar(QString(QChar(0x9F))));
    EXPECT_FALSE(hasBadNameChar(QString(QChar(0xA0))));
    EXPECT_TRUE(hasBadNameChar(QStringLiteral("bad") + QChar(0xFFFD)));
}

TEST(FolderWalk, LevelByLevelOrder)
{
    // The folders of one level come before those of the next: A/A1 follows B, and X, the deepest,
    // is last. Within a level they are sorted, and a folder whose name starts with a dot is walked
    // like the others.
    Tree t;
    for (const char* folder : {"Work/A/A1", "Work/B/B1/X", "Work/B/B2", "Work/.dot"})
        t.folder(QString::fromLatin1(folder));
    WalkFixture f;
    EXPECT_EQ(t.relative(f.walk(t.at(QStringLiteral("Work")))),
              QStringList({QStringLiteral("Work/"), QStringLiteral("Work/.dot/"),
                           QStringLiteral("Work/A/"), QStringLiteral("Work/B/"),
                           QStringLiteral("Work/A/A1/"), QStringLiteral("Work/B/B1/"),
                           QStringLiteral("Work/B/B2/"), QStringLiteral("Work/B/B1/X/")}));
}

TEST(FolderWalk, LinksToFoldersAreNeverEntered)
{
    Tree t;
    t.file(QStringLiteral("top/sub/deck.ppt"));
    // The link leads back to the top, so a walk that entered it would go round through
    // top/sub/loop/sub/loop. A link that could not be made ends the test here, since the checks
    // below would then prove nothing.
    ASSERT_TRUE(QFile::link(t.at(QStringLiteral("top")), t.at(QStringLiteral("top/sub/loop"))));
    ASSERT_TRUE(QFile::link(t.at(QStringLiteral("top/sub/deck.ppt")),
                            t.at(QStringLiteral("top/linked.ppt"))));
    WalkFixture f;
    EXPECT_EQ(t.relative(f.walk(t.at(QStringLiteral("top")))),
              QStringList({QStringLiteral("top/"), QStringLiteral("top/sub/")}));
    // A link to a file is listed like the file.
    EXPECT_EQ(t.relative(f.scan(t.at(QStringLiteral("top")), QStringLiteral("*.ppt"))),
              QStringList({QStringLiteral("top/linked.ppt"), QStringLiteral("top/sub/deck.ppt")}));
}

TEST(FolderWalk, ExtensionRulesTildeAndDotFiles)
{
    Tree t;
    for (const char* name : {"d/x.ppt", "d/X2.PPT", "d/y.pptx", "d/~$x.ppt", "d/notes.txt",
                             "d/noext", "d/.hidden.ppt", "d/Präsentation.ppt", "d/sub/z.ppt"})
        t.file(QString::fromUtf8(name));
    // The escape ends at the "n", which is no hex digit, so the name holds the single control
    // character 1. The folder is left out together with the deck in it.
    t.folder(QStringLiteral("d/bad\x01name"));
    t.file(QStringLiteral("d/bad\x01name/skipped.ppt"));
    WalkFixture f;
    const QString d = t.at(QStringLiteral("d"));
    // The sorting ignores case: x.ppt, X2.PPT, y.pptx. A folder's own files come before those of
    // its subfolders, so sub/z.ppt is last.
    EXPECT_EQ(t.relative(f.scan(d, QStringLiteral("*.ppt"))),
              QStringList({QStringLiteral("d/Präsentation.ppt"), QStringLiteral("d/x.ppt"),
                           QStringLiteral("d/X2.PPT"), QStringLiteral("d/y.pptx"),
                           QStringLiteral("d/sub/z.ppt")}));
    // NamePattern takes ".hidden" for "*.*", as tested above, yet .hidden.ppt stays out here.
    // Names that start with a dot or a tilde are dropped by the walk and not by the pattern.
    EXPECT_EQ(t.relative(f.scan(d, QStringLiteral("*.*"))),
              QStringList({QStringLiteral("d/noext"), QStringLiteral("d/notes.txt"),
                           QStringLiteral("d/Präsentation.ppt"), QStringLiteral("d/x.ppt"),
                           QStringLiteral("d/X2.PPT"), QStringLiteral("d/y.pptx"),
                           QStringLiteral("d/sub/z.ppt")}));
    EXPECT_TRUE(f.failedSteps.isEmpty()) << f.failedSteps.join(u'\n').toStdString();
}

TEST(FolderWalk, AHundredAndFiftyOneFiles)
{
    Tree t;
    // Numbers are padded to three digits, deck000.ppt to deck150.ppt. The direct listing and the
    // whole walk must both return the full number, so neither may stop at a round limit such as
    // 100 or 150.
    for (int i = 0; i < 151; ++i)
        t.file(QStringLiteral("many/deck%1.ppt").arg(i, 3, 10, QLatin1Char('0')));
    WalkFixture f;
    EXPECT_EQ(
        listFolderFiles(t.at(QStringLiteral("many")), QStringLiteral("*.ppt"), f.model).size(),
        151);
    EXPECT_EQ(f.scan(t.at(QStringLiteral("many")), QStringLiteral("*.ppt")).size(), 151);
}

TEST(FolderWalk, AFolderThatCannotBeListedDropsOutSilently)
{
    Tree t;
    t.file(QStringLiteral("r/a.ppt"));
    t.file(QStringLiteral("r/locked/b.ppt"));
    t.file(QStringLiteral("r/locked/deeper/c.ppt"));
    t.file(QStringLiteral("r/open/d.ppt"));
    WalkFixture f;
    // Only r/locked is refused, but r/locked/deeper drops out with it, as the walk can learn of it
    // only through its parent.
    f.model.refused = {t.at(QStringLiteral("r/locked/"))};
    EXPECT_EQ(t.relative(f.walk(t.at(QStringLiteral("r")))),
              QStringList({QStringLiteral("r/"), QStringLiteral("r/open/")}));
    EXPECT_EQ(t.relative(f.scan(t.at(QStringLiteral("r")), QStringLiteral("*.ppt"))),
              QStringList({QStringLiteral("r/a.ppt"), QStringLiteral("r/open/d.ppt")}));
    EXPECT_TRUE(f.failedSteps.isEmpty()) << f.failedSteps.join(u'\n').toStdString();
}

// The same case on the real file system, walked by a process without root's rights: a fresh
// process of this test, which as root drops to the "nobody" user before it walks.
TEST(FolderWalk, UnreadableFolderOnTheRealFileSystem)
{
    // This body runs in two processes. The first one has another role, builds the tree below and
    // starts the second, which comes in here, walks that tree and returns before making one of its
    // own.
    if (test::freshProcessRole() == QLatin1String("walker")) {
        if (::geteuid() == 0) {
            // The group goes first: once the user is no longer root, the process may not change
            // its group. If either call fails the walker stops, because root would list the locked
            // folder and the test would say nothing.
            ASSERT_EQ(::setgid(65534), 0);
            ASSERT_EQ(::setuid(65534), 0);
        }
        const QString root = test::freshProcessData();
        PosixFolderModel model;
        QStringList failedSteps;
        WalkContext context{model,
                            [&](WalkStep, const QString& reason) { failedSteps.append(reason); }};
        QStringList list;
        addFolderTree(root + QStringLiteral("/r"), QStringLiteral("*.ppt"), appendTo(list),
                      context);
        for (QString& path : list)
            path = QDir(root).relativeFilePath(path);
        EXPECT_EQ(list, QStringList({QStringLiteral("r/a.ppt"), QStringLiteral("r/open/d.ppt")}));
        EXPECT_TRUE(failedSteps.isEmpty());
        return;
    }
    Tree t;
    t.file(QStringLiteral("r/a.ppt"));
    t.file(QStringLiteral("r/locked/b.ppt"));
    t.file(QStringLiteral("r/open/d.ppt"));
    // A temporary folder is made for its owner alone. Without reading and entering for others, the
    // "nobody" user could not even reach r.
    QFile::setPermissions(t.root(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadOther | QFile::ExeOther);
    for (const char* folder : {"r", "r/open"})
        QFile::setPermissions(t.at(QString::fromLatin1(folder)),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                  QFile::ReadOther | QFile::ExeOther);
    // Nobody may list it: root's walker drops to the "nobody" user, anyone else is refused as
    // the owner.
    QFile::setPermissions(t.at(QStringLiteral("r/locked")), QFileDevice::Permissions());
    test::expectPassesInFreshProcess(QStringLiteral("walker"), t.root());
    // The owner's rights come back before the Tree goes, since a folder that cannot be listed or
    // changed cannot be emptied and deleted by an ordinary user.
    QFile::setPermissions(t.at(QStringLiteral("r/locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Two error numbers lead to each cause. ENOTDIR counts as not found: a part of the path exists but
// is no folder, so nothing can be at that path.
TEST(FolderWalk, TheCausesOfFailedSystemCalls)
{
    EXPECT_EQ(failureCauseOf(EACCES), FailureCause::PermissionDenied);
    EXPECT_EQ(failureCauseOf(EPERM), FailureCause::PermissionDenied);
    EXPECT_EQ(failureCauseOf(ENOENT), FailureCause::NotFound);
    EXPECT_EQ(failureCauseOf(ENOTDIR), FailureCause::NotFound);
}

// A file dropped by itself is taken whatever its name, even "~$deck.pptx" or ".dotfile". In a
// dropped folder such names are left out, while the extension does not matter: f/b.docx is listed.
TEST(FolderWalk, DroppedItems)
{
    Tree t;
    for (const char* name : {"deck.ppt", "notes.txt", "~$deck.pptx", ".dotfile", "f/a.ppt",
                             "f/b.docx", "f/.dotfile", "f/~lock.ppt", "f/old/c.ppt", "g/e.ppt"})
        t.file(QString::fromLatin1(name));
    t.folder(QStringLiteral("empty"));
    WalkFixture f;
    auto drop = [&](std::initializer_list<const char*> names) {
        QStringList paths;
        for (const char* name : names)
            paths << t.at(QString::fromLatin1(name));
        // The drops share one fixture, so the rows of the drop before are cleared.
        f.list.clear();
        addDroppedPaths(paths, appendTo(f.list), f.context);
        return t.relative(f.list);
    };
    EXPECT_EQ(drop({"deck.ppt", "notes.txt", "~$deck.pptx", ".dotfile"}),
              QStringList({QStringLiteral("deck.ppt"), QStringLiteral("notes.txt"),
                           QStringLiteral("~$deck.pptx"), QStringLiteral(".dotfile")}));
    EXPECT_EQ(drop({"f"}), QStringList({QStringLiteral("f/a.ppt"), QStringLiteral("f/b.docx"),
                                        QStringLiteral("f/old/c.ppt")}));
    // The order of the drop is kept: g stays before f/old, and below a folder stays before a file.
    // An empty folder adds no row and no failed step.
    EXPECT_EQ(drop({"g", "f/old"}),
              QStringList({QStringLiteral("g/e.ppt"), QStringLiteral("f/old/c.ppt")}));
    EXPECT_EQ(drop({"g", "deck.ppt"}),
              QStringList({QStringLiteral("g/e.ppt"), QStringLiteral("deck.ppt")}));
    EXPECT_TRUE(drop({"empty"}).isEmpty());
    EXPECT_TRUE(f.failedSteps.isEmpty()) << f.failedSteps.join(u'\n').toStdString();
}
