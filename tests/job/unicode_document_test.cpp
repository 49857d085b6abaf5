// Documents and sheet pages saved as "Unicode" (UTF-16 behind a byte-order mark) are read,
// rewritten and checked in their own encoding, and a page that holds UTF-16 without its mark is
// left alone with the reason.

#include "job/FormatBillDocument.h"
#include "job/WorkbookSheetCheck.h"

#include "BillFolderTest.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

#include <QDateTime>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

using test::Sjis;
using test::TempDir;
using test::TestHost;

QByteArray Utf16(const QString& text, bool bigEndian, bool mark = true)
{
    QByteArray out;
    const QString all = mark ? QChar(0xFEFF) + text : text;
    for (const QChar c : all) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        out.append(bigEndian ? high : low);
        out.append(bigEndian ? low : high);
    }
    return out;
}

// The worked example of the line rules with two links, in its text before and after the rewrite.
const QString kDocument
    = QStringLiteral("<html>\r\n"
                     "<body lang=JA>\r\n"
                     "<p class=MsoNormal>議案第１号　令和５年度一般会計補正予算</p>\r\n"
                     "<hr size=2 width=\"100%\" style='width:1311.0pt' noshade\r\n"
                     "align=center>\r\n"
                     "<table class=MsoTableGrid border=0 cellspacing=3 cellpadding=0 width=1748\r\n"
                     "<img src=\"../../AppData/Roaming/Microsoft/Word/gian.files/image001.png\">\r\n"
                     "<p><a href=\"資料.htm\">資料</a></p>\r\n"
                     "<p><a href=\"%E8%B3%87%E6%96%99%E3%81%AA%E3%81%97.htm\">なし</a></p>\r\n"
                     "</body>\r\n"
                     "</html>\r\n");
const QString kRewritten
    = QStringLiteral("<html>\r\n"
                     "<body lang=JA>\r\n"
                     "<p class=MsoNormal>議案第１号　令和５年度一般会計補正予算</p>\r\n"
                     "<hr size=1 width=1748 style='width:525pt' noshade style='color:#A0A0A0' align=left>\r\n"
                     "<table class=MsoTableGrid border=0 cellspacing=5 cellpadding=0 width=1748\r\n"
                     "<img src=\"./gian.files/image001.png\">\r\n"
                     "<p><a href=\"資料.htm\">資料</a></p>\r\n"
                     "<p><a href=\"%E8%B3%87%E6%96%99%E3%81%AA%E3%81%97.htm\">なし</a></p>\r\n"
                     "</body>\r\n"
                     "</html>\r\n");

// The log of one run with the document's path made the same for every encoding.
QStringList RunOn(const QString& path, bool checkOnly = false, bool anyName = false)
{
    TestHost host;
    host.checkOnly = checkOnly;
    FormatBillDocument(host, path, anyName);
    QStringList lines = host.logLines();
    lines.replaceInStrings(path, QStringLiteral("<doc>"));
    return lines;
}

TEST(UnicodeDocument, IsRewrittenInItsOwnEncodingWithTheLogOfItsShiftJisTwin)
{
    TempDir twinDir;
    twinDir.write("資料.htm", "");
    const QString twin = twinDir.write("gian.htm", Sjis(kDocument));
    const QStringList twinLog = RunOn(twin);
    ASSERT_EQ(twinDir.read("gian.htm"), Sjis(kRewritten));
    ASSERT_TRUE(twinLog.join(u'\n').contains(QStringLiteral("! リンク切れ：資料なし.htm")))
        << twinLog.join(u'\n').toStdString();

    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "UTF-16BE" : "UTF-16LE");
        TempDir dir;
        dir.write("資料.htm", "");
        const QString path = dir.write("gian.htm", Utf16(kDocument, bigEndian));
        EXPECT_EQ(RunOn(path), twinLog);
        EXPECT_EQ(dir.read("gian.htm"), Utf16(kRewritten, bigEndian));

        // Checking only reads it the same way and writes nothing.
        const QByteArray rewritten = dir.read("gian.htm");
        QStringList checked = RunOn(path, true);
        EXPECT_EQ(checked.size(), twinLog.size());
        EXPECT_TRUE(checked.join(u'\n').contains(QStringLiteral("! リンク切れ：資料なし.htm")));
        EXPECT_EQ(dir.read("gian.htm"), rewritten);
    }
}

TEST(UnicodeDocument, LinksAreDecodedAsUtf8)
{
    TempDir dir;
    dir.write("資料.htm", "");
    const QString path = dir.write(
        "gian.htm", Utf16(QStringLiteral("<p><a href=\"%E8%B3%87%E6%96%99.htm\">資料</a></p>\r\n"), true));
    EXPECT_EQ(RunOn(path).filter(QStringLiteral("リンク切れ")), QStringList());
}

TEST(UnicodeDocument, GivenAloneIsFormattedLikeAnyDocument)
{
    TempDir dir;
    const QString path = dir.write("議案.htm", Utf16(QStringLiteral("<html>\n<p>議案</p>\n"), false));
    const QStringList log = RunOn(path, false, true);
    EXPECT_TRUE(log.contains(QStringLiteral("<doc>の整形が完了しました。"))) << log.join(u'\n').toStdString();
    EXPECT_EQ(dir.read("議案.htm"), Utf16(QStringLiteral("<html>\r\n<p>議案</p>\r\n"), false));
}

