// The web probe against a canned server on 127.0.0.1: the exact bytes that go out, the verdict
// for each kind of answer, no proxy, and probes running side by side.

#include "support/LoopbackHttpServer.h"
#include "support/ScopedEnvironment.h"
#include "text/UrlDecode.h"
#include "web/CurlWebProbe.h"

#include <gtest/gtest.h>

#include <QList>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace tarvelo {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using test::CannedAnswer;
using test::LoopbackHttpServer;

constexpr auto kShortWait = 300ms;
constexpr int kLongestLine = 16384; // bytes of a status or header line, without its line end

QByteArray ExpectedRequest(const QByteArray& target, const QByteArray& host)
{
    return "GET " + target
        + " HTTP/1.1\r\n"
          "Host: "
        + host
        + "\r\n"
          "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
          "Accept-Encoding: identity\r\n"
          "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
          "\r\n";
}

// Links as a document holds them: decoded first, as the link check does, then probed.
TEST(ProbeHttp, SendsExactlyTheRequestLineAndFourHeaders)
{
    LoopbackHttpServer server;
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());
    const QString base = u"http://127.0.0.1:"_s + QString::number(server.port());
    struct Row {
        QString written;
        QByteArray target;
    };
    const Row rows[] = {
        {base + u"/"_s, "/"},
        {base, "/"},
        {base + u"/a%20b.htm"_s, "/a%20b.htm"},
        {base + u"/%e4%ba%88%E7%AE%97.htm"_s, "/%E4%BA%88%E7%AE%97.htm"},
        {base + u"/予算.htm"_s, "/%E4%BA%88%E7%AE%97.htm"},
        {base + u"/a+b.htm"_s, "/a%20b.htm"},
        {base + u"/a%2Bb.htm"_s, "/a%2Bb.htm"},
        {base + u"/q.cgi?x=a%2Bb&y=c+d"_s, "/q.cgi?x=a+b&y=c%20d"},
        {base + u"/100%25.htm"_s, "/100%25.htm"},
        {base + u"/page.htm#top"_s, "/page.htm"},
        {base + u"/./a/../b//c.htm"_s, "/b//c.htm"}, // "." and ".." resolved as a browser does
        {u"http://user:secret@127.0.0.1:"_s + QString::number(server.port()) + u"/x"_s, "/x"},
    };
    CurlWebProbe probe(kShortWait);
    for (const Row& row : rows)
        EXPECT_TRUE(probe.Get(DecodeLink(row.written))) << row.written.toStdString();

    const QList<QByteArray> requests = server.requests();
    ASSERT_EQ(requests.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(requests[i], ExpectedRequest(rows[i].target, host)) << rows[i].written.toStdString();
}

struct VerdictRow {
    const char* name;
    CannedAnswer answer;
    bool expected;
    bool withCredentials = false;
};

QByteArray Ok(const QByteArray& body = "ok")
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

