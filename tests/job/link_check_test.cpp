#include "BillFolderTest.h"

#include "job/LinkCheck.h"
#include "text/Errors.h"
#include "web/LinkText.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

const QString kBroken = QStringLiteral("リンク切れ：");
const QString kNotice = QStringLiteral("外部リンクチェック中…");

class LinkCheckTest : public BillFolderTest {
protected:
    void SetUp() override
    {
        BillFolderTest::SetUp();
        dir.write("gikai/yosan/r05.files/sheet002.htm", "");
        dir.write("gikai/notes.htm", "");
    }

    // A line of the document, or of a sheet page of the budget workbook r05.
    enum class From { Document, Sheet };

    // The log lines that checking one line gives, and the workbook it returns.
    QStringList check(const QString& line, From from = From::Document)
    {
        host.log = RunLogModel();
        const SheetPlace sheet{QStringLiteral("yosan"), dir.path("gikai/yosan/r05.files/")};
        returned = from == From::Document ? CheckDocumentLink(line, job) : CheckSheetLink(line, sheet, job);
        return host.logLines();
    }

    std::optional<QString> returned;
};

TEST_F(LinkCheckTest, ResolvesRelativeLinksByWhereTheLineStands)
{
    struct Row {
        From from;
        const char* link;
    };
    // Each of these reaches an existing file, so nothing is logged.
    for (const Row& row : {Row{From::Document, "yosan/r05.htm"}, Row{From::Sheet, "sheet002.htm"},
                           Row{From::Sheet, "../r05.htm"}, Row{From::Sheet, "../../gian.htm"},
                           Row{From::Document, "notes.htm"}}) {
        SCOPED_TRACE(row.link);
        EXPECT_EQ(check(QStringLiteral("<a href=\"%1\">x</a>").arg(row.link), row.from), QStringList());
    }
}

TEST_F(LinkCheckTest, ReportsMissingTargetsAndFoldersAsBroken)
{
    EXPECT_EQ(check("<a href=\"missing.htm\">"), QStringList{"! " + kBroken + "missing.htm"});
    EXPECT_EQ(check("<a href=\"yosan\">"), QStringList{"! " + kBroken + "yosan"});
}

TEST_F(LinkCheckTest, OnlyTheFirstDoubleQuotedLowerCaseHrefCounts)
{
    EXPECT_EQ(check("<a href=\"notes.htm\"> <a href=\"missing.htm\">"), QStringList());
    EXPECT_EQ(check("<a HREF=\"missing.htm\"> <a href='missing.htm'>"), QStringList());
}

TEST_F(LinkCheckTest, EmptyAttributeRunsToTheNextQuote)
{
    EXPECT_EQ(check("<a href=\"\">x</a>"), QStringList{"! " + kBroken});
    EXPECT_EQ(check("<a href=\"\" title=\"t\">"), QStringList{"! " + kBroken + "\" title="});
}

TEST_F(LinkCheckTest, SkipsInPageLinksTheSupportingFolderAndOtherSchemes)
{
    for (const char* link : {"#top", "gian.files/image001.png", "gian.files/missing.png", "mailto:a@b.jp",
                             "tel:0312345678", "ftp://example.jp/x", "javascript:void(0)"}) {
        SCOPED_TRACE(link);
        EXPECT_EQ(check(QStringLiteral("<a href=\"%1\">").arg(link)), QStringList());
    }
    EXPECT_TRUE(host.probe.asked.isEmpty());
}

TEST_F(LinkCheckTest, SupportingFolderSkipComparesTenCharacters)
{
    // For a longer document name the first ten characters never equal "<name>.files".
    job.documentName = "giansho";
    EXPECT_EQ(check("<a href=\"giansho.files/a.png\">"), QStringList{"! " + kBroken + "giansho.files/a.png"});
    job.documentName = "an";
    EXPECT_EQ(check("<a href=\"an.files\">"), QStringList());
    EXPECT_EQ(check("<a href=\"an.files/x.png\">").last(), "! " + kBroken + "an.files/x.png");
}

