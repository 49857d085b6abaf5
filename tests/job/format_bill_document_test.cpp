/*
 * Runs the formatting job on small documents in a temporary folder and compares the document's
 * bytes and the log with what is expected. A test writes the document, adjusts the settings or
 * flags of a test host, calls FormatBillDocument and reads the file back from the same path. The
 * host records the log, where a leading "! " stands for a red line, and the web addresses that
 * were asked. Its hook before a web wait plays the user who acts while a job runs. Tables of rows
 * either make a new host per row or reset the shared one, because log and settings would otherwise
 * carry over.
 */
#include "job/FormatBillDocument.h"

#include "files/AtomicFilePlatform.h"

#include "support/TempDir.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tarvelo {
namespace {

using test::Sjis;
using test::TempDir;
using test::TestHost;

// The bytes of a file that are looked at for an HTML tag.
constexpr int kHtmlSniffPadding = 1024;

// These texts follow the document's path without a blank, so an expected line is path + text.
const QString kStarted = QStringLiteral("の整形を開始します。");
const QString kDone = QStringLiteral("の整形が完了しました。");
// The note after a document that links into neither workbook folder.
const QString kNoWorkbook = QStringLiteral(" は予算書フォルダ（yosan）にも決算書フォルダ（kessan）にもリンク"
                                           "していません。ワークブックのシートは確認していません。");
// The tag as the default settings give it: size comes from the thickness and width from the width
// setting. A test that changes one of these has to spell out its own tag.
const QString kRuleTag
    = QStringLiteral("<hr size=1 width=1748 style='width:525pt' noshade style='color:#A0A0A0' align=left>");

// Ends every line with CRLF, the last one too, as the job writes them; an input built here
// therefore differs from the output only where a rule applied.
QByteArray CrLfLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return Sjis(text);
}

// The framework builds a new fixture for each test, so folder and host are fresh per test, but
// shared by the rows within one.
class FormatBillDocumentTest : public ::testing::Test {
protected:
    TempDir dir;
    TestHost host;

    // The default name is one that the job formats without being forced. A second call with the
    // same name replaces the file, which the row loops rely on.
    QString writeDocument(const QStringList& lines, const QString& name = QStringLiteral("gian.htm"))
    {
        return dir.write(name, CrLfLines(lines));
    }
};

TEST_F(FormatBillDocumentTest, WorkedExampleIsRewrittenByteForByte)
{
    // Five lines go in and four come out: the two lines of the hr tag become one, the cell spacing
    // turns from 3 to 5, and the image path is cut down to "./". The first line matches no rule
    // and stays.
    const QString path = writeDocument({
        QStringLiteral("<p class=MsoNormal>議案第１号　令和５年度一般会計補正予算</p>"),
        QStringLiteral("<hr size=2 width=\"100%\" style='width:1311.0pt' noshade"),
        QStringLiteral("align=center>"),
        QStringLiteral("<table class=MsoTableGrid border=0 cellspacing=3 cellpadding=0 width=1748"),
        QStringLiteral("<img src=\"../../AppData/Roaming/Microsoft/Word/gian.files/image001.png\">"),
    });

    FormatBillDocument(host, path, false);

    EXPECT_EQ(dir.read(QStringLiteral("gian.htm")),
              CrLfLines({
                  QStringLiteral("<p class=MsoNormal>議案第１号　令和５年度一般会計補正予算</p>"),
                  kRuleTag,
                  QStringLiteral("<table class=MsoTableGrid border=0 cellspacing=5 cellpadding=0 width=1748"),
                  QStringLiteral("<img src=\"./gian.files/image001.png\">"),
              }));
    // A section of the log ends with a line that holds one blank, also when nothing went wrong.
    EXPECT_EQ(host.logLines(),
              QStringList({path + kStarted, path + kDone, path + kNoWorkbook, QStringLiteral(" ")}));
}