TEST(ProbeHttp, OnlyTwoHundredsAndTheBasicChallengeToCredentialsSucceed)
{
    using A = CannedAnswer;
    const QByteArray basic = "WWW-Authenticate: Basic realm=\"x\"";
    const QByteArray longValue(kLongestLine - 8, 'a'); // "X-Long: " + value fills the limit
    const VerdictRow rows[] = {
        {"200", A::Status(200, "OK"), true},
        {"204 without a body", A::Raw("HTTP/1.1 204 No Content\r\n\r\n"), true},
        {"299", A::Status(299, "Odd"), true},
        {"HTTP/1.0 answer read to the close", A::Raw("HTTP/1.0 200 OK\r\n\r\nall of it"), true},
        {"chunked", A::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nbody\r\n0\r\n\r\n"),
         true},
        {"Content-Length body cut short", A::Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"),
         true},
        {"100 then 200", A::Raw("HTTP/1.1 100 Continue\r\n\r\n" + Ok()), true},
        {"100 then 404", A::Raw("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\n\r\n"), false},
        {"101", A::Raw("HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\nConnection: Upgrade\r\n\r\n"),
         false},
        {"103 then 200", A::Raw("HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n" + Ok()), false},
        {"301", A::Status(301, "Moved Permanently", {"Location: /elsewhere"}), false},
        {"302", A::Status(302, "Found", {"Location: /elsewhere"}), false},
        {"304", A::Raw("HTTP/1.1 304 Not Modified\r\n\r\n"), false},
        {"401 Basic without credentials", A::Status(401, "Unauthorized", {basic}), false},
        {"401 Basic with credentials", A::Status(401, "Unauthorized", {basic}), true, true},
        {"401 Basic among others with credentials",
         A::Status(401, "Unauthorized",
                   {"WWW-Authenticate: Negotiate", "WWW-Authenticate: Digest realm=\"a\", basic"}),
         true, true},
        {"401 Digest with credentials",
         A::Status(401, "Unauthorized", {"WWW-Authenticate: Digest realm=\"x\""}), false, true},
        {"401 without a challenge", A::Status(401, "Unauthorized"), false, true},
        {"403", A::Status(403, "Forbidden"), false},
        {"404", A::Status(404, "Not Found"), false},
        {"407", A::Status(407, "Proxy Authentication Required"), false},
        {"500", A::Status(500, "Internal Server Error"), false},
        {"no status line", A::Raw("hello\r\n\r\n"), false},
        {"status code not a number", A::Raw("HTTP/1.1 2x0 OK\r\nContent-Length: 0\r\n\r\n"), false},
        {"closed before the status line", A::Raw(""), false},
        {"closed inside the status line", A::Raw("HTTP/1.1 20"), false},
        {"closed inside the headers", A::Raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n"), false},
        {"chunked body cut short", A::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc"),
         false},
        {"header line at the limit",
         A::Raw("HTTP/1.1 200 OK\r\nX-Long: " + longValue + "\r\nContent-Length: 0\r\n\r\n"), true},
        {"header line over the limit",
         A::Raw("HTTP/1.1 200 OK\r\nX-Long: " + longValue + "a\r\nContent-Length: 0\r\n\r\n"), false},
        {"status line over the limit", A::Raw("HTTP/1.1 200 " + QByteArray(kLongestLine, 'K') + "\r\n\r\n"),
         false},
        {"answer within the waiting limit", A::Status(200, "OK").after(100ms), true},
        {"silent server", A::Silent(), false},
        {"stops sending before the status line", A::Stall("HTTP/1.1 200"), false},
        {"stops sending inside the body", A::Stall("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"),
         false},
    };

    LoopbackHttpServer server;
    CurlWebProbe probe(kShortWait);
    int n = 0;
    for (const VerdictRow& row : rows) {
        const QByteArray path = "/case" + QByteArray::number(++n);
        server.setAnswer(path, row.answer);
        const QString link = row.withCredentials
            ? u"http://user:pw@127.0.0.1:"_s + QString::number(server.port()) + QString::fromLatin1(path)
            : server.url(QString::fromLatin1(path));
        EXPECT_EQ(probe.Get(link), row.expected) << row.name;
    }
    // The credentials were never sent, and no answer was asked twice.
    const QList<QByteArray> requests = server.requests();
    EXPECT_EQ(requests.size(), std::size(rows));
    for (const QByteArray& request : requests)
        EXPECT_FALSE(request.contains("Authorization")) << request.constData();
}

TEST(ProbeHttp, RefusedConnectionAndHostsThatCannotBeAskedFail)
{
    quint16 closedPort = 0;
    {
        LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    CurlWebProbe probe(kShortWait);
    EXPECT_FALSE(probe.Get(u"http://127.0.0.1:"_s + QString::number(closedPort) + u"/"_s));
    EXPECT_FALSE(probe.Get(u"http.htm"_s));
    EXPECT_FALSE(probe.Get(u"http://127.0.0.1:0/"_s));
}

// What a broken link's line tells: the status of an answer, or why none came.
TEST(ProbeHttp, TellsWhyAProbeFailed)
{
    using A = CannedAnswer;
    struct Row {
        const char* name;
        CannedAnswer answer;
        ProbeFailure failure;
        int status;
    };
    const Row rows[] = {
        {"200", A::Status(200, "OK"), ProbeFailure::None, 200},
        {"404", A::Status(404, "Not Found"), ProbeFailure::HttpStatus, 404},
        {"301", A::Status(301, "Moved Permanently", {"Location: /elsewhere"}), ProbeFailure::HttpStatus, 301},
        {"503", A::Status(503, "Service Unavailable"), ProbeFailure::HttpStatus, 503},
        {"no status line", A::Raw("hello\r\n\r\n"), ProbeFailure::BadAnswer, 0},
        {"closed before the status line", A::Raw(""), ProbeFailure::BadAnswer, 0},
        {"silent server", A::Silent(), ProbeFailure::Timeout, 0},
        {"stops sending inside the body", A::Stall("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"),
         ProbeFailure::Timeout, 0},
    };
    LoopbackHttpServer server;
    CurlWebProbe probe(kShortWait);
    int n = 0;
    for (const Row& row : rows) {
        const QByteArray path = "/reason" + QByteArray::number(++n);
        server.setAnswer(path, row.answer);
        const ProbeVerdict verdict = probe.Check(server.url(QString::fromLatin1(path)));
        EXPECT_EQ(verdict.failure, row.failure) << row.name;
        if (row.status) {
            EXPECT_EQ(verdict.httpStatus, row.status) << row.name;
        }
    }

    quint16 closedPort = 0;
    {
        LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    EXPECT_EQ(probe.Check(u"http://127.0.0.1:"_s + QString::number(closedPort) + u"/"_s).failure,
              ProbeFailure::Refused);
    EXPECT_EQ(probe.Check(u"http.htm"_s).failure, ProbeFailure::BadAddress);
    EXPECT_EQ(probe.Check(u"http://127.0.0.1:0/"_s).failure, ProbeFailure::BadAddress);
}

TEST(ProbeHttp, GoesStraightToTheHostWhateverTheProxySettingsSay)
{
    LoopbackHttpServer proxy;
    LoopbackHttpServer server;
    const QByteArray proxyUrl = "http://127.0.0.1:" + QByteArray::number(proxy.port());
    std::vector<std::unique_ptr<test::ScopedEnvironment>> environment;
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        environment.push_back(std::make_unique<test::ScopedEnvironment>(name, proxyUrl));
    environment.push_back(std::make_unique<test::ScopedEnvironment>("no_proxy", ""));
    environment.push_back(std::make_unique<test::ScopedEnvironment>("NO_PROXY", ""));

    CurlWebProbe probe(kShortWait);
    EXPECT_TRUE(probe.Get(server.url(u"/direct"_s)));
    EXPECT_EQ(proxy.connections(), 0);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().first().startsWith("GET /direct HTTP/1.1\r\n"));
}

TEST(ProbeHttp, UsesIpv6OnlyForABracketedLiteral)
{
    if (!LoopbackHttpServer::Ipv6Available())
        GTEST_SKIP() << "no IPv6 loopback address";
    LoopbackHttpServer server(LoopbackHttpServer::Family::IPv6);
    const QString port = QString::number(server.port());
    CurlWebProbe probe(kShortWait);

    EXPECT_TRUE(probe.Get(u"http://[::1]:"_s + port + u"/v6"_s));
    // "localhost" resolves to IPv4 only, where nothing listens on this port.
    EXPECT_FALSE(probe.Get(u"http://localhost:"_s + port + u"/v4"_s));

    const QList<QByteArray> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first(), ExpectedRequest("/v6", "[::1]:" + port.toLatin1()));
}

TEST(ProbeHttp, OneProbeServesSeveralThreadsAtOnce)
{
    constexpr int kThreads = 6;
    LoopbackHttpServer server;
    // Long enough a delay that every request arrives before the first answer leaves.
    server.setDefaultAnswer(CannedAnswer::Status(200, "OK").after(800ms));
    server.setAnswer("/missing", CannedAnswer::Status(404, "Not Found").after(800ms));
    CurlWebProbe probe(5000ms);

    std::atomic<int> alive = 0;
    std::atomic<int> dead = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            const bool answered = probe.Get(server.url(i % 2 ? u"/missing"_s : u"/page"_s));
            ++(answered ? alive : dead);
        });
    for (std::thread& t : threads)
        t.join();

    EXPECT_EQ(alive, kThreads / 2);
    EXPECT_EQ(dead, kThreads / 2);
    EXPECT_EQ(server.connections(), kThreads);
    // Every request was held by the server while the others were too.
    EXPECT_EQ(server.peakHeld(), kThreads);
}

} // namespace
} // namespace tarvelo

