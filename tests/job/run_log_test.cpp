#include "job/RunLog.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

QStringList Texts(const RunLogModel& log)
{
    QStringList out;
    for (const auto& line : log.lines())
        out.append((line.error ? QStringLiteral("! ") : QString()) + line.text);
    return out;
}

TEST(RunLogModelTest, OnlyCrLfPairsSplitAnAppendedText)
{
    RunLogModel log(QStringLiteral("ここにgian.htmをドラッグ＆ドロップしてください。"));
    log.Add(QStringLiteral("a\r\nb\r\n"));
    log.Add(QString());
    log.Add(QStringLiteral("c\rd\ne"));
    EXPECT_EQ(
        Texts(log),
        QStringList({QStringLiteral("ここにgian.htmをドラッグ＆ドロップしてください。"), QStringLiteral("a"),
                     QStringLiteral("b"), QString(), QString(), QStringLiteral("c\rd\ne")}));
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
              QStringList({QStringLiteral("prompt"), QString(5000, u'x'), QStringLiteral("first"),
                           QStringLiteral("! second"), QStringLiteral("next")}));
    EXPECT_EQ(marked, QList<int>({3, 3}));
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

    EXPECT_EQ(added, (QList<std::pair<int, int>>{{0, 2}, {2, 1}, {3, 1}, {4, 1}}));
    EXPECT_EQ(log.lineCount(), 5);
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

} // namespace
} // namespace tarvelo
