// The in-page anchor check on the markup word-processor exports hold: a table of contents and its
// headings, footnotes and their back links, comments, "#top", bookmarks named in Japanese, the
// spreadsheet's "#RANGE!A1", and links into other pages of the folder. Each case gives exactly its
// findings; a false alarm is as much a fault as a missed anchor.

#include "files/PathUtils.h"
#include "job/AnchorCheck.h"
#include "job/FormatBillDocument.h"

#include "support/TempDir.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

using test::Sjis;
using test::TempDir;
using test::TestHost;

struct Page {
    QString name;
    QByteArray bytes;
};

// Each fragment_missing line of a check-only run of gian.htm as "link | fragment | target file",
// the problems and notes about anchors after it.
QStringList AnchorFindings(const QByteArray& document, const std::vector<Page>& pages = {},
                           bool referencesOn = true, QStringList* notes = nullptr,
                           QStringList* reasons = nullptr)
{
    TempDir dir;
    const QString path = dir.write(QStringLiteral("gian.htm"), document);
    for (const Page& page : pages)
        dir.write(page.name, page.bytes);
    TestHost host;
    host.checkOnly = true;
    host.web.checkWeb = false;
    CheckGroups groups;
    groups.set(CheckGroup::References, referencesOn);
    host.settings.setCheckGroups(groups);
    FormatBillDocument(host, path, true);
    QStringList findings;
    for (int i = 0; i < int(host.log.lines().size()); ++i) {
        const LogLine& line = host.log.lines()[i];
        if (line.facts.kind == LogKind::FragmentMissing) {
            EXPECT_TRUE(line.problem());
            if (reasons)
                reasons->append(host.log.reason(i)); // the window's tool tip
            findings.append(line.facts.link + QStringLiteral(" | ") + line.facts.fragment
                            + QStringLiteral(" | ") + FileNamePart(line.facts.target.toString()));
        } else if (notes && line.text.toString().contains(QStringLiteral("行き先"))) {
            notes->append(line.text.toString());
        }
    }
    return findings;
}

// A word-processor export in code page 932 with the given body.
QByteArray Export(const QString& body)
{
    return Sjis(QStringLiteral(
                    "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\">\r\n"
                    "<head>\r\n<meta http-equiv=Content-Type content=\"text/html; charset=shift_jis\">\r\n"
                    "</head>\r\n<body lang=JA style='tab-interval:42.0pt'>\r\n<div class=WordSection1>\r\n")
                + body + QStringLiteral("\r\n</div>\r\n</body>\r\n</html>\r\n"));
}

