// Linux only: names that are not UTF-8 exist only on POSIX file systems; Windows names are
// UTF-16 and reach the program whole (document_win_test.cpp covers Japanese names there).
// Names that are not valid UTF-8 (a Japanese archive unpacked on Linux leaves code page 932
// names): held in text without losing a byte, and shown readably.

#include "files/PathUtils.h"
#include "files/DocumentLineReader.h"
#include "files/LineList.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvelo {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(NativeNames, EveryByteOfANameComesBack)
{
    const QByteArray rows[] = {
        "plain/gian.htm",
        "/tmp/\xe4\xba\x88\xe7\xae\x97/gian.htm",   // UTF-8
        "/tmp/\x8e\x91\x97\xbf/gian.htm",           // code page 932 (資料)
        "\x83\x65\x83\x58\x83\x67",                 // テスト: ASCII trail bytes between
        "\xff\xfe\x80\xc0\xaf\xed\xa0\x80\xf4\x90", // never UTF-8: overlong, surrogate, > U+10FFFF
        "\xe4\xba",                                 // cut short
        "\xf0\x9f\x98\x80 emoji",                   // outside the BMP
    };
    for (const QByteArray& native : rows) {
        SCOPED_TRACE(native.toHex(' ').toStdString());
        const QString held = PathFromNative(native);
        EXPECT_EQ(NativePath(held), native);
        if (QString::fromUtf8(native).toUtf8() == native) { // valid UTF-8: the plain text
            EXPECT_EQ(held, QString::fromUtf8(native));
        }
    }
}

TEST(NativeNames, TheLogShowsCodePage932OrEscapes)
{
    const std::pair<QByteArray, QString> rows[] = {
        {"/tmp/\x8e\x91\x97\xbf/gian.htm", u"/tmp/資料/gian.htm"_s},
        {"/tmp/\x83\x65\x83\x58\x83\x67.htm", u"/tmp/テスト.htm"_s},
        {"/a/\xe4\xba\x88/\x8e\x91/b", u"/a/予/資/b"_s},
        {"/a/x\x85\x40y/b", u"/a/x%85@y/b"_s}, // no character of code page 932 either
        {"/a/\xff\x81/b", u"/a/%FF%81/b"_s},
        {"/a/plain/b", u"/a/plain/b"_s},
    };
    for (const auto& [native, shown] : rows) {
        SCOPED_TRACE(native.toHex(' ').toStdString());
        EXPECT_EQ(DisplayPath(PathFromNative(native)), shown);
    }
}

// A document in a folder with such a name is read and rewritten through its own bytes, and the
// messages name it readably.
TEST(NativeNames, DocumentsUnderSuchNamesAreReadAndWritten)
{
    test::TempDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/\x8e\x91\x97\xbf";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray file = folder + "/gian.htm";
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "a\r\nb\n", 5), 5);
    ::close(fd);

    const QString path = PathFromNative(file);
    DocumentLineReader reader;
    reader.Open(path);
    QStringList lines;
    while (!reader.AtEnd())
        lines.append(reader.ReadLine());
    reader.Close();
    EXPECT_EQ(lines, QStringList({u"a"_s, u"b"_s}));

    SaveBytesToFile(path, "c\r\n", reader.identity());
    int back = ::open(file.constData(), O_RDONLY);
    char buffer[16] = {};
    EXPECT_EQ(::read(back, buffer, sizeof buffer), 3);
    ::close(back);
    EXPECT_EQ(QByteArray(buffer), "c\r\n");
    EXPECT_TRUE(FullDisplayPath(path).endsWith(u"/資料/gian.htm"_s));
}

} // namespace
} // namespace tarvelo
