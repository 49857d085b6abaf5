// Path routines with the native separator "/", and the two existence tests on real files,
// folders and links.

#include "files/PathUtils.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

// Checks the path routines in two ways: splitting names is tried on plain strings that need not
// exist, while FileExists and DirectoryExists are asked about real files, folders and links made
// in a temporary folder. Tables pair each path with its expected answers, and a trace names the
// failing row. The last test takes search permission from a folder and must give it back before it
// ends. PrintTo is global so that googletest finds it for QString.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace tarvelo {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(PathNames, FolderNameAndExtension)
{
    struct Row {
        QString fileName, path, name, ext, nameOnly;
    };
    // Only the last "/" ends the folder, and only the last dot after it starts the extension,
    // which keeps its dot: "report.final.htm" gives ".htm" and "report.final". A lone final dot is
    // the extension ".", and ".profile" is all extension with an empty bare name.
    const Row rows[] = {
        {"/doc/gian.htm", "/doc/", "gian.htm", ".htm", "gian"},
        {"/doc/README", "/doc/", "README", "", "README"},
        {"/doc/report.final.htm", "/doc/", "report.final.htm", ".htm", "report.final"},
        {"/doc/name.", "/doc/", "name.", ".", "name"},
        {"/doc/", "/doc/", "", "", ""},
        {"/doc/.profile", "/doc/", ".profile", ".profile", ""},
        {"/a.b/c", "/a.b/", "c", "", "c"}, // a dot in a folder is no extension
        {"gian.htm", "", "gian.htm", ".htm", "gian"},
        {"", "", "", "", ""},
        {"/", "/", "", "", ""},
        {"//srv//x.y", "//srv//", "x.y", ".y", "x"},
        // "\" and ":" are ordinary characters of a name here.
        {"/doc\\a.b\\c", "/", "doc\\a.b\\c", ".b\\c", "doc\\a"},
        {"D:gian.htm", "", "D:gian.htm", ".htm", "D:gian"},
        {u"/議案/議案.htm"_s, u"/議案/"_s, u"議案.htm"_s, ".htm", u"議案"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fileName.toStdString());
        EXPECT_EQ(FolderPart(row.fileName), row.path);
        EXPECT_EQ(FileNamePart(row.fileName), row.name);
        EXPECT_EQ(ExtensionPart(row.fileName), row.ext);
        EXPECT_EQ(FileNameWithoutExtension(row.fileName), row.nameOnly);
        // The two parts must join to the exact input, so no separator is lost or added, even for
        // an empty name.
        EXPECT_EQ(FolderPart(row.fileName) + FileNamePart(row.fileName), row.fileName);
    }
    EXPECT_TRUE(IsPathSeparator(u'/'));
    EXPECT_FALSE(IsPathSeparator(u'\\'));
    EXPECT_FALSE(IsPathSeparator(u':'));
}

bool RunningAsRoot()
{
    // The effective user is asked, since that is the identity the permission checks go by.
    return geteuid() == 0;
}

void MakeLink(const QString& target, const QString& link)
{
    // symlink() stores the target without looking at it, which is what allows dangling and
    // circular links. A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

TEST(PathExistence, FilesFoldersAndLinks)
{
    test::TempDir dir;
    dir.write("file.htm", "x");
    dir.write(u"議案 書類.htm"_s, "x");
    dir.mkdir("folder");
    const QString unreadable = dir.write("unreadable.htm", "x");
    // Mode 0 forbids reading the file, yet it must still count as existing: stat() needs search
    // permission on the folders, not access to the file.
    ASSERT_EQ(chmod(QFile::encodeName(unreadable).constData(), 0), 0);
    MakeLink(dir.path("file.htm"), dir.path("to-file"));
    MakeLink(dir.path("folder"), dir.path("to-folder"));
    MakeLink(dir.path("missing"), dir.path("dangling"));
    // The two links name each other, so following either one never arrives at a file.
    MakeLink(dir.path("loop-b"), dir.path("loop-a"));
    MakeLink(dir.path("loop-a"), dir.path("loop-b"));

    struct Row {
        QString name; // inside the temporary folder, or absolute when it starts with "/"
        bool file, folder;
    };
    // Links are judged by what they lead to, so "to-folder" is a folder and "dangling" is neither.
    // 300 letters exceed the usual limit of 255 bytes for one name, and 5000 exceed Linux's 4096
    // for a whole path.
    const Row rows[] = {
        {"file.htm", true, false},
        {u"議案 書類.htm"_s, true, false},
        {"unreadable.htm", true, false},
        {"folder", false, true},
        {"folder/", false, true},
        {"to-file", true, false},
        {"to-folder", false, true},
        {"dangling", false, false},
        {"loop-a", false, false},
        {"missing", false, false},
        {"missing/file.htm", false, false},
        {"file.htm/inside", false, false}, // a file on the way
        {"file.htm/", false, false},
        {QString(300, u'n'), false, false}, // name too long
        {"/" + QString(5000, u'n'), false, false},
    };
    for (const Row& row : rows) {
        // Shortened so that the 5000-letter name does not flood the output.
        SCOPED_TRACE(row.name.left(40).toStdString());
        const QString path = row.name.startsWith(u'/') ? row.name : dir.path(row.name);
        EXPECT_EQ(FileExists(path), row.file);
        EXPECT_EQ(DirectoryExists(path), row.folder);
    }

    // Names the file system cannot be asked about.
    for (const QString& bad : {QString(), dir.path("file.htm") + QChar(u'\0') + "x"}) {
        // Cut at the null character, the second string would name the existing "file.htm"; a false
        // answer shows that it was not shortened that way.
        EXPECT_FALSE(FileExists(bad));
        EXPECT_FALSE(DirectoryExists(bad));
    }
}

// A folder that may be listed but not searched: stat() of anything inside it is refused.
TEST(PathExistence, InsideAFolderThatCannotBeSearched)
{
    if (RunningAsRoot())
        GTEST_SKIP() << "permission bits do not stop root from searching a folder";
    test::TempDir dir;
    dir.write("locked/file.htm", "x");
    dir.mkdir("locked/sub");
    const QByteArray locked = QFile::encodeName(dir.path("locked"));
    // Read without execute permission lets the names be listed while stat() on them fails.
    ASSERT_EQ(chmod(locked.constData(), S_IRUSR), 0);

    EXPECT_TRUE(FileExists(dir.path("locked/file.htm"))) << "listed, so it counts";
    EXPECT_FALSE(FileExists(dir.path("locked/sub"))) << "listed as a folder";
    EXPECT_FALSE(FileExists(dir.path("locked/absent.htm"))) << "not listed";
    // Nothing named "anything" was created, so this answer rests on the refusal alone, unlike
    // FileExists, which consults the listing.
    EXPECT_TRUE(DirectoryExists(dir.path("locked/anything"))) << "access denied counts as there";

    // Entries can be removed from the folder only with write and search permission. The checks
    // above are EXPECTs, so a failed one still reaches this line.
    chmod(locked.constData(), S_IRWXU);
}

} // namespace
} // namespace tarvelo
