// A run as the user at the desk sees it: the status line, the stop (button, Esc, a close), drops
// that wait their turn, and edits of the boxes while a job runs.

#include "MainWindow.h"
#include "MessageBoxes.h"
#include "SettingsPanel.h"
#include "WindowTestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include "web/WebProbe.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>

namespace tarvelo::test {
namespace {

using namespace std::chrono_literals;

const QString kStarted = QStringLiteral("の整形を開始します。");
const QString kDone = QStringLiteral("の整形が完了しました。");
const QString kBroken = QStringLiteral("リンク切れ：");
const QString kRuleTag
    = QStringLiteral("<hr size=1 width=1748 style='width:525pt' noshade style='color:#A0A0A0' align=left>");

// A document with a rule line before and after its web links.
QString DocumentText(const QStringList& links)
{
    QString html = QStringLiteral("<html>\r\n<hr size=2 align=center>\r\n");
    for (const QString& link : links)
        html += QStringLiteral("<p><a href=\"%1\">リンク</a></p>\r\n").arg(link);
    html += QStringLiteral("<hr size=2 align=center>\r\n</html>\r\n");
    return html;
}

QString Formatted(const QStringList& links)
{
    QString html = QStringLiteral("<html>\r\n") + kRuleTag + QStringLiteral("\r\n");
    for (const QString& link : links)
        html += QStringLiteral("<p><a href=\"%1\">リンク</a></p>\r\n").arg(link);
    html += kRuleTag + QStringLiteral("\r\n</html>\r\n");
    return html;
}

class RunTest : public ::testing::Test {
protected:
    TempDir settings;
    TempDir docs;
    DialogAnswers dialogs;
    LoopbackHttpServer server;
    std::unique_ptr<MainWindow> form = std::make_unique<MainWindow>(settings.path());