// A line with the search text is replaced whole by the rule tag. Only a ">" behind the search text
// closes the tag: in "<p>前</p><hr size=2 noshade" the earlier ones do not count, so the tag is
// still open. Lines inside an open tag are kept as they are, and the line that closes it is
// dropped with everything on it, such as the 後 after "align=center>".
TEST_F(FormatBillDocumentTest, LineRules)
{
    struct Row {
        const char* name;
        QStringList input;
        QStringList output;
        // Last in the struct and with a default, so that only the row about the empty search text
        // has to give it.
        QString search = QStringLiteral("<hr");
    };
    const QString temp = QStringLiteral("../../AppData/Roaming/Microsoft/Word/");
    // The cell spacing rows show two steps with different strictness. Finding the line needs lower
    // case and a blank after the value with more text behind it. The replacement then takes the
    // first match in any case: in "CellSpacing=3 x cellspacing=3 y" the first becomes
    // cellspacing=5 and the second stays. A line with cellspacing=0 is kept before the temporary
    // folder is looked at, so its image path stays too.
    const Row rows[] = {
        {"text around the search string is not kept",
         {QStringLiteral("<p>前</p><hr size=2 noshade"), QStringLiteral("align=center>後"),
          QStringLiteral("<p>")},
         {kRuleTag, QStringLiteral("<p>")}},
        {"a tag over three lines keeps its middle line",
         {QStringLiteral("<hr size=2"), QStringLiteral("width=\"100%\""), QStringLiteral("align=center>"),
          QStringLiteral("<p>")},
         {kRuleTag, QStringLiteral("width=\"100%\""), QStringLiteral("<p>")}},
        {"a tag closed on its own line skips nothing",
         {QStringLiteral("<hr size=2 align=center>"), QStringLiteral("<p>本文</p>")},
         {kRuleTag, QStringLiteral("<p>本文</p>")}},
        {"inside an open tag no other rule applies",
         {QStringLiteral("<hr size=2"),
          QStringLiteral("<hr cellspacing=3 x ") + temp + QStringLiteral("a.png"), QStringLiteral("x>")},
         {kRuleTag, QStringLiteral("<hr cellspacing=3 x ") + temp + QStringLiteral("a.png")}},
        {"a document ending inside an open tag", {QStringLiteral("<hr size=2")}, {kRuleTag}},
        {"a search text that ends the line",
         {QStringLiteral("<p>末尾</p><hr"), QStringLiteral("x>"), QStringLiteral("<h")},
         {kRuleTag, QStringLiteral("<h")}},
        {"an empty search text matches nothing",
         {QStringLiteral("<hr size=2"), QStringLiteral("align=center>")},
         {QStringLiteral("<hr size=2"), QStringLiteral("align=center>")},
         QString()},
        {"cellspacing=0 is kept",
         {QStringLiteral("<table border=0 cellspacing=0 cellpadding=0>")},
         {QStringLiteral("<table border=0 cellspacing=0 cellpadding=0>")}},
        {"a quoted value goes with its quotes",
         {QStringLiteral("<table cellspacing=\"3\" cellpadding=0>")},
         {QStringLiteral("<table cellspacing=5 cellpadding=0>")}},
        {"no blank after the value leaves the line",
         {QStringLiteral("<table cellspacing=3>"), QStringLiteral("<td cellspacing=3 ")},
         {QStringLiteral("<table cellspacing=3>"), QStringLiteral("<td cellspacing=3 ")}},
        {"capitals are not a cell spacing",
         {QStringLiteral("<table CELLSPACING=3 cellpadding=0>")},
         {QStringLiteral("<table CELLSPACING=3 cellpadding=0>")}},
        {"the replacement takes the first match in any case",
         {QStringLiteral("<table CellSpacing=3 x cellspacing=3 y>")},
         {QStringLiteral("<table cellspacing=5 x cellspacing=3 y>")}},
        {"a temporary-folder line loses every ../",
         {QStringLiteral("<a href=\"../x.htm\"><img src=\"") + temp
          + QStringLiteral("gian.files/image002.png\"></a>")},
         {QStringLiteral("<a href=\"x.htm\"><img src=\"./gian.files/image002.png\"></a>")}},
        {"cellspacing=0 wins over the temporary folder",
         {QStringLiteral("<table cellspacing=0 x><img src=\"") + temp + QStringLiteral("a.png\">")},
         {QStringLiteral("<table cellspacing=0 x><img src=\"") + temp + QStringLiteral("a.png\">")}},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new host for each row, so that neither the search text nor the log of one row reaches
        // the next.
        TestHost rowHost;
        rowHost.settings.set(Setting::RuleSearch, row.search);
        const QString path = writeDocument(row.input);
        FormatBillDocument(rowHost, path, false);
        EXPECT_EQ(QString::fromUtf8(dir.read(QStringLiteral("gian.htm"))),
                  QString::fromUtf8(CrLfLines(row.output)));
    }
}

