/*
 * Drives the openssl command to build test certificates and to run a TLS server. TestCertificates
 * writes a config file, makes two CAs and then has them sign three server certificates, all inside
 * its temporary folder. OpensslTlsServer starts s_server with one such pair, learns the port from
 * the printed output and keeps that output, from which recordedRequest() later cuts out the
 * client's request.
 */
#include "support/OpensslTlsServer.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <stdexcept>

namespace tarvelo::test {

namespace {

// Every extension the certificates carry, so nothing depends on the system's openssl.cnf.
constexpr char kConfig[] = R"([req]
distinguished_name = dn
prompt = no
[dn]
CN = unused
[ca_ext]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[localhost_ext]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost
[other_ext]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:other.test
)";

// Runs the openssl command and returns what it printed.
QByteArray RunOpenssl(const QString& workDir, const QStringList& arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(workDir);
    // Error text is merged into the output, so the exception below can show why a command failed.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // Also false when openssl could not be started at all, so a machine without the command ends
    // up in the same exception.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0)
        throw std::runtime_error("openssl " + arguments.join(u' ').toStdString()
                                 + " failed: " + openssl.readAll().toStdString());
    return openssl.readAll();
}

// Arguments that make "req" create a new P-256 key along with its certificate or request. -nodes
// leaves the key file unencrypted; otherwise openssl would ask for a passphrase.
QStringList NewKey(const QString& keyFile)
{
    return {QStringLiteral("-newkey"),
            QStringLiteral("ec"),
            QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"),
            QStringLiteral("-nodes"),
            QStringLiteral("-keyout"),
            keyFile};
}

// With -x509, "req" writes a self-signed certificate instead of a request. The results are
// <name>.crt and <name>.key in dir, where MakeServerCertificate looks for them; test.cnf must
// already be there.
void MakeCa(const QString& dir, const QString& name)
{
    RunOpenssl(dir,
               QStringList{QStringLiteral("req"), QStringLiteral("-config"), QStringLiteral("test.cnf"),
                           QStringLiteral("-x509"), QStringLiteral("-days"), QStringLiteral("2"),
                           QStringLiteral("-subj"), QStringLiteral("/CN=Tarvelo test CA ") + name,
                           QStringLiteral("-extensions"), QStringLiteral("ca_ext"), QStringLiteral("-out"),
                           name + QStringLiteral(".crt")}
                   + NewKey(name + QStringLiteral(".key")));
}

// Works in two steps: a request with a new key, then its signing by the CA. The extensions are
// given at signing, through -extfile, since the request itself carries none. The files of the CA
// must exist before this is called.
void MakeServerCertificate(const QString& dir, const QString& name, const QString& ca,
                           const QString& commonName, const QString& extensions)
{
    RunOpenssl(dir,
               QStringList{QStringLiteral("req"), QStringLiteral("-config"), QStringLiteral("test.cnf"),
                           QStringLiteral("-new"), QStringLiteral("-subj"),
                           QStringLiteral("/CN=") + commonName, QStringLiteral("-out"),
                           name + QStringLiteral(".csr")}
                   + NewKey(name + QStringLiteral(".key")));
    // -CAcreateserial makes the CA's serial number file if there is none yet, as on the first
    // certificate a new CA signs.
    RunOpenssl(dir,
               {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                name + QStringLiteral(".csr"), QStringLiteral("-CA"), ca + QStringLiteral(".crt"),
                QStringLiteral("-CAkey"), ca + QStringLiteral(".key"), QStringLiteral("-CAcreateserial"),
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                QStringLiteral("test.cnf"), QStringLiteral("-extensions"), extensions, QStringLiteral("-out"),
                name + QStringLiteral(".crt")});
}

} // namespace

