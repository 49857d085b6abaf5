// The web probe through a proxy, all on 127.0.0.1: tinyproxy for real forwarding and tunnels, and
// the test's own canned peers standing for a proxy where the exact request or a refusal matters.

#include "support/LoopbackHttpServer.h"
#include "support/OpensslTlsServer.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"
#include "web/CurlWebProbe.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QHash>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace tarvelo {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using test::CannedAnswer;
using test::LoopbackHttpServer;
using test::OpensslTlsServer;
using test::ScopedEnvironment;
using test::TestCertificates;

sockaddr_in Loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A loopback port that nothing listens on (it was free a moment ago).
quint16 DeadPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free loopback port");
    close(fd);
    return ntohs(address.sin_port);
}

bool Accepts(quint16 port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(port);
    const bool connected = fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return connected;
}

// tinyproxy on 127.0.0.1 with a configuration written for the test, stopped with the object.
class Tinyproxy {
public:
    Tinyproxy()
    {
        port_ = DeadPort();
        const QString config = dir_.write(u"tinyproxy.conf"_s,
                                          "Port " + QByteArray::number(port_)
                                              + "\nListen 127.0.0.1\nTimeout 30\nMaxClients 40\n"
                                                "Allow 127.0.0.1\nLogLevel Warning\n");
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(u"tinyproxy"_s, {u"-d"_s, u"-c"_s, config});
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (Accepts(port_))
                return;
            QThread::msleep(50);
        }
        throw std::runtime_error("tinyproxy did not start");
    }
    ~Tinyproxy()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }
    QString address() const { return u"http://127.0.0.1:"_s + QString::number(port_); }

private:
    test::TempDir dir_;
    QProcess process_;
    quint16 port_ = 0;
};

QByteArray TodaysRequest(const QByteArray& target, const QByteArray& host)
{
    return "GET " + target + " HTTP/1.1\r\nHost: " + host
        + "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
          "Accept-Encoding: identity\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n";
}

ProxyChoice Through(const QString& address, const QString& bypass = {})
{
    return ProxyChoice{ProxyChoice::Mode::Address, address, bypass};
}

CurlWebProbe::Limits ShortLimits()
{
    CurlWebProbe::Limits limits;
    limits.answerWait = 1500ms;
    limits.wholeProbe = 10s;
    return limits;
}

class ProbeProxy : public testing::Test {
protected:
    static void SetUpTestSuite() { certificates_ = std::make_unique<TestCertificates>(); }
    static void TearDownTestSuite() { certificates_.reset(); }
    void SetUp() override
    {
        certFile_ = std::make_unique<ScopedEnvironment>("SSL_CERT_FILE", certificates_->trustedCaFile().toLocal8Bit());
        certDir_ = std::make_unique<ScopedEnvironment>("SSL_CERT_DIR", certificates_->emptyCertDir().toLocal8Bit());
    }
    static std::unique_ptr<TestCertificates> certificates_;
    std::unique_ptr<ScopedEnvironment> certFile_;
    std::unique_ptr<ScopedEnvironment> certDir_;
};

std::unique_ptr<TestCertificates> ProbeProxy::certificates_;

// The proxy is handed the whole address; the header lines are today's, and curl adds none of its
// own (no Proxy-Connection).
TEST_F(ProbeProxy, HttpGoesToTheProxyWithTheWholeAddressAndTodaysHeaders)
{
    LoopbackHttpServer proxy;
    const quint16 origin = DeadPort();
    CurlWebProbe probe(ShortLimits(), {}, Through(proxy.url(u""_s)));
    const QString host = u"127.0.0.1:"_s + QString::number(origin);
    ASSERT_TRUE(probe.Get(u"http://"_s + host + u"/a b/予算.htm?q=1+2#top"_s));
    ASSERT_EQ(proxy.requests().size(), 1);
    const QByteArray hostBytes = host.toLatin1();
    EXPECT_EQ(proxy.requests()[0],
              TodaysRequest("http://" + hostBytes + "/a%20b/%E4%BA%88%E7%AE%97.htm?q=1+2", hostBytes));
}

TEST_F(ProbeProxy, TinyproxyCarriesHttpAndHttpsAsWithoutIt)
{
    Tinyproxy tinyproxy;
    LoopbackHttpServer origin;
    origin.setAnswer("/gone.htm", CannedAnswer::Status(404, "Not Found"));
    OpensslTlsServer tls(certificates_->localhost());
    CurlWebProbe probe(ShortLimits(), {}, Through(tinyproxy.address()));

    EXPECT_TRUE(probe.Get(origin.url(u"/page.htm"_s)));
    const ProbeVerdict gone = probe.Check(origin.url(u"/gone.htm"_s));
    EXPECT_EQ(gone.failure, ProbeFailure::HttpStatus);
    EXPECT_EQ(gone.httpStatus, 404);
    EXPECT_EQ(origin.requests().size(), 2);
    // Through the tunnel the certificate is checked as without a proxy.
    EXPECT_TRUE(probe.Get(tls.url(u"localhost"_s)));
    EXPECT_EQ(probe.Check(tls.url(u"127.0.0.1"_s)).failure, ProbeFailure::Certificate);
}