// Link checks are observed through web links: the probe records every address it is asked.
TEST_F(FormatBillDocumentTest, KeptAndRepointedLinesAreLinkCheckedInOrder)
{
    // Each address ends in a word that names the case of its line, so the list of asked addresses
    // tells which lines were checked.
    const auto link = [](const char* tail) {
        return QStringLiteral("<a href=\"http://127.0.0.1/") + QLatin1String(tail) + QStringLiteral("\">");
    };
    // The rule tag and its middle line stay open: their links end without ">".
    const auto openLink = [](const char* tail) {
        return QStringLiteral(" href=\"http://127.0.0.1/") + QLatin1String(tail) + u'"';
    };
    // Lines written back from the input are checked: kept, open-tag and spacing0. The replaced hr
    // line, the dropped closing line and the line with a new cell spacing are not. The last line
    // is checked after its "../" have been removed: "w/../temp" is asked as "w/temp", whereas the
    // line as read would have led to "/temp".
    const QString path = writeDocument({
        link("kept"),
        QStringLiteral("<hr size=2") + openLink("rule"),
        openLink("open-tag"),
        QStringLiteral("align=center>") + link("closing"),
        QStringLiteral("<table cellspacing=3 ") + link("spacing"),
        QStringLiteral("<table cellspacing=0 ") + link("spacing0"),
        link("w/../temp") + QStringLiteral("<img src=\"../../AppData/Roaming/Microsoft/Word/a.png\">"),
    });

    FormatBillDocument(host, path, false);

    EXPECT_EQ(host.probe.asked,
              QStringList(
                  {QStringLiteral("http://127.0.0.1/kept"), QStringLiteral("http://127.0.0.1/open-tag"),
                   QStringLiteral("http://127.0.0.1/spacing0"), QStringLiteral("http://127.0.0.1/w/temp")}));
}

TEST_F(FormatBillDocumentTest, SettingsAreReadWhenNeeded)
{
    // The link stands between the two hr lines so that the wait on the web falls between them. The
    // first tag is already made with the default thickness; the second and the table take the 7
    // and 9 set during the wait. Settings copied at the start of the job would fail here.
    const QString path = writeDocument({
        QStringLiteral("<hr size=2 align=center>"),
        QStringLiteral("<a href=\"http://127.0.0.1/\">"),
        QStringLiteral("<hr size=2 align=center>"),
        QStringLiteral("<table cellspacing=3 x>"),
    });
    // The web check lets window messages run: the user edits two settings meanwhile.
    host.beforeWebWait = [this] {
        host.settings.set(Setting::RuleThickness, QStringLiteral("7"));
        host.settings.set(Setting::CellSpacing, QStringLiteral("9"));
    };

    FormatBillDocument(host, path, false);

    EXPECT_EQ(
        dir.read(QStringLiteral("gian.htm")),
        CrLfLines({kRuleTag, QStringLiteral("<a href=\"http://127.0.0.1/\">"),
                   QStringLiteral(
                       "<hr size=7 width=1748 style='width:525pt' noshade style='color:#A0A0A0' align=left>"),
                   QStringLiteral("<table cellspacing=9 x>")}));
}

// A failed read phase leaves the document as it was, logs its message in red, and the job still
// runs the workbook checks (the document links to a workbook before the failing line).
TEST_F(FormatBillDocumentTest, ReadPhaseErrorsLeaveTheDocumentUnchanged)
{
    struct Row {
        const char* name;
        Setting setting;
        QString value;
        QString message;
    };
    // The two number settings of the rule tag have two refusals: "12a" and an empty text are no
    // whole number and get a message without the box's name, while -1 and 100 are numbers out of
    // range and get the one that names it. Cell spacing has only the second form, even for "+5".
    // The colour goes into a single-quoted attribute of the tag, so a quote in it could end that
    // attribute and begin another; only #RRGGBB or a colour name passes.
    const Row rows[] = {
        {"size not a whole number", Setting::RuleThickness, QStringLiteral("12a"),
         QStringLiteral("'12a' は整数ではありません")},
        {"empty width", Setting::RuleWidth, QString(), QStringLiteral("'' は整数ではありません")},
        // A value its rule refuses names the box; none of them reaches the document.
        {"negative width", Setting::RuleWidth, QStringLiteral("-1"),
         QStringLiteral("「幅」の値 '-1' は使えません（1～9999 の整数）")},
        {"thickness above its range", Setting::RuleThickness, QStringLiteral("100"),
         QStringLiteral("「太さ」の値 '100' は使えません（1～99 の整数）")},
        {"colour with an event handler", Setting::RuleColor, QStringLiteral("red' onmouseover='alert(1)"),
         QStringLiteral("「色」の値 'red' onmouseover='alert(1)' は使えません（#RRGGBB か色の名前）")},
        {"cell spacing with an attribute", Setting::CellSpacing, QStringLiteral("5 onclick=x"),
         QStringLiteral("「セル幅」の値 '5 onclick=x' は使えません（0～99 の整数）")},
        {"cell spacing in another form of number", Setting::CellSpacing, QStringLiteral("+5"),
         QStringLiteral("「セル幅」の値 '+5' は使えません（0～99 の整数）")},
    };
    // The sheet page has no links, so the workbook check adds just its start and end lines to the
    // expected log.
    dir.write(QStringLiteral("yosan/r05.htm"), Sjis(QStringLiteral("<html>")));
    dir.write(QStringLiteral("yosan/r05.files/sheet001.htm"), Sjis(QStringLiteral("<p>")));
    // The hr line precedes the table line, so the rows for the rule tag fail at line two and those
    // for the cell spacing at line four, when a finished rule tag is already waiting. In both
    // cases nothing of it may reach the file.
    const QByteArray original = CrLfLines({
        QStringLiteral("<a href=\"yosan/r05.htm\">予算書</a>"),
        QStringLiteral("<hr size=2"),
        QStringLiteral("align=center>"),
        QStringLiteral("<table cellspacing=3 x>"),
    });

    for (const Row& row : rows) {
        // The job can read with either of two loops; errors have to give the same file and the
        // same log in both.
        for (const ReadLoopChoice loop : {ReadLoopChoice::Bytes, ReadLoopChoice::Plain}) {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(loop == ReadLoopChoice::Bytes ? "byte loop" : "plain loop");
            TestHost rowHost;
            rowHost.settings.set(row.setting, row.value);
            const QString path = dir.write(QStringLiteral("gian.htm"), original);

            FormatBillDocument(rowHost, path, false, loop);

            EXPECT_EQ(dir.read(QStringLiteral("gian.htm")), original);
            // No completion line for the document stands here, yet the workbook check and the
            // closing blank still follow the red line.
            EXPECT_EQ(
                rowHost.logLines(),
                QStringList({path + kStarted, QStringLiteral("! ") + row.message,
                             QStringLiteral("予算書のリンクチェックを開始します。"),
                             QStringLiteral("予算書のリンクチェックを完了しました。"), QStringLiteral(" ")}));
        }
    }
}

