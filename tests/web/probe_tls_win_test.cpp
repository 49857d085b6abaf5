// https probes through Schannel against `openssl s_server` peers on 127.0.0.1. A Windows program
// under Wine cannot run the Linux peers itself: tests/windows/tls_peers.sh starts them before
// these tests (a ctest fixture) and names their folder in TARVELO_TEST_TLS_PEERS.
//
// The test CA is given to the probe as its CA file, never put into a store: with a CA file, curl
// has Windows build and check the chain against that CA alone and matches the name itself, which
// Windows and Wine both do. (Wine's Schannel does not check certificates on its own, so a check
// against the system store can only be seen on Windows itself.)

#include "web/CurlWebProbe.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScopedEnvironment.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

#include <chrono>

namespace tarvelo {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

class ProbeTlsWindows : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = qEnvironmentVariable("TARVELO_TEST_TLS_PEERS");
        if (folder_.isEmpty())
            GTEST_SKIP() << "no https peers: run through ctest, which starts them";
        QFile ports(folder_ + u"/ports"_s);
        ASSERT_TRUE(ports.open(QIODevice::ReadOnly)) << "no " << ports.fileName().toStdString();
        for (const QByteArray& line : ports.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() == 2)
                ports_.insert(QString::fromLatin1(fields[0]), fields[1].toInt());
        }
        ASSERT_EQ(ports_.size(), 4);
    }

    // A probe that trusts the test CA, with a short silence so that a peer that keeps its
    // connection open after the answer does not hold the test up.
    CurlWebProbe TrustingProbe() const
    {
        CurlWebProbe::Limits limits;
        limits.answerWait = 2000ms;
        limits.bodyTime = 500ms;
        return CurlWebProbe(limits, file(u"ca.crt"_s));
    }

    QString url(const QString& peer, const QString& host, const QString& path = u"/"_s) const
    {
        return u"https://%1:%2%3"_s.arg(host).arg(ports_.value(peer)).arg(path);
    }
    QString file(const QString& name) const { return folder_ + u'/' + name; }

    QString folder_;
    QMap<QString, int> ports_;
};

TEST_F(ProbeTlsWindows, TrustedCertificateForTheHostPasses)
{
    CurlWebProbe probe = TrustingProbe();
    EXPECT_TRUE(probe.Get(url(u"trusted"_s, u"localhost"_s, u"/index.htm"_s)));
    // The certificate names localhost, not the address.
    EXPECT_FALSE(probe.Get(url(u"trusted"_s, u"127.0.0.1"_s)));
}

TEST_F(ProbeTlsWindows, CertificatesThatDoNotVerifyFail)
{
    CurlWebProbe probe = TrustingProbe();
    const ProbeVerdict otherName = probe.Check(url(u"other-name"_s, u"localhost"_s));
    EXPECT_EQ(otherName.failure, ProbeFailure::Certificate);
    const ProbeVerdict untrusted = probe.Check(url(u"untrusted"_s, u"localhost"_s));
    EXPECT_EQ(untrusted.failure, ProbeFailure::Certificate);
}

TEST_F(ProbeTlsWindows, ServerLimitedToTls11Fails)
{
    CurlWebProbe probe = TrustingProbe();
    EXPECT_FALSE(probe.Get(url(u"tls11"_s, u"localhost"_s)));
}

TEST_F(ProbeTlsWindows, IgnoresProxySettings)
{
    test::LoopbackHttpServer proxy;
    const QByteArray proxyUrl = "http://127.0.0.1:" + QByteArray::number(proxy.port());
    test::ScopedEnvironment https("https_proxy", proxyUrl);
    test::ScopedEnvironment httpsUpper("HTTPS_PROXY", proxyUrl);
    test::ScopedEnvironment all("ALL_PROXY", proxyUrl);
    CurlWebProbe probe = TrustingProbe();
    EXPECT_TRUE(probe.Get(url(u"trusted"_s, u"localhost"_s)));
    EXPECT_EQ(proxy.connections(), 0);
}

} // namespace
} // namespace tarvelo
