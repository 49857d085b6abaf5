// Linux only: the walk's cases are built with POSIX means (symlink(), folders without the
// search bit, names that are not UTF-8, the listing order of readdir). On Windows the walk is
// run by the samples comparison (SamplesGiveTheSameResultsAsOnLinux) and the window's drop tests.

#include "intake/DropIntake.h"

#include "support/TempDir.h"
#include "support/TestHost.h"
#include "text/Errors.h"

#include <gtest/gtest.h>

#include <QFile>
#include <atomic>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvelo {
namespace {

using test::TempDir;
using test::TestHost;

// Closes the line a job logs when it starts on a document, right after the path. Formatted cuts it
// off and FailingLog builds the same line from it, so it must match the job's text to the letter;
// otherwise Formatted stays empty and no log refuses anything.
const QString kStarted = QStringLiteral("の整形を開始します。");

// The documents a host's jobs formatted, in order, from their start lines.
QStringList Formatted(const TestHost& host)
{
    QStringList out;
    for (const QString& line : host.logLines()) {
        // A line "/t/a/gian.htm" plus kStarted gives "/t/a/gian.htm"; other lines are passed over.
        // A start line shows that a job began, not that it succeeded.
        if (line.endsWith(kStarted))
            out.append(line.chopped(kStarted.size()));
    }
    return out;
}

// A job host whose log refuses the start line of one document, so that the job for that
// document lets an error out.
class FailingHost : public TestHost {
public:
    QString failOn;
    bool refuseErrors = false; // the red lines too