// Forced, so that the name is not what stops the job. The section is opened and closed around the
// red line, and the missing file must not come into being through the attempt to write it.
TEST_F(FormatBillDocumentTest, MissingDocumentIsLoggedInRed)
{
    const QString path = dir.path(QStringLiteral("gone.htm"));
    FormatBillDocument(host, path, true);
    EXPECT_EQ(host.logLines(),
              QStringList({path + kStarted, QStringLiteral("! 指定されたファイルが見つかりません"),
                           QStringLiteral(" ")}));
    EXPECT_FALSE(QFile::exists(path));
}

// Without force only the exact name "gian.htm" counts, capitals included: GIAN.HTM is passed over.
// With force any name will do.
TEST_F(FormatBillDocumentTest, AnyNameDecidesWhichNamesAreFormatted)
{
    struct Row {
        const char* name;
        bool force;
        bool formatted;
    };
    const Row rows[] = {
        {"gian.htm", false, true},   {"GIAN.HTM", false, false}, {"gian.html", false, false},
        {"notes.htm", false, false}, {"GIAN.HTM", true, true},   {"notes.htm", true, true},
    };
    // The <p> lets the forced files pass as HTML, and the hr tag makes sure that formatting
    // changes the bytes.
    const QByteArray original
        = CrLfLines({QStringLiteral("<p>"), QStringLiteral("<hr size=2 align=center>")});
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.force ? " forced" : ""));
        // A folder per row keeps gian.htm and GIAN.HTM apart even on a file system that ignores
        // case.
        TempDir rowDir;
        TestHost rowHost;
        const QString path = rowDir.write(QString::fromLatin1(row.name), original);

        FormatBillDocument(rowHost, path, row.force);

        // Changed bytes are the sign that the document was formatted. A name that is passed over
        // adds no line to the log at all.
        EXPECT_EQ(rowDir.read(QString::fromLatin1(row.name)) != original, row.formatted);
        // Started, done, the note that no workbook is linked, the closing blank.
        EXPECT_EQ(rowHost.log.lineCount(), row.formatted ? 4 : 0);
    }
}

