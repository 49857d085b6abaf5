#include "job/Messages.h"
#include "job/RunLog.h"
#include "job/ShownText.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

QStringList Texts(const RunLogModel& log)
{
    QStringList out;
    for (const auto& line : log.lines())
        out.append((line.problem() ? QStringLiteral("! ") : QString()) + line.text.toString());
    return out;
}

// A CR LF pair in a folder name or a decoded link must not end the line and start one that reads
// like another document's: every append is one line, its text kept as it was given.
TEST(RunLogModelTest, AnAppendedTextIsOneLineWhateverItHolds)
{
    RunLogModel log(QStringLiteral("ここにgian.htmをドラッグ＆ドロップしてください。"));
    const QString forged = QStringLiteral("/a/b\r\n/c/gian.htmの整形が完了しました。\r\n");
    log.Add(forged);
    log.Add(QString());
    log.Add(QStringLiteral("c\rd\ne"));
    EXPECT_EQ(Texts(log),
              QStringList({QStringLiteral("ここにgian.htmをドラッグ＆ドロップしてください。"), forged,
                           QString(), QStringLiteral("c\rd\ne")}));
}

TEST(RunLogModelTest, MarkingMarksExactlyTheLastLine)
{
    RunLogModel log(QStringLiteral("prompt"));
    QList<int> marked;
    log.setListener({{}, [&marked](int index) { marked.append(index); }, {}});

    log.Add(QString(5000, u'x'));
    const QString message = QStringLiteral("first\r\nsecond");
    log.AddError(message);
    log.MarkLastLineAsError();
    log.Add(QStringLiteral("next"));

    EXPECT_EQ(Texts(log),
              QStringList({QStringLiteral("prompt"), QString(5000, u'x'), QStringLiteral("! first\r\nsecond"),
                           QStringLiteral("next")}));
    EXPECT_EQ(marked, QList<int>({2, 2}));
}

