#pragma once
// The web probe on libcurl, with OpenSSL for https (Schannel on Windows).
//
// One Get is one HTTP/1.1 GET on a connection of its own, with exactly these header lines after
// the request line: Host, Accept, Accept-Encoding ("identity") and User-Agent. No proxy whatever
// the environment says, unless one is chosen (ProxyChoice: http then goes to the proxy with the
// whole address, https through a tunnel with the same request inside); no redirects, no cookies,
// no credentials; IPv4, or IPv6 for a bracketed literal. Success is a 2xx answer whose body arrives (a Content-Length body cut short by the
// server's close still counts), or a 401 offering Basic to a link that carries a user name and
// a password. https needs TLS 1.2 or later, a chain that OpenSSL's default verify locations trust
// (so SSL_CERT_FILE and SSL_CERT_DIR apply; on Windows the system's certificate store) and a
// certificate naming the host.
//
// Get keeps no state between calls: one object may serve several threads at once.

#include "web/ProxyRoutes.h"
#include "web/WebProbe.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>

namespace tarvelo {

class CurlWebProbe : public WebProbe {
public:
    static constexpr std::chrono::milliseconds kDefaultAnswerWait{30000};

    // What bounds one probe, whatever the peer does. Only tests shorten them.
    struct Limits {
        // Each silence: the connection attempt, the TLS handshake, before the status line,
        // between header lines and between parts of the body.
        std::chrono::milliseconds answerWait = kDefaultAnswerWait;
        // The whole probe, from the first connection attempt to the last byte read.
        std::chrono::milliseconds wholeProbe{60000};
        // Once the headers have accepted the answer, the body is read for at most this long and
        // this many bytes; then the connection is closed and the answer stays accepted.
        std::chrono::milliseconds bodyTime{5000};
        long long bodyBytes = 1024 * 1024;
    };

    explicit CurlWebProbe(std::chrono::milliseconds answerWait = kDefaultAnswerWait);
    // extraCaFile: a PEM file of certificates trusted as well (on Windows: instead of the system
    // store, which Schannel does not let a program extend). Only tests give one.
    explicit CurlWebProbe(Limits limits, const QString& extraCaFile = {}, ProxyChoice proxy = {});
    // The default limits, through the chosen proxy.
    explicit CurlWebProbe(ProxyChoice proxy);

    bool Get(const QString& link) override { return Check(link).answered(); }
    // A Timeout when the connection attempt, a silence or the whole probe ran out of time.
    ProbeVerdict Check(const QString& link) override;

    // Where the system's proxy choice reads the environment (ProxyRoutes.h); null: the process's
    // own. Set before the first probe: probes read it without a lock.
    void SetEnvironment(EnvironmentLookup environment)
    {
        environment_ = environment ? std::move(environment) : SystemEnvironmentVariable;
    }

    // Every probe running at this moment gives up within kCancelCheckInterval and fails.
    void CancelPending() override { cancelEpoch_.fetch_add(1); }

    static constexpr std::chrono::milliseconds kCancelCheckInterval{100};

private:
    // One try of the request along one way.
    ProbeVerdict Attempt(const WebRequest& request, const ProxyRoute& route);

    Limits limits_;
    std::atomic<unsigned> cancelEpoch_{0};
    QByteArray extraCaFile_;
    ProxyChoice proxy_;
    EnvironmentLookup environment_ = SystemEnvironmentVariable;
};

} // namespace tarvelo