// A file given alone is taken for a document only when its first 1024 bytes look like HTML; any
// other is left as it was, bytes and times, with a red line that says why.
TEST_F(FormatBillDocumentTest, AFileGivenAloneThatIsNoHtmlIsLeftUntouched)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        bool html;
    };
    // Holds a tag that formatting would change, so unchanged bytes prove that the file was not
    // processed.
    const QByteArray rule = "\r\n<hr size=2 align=center>\r\n";
    // Exactly 1024 blanks. The first 1019 plus the five characters of "<html" end at byte 1024,
    // the last that is looked at; after the full padding the marker begins one byte too late.
    const QByteArray padding(kHtmlSniffPadding, ' ');
    // The NUL row gives the length 7 because a plain C string would stop before the NUL. It also
    // shows that a NUL refuses the file although a marker precedes it.
    const Row rows[] = {
        {"<html", "<html>" + rule, true},
        {"<head", "<head>" + rule, true},
        {"<body", "<body>" + rule, true},
        {"<p", "<p class=MsoNormal>" + rule, true},
        {"<table", "<table>" + rule, true},
        {"upper case", "<HTML>" + rule, true},
        {"mixed case after a byte-order mark", "\xEF\xBB\xBF<Body>" + rule, true},
        {"marker ending at byte 1024", padding.left(1019) + "<html" + rule, true},
        {"marker after byte 1024", padding + "<html>" + rule, false},
        {"NUL byte", QByteArray("<html>\0", 7) + rule, false},
        {"no marker", "PK\x03\x04 not a page" + rule, false},
        {"empty file", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir rowDir;
        TestHost rowHost;
        const QString path = rowDir.write(QStringLiteral("picked.htm"), row.bytes);
        // Set three days back, so that any writing of the file would show as a newer time.
        const QDateTime modified = QDateTime::currentDateTimeUtc().addDays(-3);
        QFile file(path);
        // Qt sets file times only on an open file; opened for reading and writing, the file keeps
        // its content.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();

        FormatBillDocument(rowHost, path, true);

        if (row.html) {
            EXPECT_EQ(rowHost.logLines().value(0), path + kStarted);
            // The hr tag in the row's bytes has been rewritten, which proves that the job went
            // past the check of the content.
            EXPECT_NE(rowDir.read(QStringLiteral("picked.htm")), row.bytes);
            continue;
        }
        EXPECT_EQ(
            rowHost.logLines(),
            QStringList{QStringLiteral("! %1 は HTML 文書ではないため、処理しませんでした。").arg(path)});
        // Stops the test unless there is exactly one line, since the next check takes the first by
        // index.
        ASSERT_EQ(rowHost.log.lines().size(), 1);
        EXPECT_EQ(rowHost.log.lines()[0].facts.kind, LogKind::Refused);
        EXPECT_EQ(rowDir.read(QStringLiteral("picked.htm")), row.bytes);
        EXPECT_EQ(QFileInfo(path).lastModified().toUTC(), modified);
    }
}

// A line without an end gets one, even the last: "<p>b</p>" comes back with CRLF. An empty file
// has no line and stays empty. It still gets a full section here, because the name alone qualifies
// it; a forced empty file is refused as no HTML.
TEST_F(FormatBillDocumentTest, LineEndsAreNormalisedToCrLf)
{
    struct Row {
        const char* name;
        QByteArray input;
        QByteArray output;
    };
    const Row rows[] = {
        {"empty file", "", ""},
        {"LF line ends and no end after the last line", "<p>a</p>\n<p>b</p>", "<p>a</p>\r\n<p>b</p>\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestHost rowHost;
        const QString path = dir.write(QStringLiteral("gian.htm"), row.input);
        FormatBillDocument(rowHost, path, false);
        EXPECT_EQ(dir.read(QStringLiteral("gian.htm")), row.output);
        EXPECT_EQ(rowHost.logLines(),
                  QStringList({path + kStarted, path + kDone, path + kNoWorkbook, QStringLiteral(" ")}));
    }
}

TEST_F(FormatBillDocumentTest, Utf8DocumentWithMarkIsWrittenBackAsUtf8)
{
    // The emoji has no code in code page 932, so it survives only if the document is both read and
    // written as UTF-8. The mark has to come back as well.
    const QByteArray bom("\xEF\xBB\xBF");
    const QString path
        = dir.write(QStringLiteral("gian.htm"),
                    bom + QStringLiteral("<hr size=2\r\nalign=center>\r\n<p>議案 😀</p>\r\n").toUtf8());
    FormatBillDocument(host, path, false);
    EXPECT_EQ(dir.read(QStringLiteral("gian.htm")),
              bom + (kRuleTag + QStringLiteral("\r\n<p>議案 😀</p>\r\n")).toUtf8());
}

// A document that declares UTF-8 and has no mark is read as UTF-8 and written back without one;
// its links name files in UTF-8 as they stand (a name that code page 932 cannot hold is found).
TEST_F(FormatBillDocumentTest, DeclaredUtf8WithoutMarkIsReadAndWrittenBackAsItIs)
{
    // The first two links are the percent-encoded UTF-8 bytes of these two names. The third,
    // %ED%95%9C, is 한 alone, for which there is no file, so exactly one link is broken.
    dir.write(QStringLiteral("議案.htm"), "x");
    dir.write(QStringLiteral("한글.htm"), "x");
    const QString body = QStringLiteral(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>\r\n"
        "<p>議案 😀</p>\r\n"
        "<a href=\"%E8%AD%B0%E6%A1%88.htm\">議案</a>\r\n"
        "<a href=\"%ED%95%9C%EA%B8%80.htm\">한글</a>\r\n"
        "<a href=\"%ED%95%9C.htm\">한</a>\r\n");
    const QString path = dir.write(QStringLiteral("gian.htm"),
                                   (body + QStringLiteral("<hr size=2\r\nalign=center>\r\n")).toUtf8());
    FormatBillDocument(host, path, false);
    EXPECT_EQ(dir.read(QStringLiteral("gian.htm")), (body + kRuleTag + QStringLiteral("\r\n")).toUtf8());
    const QStringList broken = host.logLines().filter(QStringLiteral("リンク切れ"));
    ASSERT_EQ(broken.size(), 1) << host.logLines().join(u'\n').toStdString();
    // The log may show the name decoded or as the document writes it; either is accepted.
    EXPECT_TRUE(broken[0].contains(QStringLiteral("한.htm"))
                || broken[0].contains(QStringLiteral("%ED%95%9C.htm")))
        << broken[0].toStdString();
}

// A declaration of a character set that is not read as such: the document is read as before, in
// the system code page, and a plain note says so.
TEST_F(FormatBillDocumentTest, AnUnfollowedDeclarationIsNotedAndTheDocumentReadAsBefore)
{
    // The bytes are Shift_JIS in spite of the declaration. Followed as EUC-JP, the text would not
    // come back as the same bytes.
    const QString path
        = writeDocument({QStringLiteral("<meta charset=\"euc-jp\">"), QStringLiteral("<p>議案</p>")});
    FormatBillDocument(host, path, false);
    EXPECT_EQ(dir.read(QStringLiteral("gian.htm")),
              CrLfLines({QStringLiteral("<meta charset=\"euc-jp\">"), QStringLiteral("<p>議案</p>")}));
    const QString note = path
        + QStringLiteral(" は文字コード \"euc-jp\" "
                         "を宣言していますが、この宣言には従わず、システムの文字コードで読みました。");
    const auto& lines = host.log.lines();
    const auto at
        = std::find_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == note; });
    // Ends the test when the note is missing, because the lines below go through the iterator.
    ASSERT_NE(at, lines.end()) << host.logLines().join(u'\n').toStdString();
    EXPECT_FALSE(at->problem());
    EXPECT_EQ(at->facts.kind, LogKind::Note);
    // The note stands directly before the completion line.
    EXPECT_EQ(host.logLines().value(host.logLines().indexOf(note) + 1), path + kDone);
}

