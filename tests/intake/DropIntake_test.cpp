/*
 * Runs drops and folder walks over temporary trees and compares the documents named in the host's
 * start lines with an expected list. The walk takes entries as the file system lists them, so
 * where that order matters the expected list is worked out from the same listing, once the tree is
 * complete and before the walk starts. A host whose log throws on one document stands for a job
 * that fails.
 */
#include "intake/DropIntake.h"

#include "support/TempDir.h"
#include "support/TestHost.h"
#include "text/Errors.h"

#include <gtest/gtest.h>

#include <QFile>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvelo {
namespace {

using test::TempDir;
using test::TestHost;

const QString kStarted = QStringLiteral("の整形を開始します。");

// The documents a host's jobs formatted, in order, from their start lines.
QStringList Formatted(const TestHost& host)
{
    QStringList out;
    for (const QString& line : host.logLines()) {
        // Keeps the path in front of the tail; a document whose start line was refused does not
        // appear.
        if (line.endsWith(kStarted))
            out.append(line.chopped(kStarted.size()));
    }
    return out;
}

// The entries of a folder in the order the file system lists them.
QStringList ListedEntries(const QString& dirName)
{
    QStringList names;
    DIR* dir = opendir(QFile::encodeName(dirName).constData());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        // With "." and ".." kept, ExpectedWalk would go round in the same folders.
        if (name != u"." && name != u"..")
            names.append(name);
    }
    closedir(dir);
    return names;
}

