#include "BillFolderTest.h"

#include "job/LinkCheck.h"
#include "text/Errors.h"
#include "web/LinkText.h"

#include <QFile>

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

// Links longer than the check keeps by their text, or naming more than a file system can hold,
// are checked as any other, each time they stand in a line.
TEST_F(LinkCheckTest, LongLinksAreCheckedAlikeEachTime)
{
    const QString longName(300, u'a');
    const QString manyDots = QStringLiteral("./").repeated(3000);
    struct Row {
        const char* name;
        QString link;
        QStringList logged;
    } rows[] = {
        {"a name too long for any disk", longName + ".htm", {"! " + kBroken + longName + ".htm"}},
        {"a long path to an existing file", manyDots + "notes.htm", {}},
        {"a long path to a missing file", manyDots + "none.htm", {"! " + kBroken + manyDots + "none.htm"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString line = "<a href=\"" + row.link + "\">";
        EXPECT_EQ(check(line), row.logged);
        EXPECT_EQ(check(line), row.logged);
    }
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
    job.document.name = "giansho";
    EXPECT_EQ(check("<a href=\"giansho.files/a.png\">"), QStringList{"! " + kBroken + "giansho.files/a.png"});
    job.document.name = "an";
    EXPECT_EQ(check("<a href=\"an.files\">"), QStringList());
    EXPECT_EQ(check("<a href=\"an.files/x.png\">").last(), "! " + kBroken + "an.files/x.png");
}

TEST_F(LinkCheckTest, ProbesWebLinksAfterTheNoticeAndThePump)
{
    host.probe.verdicts["http://alive.test/"] = true;
    int pumps = 0;
    host.beforeWebWait = [&] {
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

TEST_F(LinkCheckTest, DecodesBeforeResolving)
{
    dir.write(QStringLiteral("gikai/予算.htm"), "");
    EXPECT_EQ(check("<a href=\"%E4%BA%88%E7%AE%97.htm\">"), QStringList());
    // The plus sign decodes to a blank, so the file with the plus sign is not found.
    dir.write("gikai/a+b.htm", "");
    EXPECT_EQ(check("<a href=\"a+b.htm\">"), QStringList{"! " + kBroken + "a b.htm"});
}

// A link whose percent escapes cannot be decoded is reported in the decoder's words, with the link
// as written beside the line; the check goes on. The first one of the document is the line that
// refuses the document, later ones (and any of a sheet page) are errors of their own.
TEST_F(LinkCheckTest, MalformedLinksAreReportedWithTheLinkAndTheCheckGoesOn)
{
    const QString invalid = QStringLiteral("URL エンコードされた文字 '%1' (位置 %2) は無効です");
    const QString truncated
        = QStringLiteral("URL 形式 (%XX) でエンコードされた文字列 (位置 %1) をデコードする際にエラーが発生しました");
    const QString noMapping = QStringLiteral("Unicode 文字のマッピングがターゲットのマルチバイト コード ページに存在しません");
    struct Row {
        const char* link;
        QString message;
        QString linkShown; // the link as written, its password masked
    };
    const Row rows[] = {
        {"100%", truncated.arg(4), "100%"},
        {"100%.htm", invalid.arg("%.h").arg(4), "100%.htm"},
        {"#%_sec", invalid.arg("%_s").arg(2), "#%_sec"},
        {"%82%A0.htm", noMapping, "%82%A0.htm"},
        {"page.htm?q=%zz", invalid.arg("%zz").arg(12), "page.htm?q=%zz"},
        {"mailto:a%G0@b.jp", invalid.arg("%G0").arg(9), "mailto:a%G0@b.jp"},
        {"http://taro:pw@dead.test/%zz", invalid.arg("%zz").arg(26), "http://taro:***@dead.test/%zz"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        job.document.faulty = false;
        const QString line = QStringLiteral("<a href=\"%1\">x</a>").arg(row.link);
        for (const auto& [from, kind] : {std::pair{From::Document, LogKind::Refused},
                                         std::pair{From::Document, LogKind::Error},
                                         std::pair{From::Sheet, LogKind::Error}}) {
            EXPECT_EQ(check(line, from), QStringList{"! " + row.message});
            EXPECT_EQ(host.log.lines().first().facts.kind, kind);
            EXPECT_EQ(host.log.lines().first().facts.link, row.linkShown);
            EXPECT_EQ(host.log.reason(0), QStringLiteral("リンク：") + row.linkShown); // the window's tool tip
        }
        EXPECT_TRUE(job.document.faulty);
    }
    EXPECT_TRUE(host.probe.asked.isEmpty());
}

// Links as a browser reads them: character references decoded, blanks around dropped, "." and ".."
// resolved on the text (after the sheet pages' own rules for "../"); the probe asks for what the
// browser would ask for. The log shows the link so read; its JSON keeps it as written.
TEST_F(LinkCheckTest, LinksAreReadAsABrowserReadsThem)
{
    dir.write("gikai/a-b.htm", "");
    dir.write("gikai/x&y.htm", "");
    host.probe.verdicts["http://alive.test/p?a=1&b=2"] = true;
    host.probe.verdicts["http://alive.test/q"] = true;
    struct Row {
        const char* link;
        From from;
        QStringList expected;
        QString asked = QString();
    };
    const Row rows[] = {
        {"a&#45;b.htm", From::Document, {}},
        {"a&#x2D;b.htm", From::Document, {}},
        {"x&amp;y.htm", From::Document, {}},
        {" \tnotes.htm\t ", From::Document, {}},
        {"missing/../notes.htm", From::Document, {}},
        {"./notes.htm", From::Document, {}},
        {"yosan/./x/../r05.htm", From::Document, {}},
        {"./sheet002.htm", From::Sheet, {}},
        {"../../gone/../notes.htm", From::Sheet, {}},
        {"&#35;top", From::Document, {}},
        {"x&amp;gone.htm", From::Document, {"! " + kBroken + "x&gone.htm"}},
        {"gone/../nothere.htm", From::Document, {"! " + kBroken + "gone/../nothere.htm"}},
        {"http://alive.test/p?a=1&amp;b=2", From::Document, {kNotice}, "http://alive.test/p?a=1&b=2"},
        {" http://alive.test/q ", From::Document, {kNotice}, "http://alive.test/q"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        host.probe.asked.clear();
        EXPECT_EQ(check(QStringLiteral("<a href=\"%1\">").arg(row.link), row.from), row.expected);
        EXPECT_EQ(host.probe.asked, row.asked.isEmpty() ? QStringList() : QStringList{row.asked});
        if (!row.expected.isEmpty()) {
            EXPECT_EQ(host.log.lines().last().facts.link, row.link);
        }
    }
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

    // The folder's name counts only as a whole folder of the path, wherever it first stands so.
    const struct {
        const char* file;
        std::optional<QString> workbook;
    } rows[] = {
        {"yosanx/a.htm", std::nullopt},
        {"xyosan/b.htm", std::nullopt},
        {"xyosan/yosan/c.d.htm", "c.d"},
        {"yosanyosan/yosan/e", "e"},
        {"kessan.htm", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        dir.write(QStringLiteral("gikai/") + row.file, "");
        check(QStringLiteral("<a href=\"%1\">").arg(row.file));
        EXPECT_EQ(returned, row.workbook);
    }
}

// Checks that the web server needs: names spelled exactly, "\" read as "/", nothing on the
// author's own disk.
TEST_F(LinkCheckTest, PublishingChecksOfLocalLinks)
{
    dir.write("gikai/Shiryou.htm", "");
    dir.write("gikai/Sub/page.htm", "");
    dir.write("gikai/sub2/Page.HTM", "");
    const QString mismatch = QStringLiteral("! 大文字・小文字が異なるため公開先ではリンク切れになります：");
    const QString local = QStringLiteral("! 公開先では参照できないローカルのパスです：");
    struct Row {
        const char* link;
        From from;
        QStringList expected;
    };
    const Row rows[] = {
        {"shiryou.htm", From::Document, {mismatch + "shiryou.htm（実際のファイル名：Shiryou.htm）"}},
        {"SHIRYOU.htm#top", From::Document, {mismatch + "SHIRYOU.htm#top（実際のファイル名：Shiryou.htm）"}},
        {"sub/page.htm", From::Document, {mismatch + "sub/page.htm（実際のファイル名：Sub/page.htm）"}},
        {"sub2\\page.htm", From::Document, {mismatch + "sub2\\page.htm（実際のファイル名：sub2/Page.HTM）"}},
        {"../../shiryou.htm", From::Sheet, {mismatch + "../../shiryou.htm（実際のファイル名：../../Shiryou.htm）"}},
        {"SHEET002.htm", From::Sheet, {mismatch + "SHEET002.htm（実際のファイル名：sheet002.htm）"}},
        {"Shiryou.htm", From::Document, {}},
        {"Sub\\page.htm", From::Document, {}},
        {"..\\r05.htm", From::Sheet, {}},
        {"Sub\\gone.htm", From::Document, {"! " + kBroken + "Sub\\gone.htm"}},
        {"shiryou2.htm", From::Document, {"! " + kBroken + "shiryou2.htm"}},
        {"file:///C:/gikai/Shiryou.htm", From::Document, {local + "file:///C:/gikai/Shiryou.htm"}},
        {"C:\\Users\\taro\\Desktop\\gikai\\Shiryou.htm",
         From::Document,
         {local + "C:\\Users\\taro\\Desktop\\gikai\\Shiryou.htm"}},
        {"c:/gikai/Shiryou.htm", From::Document, {local + "c:/gikai/Shiryou.htm"}},
        {"/Users/taro/Shiryou.htm", From::Document, {local + "/Users/taro/Shiryou.htm"}},
        {"../../AppData/Roaming/Microsoft/Word/gian.files/image001.png",
         From::Document,
         {local + "../../AppData/Roaming/Microsoft/Word/gian.files/image001.png"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        EXPECT_EQ(check(QStringLiteral("<a href=\"%1\">").arg(row.link), row.from), row.expected);
    }
}

TEST_F(LinkCheckTest, ACaseMismatchStillFindsTheLinkedWorkbook)
{
    dir.write("gikai/yosan/R05.files/sheet001.htm", "");
    QFile::remove(dir.path("gikai/yosan/r05.htm"));
    dir.write("gikai/yosan/R05.htm", "");
    check("<a href=\"yosan/r05.htm\">");
    EXPECT_EQ(returned, "R05");
}

TEST_F(LinkCheckTest, LinesCarryKindLinkTargetAndReason)
{
    job.document.path = dir.path("gikai/gian.htm");
    dir.write("gikai/Shiryou.htm", "");
    host.probe.failures["http://dead.test/"] = ProbeVerdict::Failed(ProbeFailure::HttpStatus, 404);
    host.probe.failures["http://u:pw@gone.test/"] = ProbeVerdict::Failed(ProbeFailure::NameNotFound);
    host.log = RunLogModel();
    for (const char* line :
         {"<a href=\"missing%20one.htm\">", "<a href=\"shiryou.htm\">", "<a href=\"C:/a.htm\">",
          "<a href=\"http://dead.test/\">", "<a href=\"http://u:pw@gone.test/\">", "<a href=\"notes.htm\">",
          "<a href=\"#top\">", "<a href=\"mailto:a@b.jp\">"})
        CheckDocumentLink(line, job);

    struct Row {
        LogKind kind;
        QString link;
        QString target;
        BrokenReason reason;
        int status;
    };
    const QString folder = dir.path("gikai/");
    const Row expected[] = {
        {LogKind::Broken, "missing%20one.htm", folder + "missing one.htm", BrokenReason::NotFound, 0},
        {LogKind::CaseMismatch, "shiryou.htm", folder + "Shiryou.htm", BrokenReason::None, 0},
        {LogKind::LocalPath, "C:/a.htm", "", BrokenReason::None, 0},
        {LogKind::WebNotice, "http://dead.test/", "http://dead.test/", BrokenReason::None, 0},
        {LogKind::Broken, "http://dead.test/", "http://dead.test/", BrokenReason::HttpStatus, 404},
        {LogKind::WebNotice, "http://u:***@gone.test/", "http://u:***@gone.test/", BrokenReason::None, 0},
        {LogKind::Broken, "http://u:***@gone.test/", "http://u:***@gone.test/", BrokenReason::NameNotFound,
         0},
    };
    const QList<RunLogModel::Line>& lines = host.log.lines();
    ASSERT_EQ(lines.size(), std::size(expected));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].text.toString().toStdString());
        const LogFacts& facts = lines[i].facts;
        EXPECT_EQ(facts.kind, expected[i].kind);
        EXPECT_EQ(facts.document, job.document.path);
        EXPECT_EQ(facts.link, expected[i].link);
        EXPECT_EQ(facts.target, expected[i].target);
        EXPECT_EQ(facts.reason, expected[i].reason);
        EXPECT_EQ(facts.httpStatus, expected[i].status);
    }
    // The anchor and the other scheme are passed over; every other link was checked.
    EXPECT_EQ(host.linksChecked, 6);
}

// A name longer than any file system allows names no file: such a link is broken, and its line
// names the target as for any other link, whatever the link holds around the long name.
TEST_F(LinkCheckTest, ALinkNamingNoPossibleFileIsBrokenWithItsWholeTarget)
{
    const QString name = QString(300, u'a') + QStringLiteral(".htm");
    const struct {
        const char* name;
        From from;
        QString link;   // as written
        QString shown;  // as the line shows it
        QString target; // the file it names, as the line names it
    } rows[] = {
        {"beside the document", From::Document, "nai/" + name, "nai/" + name, dir.path("gikai/nai/" + name)},
        {"with a query and a fragment", From::Document, name + "?q=1#f", name + "?q=1#f",
         dir.path("gikai/" + name)},
        {"escaped", From::Document, "a%20b/" + name, "a b/" + name, dir.path("gikai/a b/" + name)},
        {"from the root", From::Document, "/" + name, "/" + name, dir.path("gikai//" + name)},
        {"through a dot", From::Document, "./" + name, "./" + name, dir.path("gikai/" + name)},
        {"through a folder and back", From::Document, "x/../" + name, "x/../" + name,
         dir.path("gikai/" + name)},
        {"a long name taken away", From::Document, name + "/../nai.htm", name + "/../nai.htm",
         dir.path("gikai/nai.htm")},
        {"from a sheet page", From::Sheet, "nai/" + name, "nai/" + name,
         dir.path("gikai/yosan/r05.files/nai/" + name)},
        {"from a sheet page, up", From::Sheet, "../" + name, "../" + name, dir.path("gikai/yosan/" + name)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList lines = check("<a href=\"" + row.link + "\">", row.from);
        EXPECT_EQ(lines, QStringList{"! " + kBroken + row.shown});
        ASSERT_EQ(host.log.lines().size(), 1);
        const LogFacts& facts = host.log.lines()[0].facts;
        EXPECT_EQ(facts.kind, LogKind::Broken);
        EXPECT_EQ(facts.reason, BrokenReason::NotFound);
        EXPECT_EQ(facts.link, row.link);
        EXPECT_EQ(facts.target, row.target);
    }
}

TEST(LinkTextTest, ClassifiesLinks)
{
    struct Row {
        const char* link;
        bool web;
        bool otherScheme;
        bool localDisk;
    };
    const Row rows[] = {
        {"http://a/", true, false, false},
        {"HtTpS://a/", true, false, false},
        {"http.htm", false, false, false},
        {"http:foo", false, true, false},
        {"mailto:x@y", false, true, false},
        {"a1+.-:x", false, true, false},
        {"1a:x", false, false, false},
        {"ab", false, false, false},
        // The author's own disk.
        {"file:///C:/gikai/a.htm", false, true, true},
        {"FILE://server/share/a.htm", false, true, true},
        {"C:/x.htm", false, false, true},
        {"c:\\Users\\taro\\a.htm", false, false, true},
        {"D:a.htm", false, false, true},
        {"\\\\server\\share\\a.htm", false, false, true},
        {"/Users/taro/Desktop/a.htm", false, false, true},
        {"\\home\\taro\\a.htm", false, false, true},
        {"../../Documents and Settings/taro/a.htm", false, false, true},
        {"../../AppData/Roaming/Microsoft/Word/gian.files/image001.png", false, false, true},
        {"./../users/taro/a.htm", false, false, true},
        // Names that only look like a user's folders: inside the document's folder, or the last name.
        {"Users/taro/a.htm", false, false, false},
        {"home/index.htm", false, false, false},
        {"../home.htm", false, false, false},
        {"/index.htm", false, false, false},
        {"../shiryou/Users/a.htm", false, false, false},
        {"//example.jp/a.htm", false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        EXPECT_EQ(IsWebLink(row.link), row.web);
        EXPECT_EQ(HasOtherUrlScheme(row.link), row.otherScheme);
        EXPECT_EQ(IsLocalDiskLink(row.link), row.localDisk);
    }
}

TEST(LinkTextTest, LocalLinkPathEndsBeforeQueryAndFragmentAndUsesSlashes)
{
    EXPECT_EQ(LocalLinkPath("sub\\page.htm?a\\b#c"), "sub/page.htm");
    EXPECT_EQ(LocalLinkPath("a.htm#x?y"), "a.htm");
    EXPECT_EQ(LocalLinkPath("..\\..\\gian.htm"), "../../gian.htm");
}

} // namespace