    QStringList Lines() const
    {
        QStringList lines;
        for (const auto& line : form->LogModel().lines())
            lines.append((line.problem() ? QStringLiteral("! ") : QString()) + line.text.toString());
        return lines;
    }
    // Links to pages that answer only after `delay` (the server lets go of them when it stops).
    QStringList SlowLinks(int count, std::chrono::milliseconds delay)
    {
        server.setDefaultAnswer(CannedAnswer::Status(200).after(delay));
        QStringList links;
        for (int i = 0; i < count; ++i)
            links.append(server.url(QStringLiteral("/page%1.htm").arg(i)));
        return links;
    }
    QWidget* Control(const char* name) const { return Find(*form, name); }
    QString Status() const { return Find<QLabel>(*form, "statusLine")->text(); }
};

// 60 web links that answer only after 20 s: the stop comes while they are in flight, with a
// second drop waiting. The document is still written whole (both rule lines rewritten, every
// link line kept), nothing is reported about the probes given up, the waiting drop is not run,
// one line says so, and the whole stop takes well under two seconds.
TEST_F(RunTest, StopEndsTheRunAfterTheDocumentIsWholeAndGivesUpTheProbes)
{
    const QStringList links = SlowLinks(60, 20s);
    const QString second = docs.write(QStringLiteral("b/gian.htm"), Sjis(DocumentText({})));

    struct Way {
        const char* name;
        std::function<void(MainWindow&)> stop;
    };
    const Way ways[] = {
        {"the stop button", [](MainWindow& w) { Find<QPushButton>(w, "stopButton")->click(); }},
        {"Esc",
         [](MainWindow& w) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(Find(w, "ruleWidthEdit"), &press);
             QCoreApplication::sendEvent(Find(w, "ruleWidthEdit"), &release);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const QString doc = docs.write(QStringLiteral("a/gian.htm"), Sjis(DocumentText(links)));
        form = std::make_unique<MainWindow>(settings.path());
        ASSERT_TRUE(ShowActive(*form));
        EXPECT_FALSE(Control("stopButton")->isEnabled());
        const qsizetype requestsBefore = server.requests().size();

        QElapsedTimer sinceStop;
        bool enabledDuringRun = false;
        QString statusDuringRun;
        QTimer poll; // once probes are out, a second drop arrives and then the stop
        QObject::connect(&poll, &QTimer::timeout, form.get(), [&] {
            // Two probes per host run at once: those two are out, the other 58 wait (the job
            // asks for all 60 ahead, on its own thread, while the window goes on).
            if (sinceStop.isValid() || server.requests().size() - requestsBefore < 2
                || !Status().contains(QStringLiteral("/ 60")))
                return;
            form->ReceiveDropFiles({second});
            enabledDuringRun = Control("stopButton")->isEnabled();
            statusDuringRun = Status();
            sinceStop.start();
            way.stop(*form);
        });
        poll.start(50);

        form->ReceiveDropFiles({doc});
        ASSERT_TRUE(WaitFor([&] { return sinceStop.isValid() && !form->JobRunning(); }));
        const qint64 stopTook = sinceStop.elapsed();
        poll.stop();

        ASSERT_TRUE(sinceStop.isValid());
        EXPECT_TRUE(enabledDuringRun);
        EXPECT_TRUE(statusDuringRun.startsWith(
            QStringLiteral("議案 1 / 1 を整形中（a/gian.htm）　外部リンク 応答 0 / 60")))
            << statusDuringRun.toStdString();
        EXPECT_TRUE(statusDuringRun.endsWith(QStringLiteral("待機中のドロップ 1 件")))
            << statusDuringRun.toStdString();
        EXPECT_LT(stopTook, 2000);
        std::cout << "[ measured ] stop by " << way.name << " with 60 slow links in flight: " << stopTook
                  << " ms\n";

        EXPECT_EQ(docs.read(QStringLiteral("a/gian.htm")), Sjis(Formatted(links)));
        EXPECT_EQ(docs.read(QStringLiteral("b/gian.htm")), Sjis(DocumentText({}))); // never run
        const QStringList lines = Lines();
        EXPECT_EQ(lines.filter(kBroken).size(), 0);
        EXPECT_EQ(lines.filter(kStarted).size(), 1);
        EXPECT_EQ(lines.mid(lines.size() - 4),
                  (QStringList{QDir::toNativeSeparators(doc) + kDone, QStringLiteral(" "),
                               MainWindow::kStoppedLine
                                   + QStringLiteral("待っていたドロップ 1 件は処理していません。"),
                               QStringLiteral(" ")}));
        EXPECT_FALSE(form->JobRunning());
        EXPECT_FALSE(Control("stopButton")->isEnabled());
        EXPECT_EQ(form->WaitingDrops(), 0);
        EXPECT_TRUE(Status().startsWith(QStringLiteral("中止：整形 1 件・書き換えなし 0 件")))
            << Status().toStdString();
    }
    server.stop();
}

// A close during a run, once the clerk has said to stop it, stops it the same way, says so in the
// status line, and the window goes within two seconds.
TEST_F(RunTest, CloseDuringARunStopsItAndClosesWhenItHasEnded)
{
    const QStringList links = SlowLinks(60, 20s);
    const QString doc = docs.write(QStringLiteral("gian.htm"), Sjis(DocumentText(links)));
    ASSERT_TRUE(ShowActive(*form));
    QElapsedTimer sinceClose;
    QString statusAfterClose;
    bool closedAtOnce = true;
    QTimer poll;
    dialogs.Queue(app::DialogResult::Yes); // 中止して閉じますか？
    QObject::connect(&poll, &QTimer::timeout, form.get(), [&] {
        if (sinceClose.isValid() || server.requests().size() < 2)
            return;
        sinceClose.start();
        closedAtOnce = form->close();
        statusAfterClose = Status();
    });
    poll.start(50);
    form->ReceiveDropFiles({doc});
    ASSERT_TRUE(WaitFor([&] { return sinceClose.isValid() && !form->isVisible(); }));
    const qint64 took = sinceClose.elapsed();
    poll.stop();

    ASSERT_TRUE(sinceClose.isValid());
    EXPECT_FALSE(closedAtOnce); // the run had to end first
    EXPECT_EQ(statusAfterClose, QStringLiteral("閉じるために中止しています…（いまの議案を書き終えるまで）"));
    EXPECT_FALSE(form->isVisible());
    EXPECT_LT(took, 2000);
    std::cout << "[ measured ] close with 60 slow links in flight: " << took << " ms\n";
    ASSERT_EQ(dialogs.shown.size(), 1u); // the run question only: no setting was changed
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("処理中です（0 / 1）。中止して閉じますか？"));
    EXPECT_EQ(Lines().count(MainWindow::kStoppedLine), 1);
    EXPECT_EQ(docs.read(QStringLiteral("gian.htm")), Sjis(Formatted(links))); // written whole
    server.stop();
}

// A drop that arrives while a job waits on the web is not handled inside it: it waits, the
// status line counts it, and its lines follow the first job's closing line. The summary then
// sums up both.
TEST_F(RunTest, DropsDuringARunWaitInOrderAndRunAfterIt)
{
    const QStringList links = SlowLinks(3, 300ms);
    const QString first = docs.write(QStringLiteral("first/gian.htm"), Sjis(DocumentText(links)));
    const QString second = docs.write(QStringLiteral("second/notes.htm"), Sjis(DocumentText({})));
    const QString third
        = docs.write(QStringLiteral("third/gian.htm"), QByteArray("<p>\x82\xA0\x82", 6) + "\r\n");
    QMimeData secondDrop, thirdDrop;
    secondDrop.setUrls({QUrl::fromLocalFile(second)});
    thirdDrop.setUrls({QUrl::fromLocalFile(third)});
    QString status;
    QTimer poll; // real drops, through the window's drop events
    poll.setSingleShot(true);
    QObject::connect(&poll, &QTimer::timeout, form.get(), [&] {
        PostDrop(*form, secondDrop);
        PostDrop(*form, thirdDrop);
        QTimer::singleShot(100, form.get(), [&] { status = Status(); });
    });
    poll.start(50);
    form->ReceiveDropFiles({first});
    ASSERT_TRUE(WaitFor([&] { return !status.isEmpty() && !form->JobRunning(); }));

    EXPECT_TRUE(status.endsWith(QStringLiteral("待機中のドロップ 2 件"))) << status.toStdString();
    const QStringList lines = Lines();
    const auto at = [&](const QString& line) { return lines.indexOf(line); };
    const QString n1 = QDir::toNativeSeparators(first), n2 = QDir::toNativeSeparators(second),
                  n3 = QDir::toNativeSeparators(third);
    ASSERT_GE(at(n1 + kDone), 0);
    // The first document links to no workbook: a note says so before its closing line.
    EXPECT_TRUE(lines[at(n1 + kDone) + 1].startsWith(n1 + QStringLiteral(" は予算書フォルダ（yosan）にも")));
    EXPECT_EQ(lines[at(n1 + kDone) + 2], QStringLiteral(" "));
    EXPECT_EQ(lines[at(n1 + kDone) + 3], n2 + kStarted);
    EXPECT_GT(at(n3 + kStarted), at(n2 + kDone));
    EXPECT_EQ(lines.count(MainWindow::kStoppedLine), 0);
    EXPECT_EQ(form->WaitingDrops(), 0);
    // Three documents, the third not rewritten (its bytes are no characters): one red line. None
    // links to a workbook (the third is read to its end all the same).
    EXPECT_TRUE(Status().startsWith(
        QStringLiteral("完了：整形 2 件・書き換えなし 1 件・リンク確認 3 件・問題 1 件（赤の行）・")))
        << Status().toStdString();
    EXPECT_TRUE(Status().endsWith(QStringLiteral(" 秒・ワークブック未確認 3 件"))) << Status().toStdString();
    server.stop();
}

// A web probe whose probes each wait for the test's go (or a stop), so that the test edits a box
// while the job waits on the web.
class SteppedProbe : public WebProbe {
public:
    bool Get(const QString&) override
    {
        std::unique_lock lock(mutex_);
        const int step = asked_++;
        changed_.wait(lock, [&] { return released_ > step || stopped_; });
        return true;
    }
    void CancelPending() override
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }
    int Asked()
    {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    void Go()
    {
        std::lock_guard lock(mutex_);
        ++released_;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int asked_ = 0;
    int released_ = 0;
    bool stopped_ = false;
};

// An edit during a run reaches the job's next read of the setting only once it is finished and
// the rule takes it: a half-typed width, and a finished one the rule refuses, leave the rule lines
// as they were; a finished width that the rule takes is written from the next rule line on.
TEST(RunEdits, AnEditReachesTheRunningJobOnceFinishedAndAccepted)
{
    TempDir settings, docs;
    SteppedProbe probe;
    MainWindow form(settings.path());
    form.SetProbe(&probe);
    ASSERT_TRUE(ShowActive(form));
    auto* width = Find<QLineEdit>(form, "ruleWidthEdit");
    const auto link
        = [](int n) { return QStringLiteral("<p><a href=\"http://127.0.0.1:9/%1\">x</a></p>").arg(n); };
    const auto rule = [](const char* w) {
        return QStringLiteral(
                   "<hr size=1 width=%1 style='width:525pt' noshade style='color:#A0A0A0' align=left>")
            .arg(QLatin1String(w));
    };
    const QString hr = QStringLiteral("<hr size=2 align=center>");
    const QString doc = docs.write(
        QStringLiteral("gian.htm"),
        Sjis(QStringList{hr, link(1), hr, link(2), hr, link(3), hr}.join(u"\r\n") + QStringLiteral("\r\n")));
    const auto pressEnter = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(width, &press);
    };
    const std::function<void()> edits[] = {
        [&] { width->setText(QStringLiteral("17")); }, // on its way to 1748: not finished
        [&] {
            width->setText(QStringLiteral("0")); // finished, but below the range
            pressEnter();
        },
        [&] {
            width->setText(QStringLiteral("800"));
            pressEnter();
        },
    };
    form.ReceiveDropFiles({doc});
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(WaitFor([&] { return probe.Asked() == step + 1; }));
        edits[step]();
        probe.Go();
    }
    ASSERT_TRUE(WaitForRunEnd(form));

