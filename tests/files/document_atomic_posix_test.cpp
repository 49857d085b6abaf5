// Linux only: these cases rest on POSIX means (permission bits and owners, symlink(), signals
// and fork(), a file-size limit standing in for a full disk). The replacement on Windows has its
// own cases in document_win_test.cpp (attributes, read-only, files held by another program).

#include "files/AtomicFile.h"
#include "files/FileIdentity.h"
#include "files/InterruptCleanup.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

using tarvelo::AtomicWriteError;
using tarvelo::ReplaceFileContent;
using tarvelo::test::InChildWithFileSizeLimit;
using tarvelo::test::TempDir;

namespace {

mode_t ModeOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 07777;
}

} // namespace

TEST(DocumentAtomicReplace, ReplacesContentAndKeepsPermissionBitsAndOwner)
{
    TempDir dir;
    const QString doc = dir.write("gian.htm", "old bytes, rather longer than the new ones");
    // Root rewriting a user's document must leave it the user's, or the user could no longer
    // write it.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(doc).constData(), 1234, 1234), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(doc).constData(), 0640), 0);

    EXPECT_FALSE(ReplaceFileContent(doc, "new"));
    EXPECT_EQ(dir.read("gian.htm"), "new");
    EXPECT_EQ(ModeOf(doc), 0640u);
    if (root) {
        EXPECT_EQ(QFileInfo(doc).ownerId(), 1234u);
    }
    EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});

    EXPECT_FALSE(ReplaceFileContent(doc, QByteArrayView()));
    EXPECT_EQ(QFileInfo(doc).size(), 0);
}

TEST(DocumentAtomicReplace, CreatesAMissingFileInAnExistingFolder)
{
    TempDir dir;
    EXPECT_FALSE(ReplaceFileContent(dir.path("set.ini"), "[a]\r\n"));
    EXPECT_EQ(dir.read("set.ini"), "[a]\r\n");
    EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"set.ini"});
}

TEST(DocumentAtomicReplace, WritesThroughASymbolicLinkAndKeepsTheLink)
{
    TempDir dir;
    dir.write("real/gian.htm", "old");
    dir.mkdir("view");
    // A relative link, read against the link's own folder, through a second link.
    ASSERT_EQ(::symlink("../real/gian.htm", QFile::encodeName(dir.path("view/hop.htm")).constData()), 0);
    ASSERT_EQ(::symlink("hop.htm", QFile::encodeName(dir.path("view/gian.htm")).constData()), 0);

    EXPECT_FALSE(ReplaceFileContent(dir.path("view/gian.htm"), "new"));
    EXPECT_EQ(dir.read("real/gian.htm"), "new");
    EXPECT_TRUE(QFileInfo(dir.path("view/gian.htm")).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.path("view/hop.htm")).isSymLink());
    EXPECT_EQ(TempDir::Entries(dir.path("real")), QStringList{"gian.htm"});
    EXPECT_EQ(TempDir::Entries(dir.path("view")), (QStringList{"gian.htm", "hop.htm"}));
}

TEST(DocumentAtomicReplace, RefusedReplacementsLeaveTheFolderAsItWas)
{
    struct Row {
        const char* name;
        std::function<QString(const TempDir&)> setUp; // returns the path to replace
        int expectedError;
    };
    const Row rows[] = {
        {"no write bit is read-only, even for root",
         [](const TempDir& d) {
             const QString p = d.write("gian.htm", "old");
             ::chmod(QFile::encodeName(p).constData(), 0444);
             return p;
         },
         EACCES},
        {"missing folder on the way", [](const TempDir& d) { return d.path("no/such/gian.htm"); }, ENOTDIR},
        {"a folder where a file was expected", [](const TempDir& d) { return d.mkdir("gian.htm"); }, EISDIR},
        {"link loop",
         [](const TempDir& d) {
             ::symlink("b", QFile::encodeName(d.path("a")).constData());
             ::symlink("a", QFile::encodeName(d.path("b")).constData());
             return d.path("a");
         },
         ELOOP},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const QString target = row.setUp(dir);
        const QStringList before = TempDir::Entries(dir.path());
        const QByteArray oldBytes = QFileInfo(target).isFile() ? dir.read("gian.htm") : QByteArray();

        const auto failure = ReplaceFileContent(target, "new");
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->stage, AtomicWriteError::Stage::Create);
        EXPECT_EQ(failure->systemError, row.expectedError);
        EXPECT_EQ(TempDir::Entries(dir.path()), before);
        if (QFileInfo(target).isFile()) {
            EXPECT_EQ(dir.read("gian.htm"), oldBytes);
        }
    }
}

