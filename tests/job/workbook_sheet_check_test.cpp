#include "BillFolderTest.h"

#include <QFile>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "job/WorkbookSheetCheck.h"
#include "text/Errors.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

const QString kBudgetStart = QStringLiteral("予算書のリンクチェックを開始します。");
const QString kBudgetDone = QStringLiteral("予算書のリンクチェックを完了しました。");

class WorkbookSheetCheckTest : public BillFolderTest {
protected:
    void SetUp() override
    {
        BillFolderTest::SetUp();
        job.document.linkedWorkbook = "r05";
    }

    void sheet(int number, const QString& text)
    {
        dir.write(QStringLiteral("gikai/yosan/r05.files/sheet%1.htm").arg(number, 3, 10, QLatin1Char('0')),
                  Sjis(text));
    }

    QString workbookFolder = QStringLiteral("yosan");

    QStringList walk()
    {
        CheckWorkbookSheets(job, workbookFolder);
        return host.logLines();
    }
};

TEST_F(WorkbookSheetCheckTest, SkipsSilentlyWithoutTheWorkbookFolder)
{
    job.document.linkedWorkbook.clear();
    EXPECT_EQ(walk(), QStringList());
    job.document.linkedWorkbook = "r05"; // the folder r05.files does not exist yet
    EXPECT_EQ(walk(), QStringList());
}

TEST_F(WorkbookSheetCheckTest, LogsFormNumbersAndChecksTheOtherLines)
{
    sheet(1,
          QStringLiteral(
              "<p>様式</p>\r\n<td>[様式 12]</td>\r\n<a href=\"../r05.htm\">\r\n<a href=\"gone.htm\">\r\n"));
    sheet(2, QStringLiteral("〔様式 5〕\r\n<p>様式 again</p> <a href=\"gone2.htm\">\r\n"));
    sheet(3, QStringLiteral("<a href=\"../../gian.htm\">\r\n"));
    EXPECT_EQ(walk(),
              (QStringList{kBudgetStart, "様式12", "! リンク切れ：gone.htm", "様式5",
                           "! リンク切れ：gone2.htm", kBudgetDone}));
    EXPECT_EQ(WorkbookSheetFolder(job, workbookFolder), dir.path("gikai/yosan/r05.files/"));
}

// The form-number line's own link is never checked, whether lines without links come before or
// after it; the links of the lines around it are.
TEST_F(WorkbookSheetCheckTest, LinksAroundAFormNumberLineWithALinkAreChecked)
{
    sheet(1, QStringLiteral("<p>no link</p>\r\n<a href=\"gone0.htm\">様式 [様式 7]\r\n<p>none</p>\r\n"
                            "<a href=\"gone1.htm\"><a href=\"gone2.htm\">\r\n<a href=\"gone3.htm\">"));
    EXPECT_EQ(walk(), (QStringList{kBudgetStart, "様式7", "! リンク切れ：gone1.htm", "! リンク切れ：gone3.htm",
                                   kBudgetDone}));
}

TEST_F(WorkbookSheetCheckTest, StopsAtTheFirstMissingSheet)
{
    sheet(1, "<a href=\"a.htm\">");
    sheet(3, "<a href=\"c.htm\">");
    EXPECT_EQ(walk(), (QStringList{kBudgetStart, "! リンク切れ：a.htm", kBudgetDone}));
}

// Linux only: the page that is no regular file is a FIFO, made with mkfifo().
#ifndef _WIN32
// A pipe named like a sheet page is passed over in red, without waiting on it; the walk goes
// on with the next page.
TEST_F(WorkbookSheetCheckTest, ASheetPageThatIsNoRegularFileIsPassedOver)
{
    sheet(1, "<a href=\"a.htm\">");
    const QString pipe = dir.path("gikai/yosan/r05.files/sheet002.htm");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    sheet(3, "<a href=\"c.htm\">");
    EXPECT_EQ(walk(), (QStringList{kBudgetStart, "! リンク切れ：a.htm",
                                   "! " + pipe + " は通常のファイルではないため、処理しませんでした",
                                   "! リンク切れ：c.htm", kBudgetDone}));
}
#endif

