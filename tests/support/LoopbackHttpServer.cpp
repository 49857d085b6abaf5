/*
 * Runs a small HTTP server on loopback sockets: one thread accepts, and each connection it takes
 * on gets a thread that reads a request, records it, looks up the answer, sends it and closes. The
 * answers, counters and lists these threads share with the caller are guarded by mutex_. stop()
 * sets stopping_, wakes waiting threads through stopped_ and blocked socket calls through
 * shutdown, then joins the threads.
 */
#include "support/LoopbackHttpServer.h"

#include <algorithm>
#include <stdexcept>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tarvelo::test {

namespace {

#ifdef _WIN32
using Socket = SOCKET;
constexpr int kSendFlags = 0;
constexpr int kShutBoth = SD_BOTH;
constexpr int kShutWrite = SD_SEND;
void CloseSocket(std::intptr_t s)
{
    closesocket(static_cast<Socket>(s));
}
int PollOne(WSAPOLLFD* fd, int timeoutMs)
{
    return WSAPoll(fd, 1, timeoutMs);
}
using PollFd = WSAPOLLFD;
struct WinsockStartup {
    WinsockStartup()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
};
#else
using Socket = int;
// Without this flag, sending to a client that has gone would raise SIGPIPE and end the whole test
// process.
constexpr int kSendFlags = MSG_NOSIGNAL;
constexpr int kShutBoth = SHUT_RDWR;
constexpr int kShutWrite = SHUT_WR;
void CloseSocket(std::intptr_t s)
{
    ::close(static_cast<Socket>(s));
}
using PollFd = pollfd;
int PollOne(PollFd* fd, int timeoutMs)
{
    return ::poll(fd, 1, timeoutMs);
}
#endif

Socket AsSocket(std::intptr_t s)
{
    return static_cast<Socket>(s);
}

// Binds a listening socket to the loopback address of the family on an ephemeral port.
std::intptr_t ListenOnLoopback(LoopbackHttpServer::Family family, quint16& port)
{
#ifdef _WIN32
    // A function-local static, so Winsock is started once, before the first socket is made.
    static WinsockStartup winsock;
#endif
    const bool v6 = family == LoopbackHttpServer::Family::IPv6;
    const Socket s = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (s == static_cast<Socket>(-1))
        return -1;
    // The port stays zero here, which makes bind() pick a free one; getsockname() then overwrites
    // the address with the port really chosen.
    sockaddr_storage address{};
    socklen_t length = 0;
    if (v6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&address);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        length = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&address);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof *a;
    }
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(s, 64) != 0
        || ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        CloseSocket(s);
        return -1;
    }
    port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                    : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    return static_cast<std::intptr_t>(s);
}

// Takes what lies between the first two spaces. For "GET /a?b HTTP/1.1" these are at 3 and 8, so
// mid(4, 4) gives "/a?b"; with fewer than two spaces the target is empty.
QByteArray RequestTarget(const QByteArray& request)
{
    const qsizetype first = request.indexOf(' ');
    const qsizetype second = first < 0 ? -1 : request.indexOf(' ', first + 1);
    return second < 0 ? QByteArray() : request.mid(first + 1, second - first - 1);
}

void SendAll(Socket s, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // send() may take only part of the bytes, so the loop goes on from where it stopped; on an
        // error the rest is dropped.
        const auto n = ::send(s, bytes.constData() + sent, static_cast<int>(bytes.size() - sent), kSendFlags);
        if (n <= 0)
            return;
        sent += n;
    }
}

// Waits (a bounded while) for the client to close, so that closing here never resets a
// connection whose answer the client is still reading.
void DrainUntilClosed(Socket s)
{
    char buffer[4096];
    for (;;) {
        PollFd fd{};
        fd.fd = s;
        fd.events = POLLIN;
        // The two seconds apply to each wait, so they start anew whenever the client sends more.
        if (PollOne(&fd, 2000) <= 0)
            return;
        if (::recv(s, buffer, sizeof buffer, 0) <= 0)
            return;
    }
}

} // namespace

