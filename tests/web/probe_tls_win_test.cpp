// https probes through Schannel against `openssl s_server` peers on 127.0.0.1. A Windows program
// under Wine cannot run the Linux peers itself: tests/windows/tls_peers.sh starts them before
// these tests (a ctest fixture) and names their folder in TARVELO_TEST_TLS_PEERS. The test CA is
// trusted through the probe's CA file, which Schannel then trusts instead of the system store.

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
    CurlWebProbe probe(2000ms, file(u"ca.crt"_s));
    EXPECT_TRUE(probe.Get(url(u"trusted"_s, u"localhost"_s, u"/index.htm"_s)));
    // The certificate names localhost, not the address.
    EXPECT_FALSE(probe.Get(url(u"trusted"_s, u"127.0.0.1"_s)));
}

TEST_F(ProbeTlsWindows, CertificatesThatDoNotVerifyFail)
{
    CurlWebProbe probe(2000ms, file(u"ca.crt"_s));
    EXPECT_FALSE(probe.Get(url(u"other-name"_s, u"localhost"_s)));
    EXPECT_FALSE(probe.Get(url(u"untrusted"_s, u"localhost"_s)));
    // Only the second CA trusted: the test CA's certificate does not verify.
    CurlWebProbe otherTrust(2000ms, file(u"otherca.crt"_s));
    EXPECT_FALSE(otherTrust.Get(url(u"trusted"_s, u"localhost"_s)));
    // The system store of the test's Wine prefix does not know the test CA either.
    CurlWebProbe systemStore(2000ms);
    EXPECT_FALSE(systemStore.Get(url(u"trusted"_s, u"localhost"_s)));
}

TEST_F(ProbeTlsWindows, ServerLimitedToTls11Fails)
{
    CurlWebProbe probe(2000ms, file(u"ca.crt"_s));
    EXPECT_FALSE(probe.Get(url(u"tls11"_s, u"localhost"_s)));
}

TEST_F(ProbeTlsWindows, IgnoresProxySettings)
{
    test::LoopbackHttpServer proxy;
    const QByteArray proxyUrl = "http://127.0.0.1:" + QByteArray::number(proxy.port());
    test::ScopedEnvironment https("https_proxy", proxyUrl);
    test::ScopedEnvironment httpsUpper("HTTPS_PROXY", proxyUrl);
    test::ScopedEnvironment all("ALL_PROXY", proxyUrl);
    CurlWebProbe probe(2000ms, file(u"ca.crt"_s));
    EXPECT_TRUE(probe.Get(url(u"trusted"_s, u"localhost"_s)));
    EXPECT_EQ(proxy.connections(), 0);
}

} // namespace
} // namespace tarvelo