TestCertificates::TestCertificates()
{
    const QString dir = dir_.path();
    dir_.write(QStringLiteral("test.cnf"), kConfig);
    dir_.mkdir(QStringLiteral("nocerts"));
    // The CAs come first, because each server certificate below is signed with the key of one of
    // them.
    MakeCa(dir, QStringLiteral("ca"));
    MakeCa(dir, QStringLiteral("otherca"));
    MakeServerCertificate(dir, QStringLiteral("localhost"), QStringLiteral("ca"), QStringLiteral("localhost"),
                          QStringLiteral("localhost_ext"));
    // Signed by the same CA as the one for localhost, so a client that trusts it and connects to
    // "localhost" can object only to the name.
    MakeServerCertificate(dir, QStringLiteral("other"), QStringLiteral("ca"), QStringLiteral("other.test"),
                          QStringLiteral("other_ext"));
    // Same name and extensions as the first certificate but signed by the other CA, so that only
    // the missing trust sets it apart.
    MakeServerCertificate(dir, QStringLiteral("untrusted"), QStringLiteral("otherca"),
                          QStringLiteral("localhost"), QStringLiteral("localhost_ext"));

    // A certificate folder as OpenSSL reads it: each CA under "<subject hash>.0".
    const QByteArray hash
        = RunOpenssl(dir,
                     {QStringLiteral("x509"), QStringLiteral("-hash"), QStringLiteral("-noout"),
                      QStringLiteral("-in"), QStringLiteral("ca.crt")})
              .trimmed();
    // Only the first CA goes into this folder. The hash was trimmed because openssl ends it with a
    // line break, which would otherwise become part of the file name.
    dir_.write(QStringLiteral("cadir/") + QString::fromLatin1(hash) + QStringLiteral(".0"),
               dir_.read(QStringLiteral("ca.crt")));
    dir_.write(QStringLiteral("empty.pem"), QByteArray());
}

OpensslTlsServer::OpensslTlsServer(const KeyPair& pair, const QStringList& extraArguments, Reply reply)
    : process_(std::make_unique<QProcess>())
{
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // Without -www, s_server prints what it receives and answers nothing.
    const QStringList replyArguments = reply == Reply::Www ? QStringList{QStringLiteral("-www")} : QStringList{};
    // Port 0 lets the system choose a free port, so several servers can run side by side; the real
    // number has to be read from the output.
    process_->start(QStringLiteral("openssl"),
                    QStringList{QStringLiteral("s_server"), QStringLiteral("-accept"),
                                QStringLiteral("127.0.0.1:0"), QStringLiteral("-cert"), pair.certificate,
                                QStringLiteral("-key"), pair.key}
                        + replyArguments + extraArguments);

    // s_server prints "ACCEPT 127.0.0.1:<port>" after listen(), so the port accepts from then on.
    static const QRegularExpression accepted(QStringLiteral("ACCEPT 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray output;
    // One limit of 20 seconds for the whole start: each wait gets only the time that remains.
    const QDeadlineTimer deadline(20000);
    while (port_ == 0 && !deadline.hasExpired()) {
        // False when the time is up or the process has ended, for instance because of an argument
        // it does not accept.
        if (!process_->waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        // Collected over all reads, since the line may come after other output or in pieces.
        output += process_->readAll();
        const QRegularExpressionMatch match = accepted.match(QString::fromLatin1(output));
        if (match.hasMatch())
            port_ = static_cast<quint16>(match.captured(1).toUInt());
    }
    // Kept because these reads have taken the bytes out of the process, and recordedRequest()
    // searches the output from its beginning.
    output_ = output;
    if (port_ == 0) {
        // The destructor does not run when the constructor throws, so the process is ended here.
        process_->kill();
        process_->waitForFinished();
        throw std::runtime_error("openssl s_server did not start: " + output.toStdString());
    }
}

QByteArray OpensslTlsServer::recordedRequest()
{
    // The received bytes follow the handshake's report (its last line tells of renegotiation)
    // and are followed by a line of s_server's own once the client has gone.
    const QDeadlineTimer deadline(5000);
    // Waits in short steps until s_server reports the end of the connection, or for five seconds
    // in all; whatever has arrived by then is used.
    while (!output_.contains("CONNECTION CLOSED") && !output_.contains("\nDONE") && !deadline.hasExpired()) {
        process_->waitForReadyRead(100);
        output_ += process_->readAll();
    }
    static constexpr QByteArrayView kBefore = "supported\n";
    const qsizetype start = output_.indexOf(kBefore);
    if (start < 0)
        return {};
    const qsizetype from = start + kBefore.size();
    const qsizetype end = output_.indexOf("\r\n\r\n", from);
    // The 4 keeps the empty line in the result: with from at 100 and the line break pair at 140,
    // 44 bytes are returned. Without an empty line, everything after the handshake report is.
    return end < 0 ? output_.mid(from) : output_.mid(from, end + 4 - from);
}

OpensslTlsServer::~OpensslTlsServer()
{
    // s_server goes on accepting until it is ended from outside, so it is killed and then waited
    // for, at most five seconds.
    process_->kill();
    process_->waitForFinished(5000);
}

QString OpensslTlsServer::url(const QString& host, const QString& path) const
{
    // The host is the caller's choice, as it is the name a client compares with the certificate,
    // while the server itself listens on 127.0.0.1. The path is filled in last, so percent signs
    // in it stay untouched.
    return QStringLiteral("https://%1:%2%3").arg(host).arg(port_).arg(path);
}

} // namespace tarvelo::test