CannedAnswer CannedAnswer::Status(int code, const QByteArray& reason, const QList<QByteArray>& headers,
                                  const QByteArray& body)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(code) + ' ' + reason + "\r\n";
    for (const QByteArray& header : headers)
        bytes += header + "\r\n";
    // The length is counted from the body: with "body" it is 4. The headers passed in come before
    // these two.
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return Raw(bytes);
}

LoopbackHttpServer::LoopbackHttpServer(Family family)
    : family_(family)
    , defaultAnswer_(CannedAnswer::Status(200, "OK"))
{
    listener_ = ListenOnLoopback(family, port_);
    if (listener_ == -1)
        throw std::runtime_error("cannot listen on the loopback address");
    // Started last, in the constructor's body, because the loop uses mutex_ and other members
    // declared after acceptThread_.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    stop();
}

bool LoopbackHttpServer::Ipv6Available()
{
    quint16 port = 0;
    const std::intptr_t s = ListenOnLoopback(Family::IPv6, port);
    if (s == -1)
        return false;
    CloseSocket(s);
    return true;
}

QString LoopbackHttpServer::url(const QString& pathAndQuery) const
{
    const QString host = family_ == Family::IPv6 ? QStringLiteral("[::1]") : QStringLiteral("127.0.0.1");
    // The path goes in last, so that a percent escape in it, such as "/%41", is not taken for a
    // placeholder by a later arg().
    return QStringLiteral("http://%1:%2%3").arg(host).arg(port_).arg(pathAndQuery);
}

void LoopbackHttpServer::setAnswer(const QByteArray& target, const CannedAnswer& answer)
{
    std::lock_guard lock(mutex_);
    answers_.insert(target, answer);
}

void LoopbackHttpServer::setDefaultAnswer(const CannedAnswer& answer)
{
    std::lock_guard lock(mutex_);
    defaultAnswer_ = answer;
}

QList<QByteArray> LoopbackHttpServer::requests() const
{
    std::lock_guard lock(mutex_);
    // A list of its own, not a shared one: the server's thread appends to requests_ in place
    // once the caller's copy is gone, and a shared array gives no order between the two.
    return QList<QByteArray>(requests_.cbegin(), requests_.cend());
}

int LoopbackHttpServer::connections() const
{
    std::lock_guard lock(mutex_);
    return connections_;
}

int LoopbackHttpServer::peakHeld() const
{
    std::lock_guard lock(mutex_);
    return peakHeld_;
}

// Set the counter before requests arrive: one already held is not added to it, yet Release() would
// still subtract it.
void LoopbackHttpServer::shareHeldCount(std::shared_ptr<HeldCounter> counter)
{
    std::lock_guard lock(mutex_);
    sharedHeld_ = std::move(counter);
}

void LoopbackHttpServer::Release()
{
    --held_;
    if (sharedHeld_)
        sharedHeld_->add(-1);
}

void LoopbackHttpServer::resetPeak()
{
    std::lock_guard lock(mutex_);
    // Starts from the requests held right now, not from zero, since they still count towards the
    // next peak.
    peakHeld_ = held_;
}

CannedAnswer LoopbackHttpServer::AnswerFor(const QByteArray& request) const
{
    // Takes mutex_ itself, so the caller must not hold it.
    std::lock_guard lock(mutex_);
    return answers_.value(RequestTarget(request), defaultAnswer_);
}