TEST(RunLogModelTest, ListenerHearsEachAppendAndTheLogHasNoCapacity)
{
    RunLogModel log;
    QList<std::pair<int, int>> added;
    log.setListener({[&added](int first, int count) { added.append({first, count}); }, {}, {}});

    log.Add(QStringLiteral("a\r\nb"));
    // Far beyond what a rich-edit pane holds by default: appends never fail for want of room.
    const QString longLine(70000, u'y');
    for (int i = 0; i < 3; ++i)
        log.Add(longLine);

    EXPECT_EQ(added, (QList<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(log.lineCount(), 4);
    EXPECT_EQ(log.lines().last().text, longLine);
}

TEST(RunLogModelTest, ClearEmptiesTheLogAndTellsTheListener)
{
    RunLogModel log(QStringLiteral("prompt"));
    log.Add(QStringLiteral("a"));
    int cleared = 0;
    log.setListener({{}, {}, [&cleared] { ++cleared; }});
    log.Clear();
    EXPECT_EQ(log.lineCount(), 0);
    EXPECT_EQ(cleared, 1);
}

TEST(RunLogModelTest, ABrokenLinkLineCarriesItsReasonInWords)
{
    RunLogModel log(QStringLiteral("prompt"));
    LogFacts http;
    http.kind = LogKind::Broken;
    http.reason = BrokenReason::HttpStatus;
    http.httpStatus = 404;
    log.AddError(QStringLiteral("リンク切れ：http://127.0.0.1/a"), http);
    LogFacts missing;
    missing.kind = LogKind::Broken;
    missing.reason = BrokenReason::NotFound;
    log.AddError(QStringLiteral("リンク切れ：b.htm"), missing);
    log.Add(QStringLiteral("様式12"));

    EXPECT_EQ(log.reason(1), QStringLiteral("HTTP 404 が返されました"));
    EXPECT_EQ(log.reason(2), QStringLiteral("ファイルが見つかりません"));
    EXPECT_EQ(log.reason(0), QString());
    EXPECT_EQ(log.reason(3), QString());
    EXPECT_EQ(log.reason(99), QString());
}

// The command's log: each line is handed on once nothing can change it any more, with its mark
// and facts, in order, and only once.
TEST(RunLogStreamTest, HandsOnEachLineOnceItIsFinal)
{
    QStringList handed;
    QList<LogLine> lines;
    RunLogStream log([&](const LogLine& line) {
        lines.append(line);
        handed.append((line.problem() ? QStringLiteral("! ") : QString()) + line.text.toString());
    });
    log.MarkLastLineAsError(); // nothing to mark yet
    log.Finish();
    EXPECT_TRUE(handed.isEmpty());

    log.Add(QStringLiteral("start"));
    EXPECT_TRUE(handed.isEmpty()); // a mark could still come
    LogFacts facts;
    facts.kind = LogKind::Broken;
    facts.document = QStringLiteral("/a/gian.htm");
    facts.link = QStringLiteral("x.htm");
    log.AddError(QStringLiteral("リンク切れ：x.htm"), facts);
    EXPECT_EQ(handed, QStringList({QStringLiteral("start"), QStringLiteral("! リンク切れ：x.htm")}));
    log.MarkLastLineAsError(); // marked twice: handed on once
    log.Add(QStringLiteral("a\r\nb"), LogFacts{LogKind::Done, QStringLiteral("/a/gian.htm"), {}, {}, {}, 0, {}, 0});
    log.Finish();
    log.Finish();
    EXPECT_EQ(handed,
              QStringList({QStringLiteral("start"), QStringLiteral("! リンク切れ：x.htm"),
                           QStringLiteral("a\r\nb")}));
    EXPECT_EQ(lines[1].facts.link, QStringLiteral("x.htm"));
    EXPECT_EQ(lines[1].facts.kind, LogKind::Broken);
    EXPECT_EQ(lines[2].facts.kind, LogKind::Done);
    EXPECT_EQ(lines[0].facts.kind, LogKind::Note);
}

// A finding that is a caution: its text starts with 「注意：」, its level is a caution (not a problem),
// its facts and its link (kept as a piece of its own) are kept, and the window's tool tip tells
// its reason as for a problem. The same in the window's log and in the command's stream.
TEST(RunLogTest, ACautionStartsWithItsMarkAndKeepsItsLevelFactsAndLink)
{
    const QString link = QStringLiteral("shiryou/zu1.png");
    LogFacts facts;
    facts.kind = LogKind::Broken;
    facts.link = link;
    facts.reason = BrokenReason::NotFound;
    const LogText finding(QStringLiteral("画像の代替テキストがありません："), link);
    const QString expected = QStringLiteral("注意：画像の代替テキストがありません：") + link;

    RunLogModel model(QStringLiteral("prompt"));
    QList<int> marked;
    model.setListener({{}, [&marked](int index) { marked.append(index); }, {}});
    model.AddCaution(finding, facts);
    ASSERT_EQ(model.lineCount(), 2);
    const LogLine& line = model.lines()[1];
    EXPECT_EQ(line.text, expected);
    EXPECT_EQ(line.level, LogLevel::Caution);
    EXPECT_FALSE(line.problem());
    EXPECT_EQ(line.facts.link, link);
    EXPECT_EQ(marked, QList<int>({1}));
    EXPECT_EQ(model.reason(1), QStringLiteral("ファイルが見つかりません"));
    EXPECT_EQ(messages::Caution(QStringLiteral("x")).toString(), QStringLiteral("注意：x"));

    QList<LogLine> handed;
    RunLogStream stream([&handed](const LogLine& l) { handed.append(l); });
    stream.AddCaution(finding, facts);
    ASSERT_EQ(handed.size(), 1); // the mark makes it final
    EXPECT_EQ(handed[0].text, expected);
    EXPECT_EQ(handed[0].level, LogLevel::Caution);
    EXPECT_EQ(handed[0].facts.reason, BrokenReason::NotFound);
    stream.Add(QStringLiteral("next"));
    stream.Finish();
    ASSERT_EQ(handed.size(), 2);
    EXPECT_EQ(handed[1].level, LogLevel::Info);
}

TEST(ShownTextTest, ControlCharactersAreShownAsVisibleStandIns)
{
    QString everyC0;
    QString pictures;
    for (char16_t u = 0; u < 0x20; ++u) {
        everyC0 += QChar(u);
        pictures += QChar(char16_t(0x2400 + u));
    }
    const struct {
        const char* name;
        QString text;
        QString shown;
    } rows[] = {
        {"plain text is left as it is", QStringLiteral("リンク切れ：shiryou/参考　資料.htm (1)"),
         QStringLiteral("リンク切れ：shiryou/参考　資料.htm (1)")},
        {"empty", QString(), QString()},
        {"every C0 control as its picture", everyC0, pictures},
        {"CR LF that would forge a line", QStringLiteral("b\r\nc/gian.htmの整形が完了しました。"),
         QStringLiteral("b\u240d\u240ac/gian.htmの整形が完了しました。")},
        {"the tab", QStringLiteral("a\tb"), QStringLiteral("a\u2409b")},
        {"a terminal's title and clear-screen commands", QStringLiteral("\x1b]0;t\x07\x1b[2J"),
         QStringLiteral("\u241b]0;t\u2407\u241b[2J")},
        {"DEL", QStringLiteral("a\x7f"), QStringLiteral("a\u2421")},
        {"C1 controls", QStringLiteral("\u0080x\u009b2J\u009f"),
         QStringLiteral("<U+0080>x<U+009B>2J<U+009F>")},
        {"line and paragraph separators", QStringLiteral("a\u2028b\u2029"),
         QStringLiteral("a<U+2028>b<U+2029>")},
        {"bidirectional controls",
         QStringLiteral("\u202egnp.exe\u061c\u200e\u200f\u202a\u202b\u202c\u202d\u2066\u2067\u2068\u2069"),
         QStringLiteral(
             "<U+202E>gnp.exe<U+061C><U+200E><U+200F><U+202A><U+202B><U+202C><U+202D><U+2066><U+2067>"
             "<U+2068><U+2069>")},
        {"their neighbours are not controls",
         QStringLiteral("\u00a0\u200d\u2027\u202f\u2065\u206a\ufffd\U0001F600"),
         QStringLiteral("\u00a0\u200d\u2027\u202f\u2065\u206a\ufffd\U0001F600")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ShownText(row.text), row.shown);
        EXPECT_EQ(ShownText(QStringView(row.text)), row.shown);
    }
}

} // namespace
} // namespace tarvelo
