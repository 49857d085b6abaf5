#pragma once
// A small HTTP peer for tests, on a loopback address and an ephemeral port. Each connection is
// served on a thread of its own: the request is read up to its empty line and recorded byte for
// byte, then the canned answer for its request target is sent as given and the connection is
// closed. Answers can be delayed, stopped halfway or withheld, and the server tracks how many requests it holds
// at once (read but not yet answered), so tests can see how many probes run side by side.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvelo::test {

struct CannedAnswer {
    QByteArray bytes;                   // sent exactly as they are
    std::chrono::milliseconds delay{0}; // wait this long before sending
    bool holdOpen = false;              // after sending, keep the connection until the server stops

    // "HTTP/1.1 <code> <reason>", the given header lines, Content-Length and Connection: close.
    static CannedAnswer Status(int code, const QByteArray& reason = "Whatever",
                               const QList<QByteArray>& headers = {}, const QByteArray& body = "body");
    static CannedAnswer Raw(const QByteArray& bytes) { return CannedAnswer{bytes}; }
    // Sends the bytes, then neither sends nor closes any more.
    static CannedAnswer Stall(const QByteArray& bytes) { return CannedAnswer{bytes, {}, true}; }
    static CannedAnswer Silent() { return Stall({}); }
    CannedAnswer after(std::chrono::milliseconds wait) const
    {
        CannedAnswer delayed = *this;
        delayed.delay = wait;
        return delayed;
    }
};

// Counts requests held at once across several servers (standing for several hosts).
class HeldCounter {
public:
    void add(int delta)
    {
        std::lock_guard lock(mutex_);
        held_ += delta;
        peak_ = std::max(peak_, held_);
    }
    int peak() const
    {
        std::lock_guard lock(mutex_);
        return peak_;
    }

private:
    mutable std::mutex mutex_;
    int held_ = 0;
    int peak_ = 0;
};

class LoopbackHttpServer {
public:
    enum class Family { IPv4, IPv6 };

    // Listens on 127.0.0.1 (or ::1); throws std::runtime_error when it cannot.
    explicit LoopbackHttpServer(Family family = Family::IPv4);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // True when the machine has the IPv6 loopback address.
    static bool Ipv6Available();

    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>" (or "http://[::1]:<port>") followed by pathAndQuery.
    QString url(const QString& pathAndQuery = QStringLiteral("/")) const;

    // The answer to a request whose target is exactly `target`; others get the default answer,
    // which is a 200 with a short body until set otherwise.
    void setAnswer(const QByteArray& target, const CannedAnswer& answer);
    void setDefaultAnswer(const CannedAnswer& answer);

    // Raw bytes of each request read so far, in the order they were read.
    QList<QByteArray> requests() const;
    // Connections accepted so far.
    int connections() const;
    // The most requests held at once since the start or the last resetPeak().
    int peakHeld() const;
    void resetPeak();
    // Also counts this server's held requests in a counter shared with other servers.
    void shareHeldCount(std::shared_ptr<HeldCounter> counter);

    // Stops listening, ends every connection (silent ones included) and joins the threads.
    void stop();

private:
    void AcceptLoop();
    void Serve(std::intptr_t socket);
    CannedAnswer AnswerFor(const QByteArray& request) const;
    void Release(); // one held request answered or given up; called with mutex_ held

    Family family_;
    std::intptr_t listener_ = -1;
    quint16 port_ = 0;
    std::thread acceptThread_;

    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    QMap<QByteArray, CannedAnswer> answers_;
    CannedAnswer defaultAnswer_;
    QList<QByteArray> requests_;
    std::vector<std::intptr_t> openSockets_;
    std::vector<std::thread> connectionThreads_;
    int connections_ = 0;
    int held_ = 0;
    int peakHeld_ = 0;
    std::shared_ptr<HeldCounter> sharedHeld_;
};

} // namespace tarvelo::test