void LoopbackHttpServer::AcceptLoop()
{
    for (;;) {
        const Socket s = ::accept(AsSocket(listener_), nullptr, nullptr);
        // Locked only after accept() returns; held while waiting, it would block stop() and every
        // serving thread.
        std::lock_guard lock(mutex_);
        if (s == static_cast<Socket>(-1)) {
#ifndef _WIN32
            if (errno == EINTR && !stopping_)
                continue;
#endif
            return;
        }
        // stop() may already have gone through openSockets_, so a connection accepted after that
        // would never be shut down; it is closed here instead.
        if (stopping_) {
            CloseSocket(s);
            return;
        }
        ++connections_;
        openSockets_.push_back(static_cast<std::intptr_t>(s));
        connectionThreads_.emplace_back([this, s] { Serve(static_cast<std::intptr_t>(s)); });
    }
}

void LoopbackHttpServer::Serve(std::intptr_t socket)
{
    const Socket s = AsSocket(socket);
    QByteArray request;
    char buffer[4096];
    // Reads up to the empty line and does not wait for a body. The size is tested before each
    // read, so a request without an empty line ends at 1048576 bytes or less than one buffer above
    // that.
    while (!request.contains("\r\n\r\n") && request.size() < (1 << 20)) {
        const auto n = ::recv(s, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, n);
    }
    const bool complete = request.contains("\r\n\r\n");
    {
        std::lock_guard lock(mutex_);
        // Recorded even when the client left early, so an incomplete or empty request is listed
        // too, though it is neither answered nor counted as held.
        requests_.append(request);
        if (complete) {
            peakHeld_ = std::max(peakHeld_, ++held_);
            if (sharedHeld_)
                sharedHeld_->add(1);
        }
    }

    if (complete) {
        const CannedAnswer answer = AnswerFor(request);
        const auto stopRequested = [this] { return stopping_; };
        bool answered = false;
        {
            // A request counts as held until its answer starts to go out (released before the
            // bytes are sent, so the client cannot start its next request while this one still
            // counts); a silent one until the end.
            std::unique_lock lock(mutex_);
            // wait_for() returns the predicate's value: false once the delay has run out, true
            // when the server is stopping, in which case nothing is sent.
            const bool send = !stopped_.wait_for(lock, answer.delay, stopRequested);
            answered = send && !answer.bytes.isEmpty();
            if (answered)
                Release();
        }
        if (answered)
            SendAll(s, answer.bytes);
        {
            std::unique_lock lock(mutex_);
            if (answer.holdOpen)
                stopped_.wait(lock, stopRequested);
            // Each held request is released exactly once: above when bytes go out, otherwise here,
            // which for a silent answer is after stop().
            if (!answered)
                Release();
        }
        ::shutdown(s, kShutWrite);
        // The write side is already shut, so the client sees the end of the answer and can close
        // first.
        DrainUntilClosed(s);
    }

    {
        // Taken off the list before it is closed: the system may reuse the number at once, and
        // stop() would then shut down a socket that is not this one.
        std::lock_guard lock(mutex_);
        openSockets_.erase(std::find(openSockets_.begin(), openSockets_.end(), socket));
    }
    CloseSocket(socket);
}

void LoopbackHttpServer::stop()
{
    {
        std::lock_guard lock(mutex_);
        // Makes a second call do nothing, as when the destructor runs after an explicit stop().
        if (stopping_)
            return;
        stopping_ = true;
        // Shutting down ends a recv() that is still blocked; closing is left to the thread that
        // serves the socket.
        for (std::intptr_t s : openSockets_)
            ::shutdown(AsSocket(s), kShutBoth);
    }
    stopped_.notify_all();
    ::shutdown(AsSocket(listener_), kShutBoth);
#ifdef _WIN32
    CloseSocket(listener_); // wakes accept() there
#endif
    // Joined without holding mutex_, which the accept loop and the serving threads need in order
    // to finish.
    acceptThread_.join();
#ifndef _WIN32
    // Closed only after the join, so the number cannot be reused while accept() may still be
    // called on it.
    CloseSocket(listener_);
#endif
    // The accept loop has ended, so no thread is added any more.
    for (std::thread& t : connectionThreads_)
        t.join();
}

} // namespace tarvelo::test
