// Web links checked side by side against real loopback servers: the log stays exactly the log of
// the one-at-a-time design, each address is asked once per drop, and the limits hold.

#include "intake/DropIntake.h"
#include "job/FormatBillDocument.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "support/TestHost.h"
#include "web/CurlWebProbe.h"
#include "web/ProbeScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

using namespace tarvelo;
using namespace tarvelo::test;
using namespace std::chrono_literals;

namespace {

const QString kNotice = QStringLiteral("外部リンクチェック中…");
const QString kBroken = QStringLiteral("リンク切れ：");

// Each link stands on a line of its own, so the order of the links is the order in which the job
// meets them. The link goes into the attribute exactly as given: character references and blanks
// reach the job undecoded.
QByteArray Page(const QStringList& links)
{
    QString text = "<html><body>\r\n";
    for (const QString& link : links)
        text += QStringLiteral("<p><a href=\"%1\">資料</a></p>\r\n").arg(link);
    text += "</body></html>\r\n";
    return Sjis(text);
}

// A host whose probe is the real one behind the scheduler.
struct ProbingHost : TestHost {
    // The wait bounds what a silent server can cost a test. It must exceed the delay of a server
    // that is meant to answer: 300ms fits in the default 500ms, while a 1200ms delay needs a
    // longer wait passed in.
    explicit ProbingHost(ProbeScheduler::Options options = {}, std::chrono::milliseconds answerWait = 500ms)
        : curl(answerWait)
        , scheduler(curl, options)
    {
        // The base class keeps a pointer into this object, so a ProbingHost has to stay where it
        // was built.
        probeOverride = &scheduler;
    }
    // Declared before the scheduler that is built from it: members are initialised in this order
    // and destroyed in reverse, so the scheduler goes while the probe still exists.
    CurlWebProbe curl;
    ProbeScheduler scheduler;
};

QStringList LogOf(const QString& document, const QByteArray& bytes, ProbeScheduler::Options options)
{
    // A folder and a host of its own for every call, so no answer of one run can serve the next.
    TempDir dir;
    const QString path = dir.write(document, bytes);
    ProbingHost host(options);
    ReceiveDropFiles(host, {path});
    QStringList lines = host.logLines();
    // The two runs being compared have different temporary folders; with the path replaced, their
    // logs can be equal.
    lines.replaceInStrings(dir.path(), "<dir>");
    return lines;
}

TEST(ConcurrentProbeTest, LogIsTheOneAtATimeLogWhenAnswersComeOutOfOrder)
{
    LoopbackHttpServer slow, fast;
    // The 404s for /b and /d can arrive while /a and /c are still held for 300ms, so a log written
    // in order of arrival would differ.
    slow.setDefaultAnswer(CannedAnswer::Status(200, "OK").after(300ms));
    fast.setDefaultAnswer(CannedAnswer::Status(404, "Not Found"));
    const QByteArray page = Page({slow.url("/a"), fast.url("/b"), slow.url("/c"), fast.url("/d")});

    const QStringList sideBySide = LogOf("gian.htm", page, {});
    EXPECT_EQ(sideBySide, LogOf("gian.htm", page, {.oneAtATime = true}));
    // Skips the start line and takes the next six: a notice for each of the four links, with a red
    // line straight after the notice of /b and of /d.
    EXPECT_EQ(sideBySide.mid(1, 6),
              (QStringList{kNotice, kNotice, "! " + kBroken + fast.url("/b"), kNotice, kNotice,
                           "! " + kBroken + fast.url("/d")}));
}

TEST(ConcurrentProbeTest, EachAddressIsAskedOncePerDropAndADeadHostCostsOneWait)
{
    // Two documents with four links each make eight links but only two addresses, hence one
    // connection to each server.
    LoopbackHttpServer server, silent;
    silent.setDefaultAnswer(CannedAnswer::Silent());
    const QStringList links{server.url("/a"), silent.url("/x"), server.url("/a"), silent.url("/x")};
    TempDir dir;
    dir.write("one/gian.htm", Page(links));
    dir.write("two/gian.htm", Page(links));
    ProbingHost host;
    ReceiveDropFiles(host, {dir.path("one"), dir.path("two")});
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(silent.connections(), 1);
    // Asking once does not shorten the log: the silent address stands twice in each of two
    // documents, so four red lines.
    EXPECT_EQ(host.logLines().count("! " + kBroken + silent.url("/x")), 4);

    ReceiveDropFiles(host, {dir.path("one")}); // a new drop asks again
    EXPECT_EQ(server.connections(), 2);
}

// The server is asked for the address a reader's browser follows: character references decoded,
// blanks around the link dropped, "." and ".." resolved.
TEST(ConcurrentProbeTest, TheServerIsAskedForTheAddressABrowserFollows)
{
    LoopbackHttpServer server;
    const struct {
        QString link;
        QByteArray requestLine;
    } rows[] = {
        {server.url("/list.cgi?year=2023&amp;no=5"), "GET /list.cgi?year=2023&no=5 HTTP/1.1"},
        {server.url("/r05&#45;1.htm"), "GET /r05-1.htm HTTP/1.1"},
        {server.url("/gian&#x2D;2.htm"), "GET /gian-2.htm HTTP/1.1"},
        {"  " + server.url("/blank.htm") + "\t", "GET /blank.htm HTTP/1.1"},
        {server.url("/old/../new/./page.htm"), "GET /new/page.htm HTTP/1.1"},
    };
    QStringList links;
    QList<QByteArray> expected;
    for (const auto& row : rows) {
        links.append(row.link);
        expected.append(row.requestLine);
    }
    TempDir dir;
    const QString path = dir.write("gian.htm", Page(links));
    ProbingHost host;
    ReceiveDropFiles(host, {path});

    QList<QByteArray> asked;
    // Only the request line is compared, the part before the first CRLF; the headers are left out.
    for (const QByteArray& request : server.requests())
        asked.append(request.left(request.indexOf("\r\n")));
    // Probes run side by side and may reach the server in any order, so both lists are sorted
    // first.
    std::sort(asked.begin(), asked.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(asked, expected);
    EXPECT_FALSE(host.logLines().join(u'\n').contains(kBroken));
}

TEST(ConcurrentProbeTest, KeepsToSixPerHostAndThirtyTwoInAll)
{
    // One counter shared by all the servers: its peak is the number of requests held at the same
    // moment over all hosts.
    auto held = std::make_shared<HeldCounter>();
    std::vector<std::unique_ptr<LoopbackHttpServer>> servers;
    QStringList links;
    // Six hosts with eight pages each give 48 links. Six per host would allow 36 at once, so the
    // limit of 32 in all has to take effect as well.
    for (int s = 0; s < 6; ++s) {
        servers.push_back(std::make_unique<LoopbackHttpServer>());
        // Long enough for all 32 to be under way at once even on a loaded machine.
        servers.back()->setDefaultAnswer(CannedAnswer::Status(200, "OK").after(1200ms));
        servers.back()->shareHeldCount(held);
        for (int page = 0; page < 8; ++page)
            links.append(servers.back()->url(QStringLiteral("/p%1").arg(page)));
    }
    TempDir dir;
    ProbingHost host({}, 5000ms); // no probe gives up while the servers hold it
    ReceiveDropFiles(host, {dir.write("gian.htm", Page(links))});
    EXPECT_EQ(held->peak(), 32);
    for (const auto& server : servers) {
        EXPECT_LE(server->peakHeld(), 6);
        EXPECT_EQ(server->connections(), 8);
    }
    // Taken in page order, the first server's links fill its six places. The last server may get
    // fewer: five hosts at six use 30 places and leave two.
    EXPECT_EQ(servers.front()->peakHeld(), 6);
}

TEST(ConcurrentProbeTest, ADropAtTheMessagePumpRunsNestedWhileProbesAreInFlight)
{
    LoopbackHttpServer server;
    server.setDefaultAnswer(CannedAnswer::Status(200, "OK").after(200ms));
    server.setAnswer("/gone", CannedAnswer::Status(404, "Not Found").after(200ms));
    TempDir dir;
    const QString outer = dir.write("outer/gian.htm", Page({server.url("/a"), server.url("/gone")}));
    const QString inner = dir.write("inner/gian.htm", Page({server.url("/gone"), server.url("/b")}));
    ProbingHost host;
    bool dropped = false;
    host.beforeWebWait = [&] {
        // The exchange lets only the first wait start the inner drop. The inner job waits on the
        // web too and would otherwise call this hook again and nest without end.
        if (!std::exchange(dropped, true))
            ReceiveDropFiles(host, {inner});
    };
    ReceiveDropFiles(host, {outer});
    const QString broken = "! " + kBroken + server.url("/gone");
    const QString noWorkbook
        = QStringLiteral(" は予算書フォルダ（yosan）にも決算書フォルダ（kessan）にもリンクしていません。"
                         "ワークブックのシートは確認していません。");
    // The inner document's whole section stands inside the outer one, after the notice for /a. The
    // outer job then goes on with /gone and logs it as broken from the answer already obtained.
    EXPECT_EQ(host.logLines(),
              (QStringList{outer + "の整形を開始します。", kNotice, inner + "の整形を開始します。", kNotice,
                           broken, kNotice, inner + "の整形が完了しました。", inner + noWorkbook, " ",
                           kNotice, broken, outer + "の整形が完了しました。", outer + noWorkbook, " "}));
    EXPECT_EQ(server.connections(), 3); // "/gone" is asked once for both documents
}

TEST(ConcurrentProbeTest, EndsCleanlyWithProbesStillRunning)
{
    LoopbackHttpServer silent;
    silent.setDefaultAnswer(CannedAnswer::Silent());
    {
        ProbingHost host({}, 300ms);
        // Declared after the host, so the drop ends before the scheduler is destroyed. The server
        // stands outside the block and outlives both.
        DropScope drop(host.scheduler);
        for (int i = 0; i < 12; ++i)
            host.scheduler.Prefetch(silent.url(QStringLiteral("/p%1").arg(i)));
        // Without this wait the block could end before any probe had started, and the test would
        // show nothing about running ones.
        while (silent.connections() < 6) // six probes under way to the one host
            std::this_thread::sleep_for(10ms);
        // The program ends here: queued probes are dropped, running ones end within the wait.
    }
    // Twelve addresses were asked for and six were running; a seventh connection would mean that a
    // queued probe was started during the shutdown.
    EXPECT_LE(silent.connections(), 6);
}

} // namespace