    // Jobs write through this, so refusals reach them as exceptions, while accepted lines land in
    // the base's log, where Formatted finds them.
    RunLog& Log() override { return failing_; }

private:
    class FailingLog : public RunLog {
    public:
        explicit FailingLog(FailingHost& host) : host_(host) {}
        void Add(const LogText& s) override
        {
            // Thrown before the line is passed on, so the refused document is missing from
            // Formatted.
            if (s == host_.failOn + kStarted)
                throw Exception(QStringLiteral("log refused"));
            host_.log.Add(s);
        }
        void MarkLastLine(LogLevel level) override
        {
            // The level is not looked at: while refuseErrors is set, each marking throws.
            if (host_.refuseErrors)
                throw Exception(QStringLiteral("log refused its red line"));
            host_.log.MarkLastLine(level);
        }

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
    // A lone item is taken as it is; among several, a file must be named gian.htm exactly, so
    // GIAN.HTM and gian.html fall out. The third row lists second before first to show that drop
    // order counts, not name order.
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

TEST_F(DropIntakeTest, WalkIsDepthFirstInNameOrderIgnoringCase)
{
    // Created in an order unlike the name order; compared as upper case, unit by unit.
    for (const char* folder : {"k", "B", "x", "m", ".hidden", "a", "Q", "_u", "a2", "A1"}) {
        const QString f = QString::fromLatin1(folder);
        gian(f + QStringLiteral("/gian.htm"));
        gian(f + QStringLiteral("/inner/gian.htm"));
        gian(f + QStringLiteral("/readme.txt"));
    }
    gian(QStringLiteral("gian.htm"));
    // Upper-cased, "a" is "A", which comes before "A1" and "A2"; compared as written, "A1" would
    // come before "a". Within a folder "GIAN.HTM" comes before "INNER", so its document precedes
    // the subfolder's.
    QStringList expected;
    for (const char* folder : {".hidden", "a", "A1", "a2", "B"})
        expected << dir.path(QLatin1String(folder) + QStringLiteral("/gian.htm"))
                 << dir.path(QLatin1String(folder) + QStringLiteral("/inner/gian.htm"));
    expected << dir.path(QStringLiteral("gian.htm")); // "GIAN.HTM" sorts between "B" and "K"
    // "_" is U+005F, above "Z" (U+005A) but below "a" (U+0061), so _u comes last only because
    // names are compared in upper case.
    for (const char* folder : {"k", "m", "Q", "x", "_u"})
        expected << dir.path(QLatin1String(folder) + QStringLiteral("/gian.htm"))
                 << dir.path(QLatin1String(folder) + QStringLiteral("/inner/gian.htm"));

    DirectorySearch(host, dir.path());

    EXPECT_EQ(Formatted(host), expected);
}

TEST_F(DropIntakeTest, EachRealFolderIsWalkedOnceAndLinksStayInTheDrop)
{
    TempDir outside;
    outside.write(QStringLiteral("gian.htm"), "<p>\r\n");
    const QString root = dir.mkdir(QStringLiteral("root"));
    const QString own = gian(QStringLiteral("root/a/gian.htm"));
    auto link = [](const QString& target, const QString& at) {
        ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
    };
    link(outside.path(), root + QStringLiteral("/away"));  // out of the drop: not followed
    // Contains the drop but is not inside it; following it would walk the whole file system.
    link(QStringLiteral("/"), root + QStringLiteral("/slash"));
    link(QStringLiteral(".."), root + QStringLiteral("/a/up")); // back up: walked already
    link(root, root + QStringLiteral("/self"));
    // "a" sorts before "b", so the folder is walked under its own name and the document is listed
    // as root/a/gian.htm.
    link(root + QStringLiteral("/a"), root + QStringLiteral("/b")); // beside: the same folder again

    DirectorySearch(host, root);
    EXPECT_EQ(Formatted(host), QStringList({own}));

    // Items dropped themselves are followed wherever they lead.
    TestHost dropHost;
    // The dropped link is followed and keeps its own name in the logged path. The walk of root
    // then meets the same folder at "away" and does not go in again, which leaves two documents
    // rather than three.
    ReceiveDropFiles(dropHost, {root + QStringLiteral("/away"), root});
    EXPECT_EQ(Formatted(dropHost), QStringList({root + QStringLiteral("/away/gian.htm"), own}));
}

// A document reached through a link during a walk is formatted only when the link leads into
// the drop's own items, as for a folder link; otherwise it is named in red and nothing is written.
TEST_F(DropIntakeTest, AFileLinkInAWalkIsFormattedOnlyInsideTheDrop)
{
    TempDir outside;
    const QByteArray outsideBytes = "<p>\n<hr\n>\n";
    const QString away = outside.write(QStringLiteral("profile"), outsideBytes);
    const QString root = dir.mkdir(QStringLiteral("root"));
    const QString other = dir.mkdir(QStringLiteral("other"));
    // Not named gian.htm, so a walk of other gives nothing itself; toOther can only come from the
    // link in root/b.
    const QString inOther = gian(QStringLiteral("other/bill.htm"));
    auto link = [](const QString& target, const QString& at) {
        ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
    };
    const QString toAway = root + QStringLiteral("/a/gian.htm");
    const QString toOther = root + QStringLiteral("/b/gian.htm");
    const QString dangling = root + QStringLiteral("/c/gian.htm");
    dir.mkdir(QStringLiteral("root/a"));
    dir.mkdir(QStringLiteral("root/b"));
    dir.mkdir(QStringLiteral("root/c"));
    link(away, toAway);
    link(inOther, toOther);
    link(outside.path(QStringLiteral("missing")), dangling);
    const QString refusedTail
        = QStringLiteral(" はドロップした項目の外を指すリンクのため、処理しませんでした");

    struct Row {
        const char* name;
        QStringList drop;
        QStringList formatted;
        QStringList refused;
    };
    // Whether toOther is allowed depends on the rest of the drop: with other dropped too its
    // target is inside, with root alone it is outside. The last two rows drop the link itself,
    // which is not held to this rule.
    const Row rows[] = {
        {"a walk: only the link into another item of the drop", {root, other}, {toOther}, {toAway, dangling}},
        {"a walk alone: no link leads into it", {root}, {}, {toAway, toOther, dangling}},
        {"a link dropped alone is formatted as ever", {toAway}, {toAway}, {}},
        {"a link among dropped items too", {toAway, other}, {toAway}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Put back for each row, as the rows that format toAway write through the link into this
        // file.
        outside.write(QStringLiteral("profile"), outsideBytes);
        TestHost rowHost;
        ReceiveDropFiles(rowHost, row.drop);
        EXPECT_EQ(Formatted(rowHost), row.formatted);
        QStringList expectedRed;
        for (const QString& path : row.refused)
            expectedRed.append(QStringLiteral("! ") + path + refusedTail);
        EXPECT_EQ(rowHost.logLines().filter(refusedTail), expectedRed);
        for (const auto& line : rowHost.log.lines()) {
            if (line.text.toString().endsWith(refusedTail)) {
                EXPECT_EQ(line.facts.kind, LogKind::Refused);
                EXPECT_EQ(line.facts.document + refusedTail, line.text);
            }
        }
        if (!row.formatted.contains(toAway)) {
            EXPECT_EQ(outside.read(QStringLiteral("profile")), outsideBytes);
        }
        // Writing through the dangling link would have created its target.
        EXPECT_FALSE(QFile::exists(outside.path(QStringLiteral("missing"))));
        const std::atomic<bool> cancel{false};
        // The count has to follow the same rules as the drop, leaving refused links out.
        EXPECT_EQ(CountDropDocuments(row.drop, cancel), row.formatted.size());
    }
}

// Two links per level to the level below: walked once per real folder, not 2^depth times.
TEST_F(DropIntakeTest, ALinkChainIsNotWalkedOverAndOverAgain)
{
    // Followed blindly, the two links per level would give 2^12 = 4096 ways to the last folder.
    // Folders l1 to l12 hold one document each and l0 none, so 12 are expected.
    constexpr int kDepth = 12;
    QString level = dir.mkdir(QStringLiteral("l0"));
    const QString top = level;
    for (int i = 1; i <= kDepth; ++i) {
        const QString next = dir.mkdir(QStringLiteral("l%1").arg(i));
        gian(QStringLiteral("l%1/gian.htm").arg(i));
        for (const char* name : {"/x", "/y"})
            ASSERT_EQ(symlink(QFile::encodeName(next).constData(), QFile::encodeName(level + QLatin1String(name)).constData()), 0);
        level = next;
    }
    // The folders lie beside each other in dir, so the links out of l0 are inside the drop only
    // because dir is dropped too. Its walk then meets the same folders once more and must add
    // nothing.
    ReceiveDropFiles(host, {top, dir.path()});
    QStringList formatted = Formatted(host);
    EXPECT_EQ(formatted.size(), kDepth);
    EXPECT_EQ(formatted.removeDuplicates(), 0);
}

TEST_F(DropIntakeTest, AFolderThatCannotBeListedIsLoggedInRedAndTheWalkGoesOn)
{
    // A path longer than the system allows, made step by step from inside.
    const QString deep = dir.mkdir(QStringLiteral("deep"));
    // 200 characters fit in one name, but 25 levels of 201 with the slash make 5025, past Linux's
    // 4096-byte limit for a path. Working from an open folder, mkdirat and openat see just one
    // short name at a time.
    const QString longName(200, u'd');
    QString path = deep;
    int fd = ::open(QFile::encodeName(deep).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(::mkdirat(fd, QFile::encodeName(longName).constData(), 0755), 0);
        const int inner = ::openat(fd, QFile::encodeName(longName).constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(inner, 0);
        fd = inner;
        path += u'/' + longName;
    }
    ::close(fd);
    // "zz" sorts after "deep", so this document is formatted only if the walk goes on.
    const QString after = gian(QStringLiteral("zz/gian.htm"));

    DirectorySearch(host, dir.path());

    const QStringList lines = host.logLines();
    const QStringList red = lines.filter(QStringLiteral("! フォルダー "));
    ASSERT_EQ(red.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(red[0].endsWith(QStringLiteral("を読み取れませんでした。ファイル名または拡張子が長すぎます")));
    EXPECT_EQ(Formatted(host), QStringList({after}));
    // Too deep for a removal by path.
    EXPECT_EQ(std::system(("rm -rf '" + QFile::encodeName(deep) + "'").constData()), 0);
}

TEST_F(DropIntakeTest, NamesThatAreNotUtf8AreWalkedAndShown)
{
    // Built from bytes that are not valid UTF-8; the log is expected to show them as 資料.
    const QByteArray folder = QFile::encodeName(dir.path()) + "/\x8e\x91\x97\xbf";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray file = folder + "/gian.htm";
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(fd, "<hr\r\n>\r\n", 9), 9);
    ::close(fd);

    DirectorySearch(host, dir.path());

    EXPECT_EQ(Formatted(host), QStringList({dir.path() + QStringLiteral("/資料/gian.htm")}));
    char buffer[128] = {};
    const int back = ::open(file.constData(), O_RDONLY);
    ASSERT_GT(::read(back, buffer, sizeof buffer), 0);
    ::close(back);
    // Opened by its raw bytes, the file shows that the job wrote to this very name and not to one
    // spelt as in the log.
    EXPECT_TRUE(QByteArray(buffer).startsWith("<hr size=1"));
}

TEST_F(DropIntakeTest, AnErrorFromAJobInAWalkIsLoggedAndTheWalkGoesOn)
{
    const QString first = gian(QStringLiteral("a/gian.htm"));
    const QString failing = gian(QStringLiteral("b/gian.htm"));
    // "c" sorts before "gian.htm", so b/c is walked before the failure; d/gian.htm shows that the
    // walk goes on after it.
    const QString later = gian(QStringLiteral("b/c/gian.htm"));
    const QString last = gian(QStringLiteral("d/gian.htm"));

    FailingHost failingHost;
    failingHost.failOn = failing;
    DirectorySearch(failingHost, dir.path());

    EXPECT_EQ(Formatted(failingHost), QStringList({first, later, last}));
    const QString folder = dir.path() + QStringLiteral("/b");
    EXPECT_TRUE(failingHost.logLines().contains(
        QStringLiteral("! フォルダー %1 の処理中にエラーが発生しました。log refused").arg(folder)))
        << failingHost.logLines().join(u'\n').toStdString();
}

// A walk that cannot even report an error does not go on as if nothing had happened.
TEST_F(DropIntakeTest, AnErrorThatCannotBeLoggedEndsTheWalk)
{
    const QString failing = gian(QStringLiteral("a/gian.htm"));
    const QString later = gian(QStringLiteral("b/gian.htm"));
    FailingHost failingHost;
    failingHost.failOn = failing;
    // The job's error cannot be marked in red either, so the second error leaves DirectorySearch
    // and b is not reached.
    failingHost.refuseErrors = true;

    EXPECT_THROW(DirectorySearch(failingHost, dir.path()), Exception);
    EXPECT_TRUE(Formatted(failingHost).isEmpty());
}

TEST_F(DropIntakeTest, ErrorFromAJobForADroppedFileEndsTheDrop)
{
    const QString first = gian(QStringLiteral("a/gian.htm"));
    const QString failing = gian(QStringLiteral("b/gian.htm"));
    const QString later = gian(QStringLiteral("c/gian.htm"));
    FailingHost failingHost;
    failingHost.failOn = failing;

    // Unlike in a walk, the error is not logged and passed over: it reaches the caller, first
    // stays done and later is not started.
    EXPECT_THROW(ReceiveDropFiles(failingHost, {first, failing, later}), Exception);
    EXPECT_EQ(Formatted(failingHost), QStringList({first}));
}

} // namespace
} // namespace tarvelo