TEST(AnchorCheck, WordProcessorPatternsGiveExactlyTheirFindings)
{
    struct Row {
        const char* name;
        QString body;
        QStringList findings;
    };
    const QString toc = QStringLiteral(
        "<p class=MsoToc1><span class=MsoHyperlink><a href=\"#_Toc151234567\">第１条　目的"
        "<span style='color:windowtext;display:none;mso-hide:screen'>1</span></a></span></p>\r\n"
        "<p class=MsoToc1><span "
        "class=MsoHyperlink><a\r\nhref=\"#_Toc151234568\">第２条　定義</a></span></p>\r\n");
    const std::vector<Row> rows = {
        {"table of contents with its headings after it",
         toc
             + QStringLiteral("<h1><a name=\"_Toc151234567\">第１条　目的</a></h1>\r\n"
                              "<h1><a name=\"_Toc151234568\"></a><a name=\"_Hlk1\">第２条　定義</a></h1>"),
         {}},
        {"a heading of the table of contents deleted",
         toc + QStringLiteral("<h1><a name=\"_Toc151234567\">第１条　目的</a></h1>"),
         {"#_Toc151234568 | _Toc151234568 | "}},
        {"footnotes and their back links",
         QStringLiteral(
             "<p class=MsoNormal>本文<a style='mso-footnote-id:ftn1' href=\"#_ftn1\" name=\"_ftnref1\""
             " title=\"\"><span class=MsoFootnoteReference>[1]</span></a></p>\r\n"
             "<div style='mso-element:footnote-list'><![if !supportFootnotes]><br clear=all>\r\n"
             "<hr align=left size=1 width=\"33%\">\r\n<![endif]>\r\n"
             "<div style='mso-element:footnote' id=ftn1>\r\n"
             "<p class=MsoFootnoteText><a style='mso-footnote-id:ftn1' href=\"#_ftnref1\"\r\n"
             "name=\"_ftn1\" title=\"\">[1]</a> 注記</p>\r\n</div>\r\n</div>"),
         {}},
        {"an endnote reached by an element's id, a comment by its anchor",
         QStringLiteral(
             "<a href=\"#edn1\">(i)</a><span class=MsoCommentReference><![if !supportAnnotations]>"
             "<a class=msocomanchor id=\"_anchor_1\" href=\"#_msocom_1\" language=JavaScript"
             " name=\"_msoanchor_1\">[A1]</a><![endif]></span>\r\n<div id=edn1>注</div>\r\n"
             "<div style='mso-element:comment-list'><![if !supportAnnotations]>"
             "<div id=\"_com_1\" class=msocomoff language=JavaScript><![endif]>"
             "<div style='mso-element:comment'><![if !supportAnnotations]><a name=\"_msocom_1\"></a>"
             "<![endif]>コメント</div></div>"),
         {}},
        {"the top of the page and an empty fragment",
         QStringLiteral("<a href=\"#top\">上へ</a><a href=\"#TOP\">上へ</a><a href=\"#\">上へ</a>"),
         {}},
        {"a bookmark named in Japanese, linked as written and percent-encoded",
         QStringLiteral("<a href=\"#見出し\">a</a><a href=\"#%E8%A6%8B%E5%87%BA%E3%81%97\">b</a>"
                        "<a name=\"見出し\"></a>"),
         {}},
        {"a percent-encoded bookmark that is missing, named decoded",
         QStringLiteral("<a href=\"#%E8%A6%8B\">b</a><a name=\"見出し\"></a>"),
         {"#%E8%A6%8B | 見 | "}},
        {"a spreadsheet range is no anchor",
         QStringLiteral(
             "<a href=\"yosan/r05.files/sheet004.htm#RANGE!A1\">表</a><a href=\"#Sheet1!A1\">表</a>"),
         {}},
        {"letter case counts as in a browser",
         QStringLiteral(
             "<a href=\"#_toc100\">a</a><a name=\"_Toc100\"></a><a href=\"#Top2\">b</a><p id=top2>"),
         {"#_toc100 | _toc100 | ", "#Top2 | Top2 | "}},
        {"names in conditional comments are seen by no browser, links there are not checked",
         QStringLiteral(
             "<a href=\"#shape1\">図</a><!--[if gte vml 1]><v:shape id=\"shape1\"><a href=\"#gone\">x</a>"
             "</v:shape><![endif]-->"),
         {"#shape1 | shape1 | "}},
        {"a list marker in a conditional comment closed at once hides nothing after it",
         QStringLiteral("<a href=\"#_Toc7\">1</a><p class=MsoListParagraph><!--[if !supportLists]--><span"
                        " style='mso-list:Ignore'>1.</span><!--[endif]--><a name=\"_Toc7\"></a>見出し</p>"),
         {}},
        {"one line per missing target, an area's link too",
         QStringLiteral(
             "<a href=\"#_Toc9\">1</a><a href='#_Toc9'>2</a><map><area shape=rect href=#map1></map>"),
         {"#_Toc9 | _Toc9 | ", "#map1 | map1 | "}},
        {"character references in the link and in the name",
         QStringLiteral("<a href=\"#a&amp;b\">1</a><a name=\"a&#38;b\"></a><a href=\"#c&amp;d\">2</a>"),
         {"#c&amp;d | c&d | "}},
        {"a name counts only on an a element",
         QStringLiteral("<a href=\"#pic\">1</a><img name=pic src=\"gian.files/image001.png\">"),
         {"#pic | pic | "}},
        {"the document linked to by its own name",
         QStringLiteral(
             "<a href=\"gian.htm#_Toc1\">1</a><a href=\"./gian.htm#_Toc2\">2</a><a name=\"_Toc1\"></a>"),
         {"./gian.htm#_Toc2 | _Toc2 | "}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AnchorFindings(Export(row.body)), row.findings);
    }
}

