#include "web/CurlWebProbe.h"

#include "web/CurlTrust.h"
#include "web/ProbeAnswer.h"
#include "web/ProxyRoutes.h"
#include "web/WebLink.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <cerrno>
#include <sys/socket.h>
#endif

namespace tarvelo {

namespace {

constexpr char kAccept[] = "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
constexpr char kAcceptEncoding[] = "Accept-Encoding: identity";
constexpr char kUserAgent[] = "User-Agent: Mozilla/3.0 (compatible; Indy Library)";

// curl_global_init is not safe to race with itself; probes may start on several threads.
bool CurlReady()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// What the callbacks of one transfer share with the loop that drives it.
struct Transfer {
    Transfer(bool linkHasCredentials, long long bodyCap) : answer(linkHasCredentials), bodyBytesLeft(bodyCap) {}
    ProbeAnswer answer;
    curl_socket_t socket = CURL_SOCKET_BAD;
    std::chrono::steady_clock::time_point acceptedAt{}; // when the headers accepted the answer
    long long bodyBytesLeft;
    bool bodyEnough = false; // enough of an accepted body was read: the transfer was stopped
};

constexpr char kNoProxyConnection[] = "Proxy-Connection:"; // keeps curl from adding its own

size_t OnHeaderLine(char* data, size_t size, size_t count, void* userData)
{
    auto* transfer = static_cast<Transfer*>(userData);
    const size_t bytes = size * count;
    // Returning less than was given makes curl abort the transfer.
    const bool goOn = transfer->answer.AddHeaderLine(QByteArrayView(data, static_cast<qsizetype>(bytes)));
    if (transfer->answer.accepted() && transfer->acceptedAt == std::chrono::steady_clock::time_point{})
        transfer->acceptedAt = std::chrono::steady_clock::now();
    return goOn ? bytes : 0;
}

// The body is read and thrown away, up to the cap: an endless body ends the probe there.
size_t DiscardBody(char*, size_t size, size_t count, void* userData)
{
    auto* transfer = static_cast<Transfer*>(userData);
    const size_t bytes = size * count;
    transfer->bodyBytesLeft -= static_cast<long long>(bytes);
    if (transfer->bodyBytesLeft < 0) {
        transfer->bodyEnough = true;
        return 0;
    }
    return bytes;
}

int RememberSocket(void* userData, curl_socket_t socket, curlsocktype)
{
    static_cast<Transfer*>(userData)->socket = socket;
    return CURL_SOCKOPT_OK;
}

bool SocketConnected(curl_socket_t socket)
{
    if (socket == CURL_SOCKET_BAD)
        return false;
    sockaddr_storage peer{};
#ifdef _WIN32
    int length = sizeof peer;
#else
    socklen_t length = sizeof peer;
#endif
    return getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

bool Configure(CURL* easy, const WebRequest& request, const ProxyRoute& route, curl_slist* headers,
               Transfer& transfer, std::chrono::milliseconds connectWait, const QByteArray& extraCaFile)
{
    const QByteArray url = (request.tls ? QByteArray("https://") : QByteArray("http://"))
        + request.connectHost + ':' + QByteArray::number(request.port) + '/';

    bool ok = true;
    auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
    };
    // A proxy that forwards a plain http request is given the whole address, as proxies expect;
    // https goes through a tunnel, inside which the request is the same as without a proxy.
    const QByteArray target = route.direct() || request.tls
        ? request.target
        : QByteArray("http://") + request.hostHeader + request.target;
    set(CURLOPT_URL, url.constData());
    set(CURLOPT_REQUEST_TARGET, target.constData());
    set(CURLOPT_HTTPHEADER, headers);
    set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    // Both always given: curl reads the proxy variables of the environment only when they are not.
    if (route.direct()) {
        set(CURLOPT_PROXY, "");
        set(CURLOPT_NOPROXY, "*");
    } else {
        set(CURLOPT_PROXY, route.proxy.constData());
        set(CURLOPT_NOPROXY, "");
        set(CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        set(CURLOPT_HTTPPROXYTUNNEL, request.tls ? 1L : 0L);
        // The tunnel's own answer is no answer of the server.
        set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
#ifdef _WIN32
        // A proxy that asks for a sign-in gets the logged-on user's, through the system's
        // security package; no password is ever stored or sent from here.
        set(CURLOPT_PROXYAUTH, long(CURLAUTH_NEGOTIATE | CURLAUTH_NTLM));
        set(CURLOPT_PROXYUSERPWD, ":");
#endif
    }
    set(CURLOPT_IPRESOLVE, request.ipv6 ? long(CURL_IPRESOLVE_V6) : long(CURL_IPRESOLVE_V4));
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_FRESH_CONNECT, 1L);
    set(CURLOPT_FORBID_REUSE, 1L);
    set(CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    set(CURLOPT_NETRC, long(CURL_NETRC_IGNORED));

    set(CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_SSL_SESSIONID_CACHE, 0L);
    ok = ok && curl_trust::Configure(easy, extraCaFile);

    set(CURLOPT_HEADERFUNCTION, OnHeaderLine);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
    set(CURLOPT_WRITEFUNCTION, DiscardBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    set(CURLOPT_CONNECTTIMEOUT_MS, long(connectWait.count()));
    set(CURLOPT_SOCKOPTFUNCTION, RememberSocket);
    set(CURLOPT_SOCKOPTDATA, static_cast<void*>(&transfer));
    return ok;
}

// The header lines after the request line, in this order and no others: each one given here
// also stops curl from adding its own default of that name.
std::unique_ptr<curl_slist, SlistDeleter> RequestHeaders(const WebRequest& request, bool forwarded)
{
    const QByteArray host = "Host: " + request.hostHeader;
    curl_slist* list = nullptr;
    std::vector<const char*> lines{host.constData(), kAccept, kAcceptEncoding, kUserAgent};
    // A header given without a value is not sent at all: it only keeps curl from adding one.
    if (forwarded)
        lines.push_back(kNoProxyConnection);
    for (const char* line : lines) {
        curl_slist* longer = curl_slist_append(list, line);
        if (!longer) {
            curl_slist_free_all(list);
            return nullptr;
        }
        list = longer;
    }
    return std::unique_ptr<curl_slist, SlistDeleter>(list);
}

// Why a transfer through a proxy failed at the proxy, if it did: it could not be reached, it
// asked for a sign-in, or it refused the tunnel (it could not reach the host itself).
std::optional<ProbeFailure> ProxyFailureOf(CURLcode result, CURL* easy, const ProbeAnswer& answer)
{
    long tunnelStatus = 0;
    curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &tunnelStatus);
    if (tunnelStatus == 407 || answer.status() == 407)
        return ProbeFailure::ProxyAuth;
    if (tunnelStatus != 0 && (tunnelStatus < 200 || tunnelStatus > 299))
        return ProbeFailure::Proxy;
    const bool tunnelUp = tunnelStatus != 0;
    if (result == CURLE_COULDNT_RESOLVE_PROXY)
        return ProbeFailure::Proxy;
    // Before a tunnel or an answer, a failed connection is the proxy's.
    if (!tunnelUp && answer.status() < 0
        && (result == CURLE_COULDNT_CONNECT || result == CURLE_OPERATION_TIMEDOUT || result == CURLE_GOT_NOTHING
            || result == CURLE_SEND_ERROR || result == CURLE_RECV_ERROR))
        return ProbeFailure::Proxy;
    return std::nullopt;
}

// Why a transfer that ended without an accepted answer failed, as far as curl tells.
ProbeFailure FailureOf(CURLcode result, CURL* easy)
{
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return ProbeFailure::NameNotFound;
    case CURLE_COULDNT_CONNECT: {
        long osError = 0;
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osError);
#ifdef _WIN32
        if (osError == WSAECONNREFUSED)
            return ProbeFailure::Refused;
        if (osError == WSAETIMEDOUT)
            return ProbeFailure::Timeout;
#else
        if (osError == ECONNREFUSED)
            return ProbeFailure::Refused;
        if (osError == ETIMEDOUT)
            return ProbeFailure::Timeout;
#endif
        return ProbeFailure::Connection;
    }
    case CURLE_OPERATION_TIMEDOUT:
        return ProbeFailure::Timeout;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return ProbeFailure::Certificate;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_USE_SSL_FAILED:
        return ProbeFailure::Tls;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL: // the scheme was checked before: an HTTP/0.9 answer
    case CURLE_OK:
        return ProbeFailure::BadAnswer;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return ProbeFailure::Connection;
    case CURLE_URL_MALFORMAT:
        return ProbeFailure::BadAddress;
    default:
        return ProbeFailure::Unknown;
    }
}

} // namespace

