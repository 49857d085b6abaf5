#pragma once
// https peers for tests, made with the openssl command: certificates signed at test time by a CA
// of the test's own, and `openssl s_server -www` on 127.0.0.1, which answers a GET with 200.

#include "support/TempDir.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace tarvelo::test {

struct KeyPair {
    QString certificate;
    QString key;
};

// A trusted CA with two server certificates (one for "localhost", one for "other.test") and a
// second, untrusted CA with a certificate for "localhost". Throws std::runtime_error when the
// openssl command fails.
class TestCertificates {
public:
    TestCertificates();

    // The trusted CA as a file (for SSL_CERT_FILE) and as a hashed folder (for SSL_CERT_DIR).
    QString trustedCaFile() const { return dir_.path(QStringLiteral("ca.crt")); }
    QString trustedCaDir() const { return dir_.path(QStringLiteral("cadir")); }
    // An empty file and an empty folder, so the system's roots stay out of the tests.
    QString emptyCertFile() const { return dir_.path(QStringLiteral("empty.pem")); }
    QString emptyCertDir() const { return dir_.path(QStringLiteral("nocerts")); }

    KeyPair localhost() const { return pair(QStringLiteral("localhost")); }
    KeyPair otherName() const { return pair(QStringLiteral("other")); }
    KeyPair untrustedLocalhost() const { return pair(QStringLiteral("untrusted")); }

private:
    KeyPair pair(const QString& name) const
    {
        return {dir_.path(name + QStringLiteral(".crt")), dir_.path(name + QStringLiteral(".key"))};
    }
    TempDir dir_;
};

// `openssl s_server -www` on 127.0.0.1 and an ephemeral port; extraArguments go on its command
// line (for instance "-tls1_1"). The constructor returns once the server accepts connections and
// throws std::runtime_error when it does not; the destructor kills it.
class OpensslTlsServer {
public:
    // Www answers each GET with 200; Record answers nothing and keeps the bytes it received.
    enum class Reply { Www, Record };

    OpensslTlsServer(const KeyPair& pair, const QStringList& extraArguments = {}, Reply reply = Reply::Www);

    // With Reply::Record: the bytes of the first request received, up to and including its empty
    // line, once the client has gone (empty when none came within a few seconds).
    QByteArray recordedRequest();
    ~OpensslTlsServer();

    quint16 port() const { return port_; }
    // "https://<host>:<port>/" plus pathAndQuery.
    QString url(const QString& host, const QString& path = QStringLiteral("/")) const;

private:
    std::unique_ptr<QProcess> process_;
    QByteArray output_;
    quint16 port_ = 0;
};

} // namespace tarvelo::test