TEST_F(WorkbookSheetCheckTest, FormNumberWindowIsSixLinesAndEndsAtTheSheet)
{
    struct Row {
        const char* name;
        QString text;
        QStringList expected;
    };
    const Row rows[] = {
        {"bracket on the sixth line", "様式\r\n\r\n\r\n\r\n\r\n[No.-7]\r\n", {"様式-7"}},
        {"bracket on the seventh line", "様式\r\n\r\n\r\n\r\n\r\n\r\n[7]\r\n", {}},
        {"no bracket before the end", "x\r\n様式\r\n", {}},
        {"bracket at the start of a line", "様式\r\n]\r\n", {"様式0"}},
        {"bracket at the start, a digit after it", "様式\r\n]5\r\n", {"様式5"}},
        {"full-width digits", QStringLiteral("様式［１２］\r\n"), {}},
        {"full-width digits, ascii bracket", QStringLiteral("様式１２]\r\n"), {"様式0"}},
        {"one digit and a letter", "様式 a3]\r\n", {"様式3"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.log = RunLogModel();
        sheet(1, row.text);
        QStringList expected = QStringList{kBudgetStart} + row.expected + QStringList{kBudgetDone};
        EXPECT_EQ(walk(), expected);
    }
}

TEST_F(WorkbookSheetCheckTest, SettlementMessagesUnlessTheFolderIsTheBudgetOne)
{
    dir.write("gikai/kessan/r05.files/sheet001.htm", "");
    workbookFolder = "kessan";
    EXPECT_EQ(
        walk(),
        (QStringList{"決算書のリンクチェックを開始します。", "決算書のリンクチェックを完了しました。"}));
}

TEST_F(WorkbookSheetCheckTest, SheetNamesGoPastNinetyNine)
{
    for (int i = 1; i <= 99; ++i)
        sheet(i, "");
    dir.write("gikai/yosan/r05.files/sheet0100.htm", "<a href=\"hundred.htm\">");
    EXPECT_EQ(walk(), (QStringList{kBudgetStart, "! リンク切れ：hundred.htm", kBudgetDone}));
}

TEST_F(WorkbookSheetCheckTest, TellsTheProbeAheadAboutEachSheetsWebLinks)
{
    sheet(1,
          "<a href=\"http://a.test/1\">様式</a>\r\n<a href=\"http://a.test/%41\">\r\n"
          "<a href=\"local.htm\"> <a href=\"http://b.test/\">\r\n<a href=\"%ZZ\">\r\n");
    sheet(2, "<a href=\"https://c.test/\">様式\r\n<a href=\"http://d.test/&amp;\">\r\n");
    walk();
    // The "様式" lines are not checked, so their links are not asked ahead; the malformed escape
    // is reported and the walk goes on.
    EXPECT_EQ(host.probe.prefetched, (QStringList{"http://a.test/A", "http://d.test/&"}));
    EXPECT_EQ(host.probe.asked, (QStringList{"http://a.test/A", "http://d.test/&"}));
}

// A malformed link of a sheet page is an error line of its own, with the link as written; the walk
// checks the rest of the page and the pages after it.
TEST_F(WorkbookSheetCheckTest, MalformedLinksInASheetAreReportedAndTheWalkGoesOn)
{
    sheet(1, "<a href=\"%ZZ\">\r\n<a href=\"gone.htm\">\r\n");
    sheet(2, "<a href=\"100%\">\r\n");
    EXPECT_EQ(walk(), (QStringList{kBudgetStart, "! URL エンコードされた文字 '%ZZ' (位置 1) は無効です",
                                   "! リンク切れ：gone.htm",
                                   "! URL 形式 (%XX) でエンコードされた文字列 (位置 4) をデコードする際にエラーが発生しました",
                                   kBudgetDone}));
    EXPECT_EQ(host.log.lines()[1].facts.kind, LogKind::Error);
    EXPECT_EQ(host.log.lines()[1].facts.link, "%ZZ");
    EXPECT_EQ(host.log.lines()[3].facts.link, "100%");
    EXPECT_FALSE(job.document.faulty); // a sheet page does not keep the document from being rewritten
}

// Bytes that are no character show as U+FFFD where they fall inside a link of a sheet page (a real
// "・" stays as it is); the rest of the page is checked.
TEST_F(WorkbookSheetCheckTest, FaultyBytesInASheetLinkShowAsReplacementCharacters)
{
    dir.write("gikai/yosan/r05.files/sheet001.htm",
              "<a href=\"a\x85\x80.htm\">\r\n<a href=\"\x81\x45.htm\">\r\n<a href=\"gone.htm\">\r\n");
    EXPECT_EQ(walk(), (QStringList{kBudgetStart, QStringLiteral("! リンク切れ：a\uFFFD.htm"),
                                   QStringLiteral("! リンク切れ：\u30FB.htm"), "! リンク切れ：gone.htm",
                                   kBudgetDone}));
}

} // namespace