CurlWebProbe::CurlWebProbe(std::chrono::milliseconds answerWait) : CurlWebProbe(Limits{answerWait})
{
}

CurlWebProbe::CurlWebProbe(Limits limits, const QString& extraCaFile, ProxyChoice proxy)
    : limits_(limits)
    , extraCaFile_(extraCaFile.toLocal8Bit())
    , proxy_(std::move(proxy))
{
}

CurlWebProbe::CurlWebProbe(ProxyChoice proxy) : CurlWebProbe(Limits{}, QString(), std::move(proxy))
{
}

ProbeVerdict CurlWebProbe::Check(const QString& link)
{
    if (!CurlReady())
        return ProbeVerdict::Failed(ProbeFailure::Unknown);
    const std::optional<WebRequest> request = BuildWebRequest(link);
    if (!request)
        return ProbeVerdict::Failed(ProbeFailure::BadAddress);
    // The next way is taken only when the proxy of one could not be reached.
    const std::vector<ProxyRoute> routes = ProxyRoutesFor(proxy_, *request, environment_);
    ProbeVerdict verdict = ProbeVerdict::Failed(ProbeFailure::Unknown);
    for (const ProxyRoute& route : routes) {
        verdict = Attempt(*request, route);
        if (verdict.failure != ProbeFailure::Proxy)
            break;
    }
    return verdict;
}

