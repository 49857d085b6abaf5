// Linux only: the outcomes are told apart by errno, and a FIFO is made with mkfifo(). The Windows
// half is reached through its callers (the settings file and the sheet pages).

#include "files/WholeFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cerrno>
#include <functional>
#include <sys/stat.h>

namespace tarvelo {
namespace {

using test::TempDir;

// Each way a read can end: the bytes, or why there are none, and whether the file counts as
// missing (which the settings file reads as an empty one).
TEST(WholeFile, ReadGivesTheBytesOrWhyNot)
{
    using Kind = ReadFailure::Kind;
    struct Row {
        const char* name;
        std::function<QString(const TempDir&)> make;
        long long maxSize;
        bool ok;
        Kind kind;
        int systemError;
        bool missing;
    };
    const Row rows[] = {
        {"a file", [](const TempDir& d) { return d.write("a.htm", "abc"); }, -1, true, {}, 0, false},
        {"at its limit", [](const TempDir& d) { return d.write("a.htm", "abc"); }, 3, true, {}, 0, false},
        {"over its limit", [](const TempDir& d) { return d.write("a.htm", "abcd"); }, 3, false, Kind::TooLarge, 0,
         false},
        {"missing", [](const TempDir& d) { return d.path("none.htm"); }, -1, false, Kind::System, ENOENT, true},
        {"missing folder", [](const TempDir& d) { return d.path("none/a.htm"); }, -1, false, Kind::System, ENOTDIR,
         true},
        {"a folder", [](const TempDir& d) { return d.mkdir("sub"); }, -1, false, Kind::System, EISDIR, false},
        {"a pipe",
         [](const TempDir& d) {
             const QString path = d.path("fifo");
             ::mkfifo(QFile::encodeName(path).constData(), 0600);
             return path;
         },
         -1, false, Kind::NotRegularFile, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const WholeFileRead read = ReadWholeFile(row.make(dir), row.maxSize);
        ASSERT_EQ(read.ok(), row.ok);
        if (row.ok) {
            EXPECT_EQ(read.bytes(), "abc");
            continue;
        }
        EXPECT_EQ(read.failure().kind, row.kind);
        EXPECT_EQ(read.failure().systemError, row.systemError);
        EXPECT_EQ(read.failure().missing(), row.missing);
    }
}

} // namespace
} // namespace tarvelo