// A page of the folder linked with a fragment is read for its names; a missing page is the link
// check's finding, and a web page's fragment is never fetched.
TEST(AnchorCheck, LinksIntoOtherPagesOfTheFolder)
{
    const std::vector<Page> pages = {
        {"shiryou/setsumei.htm",
         Export(QStringLiteral("<h2><a name=\"_Toc5\"></a>説明</h2><p id=\"第２節\">"))},
        // Saved as UTF-8 with its mark: read in its own encoding.
        {"shiryou/utf8.html", QByteArray("\xEF\xBB\xBF<p><a name=\"\xE8\xA6\x8B\">x</a></p>")},
    };
    const QString body = QStringLiteral(
        "<a href=\"shiryou/setsumei.htm#_Toc5\">1</a><a "
        "href=\"shiryou/setsumei.htm#%E7%AC%AC%EF%BC%92%E7%AF%80\">2</a>"
        "<a href=\"shiryou/setsumei.htm#_Toc6\">3</a><a href=\"shiryou\\setsumei.htm#_Toc6\">3</a>"
        "<a href=\"shiryou/utf8.html#見\">4</a><a href=\"shiryou/nai.htm#_Toc1\">5</a>"
        "<a href=\"http://example.com/page.htm#_Toc1\">6</a><a "
        "href=\"shiryou/setsumei.htm?x=1#_Toc5\">7</a>");
    EXPECT_EQ(AnchorFindings(Export(body), pages),
              QStringList{"shiryou/setsumei.htm#_Toc6 | _Toc6 | setsumei.htm"});
}

// A page linked from many documents of a run is read once, and again once its file has changed.
// A page whose names cannot be known (saved as UTF-16 without its mark: its bytes are not read)
// leaves its links' fragments unchecked, and a plain note says so rather than a silence.
TEST(AnchorCheck, APageThatCannotBeReadIsNamedInANote)
{
    const QByteArray utf16
        = QByteArray::fromRawData(reinterpret_cast<const char*>(u"<p><a name=x></a></p>"), 42);
    QStringList notes;
    EXPECT_EQ(AnchorFindings(Export(QStringLiteral("<a href=\"u16.htm#x\">1</a>")), {{"u16.htm", utf16}},
                             true, &notes),
              QStringList());
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(QStringLiteral("u16.htm の中の行き先を確かめられないため")))
        << notes[0].toStdString();
}

TEST(AnchorCheck, ALinkedPageIsReadOnceForTheRunUntilItChanges)
{
    TempDir dir;
    dir.write(QStringLiteral("shiryou/setsumei.htm"), Export(QStringLiteral("<a name=\"_Toc5\"></a>")));
    const QByteArray document = Export(QStringLiteral("<a href=\"../shiryou/setsumei.htm#_Toc5\">1</a>"));
    TestHost host;
    host.checkOnly = true;
    const auto findings = [&] {
        host.log = RunLogModel();
        for (const char* folder : {"a", "b"})
            FormatBillDocument(
                host, dir.write(QString::fromLatin1(folder) + QStringLiteral("/gian.htm"), document), false);
        QStringList links;
        for (const LogLine& line : host.log.lines()) {
            if (line.facts.kind == LogKind::FragmentMissing)
                links.append(line.facts.link);
        }
        return links;
    };
    EXPECT_EQ(findings(), QStringList());
    EXPECT_EQ(host.pageAnchors.pagesRead(), 1);
    // The heading renamed: both documents are told, from the page read once more.
    dir.write(QStringLiteral("shiryou/setsumei.htm"),
              Export(QStringLiteral("<a name=\"_Toc600\"></a>"))); // another size, whatever the clock
    EXPECT_EQ(findings(), (QStringList{"../shiryou/setsumei.htm#_Toc5", "../shiryou/setsumei.htm#_Toc5"}));
    EXPECT_EQ(host.pageAnchors.pagesRead(), 2);
}

TEST(AnchorCheck, NothingIsCheckedWhileTheReferencesGroupIsOff)
{
    EXPECT_EQ(AnchorFindings(Export(QStringLiteral("<a href=\"#_Toc1\">1</a>")), {}, false), QStringList());
    QStringList reasons;
    EXPECT_EQ(AnchorFindings(Export(QStringLiteral("<a href=\"#_Toc1\">1</a>")), {}, true, nullptr, &reasons),
              QStringList{"#_Toc1 | _Toc1 | "});
    EXPECT_EQ(reasons,
              QStringList{QStringLiteral("行き先の名前「_Toc1」を持つ見出し・ブックマーク（id または a "
                                         "要素の name）がページにありません")});
}

// Past the bound of names and links kept, the document's anchors are not checked at all (one plain
// note), rather than reporting links whose names were no longer kept.
TEST(AnchorCheck, ADocumentPastTheBoundIsLeftUncheckedWithANote)
{
    QString body = QStringLiteral("<a href=\"#_Toc1\">1</a>");
    for (qsizetype i = 0; i <= AnchorCheck::kMaxEntries; ++i)
        body += QStringLiteral("<a name=n%1></a>\r\n").arg(i);
    QStringList notes;
    EXPECT_EQ(AnchorFindings(Export(body), {}, true, &notes), QStringList());
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(QStringLiteral("確認していません"))) << notes[0].toStdString();
}

} // namespace
} // namespace tarvelo