// An error inside one workbook check ends that check only: the other one still runs and the job
// closes its part of the log.
TEST_F(FormatBillDocumentTest, WorkbookCheckErrorEndsOnlyThatCheck)
{
    // A sheet page marked as UTF-8 whose bytes are not UTF-8 cannot be read.
    const QByteArray badSheet("\xEF\xBB\xBF<a href=\"missing.htm\">\xFF\r\n");
    // FF can occur nowhere in UTF-8, so the mark in front makes both sheet pages unreadable.
    dir.write(QStringLiteral("yosan/r05.htm"), "<html>");
    dir.write(QStringLiteral("yosan/r05.files/sheet001.htm"), badSheet);
    dir.write(QStringLiteral("kessan/r05.files/sheet001.htm"), badSheet);
    // Only the workbook under yosan is linked. The second check looks for the same name, r05,
    // under kessan, which is why the bad sheet lies there too.
    const QString path = writeDocument({QStringLiteral("<a href=\"yosan/r05.htm\">")});

    FormatBillDocument(host, path, false);

    const QString bad = QStringLiteral("! Unicode 文字のマッピングがターゲットのマルチバイト コード ページに存在しません");
    // In each check the red line stands where its completion line would be; the second check
    // begins after the first has failed.
    EXPECT_EQ(
        host.logLines(),
        QStringList({path + kStarted, path + kDone, QStringLiteral("予算書のリンクチェックを開始します。"),
                     bad, QStringLiteral("決算書のリンクチェックを開始します。"), bad, QStringLiteral(" ")}));
}

