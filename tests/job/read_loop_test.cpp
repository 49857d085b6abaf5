// The byte loop of the read phase against the plain loop that decodes every line: over many
// generated documents both must write the same bytes, log the same lines, ask the web and the
// settings the same things in the same order.

#include "job/FormatBillDocument.h"
#include "job/ReadLoop.h"
#include "job/BillJob.h"
#include "job/CheckModule.h"

#include "support/TempDir.h"
#include "support/TestHost.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <random>

namespace tarvelo {
namespace {

using test::Sjis;
using test::TempDir;
using test::TestHost;

// Records every setting read; the search setting may change after a number of reads, as when
// the user edits it while the job runs.
class RecordingView : public SettingsView {
public:
    RecordingView() : SettingsView(SettingsValues::Defaults(), true) {}

    mutable QList<Setting> reads;
    int searchChangesAfter = -1;
    QString laterSearch;

    QString text(Setting s) const override
    {
        Note(s);
        return SettingsView::text(s);
    }
    bool ReadNow(Setting s, SettingRead& known) const override
    {
        Note(s);
        return SettingsView::ReadNow(s, known);
    }

private:
    void Note(Setting s) const
    {
        reads.append(s);
        if (s == Setting::RuleSearch && searchChangesAfter >= 0 && searchReads_++ >= searchChangesAfter)
            const_cast<RecordingView*>(this)->set(Setting::RuleSearch, laterSearch);
    }
    mutable int searchReads_ = 0;
};

class RecordingHost : public TestHost {
public:
    RecordingView view;
    const SettingsView& Settings() const override { return view; }
};

struct Outcome {
    QByteArray bytes;
    QStringList log;
    QStringList facts; // each line's kind and link
    QStringList probed;
    QList<Setting> reads;
    QStringList folder;
};

// Pieces of word-processor HTML in code page 932, among them every kind of line the rules and the
// byte loop treat apart.
QList<QByteArray> Fragments()
{
    const QString temp = QStringLiteral("../../AppData/Roaming/Microsoft/Word/");
    QList<QByteArray> f = {
        "<p class=MsoNormal>",
        "</span></p>",
        " style='width:1311.0pt'",
        "<span lang=EN-US>&nbsp;</span>",
        Sjis(QStringLiteral("議案第１号　令和５年度○○市一般会計補正予算（第２号）")),
        Sjis(QStringLiteral("様式")),
        Sjis(QStringLiteral("罫線")),
        "\xB1\xB2\xB3", // half-width katakana
        "\xED\x40",
        "\xFA\x5C",
        "\x87\x90",
        "\x81\xE0", // NEC and IBM duplicates and their Windows codes
        "\xEE\xEF",
        "\xFA\x40",
        "\x87\x54",
        "\xFA\x4A",
        "\x82\x68ref=\"exists.htm\"", // href=" in the bytes only: 82 68 is one character
        "\x82\x8C\x72\x90\xFC",       // ｌr線: the bytes of 罫線 from a trail byte on
        // The temporary folder in the bytes only (83 41 is one character), and as text after it.
        "<img src=\"\x83\x41ppData/Roaming/Microsoft/Word/x.png\">",
        "<img src=\"..\x83\x41ppData/Roaming/Microsoft/Word/../AppData/Roaming/Microsoft/Word/y.png\">",
        // The same in ASCII lines: dots next to "../", a dropped "../" that joins a folder name.
        "<img src=\"../../AppData/Roaming/Microsoft/Word/gian.files/image001.png\">",
        "<img src=\".../..../AppData/Ro../aming/Microsoft/Word/AppData/Roaming/Microsoft/Word/z.png\">",
        "AppData/Roaming/Microsoft/Word/../", // as the last piece: both texts at the line's end
        "<a hre../f=\"missing.htm\">AppData/Roaming/Microsoft/Word/", // a link made by the re-pointing
        "<p>\\</p>",
        "<p>?</p>",
        "\x1A",
        QByteArray("\0", 1),
        "\t",
        ">",
        " ",
        "<hr size=2 width=\"100%\" style='width:1311.0pt' noshade",
        "align=center>",
        "<hr size=2 align=center>",
        "<table class=MsoTableGrid border=0 cellspacing=3 cellpadding=0 width=1748",
        "<table border=0 cellspacing=0 cellpadding=0>",
        "<table cellspacing=\"3\" x>",
        "<table CELLSPACING=3 x>",
        "<table CellSpacing=3 x cellspacing=3 y>",
        "<td cellspacing=3>",
        "<td cellspacing=3 ",
        Sjis(QStringLiteral("<img src=\"") + temp
             + QStringLiteral("gian.files/image001.png\" alt=\"位置図\">")),
        "<a href=\"../exists.htm\">",
        "<a href=\"exists.htm\">",
        "<a href=\"missing.htm\">",
        "<a href=\"sub/page.htm#top\">",
        "<a href=\"%E4%BA%88%E7%AE%97/r05.htm\">",
        Sjis(QStringLiteral("<a href=\"予算/r05.htm\">予算書</a>")),
        Sjis(QStringLiteral("<a href=\"全角　空白/a.htm\">")),
        "<a href=\"http://127.0.0.1:9/a\">",
        "<a href=\"http://127.0.0.1:9/b\">",
        "<a href=\"mailto:a@b\">",
        "<a href=\"#top\">",
        "<a href=\"gian.files/image002.png\">",
        "<a href=\"\">",
        "<a href=\"yosan/wb.htm\">",
    };
    return f;
}

// Pieces that keep the document from being rewritten, which is then checked to its end: bytes
// that are no character (also inside a link, and a lead byte before the closing quote), malformed
// escapes.
const QList<QByteArray> kFailing = {
    "\x85\x40",
    "\x81",
    "<a href=\"%ZZ\">",
    "<a href=\"100%.htm\">",
    "<a href=\"#%_sec\">",
    "<a href=\"%82%A0.htm\">",
    "<a href=\"mailto:a%zz@b\">",
    "<a href=\"a\x85\x40.htm\">",
    "<a href=\"b\x81\">",
    "<a href=\"http://127.0.0.1:9/\x85\x40\">",
};

// The last two have no bytes of their own: the yen sign is written as the byte of a backslash, the snowman as "?".
const QStringList kSearches = {QStringLiteral("<hr"), QString(), QStringLiteral("罫線"), QStringLiteral(">"),
                               QStringLiteral("<hr size=2 align"), QStringLiteral("\u00A5"),
                               QStringLiteral("<p>\u2603")};

// Links that fixing links changes, for a document in the folder named folderName: in other letter
// case, written with "\", into the clerk's own disk through the document's folder, and one in a
// line that is re-pointed.
QList<QByteArray> FixableFragments(const QString& folderName)
{
    const QByteArray folder = folderName.toUtf8();
    return {
        "<a href=\"Exists.htm\">",
        "<a href=\"sub\\page.htm#top\">",
        "<a href=\"SUB\\Page.htm?q=1\">",
        "<a href=\"file:///C:/Users/a/" + folder + "/exists.htm\">",
        "<a href=\"C:\\Users\\a\\" + folder + "\\sub\\page.htm\">",
        Sjis(QStringLiteral("<a href=\"予算\\R05.htm\">予算書</a>")),
        "<a href=\"Exists.htm\">AppData/Roaming/Microsoft/Word/",
        "<a href=\"Missing\\a.htm\">",
    };
}

QByteArray GenerateDocument(std::mt19937& rng, int lines, bool mayFail,
                            const QList<QByteArray>& fragments = Fragments())
{
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    QByteArray doc;
    for (int i = 0; i < lines; ++i) {
        const int pieces = pick(4);
        for (int p = 0; p < pieces; ++p) {
            doc += fragments[pick(int(fragments.size()))];
            if (pick(8) == 0)
                doc += "\r"; // a CR inside a line, dropped by the reader
        }
        if (mayFail && pick(lines) == 0)
            doc += kFailing[pick(int(kFailing.size()))];
        const int end = pick(20);
        doc += end == 0 ? "\n" : end == 1 ? "\r\r\n" : "\r\n";
    }
    switch (pick(4)) {
    case 0:
        doc.chop(2);
        break; // no line end after the last line
    case 1:
        doc.chop(1);
        break; // a CR as the last byte
    default:
        break;
    }
    return doc;
}

class ReadLoopTest : public ::testing::Test {
protected:
    TempDir dir;
    QString spacing = QStringLiteral("5"); // the cell spacing setting
    bool fixLinks = false;

