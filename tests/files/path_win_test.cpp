// Path routines with Windows' separators "\" and ":" (drive letters), and the two existence tests
// on real files and folders: Japanese names, "\" and "/" in one path, a file held by another
// program, the read-only attribute.

#include "files/PathUtils.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <ostream>

#include <windows.h>

// Checks the same path routines under Windows' rules: tables of plain strings for splitting and
// joining, then real entries in a temporary folder for the existence tests. One file there is held
// open without sharing and another is marked read-only, and both must still count as files. The
// holder and the attribute affect later deletion, so both are undone before the temporary folder
// goes out of scope. PrintTo is global so that googletest finds it for QString.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace tarvelo {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(PathNamesWindows, FolderNameAndExtension)
{
    struct Row {
        QString fileName, path, name, ext, nameOnly;
    };
    // The folder ends at the last "\" or ":", so "D:gian.htm" splits into "D:" and "gian.htm". As
    // "/" does not separate, "C:\a.b/c" has the name "a.b/c", whose last dot makes ".b/c" the
    // extension and "a" the bare name.
    const Row rows[] = {
        {u"C:\\doc\\gian.htm"_s, u"C:\\doc\\"_s, "gian.htm", ".htm", "gian"},
        {u"C:\\doc\\README"_s, u"C:\\doc\\"_s, "README", "", "README"},
        {u"C:\\doc\\report.final.htm"_s, u"C:\\doc\\"_s, "report.final.htm", ".htm", "report.final"},
        {u"C:\\doc\\name."_s, u"C:\\doc\\"_s, "name.", ".", "name"},
        {u"C:\\doc\\"_s, u"C:\\doc\\"_s, "", "", ""},
        {u"C:\\doc\\.profile"_s, u"C:\\doc\\"_s, ".profile", ".profile", ""},
        // "/" is an ordinary character of a name for these routines.
        {u"C:\\doc/sub/page.htm"_s, u"C:\\"_s, "doc/sub/page.htm", ".htm", "doc/sub/page"},
        {u"C:\\a.b/c"_s, u"C:\\"_s, "a.b/c", ".b/c", "a"},
        {"D:gian.htm", "D:", "gian.htm", ".htm", "gian"},
        {u"\\\\server\\share\\gian.htm"_s, u"\\\\server\\share\\"_s, "gian.htm", ".htm", "gian"},
        {u"C:\\議案\\議案.htm"_s, u"C:\\議案\\"_s, u"議案.htm"_s, ".htm", u"議案"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fileName.toStdString());
        EXPECT_EQ(FolderPart(row.fileName), row.path);
        EXPECT_EQ(FileNamePart(row.fileName), row.name);
        EXPECT_EQ(ExtensionPart(row.fileName), row.ext);
        EXPECT_EQ(FileNameWithoutExtension(row.fileName), row.nameOnly);
    }
    EXPECT_TRUE(IsPathSeparator(u'\\'));
    EXPECT_TRUE(IsPathSeparator(u':'));
    EXPECT_FALSE(IsPathSeparator(u'/'));
    // A separator is added only where the folder lacks one: "C:\" is joined as it is, "C:\doc"
    // gets a "\" first.
    EXPECT_EQ(JoinPath(u"C:\\"_s, "gian.htm"), u"C:\\gian.htm"_s);
    EXPECT_EQ(JoinPath(u"C:\\doc"_s, "gian.htm"), u"C:\\doc\\gian.htm"_s);
}

// Holds a file open the way another program may: no sharing at all, until destroyed.
class HeldWithoutSharing {
public:
    // The share mode of 0 makes other attempts to open the file for reading or writing fail while
    // this handle is open. OPEN_EXISTING creates nothing, so the file must be there already.
    explicit HeldWithoutSharing(const QString& path)
        : handle_(CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ | GENERIC_WRITE, 0,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldWithoutSharing()
    {
        // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null, and such a value
        // must not be closed.
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    // A copy would close the same handle a second time.
    HeldWithoutSharing(const HeldWithoutSharing&) = delete;
    HeldWithoutSharing& operator=(const HeldWithoutSharing&) = delete;
    // Lets the test make sure that the lock was really obtained; without it the row for the held
    // file would prove nothing.
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

TEST(PathExistenceWindows, FilesAndFoldersWithWindowsPaths)
{
    test::TempDir dir;
    dir.write("file.htm", "x");
    dir.write(u"議案　書類/予算書.htm"_s, "x");
    dir.mkdir("folder");
    const QString readOnly = dir.write("read-only.htm", "x");
    ASSERT_TRUE(SetFileAttributesW(reinterpret_cast<const wchar_t*>(readOnly.utf16()), FILE_ATTRIBUTE_READONLY));
    const QString held = dir.write("held.htm", "x");
    // Declared after the temporary folder, so it is destroyed first and the file is closed before
    // the folder's own destructor runs.
    HeldWithoutSharing holder(held);
    ASSERT_TRUE(holder.held());

    const QString root = dir.path();
    // The row for the drive's root takes the first three characters of this path, which are a root
    // such as "C:\" only if this holds.
    ASSERT_TRUE(root.size() > 3 && root[1] == u':' && root[2] == u'\\') << "a drive-letter path";
    struct Row {
        QString path;
        bool file, folder;
    };
    // The held file must be found even though it cannot be opened for reading. Unlike the
    // splitting routines, the system accepts "/" as a separator. 300 letters exceed the usual
    // limit of 255 for one name, and "|" and "?" are not allowed in Windows names, so these rows
    // have to give false twice.
    const Row rows[] = {
        {root + u"\\file.htm"_s, true, false},
        {root + u"/file.htm"_s, true, false}, // the system takes "/" as well
        {root + u"\\議案　書類\\予算書.htm"_s, true, false},
        {root + u"\\議案　書類"_s, false, true},
        {root + u"\\read-only.htm"_s, true, false},
        {held, true, false},
        {root + u"\\folder"_s, false, true},
        {root + u"\\folder\\"_s, false, true},
        {root, false, true},
        {root.left(3), false, true}, // the drive's root, "C:\"
        {root + u"\\missing"_s, false, false},
        {root + u"\\missing\\file.htm"_s, false, false},
        {root + u"\\file.htm\\inside"_s, false, false}, // a file on the way
        {root + u"\\"_s + QString(300, u'n'), false, false}, // name too long
        {root + u"\\bad|name?.htm"_s, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(FileExists(row.path), row.file);
        EXPECT_EQ(DirectoryExists(row.path), row.folder);
    }
    // Windows refuses to delete a file with the read-only attribute, so it is cleared before the
    // temporary folder ends. The loop uses EXPECT, so failed rows do not skip this step.
    SetFileAttributesW(reinterpret_cast<const wchar_t*>(readOnly.utf16()), FILE_ATTRIBUTE_NORMAL);
}

} // namespace
} // namespace tarvelo
