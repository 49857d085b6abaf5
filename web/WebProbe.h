#pragma once
// Asks whether a web address answers: one HTTP/1.1 GET on a new connection, no redirects, only a
// 2xx answer is success (directly, unless a proxy was chosen: see ProxyChoice). The verdict is all that callers see.

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>

namespace tarvelo {

// Why a probe failed.
enum class ProbeFailure {
    None,         // success
    HttpStatus,   // an answer with a status other than success (see ProbeVerdict::httpStatus)
    Timeout,      // connecting, a silence or the whole probe ran out of time: the host is not
                  // worth asking again soon
    Refused,      // the connection was refused
    NameNotFound, // the host name does not resolve
    Certificate,  // the certificate is not trusted or does not name the host
    Tls,          // the TLS handshake failed for another reason
    Connection,   // connecting failed otherwise, or the connection broke
    BadAnswer,    // what came back is not a readable HTTP answer
    BadAddress,   // the link cannot be asked (no host, a bad port, another scheme, ...)
    Proxy,        // the proxy could not be reached, or it could not reach the host
    ProxyAuth,    // the proxy asked for a sign-in (407) that was not given
    Unknown,      // a probe that tells no reason
};

struct ProbeVerdict {
    ProbeFailure failure = ProbeFailure::Unknown;
    int httpStatus = 0; // the status of the answer, when one came
    QByteArray location; // the Location header of a failed answer, as the server sent it

    bool answered() const { return failure == ProbeFailure::None; }
    static ProbeVerdict Success(int status = 200) { return {ProbeFailure::None, status, {}}; }
    static ProbeVerdict Failed(ProbeFailure failure, int status = 0, QByteArray location = {})
    {
        return {failure, status, std::move(location)};
    }
};

// How far the probes have come since the probe was made: addresses asked for (ahead or by Get,
// each once per drop) and of those, the ones answered.
struct ProbeCounts {
    int asked = 0;
    int answered = 0;
};

class WebProbe {
public:
    virtual ~WebProbe() = default;
    // True when the address answered with success; false for every failure.
    virtual bool Get(const QString& link) = 0;
    // The same verdict with the reason of a failure. A probe that knows no reasons answers
    // through Get.
    virtual ProbeVerdict Check(const QString& link)
    {
        return Get(link) ? ProbeVerdict::Success() : ProbeVerdict::Failed(ProbeFailure::Unknown);
    }

    // A hint that Get(link) will be asked soon: a probe that can work ahead starts it now.
    virtual void Prefetch(const QString& link) { (void)link; }
    // Whether Prefetch does anything, so that callers can spare the work of finding links ahead.
    virtual bool WantsPrefetch() const { return false; }
    // Verdicts may be reused between the two calls (one drop, a folder walk included).
    // Scopes nest: a drop handled inside another one shares its verdicts.
    virtual void BeginDrop() {}
    virtual void EndDrop() {}

    // Drops every probe not yet answered: those not started are never started, those running are
    // given up within a tenth of a second, and a Get waiting on one returns false at once. Probes
    // asked for afterwards run as usual. Safe from any thread.
    virtual void CancelPending() {}
    virtual ProbeCounts Counts() const { return {}; }
};

// Keeps a drop scope open for the life of the object.
class DropScope {
public:
    explicit DropScope(WebProbe& probe) : probe_(probe) { probe_.BeginDrop(); }
    ~DropScope() { probe_.EndDrop(); }
    DropScope(const DropScope&) = delete;
    DropScope& operator=(const DropScope&) = delete;

private:
    WebProbe& probe_;
};

} // namespace tarvelo