TEST_F(LinkCheckTest, ProbesWebLinksAfterTheNoticeAndThePump)
{
    host.probe.verdicts["http://alive.test/"] = true;
    int pumps = 0;
    host.onProcessMessages = [&] {
        ++pumps;
        EXPECT_EQ(host.logLines().last(), kNotice); // the notice is in the log before the pump runs
    };
    EXPECT_EQ(check("<a href=\"http://alive.test/\">"), QStringList{kNotice});
    EXPECT_EQ(check("<a href=\"HTTPS://dead.test/a%20b\">"),
              (QStringList{kNotice, "! " + kBroken + "HTTPS://dead.test/a b"}));
    EXPECT_EQ(pumps, 2);
    EXPECT_EQ(host.probe.asked, (QStringList{"http://alive.test/", "HTTPS://dead.test/a b"}));
}

TEST_F(LinkCheckTest, LocalNamesBeginningWithHttpAreCheckedAsFiles)
{
    dir.write("gikai/http.htm", "");
    EXPECT_EQ(check("<a href=\"http.htm\">"), QStringList());
    EXPECT_EQ(check("<a href=\"http_files/a.htm\">"), QStringList{"! " + kBroken + "http_files/a.htm"});
    EXPECT_TRUE(host.probe.asked.isEmpty());
}

TEST_F(LinkCheckTest, NeverShowsThePasswordOfALink)
{
    EXPECT_EQ(check("<a href=\"http://user:secret@dead.test/p\">").last(),
              "! " + kBroken + "http://user:***@dead.test/p");
    EXPECT_EQ(host.probe.asked, QStringList{"http://user:secret@dead.test/p"});
}

TEST_F(LinkCheckTest, QueryAndFragmentAreNotPartOfTheFileName)
{
    EXPECT_EQ(check("<a href=\"notes.htm#top\">"), QStringList());
    EXPECT_EQ(check("<a href=\"notes.htm?x=1\">"), QStringList());
    EXPECT_EQ(check("<a href=\"gone.htm#top\">"), QStringList{"! " + kBroken + "gone.htm#top"});
}

TEST_F(LinkCheckTest, DecodesBeforeResolvingAndThrowsOnMalformedEscapes)
{
    dir.write(QStringLiteral("gikai/予算.htm"), "");
    EXPECT_EQ(check("<a href=\"%E4%BA%88%E7%AE%97.htm\">"), QStringList());
    // The plus sign decodes to a blank, so the file with the plus sign is not found.
    dir.write("gikai/a+b.htm", "");
    EXPECT_EQ(check("<a href=\"a+b.htm\">"), QStringList{"! " + kBroken + "a b.htm"});
    EXPECT_THROW(check("<a href=\"%ZZ.htm\">"), EConvertError);
    EXPECT_THROW(check("<a href=\"100%\">"), EHTTPException);
    EXPECT_THROW(check("<a href=\"%82%A0.htm\">"), EEncodingError);
}

TEST_F(LinkCheckTest, FullWidthSpaceInAnExistingPathIsReported)
{
    dir.write(QStringLiteral("gikai/a\u3000b.htm"), "");
    EXPECT_EQ(
        check(QStringLiteral("<a href=\"a\u3000b.htm\">")),
        QStringList{QStringLiteral(
            "! 全角スペースが含まれているため一部ブラウザでリンク切れになる可能性があります：a\u3000b.htm")});
}

TEST_F(LinkCheckTest, ReturnsTheLinkedWorkbook)
{
    dir.write("gikai/kessan/k04.htm", "");
    check("<a href=\"yosan/r05.htm\">");
    EXPECT_EQ(returned, "r05");
    check("<a href=\"kessan/k04.htm\">");
    EXPECT_EQ(returned, "k04");
    check("<a href=\"notes.htm\">");
    EXPECT_EQ(returned, std::nullopt);
    check("<a href=\"../r05.htm\">", From::Sheet);
    EXPECT_EQ(returned, "r05");
}

TEST(LinkTextTest, ClassifiesLinks)
{
    struct Row {
        const char* link;
        bool web;
        bool otherScheme;
    };
    for (const Row& row :
         {Row{"http://a/", true, false}, Row{"HtTpS://a/", true, false}, Row{"http.htm", false, false},
          Row{"http:foo", false, true}, Row{"mailto:x@y", false, true}, Row{"C:/x.htm", false, false},
          Row{"a1+.-:x", false, true}, Row{"1a:x", false, false}, Row{"ab", false, false}}) {
        SCOPED_TRACE(row.link);
        EXPECT_EQ(IsWebLink(row.link), row.web);
        EXPECT_EQ(HasOtherUrlScheme(row.link), row.otherScheme);
    }
}

} // namespace
