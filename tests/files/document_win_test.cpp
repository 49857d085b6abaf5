// Documents on Windows: files held by another program, the read-only and other attributes, the
// reader's limit of 259 characters, Japanese names, and paths written with "\" or "/".

#include "files/AtomicFile.h"
#include "files/DocumentLineReader.h"
#include "files/LineList.h"
#include "support/TempDir.h"
#include "text/Errors.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

#include <windows.h>

namespace tarvelo {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::TempDir;

const wchar_t* Wide(const QString& path)
{
    return reinterpret_cast<const wchar_t*>(path.utf16());
}

// Holds a file open as another program may, with the given sharing, until destroyed.
class HeldFile {
public:
    HeldFile(const QString& path, DWORD access, DWORD sharing)
        : handle_(CreateFileW(Wide(path), access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldFile()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

template <class E> QString MessageOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const E& e) {
        return e.message();
    } catch (const std::exception& e) {
        return u"<other exception: "_s + QString::fromUtf8(e.what()) + u'>';
    }
    return u"<nothing thrown>"_s;
}

QStringList ReadLines(const QString& path)
{
    DocumentLineReader reader;
    reader.Open(path);
    QStringList lines;
    while (!reader.AtEnd())
        lines.append(reader.ReadLine());
    reader.Close();
    return lines;
}

LineList Lines(const QStringList& lines)
{
    LineList list;
    list.lines = lines;
    return list;
}

const QByteArray kDocument = test::Sjis(u"<p>議案第1号</p>\r\n<hr>\r\n"_s);

TEST(DocumentOnWindows, FileHeldByAnotherProgramIsReportedAndLeftAsItWas)
{
    struct Row {
        const char* name;
        DWORD access;
        DWORD sharing;
    };
    const Row rows[] = {
        {"open for writing, others may read", GENERIC_WRITE, FILE_SHARE_READ},
        {"open without any sharing", GENERIC_READ | GENERIC_WRITE, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const QString path = dir.write("gian.htm", kDocument);
        {
            HeldFile other(path, row.access, row.sharing);
            ASSERT_TRUE(other.held());

            DocumentLineReader reader;
            EXPECT_EQ(MessageOf<EInOutError>([&] { reader.Open(path); }), u"I/O エラー 32"_s);
            EXPECT_FALSE(reader.isOpen());

            EXPECT_EQ(MessageOf<EFCreateError>([&] { Lines({u"新しい行"_s}).SaveToFile(path); }),
                      u"ファイル \""_s + path
                          + u"\" を作成できません。プロセスはファイルにアクセスできません。別のプロセスが使用中です"_s);
        }
        EXPECT_EQ(dir.read("gian.htm"), kDocument);
        EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"}) << "no temporary file left";
    }
}

TEST(DocumentOnWindows, OthersMayReadWhileTheReaderHoldsTheDocument)
{
    TempDir dir;
    const QString path = dir.write("gian.htm", kDocument);
    DocumentLineReader reader;
    reader.Open(path);
    EXPECT_TRUE(HeldFile(path, GENERIC_READ, FILE_SHARE_READ).held());
    EXPECT_FALSE(HeldFile(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE).held());
    reader.Close();
}

TEST(DocumentOnWindows, ReadOnlyAttributeRefusesTheWriteAndStays)
{
    TempDir dir;
    const QString path = dir.write("gian.htm", kDocument);
    ASSERT_TRUE(SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_READONLY));

    EXPECT_EQ(ReadLines(path), (QStringList{u"<p>議案第1号</p>"_s, "<hr>"})) << "reading is allowed";
    EXPECT_EQ(MessageOf<EFCreateError>([&] { Lines({u"新しい行"_s}).SaveToFile(path); }),
              u"ファイル \""_s + path + u"\" を作成できません。アクセスが拒否されました"_s);
    EXPECT_EQ(dir.read("gian.htm"), kDocument);
    EXPECT_EQ(GetFileAttributesW(Wide(path)) & FILE_ATTRIBUTE_READONLY, DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});
    SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_NORMAL);
}

TEST(DocumentOnWindows, ReplacementKeepsTheDocumentsAttributes)
{
    TempDir dir;
    const QString path = dir.write("gian.htm", kDocument);
    const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(SetFileAttributesW(Wide(path), attributes));

    EXPECT_FALSE(ReplaceFileContent(path, "new"));
    EXPECT_EQ(dir.read("gian.htm"), "new");
    EXPECT_EQ(GetFileAttributesW(Wide(path)) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE), attributes);
    EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});
}

TEST(DocumentOnWindows, JapaneseNamesAndBothSeparators)
{
    TempDir dir;
    const QString folder = dir.mkdir(u"令和5年　6月/議案"_s);
    const QString backslashed = dir.write(u"令和5年　6月/議案/議案書.htm"_s, kDocument);
    ASSERT_TRUE(backslashed.contains(u'\\'));
    QString slashed = backslashed;
    slashed.replace(u'\\', u'/');

    for (const QString& path : {backslashed, slashed}) {
        SCOPED_TRACE(path.toStdString());
        const QStringList lines = ReadLines(path);
        EXPECT_EQ(lines, (QStringList{u"<p>議案第1号</p>"_s, "<hr>"}));
        Lines(lines).SaveToFile(path);
        EXPECT_EQ(dir.read(u"令和5年　6月/議案/議案書.htm"_s), kDocument);
        EXPECT_EQ(TempDir::Entries(folder), QStringList{u"議案書.htm"_s});
    }
}

TEST(DocumentOnWindows, ReaderRefusesPathsLongerThan259Characters)
{
    TempDir dir;
    const QString folder = dir.path();
    // A path of exactly 259 characters is read; one of 260 is refused before the system is asked.
    const qsizetype room = 259 - folder.size() - 1;
    ASSERT_GT(room, 4);
    const QString fits = dir.write(QString(room, u'a'), kDocument);
    ASSERT_EQ(fits.size(), 259);
    EXPECT_EQ(ReadLines(fits).size(), 2);

    const QString tooLong = fits + u'b';
    DocumentLineReader reader;
    try {
        reader.Open(tooLong);
        ADD_FAILURE() << "Open succeeded";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.errorCode(), 3);
        EXPECT_EQ(e.message(), u"不正なファイル名 - "_s + tooLong);
    }
}

} // namespace
} // namespace tarvelo