TEST(UnicodeDocument, BytesThatAreNoUtf16LeaveItUntouched)
{
    struct Row {
        const char* name;
        QByteArray bytes;
    };
    const QByteArray start = Utf16(QStringLiteral("<html>\r\n<p>"), false);
    const QByteArray end = Utf16(QStringLiteral("</p>\r\n<a href=\"gone.htm\">x</a>\r\n"), false, false);
    const Row rows[] = {
        {"a lone high surrogate", start + QByteArray("\x3D\xD8", 2) + end},
        {"a lone low surrogate", start + QByteArray("\x00\xDC", 2) + end},
        {"an odd last byte", start + end + "<"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const QString path = dir.write("gian.htm", row.bytes);
        const QStringList log = RunOn(path);
        EXPECT_TRUE(log.contains(QStringLiteral(
            "! <doc> には文字コードを変換できないバイト列が含まれているため、書き換えませんでした")))
            << log.join(u'\n').toStdString();
        // Its links are checked all the same.
        EXPECT_TRUE(log.contains(QStringLiteral("! リンク切れ：gone.htm")));
        EXPECT_FALSE(log.contains(QStringLiteral("<doc>の整形が完了しました。")));
        EXPECT_EQ(dir.read("gian.htm"), row.bytes);
    }
}

TEST(UnicodeDocument, Utf16WithoutItsMarkIsLeftAlone)
{
    const QString text
        = QStringLiteral("<html>\r\n<body lang=JA>\r\n<p>議案</p>\r\n<a href=\"gone.htm\">x</a>\r\n");
    struct Row {
        const char* name;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"little-endian", Utf16(text, false, false)},
        {"big-endian", Utf16(text, true, false)},
        {"declared, with a NUL", QByteArray("<meta charset=utf-16><p>a\0b</p>", 31)},
    };
    for (const Row& row : rows) {
        for (const bool checkOnly : {false, true}) {
            for (const bool alone : {false, true}) {
                SCOPED_TRACE(std::string(row.name) + (checkOnly ? ", checking only" : "")
                             + (alone ? ", alone" : ""));
                TempDir dir;
                const QString path = dir.write("gian.htm", QByteArray(row.bytes.data(), row.bytes.size()));
                const QDateTime modified = QFileInfo(path).lastModified();
                const QStringList log = RunOn(path, checkOnly, alone);
                EXPECT_TRUE(log.contains(
                    QStringLiteral(
                        "! %1 は "
                        "UTF-16（Unicode）で保存されているようですが、先頭のバイトオーダーマークがないため、"
                        "読み込まずにそのままにしました。ワープロで開いて、Web "
                        "ページとして保存し直してください。")
                        .replace(QStringLiteral("%1"), QStringLiteral("<doc>"))))
                    << log.join(u'\n').toStdString();
                EXPECT_FALSE(log.contains(QStringLiteral("! リンク切れ：gone.htm")));
                EXPECT_EQ(dir.read("gian.htm"), row.bytes);
                EXPECT_EQ(QFileInfo(path).lastModified(), modified);
            }
        }
    }
}

TEST(UnicodeDocument, ANulHereAndThereInCodePageTextIsReadAsBefore)
{
    TempDir dir;
    const QByteArray bytes = Sjis(QStringLiteral("<html>\r\n<p>議案")) + QByteArray("\0", 1)
        + Sjis(QStringLiteral("</p>\r\n<p>本文</p>\r\n"));
    const QString path = dir.write("gian.htm", bytes);
    EXPECT_TRUE(RunOn(path).contains(QStringLiteral("<doc>の整形が完了しました。")));
    EXPECT_EQ(dir.read("gian.htm"), bytes);
}

class UnicodeSheetPageTest : public test::BillFolderTest {
protected:
    void SetUp() override
    {
        BillFolderTest::SetUp();
        job.document.linkedWorkbook = "r05";
    }
};

TEST_F(UnicodeSheetPageTest, IsWalkedAndCheckedAndOneWithoutItsMarkIsPassedOver)
{
    // Links are decoded as UTF-8: the first escaped one names 資料.htm, which is there.
    QString page
        = QStringLiteral("<td>[様式 12]</td>\r\n<a href=\"../r05.htm\">\r\n"
                         "<a href=\"%E8%B3%87%E6%96%99.htm\">\r\n<a href=\"%E3%81%AA%E3%81%97.htm\">\r\n");
    dir.write("gikai/yosan/r05.files/資料.htm", "");
    dir.write("gikai/yosan/r05.files/sheet001.htm", Utf16(page, false));
    dir.write("gikai/yosan/r05.files/sheet002.htm", Utf16(page, true, false));
    dir.write("gikai/yosan/r05.files/sheet003.htm",
              Utf16(page.replace(QStringLiteral("12"), QStringLiteral("13")), true));
    CheckWorkbookSheets(job, QStringLiteral("yosan"));
    const QString unmarked = QFileInfo(dir.path("gikai/yosan/r05.files/sheet002.htm")).absoluteFilePath();
    EXPECT_EQ(
        host.logLines(),
        (QStringList{
            QStringLiteral("予算書のリンクチェックを開始します。"), QStringLiteral("様式12"),
            QStringLiteral("! リンク切れ：なし.htm"),
            QStringLiteral("! %1 は UTF-16（Unicode）で保存されているようですが、先頭のバイトオーダーマーク"
                           "がないため、読み込まずにそのままにしました。ワープロで開いて、Web ページとし"
                           "て保存し直してください。")
                .arg(QDir::toNativeSeparators(unmarked)),
            QStringLiteral("様式13"), QStringLiteral("! リンク切れ：なし.htm"),
            QStringLiteral("予算書のリンクチェックを完了しました。")}));
}

} // namespace
} // namespace tarvelo