// A write that fails half way (here: the file-size limit, as a full disk would) must not touch
// the document. The limit is set in a child process so that it cannot affect other tests.
TEST(DocumentAtomicReplace, FailedWriteKeepsOldBytesAndLeavesNoTemporaryFile)
{
    TempDir dir;
    const QByteArray oldBytes(1000, 'o');
    const QString doc = dir.write("gian.htm", oldBytes);

    EXPECT_TRUE(InChildWithFileSizeLimit(4096, [&] {
        const auto failure = ReplaceFileContent(doc, QByteArray(100000, 'n'));
        return failure && failure->stage == AtomicWriteError::Stage::Write && failure->systemError == EFBIG;
    })) << "the write did not fail with EFBIG at the Write stage";
    EXPECT_EQ(dir.read("gian.htm"), oldBytes);
    EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});
}

// The replacement happens only while the file is still the one that was read; anything done to
// it meanwhile wins, and a link that appeared is never followed.
TEST(DocumentAtomicReplace, WritesOnlyWhileTheFileIsWhatWasRead)
{
    struct Row {
        const char* name;
        std::function<void(TempDir&, const QString& doc)> meanwhile;
        bool written;
    };
    const Row rows[] = {
        {"nothing happened", [](TempDir&, const QString&) {}, true},
        {"an editor saved a newer version", [](TempDir& d, const QString&) { d.write("gian.htm", "editor's!"); },
         false},
        {"saved with the same size", [](TempDir& d, const QString& doc) {
             d.write("gian.htm", "OLD");
             struct timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
             ::utimensat(AT_FDCWD, QFile::encodeName(doc).constData(), times, 0);
         },
         false},
        {"deleted", [](TempDir&, const QString& doc) { QFile::remove(doc); }, false},
        {"swapped for a link to another file", [](TempDir& d, const QString& doc) {
             const QString other = d.write("other.htm", "other");
             QFile::remove(doc);
             ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), QFile::encodeName(doc).constData()), 0);
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const QString doc = dir.write("gian.htm", "old");
        const std::optional<tarvelo::FileIdentity> read = tarvelo::IdentityOfFile(doc);
        ASSERT_TRUE(read);
        row.meanwhile(dir, doc);
        const QByteArray before = QFileInfo::exists(doc) ? dir.read("gian.htm") : QByteArray();
        const QByteArray otherBefore = QFileInfo::exists(dir.path("other.htm")) ? dir.read("other.htm") : QByteArray();

        const std::optional<AtomicWriteError> failure = ReplaceFileContent(doc, "new", read);
        EXPECT_EQ(!failure, row.written);
        if (row.written) {
            EXPECT_EQ(dir.read("gian.htm"), "new");
            continue;
        }
        EXPECT_EQ(failure->stage, AtomicWriteError::Stage::Changed);
        EXPECT_EQ(QFileInfo::exists(doc) ? dir.read("gian.htm") : QByteArray(), before);
        if (!otherBefore.isEmpty()) {
            EXPECT_EQ(dir.read("other.htm"), otherBefore);
        }
        EXPECT_FALSE(TempDir::Entries(dir.path()).join(u' ').contains(QStringLiteral(".tarvelo-")));

        // The staged replacement of the read loop makes the same check.
        tarvelo::StagedReplacement staged(doc, 4);
        staged.RequireUnchanged(read);
        staged.Append("larger than what is kept in memory");
        const std::optional<AtomicWriteError> stagedFailure = staged.Commit();
        ASSERT_TRUE(stagedFailure);
        EXPECT_EQ(stagedFailure->stage, AtomicWriteError::Stage::Changed);
        EXPECT_FALSE(TempDir::Entries(dir.path()).join(u' ').contains(QStringLiteral(".tarvelo-")));
    }
}

// Killed while the content is being written: nothing of the temporary file is left behind.
TEST(DocumentAtomicReplace, AnInterruptLeavesNoTemporaryFile)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const QString doc = dir.write("gian.htm", "old");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            tarvelo::InstallInterruptCleanup();
            (void)ReplaceFileContent(doc, tarvelo::ContentProducer([](QByteArray& piece) {
                piece.append(QByteArray(64 * 1024, 'x'));
                ::usleep(1000);
                return true; // never ends: the signal ends it
            }));
            ::_exit(0);
        }
        ::usleep(200 * 1000);
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});
        EXPECT_EQ(dir.read("gian.htm"), "old");
    }
}
