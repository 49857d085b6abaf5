// https probes against `openssl s_server` on 127.0.0.1, with certificates made for the test and
// trusted through OpenSSL's own environment variables.

#include "support/LoopbackHttpServer.h"
#include "support/OpensslTlsServer.h"
#include "support/ScopedEnvironment.h"
#include "web/CurlWebProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace tarvelo {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using test::OpensslTlsServer;
using test::ScopedEnvironment;
using test::TestCertificates;

class ProbeTls : public testing::Test {
protected:
    static void SetUpTestSuite() { certificates_ = std::make_unique<TestCertificates>(); }
    static void TearDownTestSuite() { certificates_.reset(); }

    // What OpenSSL trusts by default for the rest of the test: the test CA alone, by file or by
    // a hashed folder, or nothing.
    void Trust(const QString& file, const QString& folder)
    {
        certFile_.reset(); // restore before overriding again
        certDir_.reset();
        certFile_ = std::make_unique<ScopedEnvironment>("SSL_CERT_FILE", file.toLocal8Bit());
        certDir_ = std::make_unique<ScopedEnvironment>("SSL_CERT_DIR", folder.toLocal8Bit());
    }
    void TrustByFile() { Trust(certificates_->trustedCaFile(), certificates_->emptyCertDir()); }
    void TrustByFolder() { Trust(certificates_->emptyCertFile(), certificates_->trustedCaDir()); }
    void TrustNothing() { Trust(certificates_->emptyCertFile(), certificates_->emptyCertDir()); }

    static std::unique_ptr<TestCertificates> certificates_;
    std::unique_ptr<ScopedEnvironment> certFile_;
    std::unique_ptr<ScopedEnvironment> certDir_;
    CurlWebProbe probe_{1000ms};
};

std::unique_ptr<TestCertificates> ProbeTls::certificates_;

TEST_F(ProbeTls, TrustedCertificateForTheHostPasses)
{
    OpensslTlsServer server(certificates_->localhost());
    TrustByFile();
    EXPECT_TRUE(probe_.Get(server.url(u"localhost"_s, u"/index.htm"_s)));
    TrustByFolder();
    EXPECT_TRUE(probe_.Get(server.url(u"localhost"_s)));
    // The certificate names localhost, not the address.
    EXPECT_EQ(probe_.Check(server.url(u"127.0.0.1"_s)).failure, ProbeFailure::Certificate);
}

TEST_F(ProbeTls, CertificatesThatDoNotVerifyFail)
{
    TrustByFile();
    {
        OpensslTlsServer otherName(certificates_->otherName());
        EXPECT_EQ(probe_.Check(otherName.url(u"localhost"_s)).failure, ProbeFailure::Certificate);
    }
    {
        OpensslTlsServer untrusted(certificates_->untrustedLocalhost());
        EXPECT_EQ(probe_.Check(untrusted.url(u"localhost"_s)).failure, ProbeFailure::Certificate);
    }
    {
        // Nothing trusted at all: the system's roots do not stand in.
        OpensslTlsServer server(certificates_->localhost());
        TrustNothing();
        EXPECT_EQ(probe_.Check(server.url(u"localhost"_s)).failure, ProbeFailure::Certificate);
    }
}

TEST_F(ProbeTls, ServerLimitedToTls11Fails)
{
    OpensslTlsServer server(certificates_->localhost(),
                            {u"-tls1_1"_s, u"-cipher"_s, u"DEFAULT:@SECLEVEL=0"_s});
    TrustByFile();
    EXPECT_EQ(probe_.Check(server.url(u"localhost"_s)).failure, ProbeFailure::Tls);
}

TEST_F(ProbeTls, IgnoresProxySettings)
{
    test::LoopbackHttpServer proxy;
    OpensslTlsServer server(certificates_->localhost());
    TrustByFile();
    const QByteArray proxyUrl = "http://127.0.0.1:" + QByteArray::number(proxy.port());
    ScopedEnvironment https("https_proxy", proxyUrl);
    ScopedEnvironment httpsUpper("HTTPS_PROXY", proxyUrl);
    ScopedEnvironment all("ALL_PROXY", proxyUrl);
    EXPECT_TRUE(probe_.Get(server.url(u"localhost"_s)));
    EXPECT_EQ(proxy.connections(), 0);
}

} // namespace
} // namespace tarvelo
