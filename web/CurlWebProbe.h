#pragma once
// The web probe on libcurl, with OpenSSL for https.
//
// One Get is one HTTP/1.1 GET on a connection of its own, with exactly these header lines after
// the request line: Host, Accept, Accept-Encoding ("identity") and User-Agent. No proxy whatever
// the environment says, no redirects, no cookies, no credentials; IPv4, or IPv6 for a bracketed
// literal. Success is a 2xx answer whose body arrives (a Content-Length body cut short by the
// server's close still counts), or a 401 offering Basic to a link that carries a user name and
// a password. https needs TLS 1.2 or later, a chain that OpenSSL's default verify locations trust
// (so SSL_CERT_FILE and SSL_CERT_DIR apply) and a certificate naming the host.
//
// Get keeps no state between calls: one object may serve several threads at once.

#include "web/WebProbe.h"

#include <chrono>

namespace tarvelo {

class CurlWebProbe : public WebProbe {
public:
    static constexpr std::chrono::milliseconds kDefaultAnswerWait{30000};

    // answerWait bounds each silence once the connection stands: during the TLS handshake,
    // before the status line, between header lines and between parts of the body. Connecting
    // itself is left to the system. Only tests shorten it.
    explicit CurlWebProbe(std::chrono::milliseconds answerWait = kDefaultAnswerWait);

    bool Get(const QString& link) override;

private:
    std::chrono::milliseconds answerWait_;
};

} // namespace tarvelo
