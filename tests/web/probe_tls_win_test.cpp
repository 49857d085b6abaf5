// https probes through Schannel against `openssl s_server` peers on 127.0.0.1. A Windows program
// under Wine cannot run the Linux peers itself: tests/windows/tls_peers.sh starts them before
// these tests (a ctest fixture) and names their folder in TARVELO_TEST_TLS_PEERS. Under Wine the
// test CA is added to the user's root store of the test's own Wine prefix, so the probe trusts it
// the way it trusts every CA on a user's machine: through the Windows certificate store.

#include "web/CurlWebProbe.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScopedEnvironment.h"
#include "support/UnderWine.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

#include <chrono>

#include <windows.h>
#include <wincrypt.h>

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
        if (!test::UnderWine())
            GTEST_SKIP() << "the test CA goes only into a Wine prefix's store, never a real user's";
        ASSERT_TRUE(TrustInUserRootStore(file(u"ca.crt"_s)));
    }

    // Adds the PEM certificate to the current user's root store (of the Wine prefix).
    static bool TrustInUserRootStore(const QString& pemFile)
    {
        QFile pem(pemFile);
        if (!pem.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = pem.readAll();
        const qsizetype begin = text.indexOf("-----BEGIN CERTIFICATE-----");
        const qsizetype end = text.indexOf("-----END CERTIFICATE-----");
        if (begin < 0 || end < 0)
            return false;
        const QByteArray der = QByteArray::fromBase64(text.mid(begin + 27, end - begin - 27).simplified());
        HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT");
        if (!store)
            return false;
        const bool added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING,
                                                            reinterpret_cast<const BYTE*>(der.constData()),
                                                            DWORD(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
        CertCloseStore(store, 0);
        return added;
    }

    QString url(const QString& peer, const QString& host, const QString& path = u"/"_s) const
    {
        return u"https://%1:%2%3"_s.arg(host).arg(ports_.value(peer)).arg(path);
    }
    QString file(const QString& name) const { return folder_ + u'/' + name; }

    QString folder_;
    QMap<QString, int> ports_;
};

// Not yet passing under Wine 8: its Schannel refuses the test CA's certificate although the CA
// is in the user's root store (and also when given as the probe's CA file). Kept, disabled, for
// the run on a real Windows machine and for the day Wine takes it.
TEST_F(ProbeTlsWindows, DISABLED_TrustedCertificateForTheHostPasses)
{
    CurlWebProbe probe(2000ms);
    EXPECT_TRUE(probe.Get(url(u"trusted"_s, u"localhost"_s, u"/index.htm"_s)));
    // The certificate names localhost, not the address.
    EXPECT_FALSE(probe.Get(url(u"trusted"_s, u"127.0.0.1"_s)));
}

TEST_F(ProbeTlsWindows, CertificatesThatDoNotVerifyFail)
{
    CurlWebProbe probe(2000ms);
    EXPECT_FALSE(probe.Get(url(u"other-name"_s, u"localhost"_s)));
    EXPECT_FALSE(probe.Get(url(u"untrusted"_s, u"localhost"_s)));
}

TEST_F(ProbeTlsWindows, ServerLimitedToTls11Fails)
{
    CurlWebProbe probe(2000ms);
    EXPECT_FALSE(probe.Get(url(u"tls11"_s, u"localhost"_s)));
}

// Needs a trusted https peer, as the test above.
TEST_F(ProbeTlsWindows, DISABLED_IgnoresProxySettings)
{
    test::LoopbackHttpServer proxy;
    const QByteArray proxyUrl = "http://127.0.0.1:" + QByteArray::number(proxy.port());
    test::ScopedEnvironment https("https_proxy", proxyUrl);
    test::ScopedEnvironment httpsUpper("HTTPS_PROXY", proxyUrl);
    test::ScopedEnvironment all("ALL_PROXY", proxyUrl);
    CurlWebProbe probe(2000ms);
    EXPECT_TRUE(probe.Get(url(u"trusted"_s, u"localhost"_s)));
    EXPECT_EQ(proxy.connections(), 0);
}

} // namespace
} // namespace tarvelo