    EXPECT_EQ(
        docs.read(QStringLiteral("gian.htm")),
        Sjis(QStringList{rule("1748"), link(1), rule("1748"), link(2), rule("1748"), link(3), rule("800")}
                 .join(u"\r\n")
             + QStringLiteral("\r\n")));
}

// The run's sum counts the cautions met during the run after its problems (a caution is added
// here as a check reports one, while the job waits on the web); a run without one says nothing of
// cautions. The caution leaves the problems as they are.
TEST(RunSum, CautionsAreCountedAfterTheProblems)
{
    TempDir settings, docs;
    SteppedProbe probe;
    MainWindow form(settings.path());
    form.SetProbe(&probe);
    const QString doc = docs.write(QStringLiteral("gian.htm"),
                                   "<html>\r\n<p><a href=\"missing.htm\">x</a></p>\r\n"
                                   "<p><a href=\"http://127.0.0.1:9/a\">y</a></p>\r\n</html>\r\n");
    const auto status = [&form] { return Find<QLabel>(form, "statusLine")->text(); };

    form.ReceiveDropFiles({doc});
    ASSERT_TRUE(WaitFor([&] { return probe.Asked() == 1; }));
    form.Log().AddCaution(QStringLiteral("見出しがありません"), LogFacts());
    form.Log().AddCaution(QStringLiteral("表に見出しのセルがありません"), LogFacts());
    probe.Go();
    ASSERT_TRUE(WaitForRunEnd(form));
    EXPECT_TRUE(status().contains(QStringLiteral("・問題 1 件（赤の行）・注意 2 件・")))
        << status().toStdString();

    form.ReceiveDropFiles({doc});
    ASSERT_TRUE(WaitFor([&] { return probe.Asked() == 2; }));
    probe.Go();
    ASSERT_TRUE(WaitForRunEnd(form));
    EXPECT_TRUE(status().contains(QStringLiteral("・問題 1 件（赤の行）・"))) << status().toStdString();
    EXPECT_FALSE(status().contains(QStringLiteral("注意"))) << status().toStdString();
}

} // namespace
} // namespace tarvelo::test