bool IsFolder(const QString& path)
{
    struct stat st;
    // stat() follows links, so a link to a folder counts as a folder; a missing path gives false.
    return stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The "gian.htm" files that one entry of a tree without links gives, depth first in listing order.
void ExpectedWalk(const QString& path, QStringList& out)
{
    if (!IsFolder(path)) {
        // The slash makes the whole name count: "x/gian.htm" matches, "x/mygian.htm" and
        // "x/GIAN.HTM" do not.
        if (path.endsWith(QStringLiteral("/gian.htm")))
            out.append(path);
        return;
    }
    for (const QString& name : ListedEntries(path))
        ExpectedWalk(path + u'/' + name, out);
}

// A job host whose log refuses the start line of one document, so that the job for that
// document lets an error out.
class FailingHost : public TestHost {
public:
    QString failOn;

    RunLog& Log() override { return failing_; }

private:
    class FailingLog : public RunLog {
    public:
        explicit FailingLog(FailingHost& host) : host_(host) {}
        void Add(const QString& s) override
        {
            if (s == host_.failOn + kStarted)
                throw Exception(QStringLiteral("log refused"));
            host_.log.Add(s);
        }
        void MarkLastLineAsError() override { host_.log.MarkLastLineAsError(); }

    private:
        FailingHost& host_;
    };
    FailingLog failing_{*this};
};

class DropIntakeTest : public ::testing::Test {
protected:
    TempDir dir;
    TestHost host;

    QString gian(const QString& relative) { return dir.write(relative, "<p>\r\n"); }
};

TEST_F(DropIntakeTest, ItemsOfADropFollowTheRulesInDropOrder)
{
    const QString notes = gian(QStringLiteral("a/notes.htm"));
    const QString upper = gian(QStringLiteral("b/GIAN.HTM"));
    const QString html = gian(QStringLiteral("c/gian.html"));
    const QString first = gian(QStringLiteral("d/gian.htm"));
    const QString second = gian(QStringLiteral("e/gian.htm"));
    const QString inFolder = gian(QStringLiteral("f/g/gian.htm"));
    gian(QStringLiteral("f/g/notes.htm"));

    struct Row {
        const char* name;
        QStringList drop;
        QStringList formatted;
    };
    // One dropped item is taken under any name; with several, a file counts only as gian.htm,
    // letter case included, while a folder is walked either way. In the third row the result is
    // second, first, as dropped.
    const Row rows[] = {
        {"a lone file is formatted whatever its name", {notes}, {notes}},
        {"a lone folder is walked", {dir.path(QStringLiteral("f"))}, {inFolder}},
        {"among several items only gian.htm", {second, upper, notes, html, first}, {second, first}},
        {"a folder among files is walked", {notes, dir.path(QStringLiteral("f")), first}, {inFolder, first}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestHost rowHost;
        ReceiveDropFiles(rowHost, row.drop);
        EXPECT_EQ(Formatted(rowHost), row.formatted);
    }
}

TEST_F(DropIntakeTest, WalkIsDepthFirstInListingOrderWithHiddenEntries)
{
    // Enough entries that the listing order is unlikely to be the sorted one.
    for (const char* folder : {"k", "b", "x", "m", ".hidden", "a", "q"}) {
        const QString f = QString::fromLatin1(folder);
        gian(f + QStringLiteral("/gian.htm"));
        gian(f + QStringLiteral("/inner/gian.htm"));
        gian(f + QStringLiteral("/readme.txt"));
    }
    gian(QStringLiteral("gian.htm"));
    gian(QStringLiteral(".gian/gian.htm"));
    QStringList expected;
    ExpectedWalk(dir.path(), expected);
    // Seven folders with two documents each, one at the top and one in .gian: 7 * 2 + 2 = 16.
    // Guards against an expected list cut short by a folder that could not be read.
    ASSERT_EQ(expected.size(), 16);

    DirectorySearch(host, dir.path());

    EXPECT_EQ(Formatted(host), expected);
}

TEST_F(DropIntakeTest, FolderLinksAreFollowedButNeverBackIntoTheWalk)
{
    TempDir outside;
    outside.write(QStringLiteral("gian.htm"), "<p>\r\n");
    const QString root = dir.mkdir(QStringLiteral("root"));
    const QString own = gian(QStringLiteral("root/a/gian.htm"));
    ASSERT_EQ(symlink(QFile::encodeName(outside.path()).constData(),
                      QFile::encodeName(root + QStringLiteral("/away")).constData()),
              0);
    // Relative to root/a, so it leads to root, which is being walked; self leads there too. Only
    // away, to a folder not yet walked, adds a document.
    ASSERT_EQ(symlink("..", QFile::encodeName(root + QStringLiteral("/a/up")).constData()), 0);
    ASSERT_EQ(symlink(QFile::encodeName(root).constData(),
                      QFile::encodeName(root + QStringLiteral("/self")).constData()),
              0);

    DirectorySearch(host, root);

    QStringList formatted = Formatted(host);
    // Whether a or away is listed first is up to the file system; sorted, "a/" comes before "aw".
    formatted.sort();
    EXPECT_EQ(formatted, QStringList({own, root + QStringLiteral("/away/gian.htm")}));
}

TEST_F(DropIntakeTest, ErrorFromAJobEndsOnlyItsFolderLevel)
{
    const QString level = dir.mkdir(QStringLiteral("level"));
    // Several siblings, so that some are likely to be listed on each side of the failing file.
    for (const char* folder : {"p", "c", "z", "h", "e"})
        gian(QStringLiteral("level/") + QLatin1String(folder) + QStringLiteral("/gian.htm"));
    const QString failing = gian(QStringLiteral("level/gian.htm"));
    gian(QStringLiteral("level/deeper/gian.htm"));
    const QString after = gian(QStringLiteral("zz/gian.htm"));

    // Expected: everything of the failing level listed before the failing file, nothing after it;
    // the rest of the tree as usual.
    QStringList expected;
    for (const QString& name : ListedEntries(dir.path())) {
        if (dir.path(name) != level) {
            ExpectedWalk(dir.path(name), expected);
            continue;
        }
        for (const QString& inner : ListedEntries(level)) {
            // If level lists c, p, gian.htm, z, the expected documents are those of c and p; z is
            // left out, as is deeper if it is listed after the file.
            if (level + u'/' + inner == failing)
                break;
            ExpectedWalk(level + u'/' + inner, expected);
        }
    }
    // zz lies outside the failing level, so its document is expected wherever zz is listed.
    ASSERT_TRUE(expected.contains(after));

    FailingHost failingHost;
    failingHost.failOn = failing;
    DirectorySearch(failingHost, dir.path());

    EXPECT_EQ(Formatted(failingHost), expected);
    // The walk gives up the level without a word in the log.
    EXPECT_FALSE(failingHost.logLines().join(u'\n').contains(QStringLiteral("log refused")));
}

TEST_F(DropIntakeTest, ErrorFromAJobForADroppedFileEndsTheDrop)
{
    const QString first = gian(QStringLiteral("a/gian.htm"));
    const QString failing = gian(QStringLiteral("b/gian.htm"));
    const QString later = gian(QStringLiteral("c/gian.htm"));
    FailingHost failingHost;
    failingHost.failOn = failing;

    // In a walk the error stops at the folder; from a dropped file it leaves ReceiveDropFiles, so
    // later is not started.
    EXPECT_THROW(ReceiveDropFiles(failingHost, {first, failing, later}), Exception);
    EXPECT_EQ(Formatted(failingHost), QStringList({first}));
}

} // namespace
} // namespace tarvelo
