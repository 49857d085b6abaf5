// Linux only: these cases rest on POSIX means (permission bits, symlink(), a file-size limit in
// a child process); the Windows cases of staging are in document_win_test.cpp.

#include "files/AtomicFile.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using tarvelo::AtomicWriteError;
using tarvelo::StagedReplacement;
using tarvelo::test::InChildWithFileSizeLimit;
using tarvelo::test::TempDir;

namespace {

// Content in pieces of varied sizes, some larger than the pieces the replacement writes.
QList<QByteArray> Pieces()
{
    QList<QByteArray> pieces;
    for (int i = 0; i < 40; ++i)
        pieces.append(QByteArray(1 + (i * 7919) % 20000, char('a' + i % 26)));
    pieces.append(QByteArray(300 * 1024, 'Z'));
    pieces.append(QByteArray(5, 'e'));
    return pieces;
}

} // namespace

TEST(DocumentStagedReplace, LeavesTheFileAloneUntilCommitThenReplacesItWhole)
{
    TempDir dir;
    const QString doc = dir.write("gian.htm", "old bytes");
    ASSERT_EQ(::chmod(QFile::encodeName(doc).constData(), 0640), 0);
    QByteArray expected;
    {
        StagedReplacement staged(doc, 1000);
        for (const QByteArray& piece : Pieces()) {
            staged.Append(piece);
            expected += piece;
        }
        EXPECT_EQ(dir.read("gian.htm"), "old bytes");
        // The content waits in a temporary file beside the document, which has no name yet, so
        // that an interrupt cannot leave it behind.
        EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});
        EXPECT_FALSE(staged.Commit());
    }
    EXPECT_EQ(dir.read("gian.htm"), expected);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(doc).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});

    // Small content never leaves memory; an abandoned replacement leaves nothing behind.
    {
        StagedReplacement staged(doc);
        staged.Append("short");
        EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});
        EXPECT_FALSE(staged.Commit());
    }
    EXPECT_EQ(dir.read("gian.htm"), "short");
    {
        StagedReplacement staged(doc, 10);
        staged.Append(QByteArray(100000, 'x'));
    }
    EXPECT_EQ(dir.read("gian.htm"), "short");
    EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});
}

// Content many times the size that is written and flushed at a time, so that pieces queue up
// behind one another and their buffers are used again, some copied in and some handed over in a
// spare buffer: the document gets every byte in order.
TEST(DocumentStagedReplace, LargeContentArrivesWholeAndInOrder)
{
    TempDir dir;
    const QString doc = dir.write("gian.htm", "old");
    QByteArray expected;
    {
        StagedReplacement staged(doc);
        for (int i = 0; expected.size() < 24 * 1024 * 1024; ++i) {
            QByteArray piece(1 + (i * 7919) % (200 * 1024), char('a' + i % 26));
            piece.append(QByteArray::number(i));
            expected += piece;
            if (i % 3 == 0) {
                staged.Append(piece);
                continue;
            }
            QByteArray buffer = staged.SpareBuffer(piece.size());
            std::memcpy(buffer.data(), piece.constData(), size_t(piece.size()));
            staged.AppendBuffer(std::move(buffer));
        }
        EXPECT_FALSE(staged.Commit());
    }
    EXPECT_TRUE(dir.read("gian.htm") == expected);
    EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});
}

// Commit checks the file as a plain replacement would at that moment: a document made read-only
// or replaced by a folder while the content was staged is refused and stays as it is.
TEST(DocumentStagedReplace, ConditionsAtCommitDecide)
{
    struct Row {
        const char* name;
        std::function<void(const TempDir&)> meanwhile;
        int expectedError;
    };
    const Row rows[] = {
        {"made read-only",
         [](const TempDir& d) { ::chmod(QFile::encodeName(d.path("gian.htm")).constData(), 0444); }, EACCES},
        {"replaced by a folder",
         [](const TempDir& d) {
             QFile::remove(d.path("gian.htm"));
             d.mkdir("gian.htm");
         },
         EISDIR},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const QString doc = dir.write("gian.htm", "old");
        StagedReplacement staged(doc, 10);
        staged.Append(QByteArray(5000, 'n'));
        row.meanwhile(dir);
        const auto failure = staged.Commit();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->stage, AtomicWriteError::Stage::Create);
        EXPECT_EQ(failure->systemError, row.expectedError);
        EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});
        if (QFileInfo(doc).isFile()) {
            EXPECT_EQ(dir.read("gian.htm"), "old");
        }
    }
}

// A write that fails while staging (here the file-size limit, as a full disk would) is reported
// by Commit as a write error; the document keeps its bytes. In a child, so that the limit cannot
// reach other tests.
TEST(DocumentStagedReplace, FailedStagingWriteIsReportedByCommit)
{
    TempDir dir;
    const QString doc = dir.write("gian.htm", "old");
    EXPECT_TRUE(InChildWithFileSizeLimit(4096, [&] {
        StagedReplacement staged(doc, 100);
        for (int i = 0; i < 100; ++i)
            staged.Append(QByteArray(3000, 'n'));
        const auto failure = staged.Commit();
        return failure && failure->stage == AtomicWriteError::Stage::Write && failure->systemError == EFBIG;
    })) << "Commit did not report EFBIG at the Write stage";
    EXPECT_EQ(dir.read("gian.htm"), "old");
    EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});
}

// The document reached through a link that is pointed at another folder while the content is
// staged: the content goes where the link leads at commit, and no temporary file stays anywhere.
TEST(DocumentStagedReplace, LinkPointedElsewhereMeanwhile)
{
    TempDir dir;
    dir.write("first/gian.htm", "first");
    dir.write("second/gian.htm", "second");
    const QByteArray link = QFile::encodeName(dir.path("gian.htm"));
    ASSERT_EQ(::symlink("first/gian.htm", link.constData()), 0);

    StagedReplacement staged(dir.path("gian.htm"), 10);
    staged.Append(QByteArray(50000, 'n'));
    ASSERT_EQ(::unlink(link.constData()), 0);
    ASSERT_EQ(::symlink("second/gian.htm", link.constData()), 0);
    EXPECT_FALSE(staged.Commit());

    EXPECT_EQ(dir.read("first/gian.htm"), "first");
    EXPECT_EQ(dir.read("second/gian.htm"), QByteArray(50000, 'n'));
    EXPECT_TRUE(QFileInfo(dir.path("gian.htm")).isSymLink());
    EXPECT_EQ(TempDir::Entries(dir.path("first")), QStringList{"gian.htm"});
    EXPECT_EQ(TempDir::Entries(dir.path("second")), QStringList{"gian.htm"});
}