    void SetUp() override
    {
        dir.write(QStringLiteral("exists.htm"), "<html>");
        dir.write(QStringLiteral("sub/page.htm"), "<html>");
        dir.write(QStringLiteral("予算/r05.htm"), "<html>");
        dir.write(QStringLiteral("全角　空白/a.htm"), "<html>");
        dir.write(QStringLiteral("yosan/wb.htm"), "<html>");
        dir.write(QStringLiteral("gian.files/image001.png"), "png");
    }

    Outcome Run(ReadLoopChoice loop, const QByteArray& document, const QString& search,
                int searchChangesAfter)
    {
        const QString path = dir.write(QStringLiteral("gian.htm"), document);
        RecordingHost host;
        host.view.set(Setting::CellSpacing, spacing);
        host.view.set(Setting::RuleSearch, search);
        host.view.searchChangesAfter = searchChangesAfter;
        host.view.setFixLinks(fixLinks);
        host.view.laterSearch = QStringLiteral("<table");
        host.probe.verdicts.insert(QStringLiteral("http://127.0.0.1:9/a"), true);
        FormatBillDocument(host, path, false, loop);
        QStringList facts;
        for (const RunLogModel::Line& line : host.log.lines())
            facts.append(QString::fromLatin1(LogKindName(line.facts.kind)) + u' ' + line.facts.link);
        return {dir.read(QStringLiteral("gian.htm")), host.logLines(), facts, host.probe.asked, host.view.reads,
                TempDir::Entries(dir.path())};
    }