// Checking only: whatever the document holds, nothing is written over it or beside it, and the
// log tells each step's kind as a real run's log does.
TEST_F(FormatBillDocumentTest, CheckOnlyNeverWritesAndLogsWhatItDid)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        QList<LogKind> kinds;
        QString ruleWidth = QStringLiteral("1748");
    };
    // The expected kinds are the whole log in order. Bytes that are no character give a Refused
    // line, yet y.htm behind them is still checked and the document counts as done. A width of
    // "12a" ends the reading instead, so neither a Done line nor the note about workbooks follows.
    const Row rows[] = {
        {"code page 932",
         CrLfLines({QStringLiteral("<hr size=2"), QStringLiteral("align=center>"),
                    QStringLiteral("<a href=\"x.htm\">")}),
         {LogKind::Start, LogKind::Broken, LogKind::Done, LogKind::Note, LogKind::End}},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF<a href=\"x.htm\">\n<table cellspacing=3 x>\n",
         {LogKind::Start, LogKind::Broken, LogKind::Done, LogKind::Note, LogKind::End}},
        {"bytes that are no character",
         "<a href=\"x.htm\">\r\n\x81\x20\r\n<a href=\"y.htm\">\r\n",
         {LogKind::Start, LogKind::Broken, LogKind::Refused, LogKind::Broken, LogKind::Done, LogKind::Note,
          LogKind::End}},
        {"a rule setting that is not a number",
         CrLfLines({QStringLiteral("<hr size=2>")}),
         {LogKind::Start, LogKind::Refused, LogKind::End},
         QStringLiteral("12a")},
    };
    host.checkOnly = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One host serves all rows: the log is emptied and the width set again each time, so that
        // nothing of an earlier row is counted.
        host.log = RunLogModel();
        host.settings.set(Setting::RuleWidth, row.ruleWidth);
        const QString path = dir.write(QStringLiteral("check/gian.htm"), row.bytes);

        FormatBillDocument(host, path, false);

        EXPECT_EQ(dir.read(QStringLiteral("check/gian.htm")), row.bytes);
        // The document being the only entry shows that no temporary copy was left beside it
        // either.
        EXPECT_EQ(TempDir::Entries(dir.path(QStringLiteral("check"))),
                  QStringList{QStringLiteral("gian.htm")});
        QList<LogKind> kinds;
        for (const RunLogModel::Line& line : host.log.lines()) {
            kinds.append(line.facts.kind);
            // Every line names the document it belongs to, the closing blank included.
            EXPECT_EQ(line.facts.document, path);
        }
        EXPECT_EQ(kinds, row.kinds);
        EXPECT_EQ(host.log.lines().first().text,
                  path + QStringLiteral("のチェックを開始します（書き換えはしません）。"));
    }
}

// A complete copy that a killed run left beside the document goes once the document has been
// written whole, with a plain line; a run that only checks writes nothing, so leaves it.
TEST_F(FormatBillDocumentTest, LeftoverCopiesOfAKilledRunAreRemovedWithAPlainLine)
{
    const QString doc = writeDocument({QStringLiteral("<p>1</p>")});
    // A name as the replacement makes them, with the id of a process that has ended.
    QString leftover = QFileInfo(atomic_file::NewTemporaryNames(dir.path()).complete).fileName();
    // Keeps the hexadecimal part and replaces only the number between the next two dashes. If the
    // form of the names changes, this pattern finds nothing and the copy keeps its first number.
    leftover.replace(QRegularExpression(QStringLiteral("^(\\.tarvelo-[0-9a-f]+)-[0-9]+-")),
                     QStringLiteral("\\1-2147483646-"));
    const QString leftoverPath = dir.write(leftover, "an old copy");
    const QString removedLine = QStringLiteral("中断された実行が残した一時ファイル %1 を削除しました。").arg(leftoverPath);

    // The checking run has to come first: the writing run removes the copy, and there would be
    // nothing left to show that checking leaves it.
    host.checkOnly = true;
    FormatBillDocument(host, doc, false);
    EXPECT_TRUE(QFile::exists(leftoverPath));
    EXPECT_FALSE(host.logLines().contains(removedLine));

    host.checkOnly = false;
    FormatBillDocument(host, doc, false);
    EXPECT_FALSE(QFile::exists(leftoverPath));
    const QStringList lines = host.logLines();
    // An exact match without "! " in front, so a red line would not be found.
    const qsizetype at = lines.indexOf(removedLine);
    ASSERT_GE(at, 0) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.value(at + 1), doc + kDone) << "said before the document's end, and not in red";
}