namespace tarvelo {
namespace {

// A stop gives up probes that wait on a silent server or on one that answers late, within a
// tenth of a second or so (the waiting limit here is a minute), and later probes run as usual.
TEST(ProbeHttp, CancelGivesUpTheProbesRunningAndNotTheOnesAfter)
{
    test::LoopbackHttpServer server;
    server.setAnswer("/silent", test::CannedAnswer::Silent());
    server.setAnswer("/late", test::CannedAnswer::Status(200).after(std::chrono::seconds(30)));
    CurlWebProbe probe(std::chrono::minutes(1));

    std::vector<std::thread> threads;
    std::atomic<int> ended{0};
    std::atomic<int> succeeded{0};
    for (const char* target : {"/silent", "/late", "/silent", "/late"}) {
        threads.emplace_back([&, target] {
            succeeded += probe.Get(server.url(QString::fromLatin1(target))) ? 1 : 0;
            ++ended;
        });
    }
    while (server.requests().size() < 4)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto cancelled = std::chrono::steady_clock::now();
    probe.CancelPending();
    for (std::thread& thread : threads)
        thread.join();
    const auto took = std::chrono::steady_clock::now() - cancelled;
    EXPECT_EQ(ended, 4);
    EXPECT_EQ(succeeded, 0);
    EXPECT_LT(took, std::chrono::milliseconds(1000));

    EXPECT_TRUE(probe.Get(server.url(QStringLiteral("/fine"))));
    server.stop();
}

} // namespace
} // namespace tarvelo