    void ExpectSameOutcome(const QByteArray& document, const QString& search, int searchChangesAfter)
    {
        const Outcome bytes = Run(ReadLoopChoice::Bytes, document, search, searchChangesAfter);
        const Outcome plain = Run(ReadLoopChoice::Plain, document, search, searchChangesAfter);
        EXPECT_EQ(bytes.bytes, plain.bytes);
        EXPECT_EQ(bytes.log, plain.log);
        EXPECT_EQ(bytes.facts, plain.facts);
        EXPECT_EQ(bytes.probed, plain.probed);
        EXPECT_EQ(bytes.reads, plain.reads);
        EXPECT_EQ(bytes.folder, plain.folder); // no temporary file left behind by either
        if (!bytes.facts.filter(QStringLiteral("refused")).isEmpty()) {
            EXPECT_EQ(bytes.bytes, document); // a document that was refused is left as it was
        }
    }
};

TEST_F(ReadLoopTest, ByteLoopWritesAndLogsWhatThePlainLoopDoes)
{
    for (const QByteArray& fragment : Fragments())
        ASSERT_TRUE(AnsiDecode(fragment).valid) << fragment.toHex(' ').toStdString(); // only kFailing fails

    std::mt19937 rng(20240611);
    for (int n = 0; n < 300; ++n) {
        const QByteArray document = GenerateDocument(rng, 1 + n % 60, n % 3 == 0);
        const QString search = kSearches[n % kSearches.size()];
        const int searchChangesAfter = n % 7 == 0 ? n % 40 : -1;
        spacing = n % 6 == 3 ? QStringLiteral("５") : QStringLiteral("5"); // beyond ASCII, or not
        SCOPED_TRACE(testing::Message() << "document " << n << ": " << document.toHex(' ').toStdString());
        ExpectSameOutcome(document, search, searchChangesAfter);
        if (HasFailure())
            return; // one document shown is enough
    }
}

// The same with links fixed: a line with a link to fix is written by both loops with only the
// link's bytes changed, and both log the same fixes.
TEST_F(ReadLoopTest, ByteLoopFixesLinksAsThePlainLoopDoes)
{
    fixLinks = true;
    const QList<QByteArray> fixable = FixableFragments(QFileInfo(dir.path()).fileName());
    const QList<QByteArray> fragments = Fragments() + fixable + fixable;
    int fixes = 0;
    const auto expectSame = [&](const QByteArray& document, const QString& search, int searchChangesAfter) {
        ExpectSameOutcome(document, search, searchChangesAfter);
        fixes += int(Run(ReadLoopChoice::Bytes, document, search, searchChangesAfter)
                         .facts.filter(QRegularExpression(QStringLiteral("^fixed ")))
                         .size());
    };
    for (const QByteArray& line : fixable) {
        const QByteArray document = line + "\r\n<p>\xED\x40</p>\r\n<hr size=2 noshade\r\n" + line
            + "\r\nalign=center>\r\n\xED\x40" + line + "\x87\x90\r\n" + line;
        SCOPED_TRACE(testing::Message() << "line " << line.toHex(' ').toStdString());
        expectSame(document, QStringLiteral("<hr"), -1);
        if (HasFailure())
            return;
    }
    std::mt19937 rng(20261218);
    for (int n = 0; n < 150; ++n) {
        const QByteArray document = GenerateDocument(rng, 1 + n % 40, n % 4 == 0, fragments);
        SCOPED_TRACE(testing::Message() << "document " << n << ": " << document.toHex(' ').toStdString());
        expectSame(document, kSearches[n % kSearches.size()], n % 5 == 0 ? n % 30 : -1);
        if (HasFailure())
            return;
    }
    EXPECT_GT(fixes, 100); // the documents did hold links to fix
}

// Every tricky line on its own, with the search settings that meet it in different ways: at the
// start, between quiet lines, inside a rule tag left open (tag-skip mode) and as the last line
// without a line end, so that each one meets both of the byte loop's paths (copied as bytes, or
// decoded for the rules) where the plain loop decodes it.
TEST_F(ReadLoopTest, EachTrickyLineIsWrittenAsThePlainLoopWritesIt)
{
    const QByteArray quiet = Sjis(QStringLiteral("<p class=MsoNormal>　議会の議決を求める。</p>\r\n"));
    const QString searches[]
        = {QStringLiteral("<hr"), QString(), QStringLiteral("罫線"), QStringLiteral(">")};
    for (const QByteArray& line : Fragments() + kFailing) {
        const QByteArray document = line + "\r\n" + quiet + line + "\r\n" + quiet + "<hr size=2 noshade\r\n"
            + line + "\r\n" + line + "\r\nalign=center>\r\n" + line;
        for (const QString& search : searches) {
            SCOPED_TRACE(testing::Message()
                         << "search " << search.toStdString() << ", line " << line.toHex(' ').toStdString());
            ExpectSameOutcome(document, search, -1);
            if (HasFailure())
                return;
        }
    }
}

// Documents large enough that their output goes to the temporary file while they are read.
TEST_F(ReadLoopTest, LargeDocumentsAreWrittenAsThePlainLoopWritesThem)
{
    std::mt19937 rng(7);
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        ExpectSameOutcome(GenerateDocument(rng, 12000, n == 2), kSearches[n], n == 1 ? 5000 : -1);
    }
}

// The byte loop looks for its texts over the reader's 64 KiB buffer rather than line by line:
// each piece here stands at every place where it starts, ends or breaks at that buffer's end (a
// CR LF split, half a two-byte character, a pattern cut in two), in a line that goes on and in a
// last line without a line end, after Japanese text that fills the buffer.
TEST_F(ReadLoopTest, PiecesAcrossTheReadBufferEndAreTreatedAsInTheirLines)
{
    constexpr qsizetype kBuffer = 64 * 1024;
    const QByteArray filler = Sjis(QStringLiteral("<p class=MsoNormal>　議会の議決を求める。</p>\r\n"));
    const QByteArray after = Sjis(QStringLiteral("</p>\r\n<p><a href=\"missing.htm\">旧資料</a></p>\r\n"
                                                 "<hr size=2>\r\n<table cellspacing=3 x>\r\n"));
    const QList<QByteArray> pieces = {
        "<a href=\"missing.htm\">",
        "<a href=\"exists.htm\">",
        "<table cellspacing=3 x>",
        "<img src=\"../../AppData/Roaming/Microsoft/Word/gian.files/image001.png\">",
        "<hr size=2 noshade",
        "\r\n",
        "\r\r\n",
        "\r",
        "\n",
        ">",
        Sjis(QStringLiteral("議案")),
        "\x82\x68ref=\"exists.htm\"",
        "\x81",     // a lead byte with an ASCII byte after it: no character
        "\x85\x40", // no character in the code page
        QByteArray(kBuffer + 100, 'a') + "<a href=\"exists.htm\">", // a line longer than the buffer
    };
    for (const QByteArray& piece : pieces) {
        const qsizetype n = piece.size();
        for (const qsizetype start : {kBuffer - n - 1, kBuffer - n, kBuffer - n + 1, kBuffer - n / 2, kBuffer - 1,
                                      kBuffer, kBuffer + 1}) {
            for (const bool lastLine : {false, true}) {
                QByteArray document;
                while (document.size() + filler.size() + 16 <= start)
                    document += filler;
                document += "<p>" + QByteArray(start - document.size() - 3, 'x'); // up to start exactly
                document += piece;
                if (!lastLine)
                    document += after;
                SCOPED_TRACE(testing::Message() << "piece " << piece.left(40).toHex(' ').toStdString() << " at "
                                                << start << (lastLine ? ", last" : ""));
                ExpectSameOutcome(document, QStringLiteral("<hr"), -1);
                if (HasFailure())
                    return;
            }
        }
    }
}

// A line of one byte less than the buffer, LF aside, that starts after the first line ends just
// where the first line ended in the buffer before: the lines after it must not be taken for
// lines of the buffer before.
TEST_F(ReadLoopTest, ALineAsLongAsTheBufferIsFollowedByFreshSearches)
{
    constexpr qsizetype kBuffer = 64 * 1024;
    for (const qsizetype firstLine : {1, 40, 1000}) {
        QByteArray document = "<p>" + QByteArray(firstLine - 1, 'x') + "\n";
        document += QByteArray(kBuffer - 2, 'a') + "\r\n";
        for (int i = 0; i < 3; ++i)
            document += "<p><a href=\"missing.htm\">x</a><table cellspacing=3 x></p>\r\n";
        SCOPED_TRACE(firstLine);
        ExpectSameOutcome(document, QStringLiteral("<hr"), -1);
    }
}

// A bill as the word processor exports it: Japanese text on most lines, rule tags over two lines,
// tables with cell spacings, images in the temporary folder, a link on one line in ten of which a
// quarter are broken. Large enough to be staged while it is read.
QByteArray ExportShapedDocument(int sections)
{
    QString text = QStringLiteral("<html>\r\n<body lang=JA>\r\n");
    for (int n = 1; n <= sections; ++n) {
        const QString num = QString::number(n);
        text += QStringLiteral("<p class=MsoNormal align=center>議案第") + num + QStringLiteral("号</p>\r\n");
        text += QStringLiteral("<p class=MsoNormal>　令和５年度○○市一般会計補正予算（第") + num
            + QStringLiteral("号）</p>\r\n");
        text += QStringLiteral("<hr size=2 width=\"100%\" noshade\r\nalign=center>\r\n");
        text += QStringLiteral("<table border=0 cellspacing=3 cellpadding=0 width=1748>\r\n");
        text += QStringLiteral(" <tr><td><p class=MsoNormal>第１款　土木費</p></td></tr>\r\n</table>\r\n");
        text += QStringLiteral("<p class=MsoNormal><a href=\"exists.htm\">説明資料</a>を参照</p>\r\n");
        text += QStringLiteral("<p class=MsoNormal><img src=\"../../AppData/Roaming/Microsoft/Word/"
                               "gian.files/image001.png\"></p>\r\n");
        text += n % 2 == 0 ? QStringLiteral("<p class=MsoNormal><a href=\"yosan/wb.htm\">予算書</a></p>\r\n")
                           : QStringLiteral("<p class=MsoNormal><a href=\"kyu%1.htm\">旧資料</a></p>\r\n").arg(n % 7);
        text += QStringLiteral("<p class=MsoNormal>　議会の議決を求める。</p>\r\n");
        text += QStringLiteral("<p class=MsoNormal><span lang=EN-US>&nbsp;</span></p>\r\n");
    }
    text += QStringLiteral("</body>\r\n</html>\r\n");
    return Sjis(text);
}

TEST_F(ReadLoopTest, ExportShapedDocumentIsWrittenAsThePlainLoopWritesIt)
{
    const QByteArray document = ExportShapedDocument(2000);
    ExpectSameOutcome(document, QStringLiteral("<hr"), -1);
    ExpectSameOutcome(document, QStringLiteral("<hr"), 3000); // the search edited while the job runs
}

} // namespace
} // namespace tarvelo

