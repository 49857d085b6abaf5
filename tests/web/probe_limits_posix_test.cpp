// Linux only for now: the misbehaving peers are raw BSD-socket servers written for POSIX (the
// limits themselves are libcurl's and the probe's own, the same code on Windows).
// What bounds a probe whatever the peer does: the whole probe, the body of an accepted answer,
// and a host that did not answer in time, which is not asked again in the same drop. Peers are
// small raw servers on 127.0.0.1 that misbehave on purpose.

#include "web/CurlWebProbe.h"
#include "web/ProbeScheduler.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace tarvelo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A peer on 127.0.0.1 that runs `talk` on each accepted connection (after reading the request
// up to its empty line) until the peer is stopped.
class RawPeer {
public:
    explicit RawPeer(std::function<void(int socket, const std::atomic<bool>& stopping)> talk)
        : talk_(std::move(talk))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }
    ~RawPeer()
    {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        acceptor_.join();
        for (std::thread& t : connections_)
            t.join();
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }
    int accepted() const { return accepted_; }

private:
    void AcceptLoop()
    {
        for (;;) {
            const int s = ::accept(listener_, nullptr, nullptr);
            if (s < 0)
                return;
            ++accepted_;
            connections_.emplace_back([this, s] {
                QByteArray request;
                char c;
                while (!request.endsWith("\r\n\r\n") && ::recv(s, &c, 1, 0) == 1)
                    request += c;
                talk_(s, stopping_);
                ::close(s);
            });
        }
    }

    std::function<void(int, const std::atomic<bool>&)> talk_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> connections_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
};

// Sleeps in small steps so that a stopping peer ends soon.
bool Pause(std::chrono::milliseconds wait, const std::atomic<bool>& stopping)
{
    for (auto slept = 0ms; slept < wait && !stopping; slept += 10ms)
        std::this_thread::sleep_for(10ms);
    return !stopping;
}

bool Send(int s, QByteArrayView bytes)
{
    return ::send(s, bytes.data(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

CurlWebProbe::Limits ShortLimits()
{
    CurlWebProbe::Limits limits;
    limits.answerWait = 400ms;
    limits.wholeProbe = 1500ms;
    limits.bodyTime = 500ms;
    limits.bodyBytes = 64 * 1024;
    return limits;
}

TEST(ProbeLimits, AProbeEndsWithinItsLimitsWhateverThePeerDoes)
{
    struct Row {
        const char* name;
        std::function<void(int, const std::atomic<bool>&)> talk;
        ProbeFailure failure;
        std::chrono::milliseconds atMost;
    };
    const Row rows[] = {
        {"one byte of the status line now and then, never silent for long",
         [](int s, const std::atomic<bool>& stopping) {
             for (const char c : QByteArray("HTTP/1.1 200 OK\r\nX: ") + QByteArray(100000, 'x'))
                 if (!Pause(150ms, stopping) || !Send(s, QByteArrayView(&c, 1)))
                     return;
         },
         ProbeFailure::Timeout, 2500ms},
        {"an endless body after a 200: read for a while, the answer stands",
         [](int s, const std::atomic<bool>& stopping) {
             if (!Send(s, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n"))
                 return;
             const QByteArray piece(4096, 'b');
             while (!stopping && Send(s, piece))
                 Pause(1ms, stopping);
         },
         ProbeFailure::None, 1500ms},
        {"a body trickled after a 200: the body time ends it, the answer stands",
         [](int s, const std::atomic<bool>& stopping) {
             if (!Send(s, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n"))
                 return;
             while (Pause(100ms, stopping) && Send(s, "b")) {
             }
         },
         ProbeFailure::None, 1500ms},
        {"silent after the connection", [](int, const std::atomic<bool>& stopping) { Pause(10s, stopping); },
         ProbeFailure::Timeout, 1500ms},
        {"a refusal is a failure, not a timeout",
         [](int s, const std::atomic<bool>&) { Send(s, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"); },
         ProbeFailure::HttpStatus, 1000ms},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RawPeer peer(row.talk);
        CurlWebProbe probe(ShortLimits());
        const auto start = Clock::now();
        EXPECT_EQ(probe.Check(peer.url(QStringLiteral("/x"))).failure, row.failure);
        EXPECT_LT(Clock::now() - start, row.atMost);
    }
}

// A host that does not answer in time is asked once per drop: its other links fail at once.
TEST(ProbeLimits, AHostThatTimedOutIsNotAskedAgainInTheSameDrop)
{
    for (const bool oneAtATime : {false, true}) {
        SCOPED_TRACE(oneAtATime ? "one at a time" : "side by side");
        RawPeer silent([](int, const std::atomic<bool>& stopping) { Pause(10s, stopping); });
        test::LoopbackHttpServer alive;
        CurlWebProbe::Limits limits = ShortLimits();
        CurlWebProbe backend(limits);
        ProbeScheduler::Options options;
        options.oneAtATime = oneAtATime;
        options.maxPerHost = 1;
        ProbeScheduler scheduler(backend, options);

        scheduler.BeginDrop();
        const auto start = Clock::now();
        for (int i = 0; i < 10; ++i)
            EXPECT_FALSE(scheduler.Get(silent.url(QStringLiteral("/page%1.htm").arg(i))));
        EXPECT_TRUE(scheduler.Get(alive.url(QStringLiteral("/"))));
        EXPECT_LT(Clock::now() - start, 2 * limits.answerWait + 500ms);
        EXPECT_EQ(silent.accepted(), 1);
        scheduler.EndDrop();

        // The next drop asks again.
        scheduler.BeginDrop();
        EXPECT_FALSE(scheduler.Get(silent.url(QStringLiteral("/again.htm"))));
        scheduler.EndDrop();
        EXPECT_EQ(silent.accepted(), 2);
    }
}

} // namespace
} // namespace tarvelo