// The server behind the tunnel receives exactly the bytes it receives without a proxy.
TEST_F(ProbeProxy, TheTunnelCarriesTodaysBytes)
{
    Tinyproxy tinyproxy;
    const auto recorded = [&](const ProxyChoice& proxy) {
        OpensslTlsServer server(certificates_->localhost(), {}, OpensslTlsServer::Reply::Record);
        CurlWebProbe::Limits limits = ShortLimits();
        limits.answerWait = 1000ms;
        CurlWebProbe probe(limits, {}, proxy);
        EXPECT_EQ(probe.Check(server.url(u"localhost"_s, u"/a b.htm"_s)).failure, ProbeFailure::Timeout);
        return std::pair{server.recordedRequest(), server.port()};
    };
    const auto [direct, directPort] = recorded(ProxyChoice{});
    const auto [tunnelled, tunnelPort] = recorded(Through(tinyproxy.address()));
    EXPECT_EQ(direct, TodaysRequest("/a%20b.htm", "localhost:" + QByteArray::number(directPort)));
    EXPECT_EQ(tunnelled, TodaysRequest("/a%20b.htm", "localhost:" + QByteArray::number(tunnelPort)));
}

// A proxy that wants a sign-in (Basic only: nothing here offers one), one that is not there, and
// one that cannot reach the host each tell their own reason.
TEST_F(ProbeProxy, FailuresAtTheProxyHaveTheirOwnReasons)
{
    LoopbackHttpServer wantsSignIn;
    wantsSignIn.setDefaultAnswer(
        CannedAnswer::Status(407, "Proxy Authentication Required", {"Proxy-Authenticate: Basic realm=\"office\""}));
    Tinyproxy tinyproxy;
    const QString deadProxy = u"http://127.0.0.1:"_s + QString::number(DeadPort());
    const QString http = u"http://127.0.0.1:"_s + QString::number(DeadPort()) + u"/"_s;
    const QString https = u"https://localhost:"_s + QString::number(DeadPort()) + u"/"_s;
    struct Row {
        const char* name;
        QString proxy;
        QString link;
        ProbeFailure failure;
    };
    const Row rows[] = {
        {"407 to http", wantsSignIn.url(u""_s), http, ProbeFailure::ProxyAuth},
        {"407 to the tunnel", wantsSignIn.url(u""_s), https, ProbeFailure::ProxyAuth},
        {"no proxy there, http", deadProxy, http, ProbeFailure::Proxy},
        {"no proxy there, https", deadProxy, https, ProbeFailure::Proxy},
        {"the tunnel's host is not there", tinyproxy.address(), https, ProbeFailure::Proxy},
    };
    for (const Row& row : rows) {
        CurlWebProbe probe(ShortLimits(), {}, Through(row.proxy));
        EXPECT_EQ(probe.Check(row.link).failure, row.failure) << row.name;
    }
}

TEST_F(ProbeProxy, BypassedHostsGoStraight)
{
    LoopbackHttpServer proxy;
    LoopbackHttpServer origin;
    CurlWebProbe probe(ShortLimits(), {}, Through(proxy.url(u""_s), u"intra.city.example; 127.0.0.1"_s));
    EXPECT_TRUE(probe.Get(origin.url(u"/"_s)));
    EXPECT_EQ(origin.connections(), 1);
    EXPECT_EQ(proxy.connections(), 0);
}

// "system" reads the conventional variables (either case, no_proxy included) from the environment
// the probe is given, whatever the process's own holds.
TEST_F(ProbeProxy, SystemTakesTheEnvironment)
{
    LoopbackHttpServer proxy;
    LoopbackHttpServer origin;
    const QString proxyUrl = proxy.url(u""_s);
    struct Row {
        const char* name;
        QHash<QByteArray, QString> environment;
        int viaProxy;
    };
    const Row rows[] = {
        {"http_proxy", {{"http_proxy", proxyUrl}}, 1},
        {"HTTP_PROXY", {{"HTTP_PROXY", proxyUrl}}, 1},
        {"all_proxy, for either scheme", {{"all_proxy", proxyUrl}}, 1},
        {"an empty http_proxy gives way to ALL_PROXY", {{"http_proxy", u""_s}, {"ALL_PROXY", proxyUrl}}, 1},
        {"https_proxy is for https only", {{"https_proxy", proxyUrl}}, 0},
        {"no_proxy names the host", {{"http_proxy", proxyUrl}, {"no_proxy", u"localhost,127.0.0.1"_s}}, 0},
        {"NO_PROXY names the host", {{"http_proxy", proxyUrl}, {"NO_PROXY", u"127.0.0.1"_s}}, 0},
        {"nothing set", {}, 0},
    };
    for (const Row& row : rows) {
        const int before = proxy.connections();
        CurlWebProbe probe(ShortLimits(), {}, ProxyChoice{ProxyChoice::Mode::System, {}, {}});
        probe.SetEnvironment([&row](const char* name) { return row.environment.value(name); });
        EXPECT_TRUE(probe.Get(origin.url(u"/"_s))) << row.name;
        EXPECT_EQ(proxy.connections() - before, row.viaProxy) << row.name;
    }
}

// No proxy at all ignores the process's variables, as it always did: libcurl, which would read
// them itself, is told not to.
TEST_F(ProbeProxy, NoneIgnoresTheEnvironment)
{
    LoopbackHttpServer proxy;
    LoopbackHttpServer origin;
    const QByteArray proxyUrl = proxy.url(u""_s).toLatin1();
    for (const char* variable : {"http_proxy", "ALL_PROXY"}) {
        {
            ScopedEnvironment set(variable, proxyUrl);
            ScopedEnvironment noProxy("no_proxy", "");
            ScopedEnvironment noProxyUpper("NO_PROXY", ""); // whatever the machine has set
            CurlWebProbe probe(ShortLimits(), {}, ProxyChoice{});
            EXPECT_TRUE(probe.Get(origin.url(u"/"_s))) << variable;
        }
        EXPECT_EQ(proxy.connections(), 0) << variable;
    }
}

} // namespace
} // namespace tarvelo
