#include "files/SystemErrors.h"
#include "support/QtPrinters.h"

#include <cerrno>
#include <gtest/gtest.h>

using namespace tarvelo;

// Conditions that are hard to bring about for real (running out of descriptors would also starve
// the sanitizers' own checks) are covered here, at the mapping the reader and writer share.
TEST(SysErrors, MapsTheSystemsErrorsToWindowsCodesAndWording)
{
    struct Row {
        int error;
        int code;
        const char16_t* description;
    };
    const Row rows[] = {
#ifdef _WIN32
        // Windows' own codes, worded as a Japanese Windows words them whatever the system's language.
        {2, 2, u"指定されたファイルが見つかりません"},
        {3, 3, u"指定されたパスが見つかりません"},
        {4, 4, u"システムはファイルを開くことができません"},
        {5, 5, u"アクセスが拒否されました"},
        {19, 19, u"メディアは書き込み禁止になっています"},
        {32, 32, u"プロセスはファイルにアクセスできません。別のプロセスが使用中です"},
        {112, 112, u"ディスクに十分な空き領域がありません"},
        {206, 206, u"ファイル名または拡張子が長すぎます"},
#else
        {ENOENT, 2, u"指定されたファイルが見つかりません"},
        {ENOTDIR, 3, u"指定されたパスが見つかりません"},
        {ENAMETOOLONG, 3, u"ファイル名または拡張子が長すぎます"},
        {EMFILE, 4, u"システムはファイルを開くことができません"},
        {ENFILE, 4, u"システムはファイルを開くことができません"},
        {EACCES, 5, u"アクセスが拒否されました"},
        {EISDIR, 5, u"アクセスが拒否されました"},
        {EROFS, 5, u"メディアは書き込み禁止になっています"},
        {ENOSPC, ENOSPC, u"ディスクに十分な空き領域がありません"},
#endif
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        EXPECT_EQ(WindowsErrorCode(row.error), row.code);
        EXPECT_EQ(SystemErrorDescription(row.error), QString::fromUtf16(row.description));
    }
}

TEST(SysErrors, OtherErrorsFallBackToTheSystemsTextWithoutTrailingPeriods)
{
#ifdef _WIN32
    const QString text = SystemErrorDescription(1117); // ERROR_IO_DEVICE
#else
    const QString text = SystemErrorDescription(EIO);
#endif
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.endsWith(u'.') || text.endsWith(u' ') || text.endsWith(u'\n'));
}