// A document holding bytes that are no character, or a malformed link, is not rewritten (the
// first such line says so, in the words it always had), but its links are checked to its end and
// every problem is logged where it stands, a faulty byte inside a link shown as U+FFFD. Checking
// only, the document counts as checked.
TEST_F(FormatBillDocumentTest, AFaultyDocumentIsCheckedToItsEndButNotRewritten)
{
    const QString kNotCharacters = QStringLiteral("には文字コードを変換できないバイト列が含まれているため、書き換えませんでした");
    // The red mark is part of the text here, so the expected lines can be written as logLines()
    // shows them.
    const QString kBroken = QStringLiteral("! リンク切れ：");
    // The position counts from 1 within the link: in "100%.htm" the percent sign is the fourth
    // character, in "#%_sec" the second. The first value is the percent sign with the two
    // characters after it.
    const QString kInvalid = QStringLiteral("! URL エンコードされた文字 '%1' (位置 %2) は無効です");
    struct Expected {
        QString text; // the document's path stands for %1
        // Only the first fault that keeps the document from being rewritten is Refused; a later
        // one of the other sort, or another malformed link, is an Error. Broken links do not count
        // as such a fault.
        LogKind kind;
        QString link = QString();
    };
    struct Row {
        const char* name;
        QByteArray bytes;
        QList<Expected> lines; // between the start and the end of the section
    };
    // Bytes that are no character are reported once per document; the later ones show only in the
    // links they fall in. In the link "w\x81" the 81 becomes U+FFFD and the quote after it still
    // closes the link.
    const Row rows[] = {
        {"bytes that are no character",
         "<a href=\"x.htm\">\r\n<p>\x85\x40</p>\r\n<a href=\"y.htm\">\r\n\x81\r\n<a "
         "href=\"z\x85\x40.htm\">\r\n"
         "<a href=\"w\x81\">\r\n",
         {{kBroken + "x.htm", LogKind::Broken, "x.htm"},
          {"! %1 " + kNotCharacters, LogKind::Refused},
          {kBroken + "y.htm", LogKind::Broken, "y.htm"},
          // 85 40 is no character: 85 becomes U+FFFD and 40 is read again as "@", as a browser reads it.
          {kBroken + QStringLiteral("z\uFFFD@.htm"), LogKind::Broken, QStringLiteral("z\uFFFD@.htm")},
          {kBroken + QStringLiteral("w\uFFFD"), LogKind::Broken, QStringLiteral("w\uFFFD")}}},
        {"malformed links",
         "<a href=\"x.htm\">\r\n<a href=\"100%.htm\">\r\n<a href=\"y.htm\">\r\n<a href=\"#%_sec\">\r\n"
         "<a name=\"%_sec\"></a>\r\n", // its target, which a browser finds: only the escape is at fault
         {{kBroken + "x.htm", LogKind::Broken, "x.htm"},
          {kInvalid.arg("%.h").arg(4), LogKind::Refused, "100%.htm"},
          {kBroken + "y.htm", LogKind::Broken, "y.htm"},
          {kInvalid.arg("%_s").arg(2), LogKind::Error, "#%_sec"}}},
        {"a malformed link, then bytes that are no character",
         "<a href=\"%zz\">\r\n\x85\x40<a href=\"y.htm\">\r\n",
         {{kInvalid.arg("%zz").arg(1), LogKind::Refused, "%zz"},
          {"! %1 " + kNotCharacters, LogKind::Error},
          {kBroken + "y.htm", LogKind::Broken, "y.htm"}}},
    };
    // Both modes must report the same faults and leave the file alone; only the closing lines
    // differ.
    for (const bool checkOnly : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << (checkOnly ? ", checking only" : ""));
            host.log = RunLogModel();
            host.checkOnly = checkOnly;
            const QString path = dir.write(QStringLiteral("faulty/gian.htm"), row.bytes);

            FormatBillDocument(host, path, false);

            EXPECT_EQ(dir.read(QStringLiteral("faulty/gian.htm")), row.bytes);
            EXPECT_EQ(TempDir::Entries(dir.path(QStringLiteral("faulty"))), QStringList{QStringLiteral("gian.htm")});
            const QList<RunLogModel::Line>& lines = host.log.lines();
            // The note that no workbook is linked and the closing blank; checking only, the document
            // counts as checked.
            const qsizetype closing = checkOnly ? 3 : 2;
            // The start line, the row's own lines and the closing ones: the first row has five, so
            // 5 + 1 + 3 = 9 when checking only. The test stops on another count because the loop
            // below goes by index.
            ASSERT_EQ(lines.size(), row.lines.size() + 1 + closing);
            for (qsizetype i = 0; i < row.lines.size(); ++i) {
                const Expected& expected = row.lines[i];
                const RunLogModel::Line& line = lines[i + 1];
                SCOPED_TRACE(i);
                EXPECT_EQ((line.problem() ? QStringLiteral("! ") : QString()) + line.text.toString(),
                          expected.text.contains(u"%1") ? expected.text.arg(path) : expected.text);
                EXPECT_EQ(line.facts.kind, expected.kind);
                EXPECT_EQ(line.facts.link, expected.link);
            }
            if (checkOnly) {
                // The first of the three closing lines, before the note and the blank. A real run
                // has no such line, since the document was not written.
                EXPECT_EQ(lines[lines.size() - 3].facts.kind, LogKind::Done);
            }
        }
    }
}

} // namespace
} // namespace tarvelo