namespace tarvelo {
namespace {

// A check that hears every tag and every text, as "line name" and "line 'text'".
class MarkupRecorder : public CheckModule {
public:
    explicit MarkupRecorder(QStringList& events) : events_(events) {}
    CheckNeeds Needs() const override
    {
        CheckNeeds needs;
        needs.tags = {"*"};
        needs.text = true;
        return needs;
    }
    void Tag(const MarkupTag& tag) override
    {
        QString event = QString::number(tag.line) + u' ' + (tag.end ? QStringLiteral("/") : QString())
            + QString::fromLatin1(tag.name);
        for (const MarkupAttribute& a : tag.attributes)
            event += u' ' + QString::fromLatin1(a.name) + u'=' + AnsiToText(a.value);
        events_.append(event);
    }
    void Text(QByteArrayView text, int line, bool) override
    {
        if (const QString shown = AnsiToText(text).trimmed(); !shown.isEmpty())
            events_.append(QString::number(line) + QStringLiteral(" '") + shown + u'\'');
    }
    void OnEnd() override { events_.append(QStringLiteral("end")); }

private:
    QStringList& events_;
};

QStringList MarkupAsRead(const TempDir& dir, const QByteArray& document, ReadLoopChoice loop, bool checkOnly)
{
    const QString path = dir.write(QStringLiteral("gian.htm"), document);
    TestHost host;
    BillJob job(host);
    job.document.path = path;
    job.document.checkOnly = checkOnly;
    job.document.folder = QFileInfo(path).absolutePath() + u'/';
    job.document.name = QStringLiteral("gian");
    QStringList events;
    std::vector<std::unique_ptr<CheckModule>> checks;
    checks.push_back(std::make_unique<MarkupRecorder>(events));
    RewriteDocumentLines(job, path, loop, std::move(checks));
    return events;
}

// The checks read each line as the rewrite writes it, numbered as it was read: a rule line as its
// replacement, the rest of the old rule tag not at all, a re-pointed picture where it points now.
TEST(DocumentMarkup, ChecksReadTheLinesAsWrittenInEveryLoop)
{
    TempDir dir;
    const QByteArray document = "<p>a</p>\r\n"
                                "<hr size=2 noshade\r\n"
                                "align=center>\r\n"
                                "<img src=\"../../AppData/Roaming/Microsoft/Word/gian.files/image001.png\">\r\n"
                                "<td width=85\r\n"
                                "style='x'>b</td>";
    const QStringList expected = {
        "1 p", "1 'a'", "1 /p", "2 hr size=1 width=1748 style=width:525pt noshade= style=color:#A0A0A0 align=left",
        "4 img src=./gian.files/image001.png", "5 td width=85 style=x", "6 'b'", "6 /td", "end"};
    for (const ReadLoopChoice loop : {ReadLoopChoice::Bytes, ReadLoopChoice::Plain}) {
        EXPECT_EQ(MarkupAsRead(dir, document, loop, false), expected);
        EXPECT_EQ(MarkupAsRead(dir, document, loop, true), expected);
    }
    // Over many generated documents (quiet runs of lines copied as bytes among them), the three
    // loops hand over the same markup.
    std::mt19937 rng(20261218);
    for (int n = 0; n < 60; ++n) {
        const QByteArray generated = GenerateDocument(rng, 1 + n % 60, n % 3 == 0);
        SCOPED_TRACE(n);
        const QStringList bytes = MarkupAsRead(dir, generated, ReadLoopChoice::Bytes, false);
        EXPECT_EQ(bytes, MarkupAsRead(dir, generated, ReadLoopChoice::Plain, false));
        EXPECT_EQ(bytes, MarkupAsRead(dir, generated, ReadLoopChoice::Bytes, true));
        if (HasFailure())
            return;
    }
}

} // namespace
} // namespace tarvelo