ProbeVerdict CurlWebProbe::Attempt(const WebRequest& requestIn, const ProxyRoute& route)
{
    const WebRequest* request = &requestIn;
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    const ProbeVerdict kFailed = ProbeVerdict::Failed(ProbeFailure::Unknown);
    // Out of time before anything answered: through a proxy, the proxy is what did not answer.
    const ProbeVerdict kTimedOut = ProbeVerdict::Failed(ProbeFailure::Timeout);
    const ProbeVerdict kProxyTimedOut = ProbeVerdict::Failed(ProbeFailure::Proxy);

    const unsigned epoch = cancelEpoch_.load();
    Transfer transfer(request->hasCredentials, limits_.bodyBytes);
#ifdef _WIN32
    if (!route.direct() && !request->tls)
        transfer.answer.PassOverProxyChallenges();
#endif
    const auto headers = RequestHeaders(*request, !route.direct() && !request->tls);
    const std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    const std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    const milliseconds connectWait = std::min(limits_.answerWait, limits_.wholeProbe);
    if (!headers || !easy || !multi
        || !Configure(easy.get(), *request, route, headers.get(), transfer, connectWait, extraCaFile_))
        return kFailed;
    if (curl_multi_add_handle(multi.get(), easy.get()) != CURLM_OK)
        return kFailed;
    // Removed before the handles are cleaned up, on every path out.
    const auto detach = [&] { curl_multi_remove_handle(multi.get(), easy.get()); };

    // Driven here rather than by curl_easy_perform so that each silence can be timed: curl's own
    // limits are either whole-transfer or in whole seconds. Any event on the connection's
    // socket counts as the server being heard from. Three clocks run: the silence, the whole
    // probe, and the body of an accepted answer.
    const Clock::time_point started = Clock::now();
    bool connected = false;
    Clock::time_point lastHeard = started;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            detach();
            return kFailed;
        }
        if (running == 0)
            break;
        if (!connected && SocketConnected(transfer.socket)) {
            connected = true;
            lastHeard = Clock::now();
        }

        const Clock::time_point now = Clock::now();
        if (transfer.acceptedAt != Clock::time_point{} && now - transfer.acceptedAt >= limits_.bodyTime) {
            detach(); // enough of the body: the answer stands
            return ProbeVerdict::Success(transfer.answer.status());
        }
        if (now - started >= limits_.wholeProbe) {
            detach();
            return !route.direct() && !connected ? kProxyTimedOut : kTimedOut;
        }
        milliseconds waitMs = std::chrono::duration_cast<milliseconds>(limits_.wholeProbe - (now - started));
        if (connected) {
            const auto silent = std::chrono::duration_cast<milliseconds>(now - lastHeard);
            waitMs = std::min(waitMs, limits_.answerWait - silent);
        } else {
            waitMs = std::min(waitMs, milliseconds(1000));
        }
        if (transfer.acceptedAt != Clock::time_point{})
            waitMs = std::min(waitMs, std::chrono::duration_cast<milliseconds>(limits_.bodyTime - (now - transfer.acceptedAt)));
        waitMs = std::max(milliseconds(0), waitMs);
        // Woken at least this often to see whether the probe was given up.
        waitMs = std::min(waitMs, kCancelCheckInterval);
        int events = 0;
        if (curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(waitMs.count()), &events) != CURLM_OK) {
            detach();
            return kFailed;
        }
        if (cancelEpoch_.load() != epoch) {
            detach();
            return kFailed;
        }
        if (events > 0)
            lastHeard = Clock::now();
        else if (connected && Clock::now() - lastHeard >= limits_.answerWait) {
            detach();
            return kTimedOut;
        }
    }

    CURLcode result = CURLE_RECV_ERROR;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy.get())
            result = message->data.result;
    detach();

    const ProbeAnswer& answer = transfer.answer;
    if (!route.direct() && !answer.accepted())
        if (const std::optional<ProbeFailure> atProxy = ProxyFailureOf(result, easy.get(), answer))
            return ProbeVerdict::Failed(*atProxy, answer.status() > 0 ? answer.status() : 0);
    if (answer.failed()) {
        // Headers read to their end with a status that is no success; anything else is no answer.
        if (answer.headersDone())
            return ProbeVerdict::Failed(ProbeFailure::HttpStatus, answer.status(), answer.location());
        return ProbeVerdict::Failed(ProbeFailure::BadAnswer);
    }
    if (answer.accepted()
        && (result == CURLE_OK || transfer.bodyEnough
            || (result == CURLE_PARTIAL_FILE && answer.bodyFramedByLength())))
        return ProbeVerdict::Success(answer.status());
    // CURLE_OPERATION_TIMEDOUT: the connection attempt ran out of time.
    return ProbeVerdict::Failed(FailureOf(result, easy.get()));
}

} // namespace tarvelo
