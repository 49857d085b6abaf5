#include "web/ProbeScheduler.h"

#include <QHash>
#include <QStringList>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace tarvelo;

namespace {

// A thread-safe backend that takes a set time per address and counts what runs at once.
class SlowProbe : public WebProbe {
public:
    QHash<QString, int> delayMs;
    int defaultDelayMs = 20;
    QHash<QString, bool> alive; // default dead
    // When set, a probe waits (at most five seconds) until this many run at once before it takes
    // its time: a slow machine then sees the same peak as a fast one.
    int holdUntilRunning = 0;

    bool Get(const QString& link) override
    {
        const QString host = ProbeHostKey(link);
        int delay;
        bool verdict;
        {
            std::lock_guard lock(mutex);
            asked.append(link);
            peakTotal = std::max(peakTotal, ++runningTotal);
            peakPerHost[host] = std::max(peakPerHost.value(host), ++runningPerHost[host]);
            delay = delayMs.value(link, defaultDelayMs);
            verdict = alive.value(link, false);
        }
        if (holdUntilRunning > 0) {
            std::unique_lock lock(mutex);
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(5), [&] {
                held = held && runningTotal < holdUntilRunning; // once reached, the gate stays open
                return !held;
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        std::lock_guard lock(mutex);
        --runningTotal;
        --runningPerHost[host];
        return verdict;
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool held = true;
    QStringList asked;
    int runningTotal = 0;
    int peakTotal = 0;
    QHash<QString, int> runningPerHost;
    QHash<QString, int> peakPerHost;
};

// A backend that tells why each address failed.
class ReasonProbe : public WebProbe {
public:
    bool Get(const QString& link) override { return Check(link).answered(); }
    ProbeVerdict Check(const QString& link) override
    {
        ++asked;
        return link.contains(u"404") ? ProbeVerdict::Failed(ProbeFailure::HttpStatus, 404)
                                     : ProbeVerdict::Failed(ProbeFailure::Refused);
    }
    std::atomic<int> asked = 0;
};

TEST(ProbeSchedulerTest, ReasonsOfFailuresReachTheCallerAndAreReusedWithTheVerdict)
{
    for (const bool oneAtATime : {false, true}) {
        SCOPED_TRACE(oneAtATime);
        ReasonProbe backend;
        ProbeScheduler scheduler(backend, {8, 2, oneAtATime});
        DropScope drop(scheduler);
        scheduler.Prefetch("http://a.test/404");
        for (int i = 0; i < 2; ++i) {
            const ProbeVerdict missing = scheduler.Check("http://a.test/404");
            EXPECT_EQ(missing.failure, ProbeFailure::HttpStatus);
            EXPECT_EQ(missing.httpStatus, 404);
            EXPECT_EQ(scheduler.Check("http://b.test/").failure, ProbeFailure::Refused);
        }
        EXPECT_EQ(backend.asked, oneAtATime ? 4 : 2);
    }
}

TEST(ProbeSchedulerTest, VerdictsComeInTheCallersOrderWhateverFinishesFirst)
{
    SlowProbe backend;
    backend.delayMs["http://slow.test/"] = 200;
    backend.delayMs["http://fast.test/"] = 1;
    backend.alive["http://slow.test/"] = true;
    ProbeScheduler scheduler(backend);
    DropScope drop(scheduler);
    scheduler.Prefetch("http://slow.test/");
    scheduler.Prefetch("http://fast.test/");
    EXPECT_TRUE(scheduler.Get("http://slow.test/"));
    EXPECT_FALSE(scheduler.Get("http://fast.test/"));
}

TEST(ProbeSchedulerTest, EachAddressIsProbedOncePerDrop)
{
    SlowProbe backend;
    ProbeScheduler scheduler(backend);
    {
        DropScope drop(scheduler);
        scheduler.Prefetch("http://a.test/x");
        scheduler.Prefetch("http://a.test/x");
        EXPECT_FALSE(scheduler.Get("http://a.test/x"));
        {
            DropScope nested(scheduler); // a drop handled inside the running one shares its verdicts
            EXPECT_FALSE(scheduler.Get("http://a.test/x"));
        }
        EXPECT_FALSE(scheduler.Get("http://a.test/x")); // asked without a look-ahead: reused too
    }
    EXPECT_EQ(backend.asked, QStringList{"http://a.test/x"});
    DropScope next(scheduler);
    scheduler.Get("http://a.test/x");
    EXPECT_EQ(backend.asked.size(), 2);
}

TEST(ProbeSchedulerTest, KeepsToTheLimitsInAllAndPerHost)
{
    SlowProbe backend;
    backend.defaultDelayMs = 20;
    backend.holdUntilRunning = 32; // every worker busy at once, however slow the machine
    ProbeScheduler scheduler(backend);
    DropScope drop(scheduler);
    QStringList links;
    for (int host = 0; host < 6; ++host)
        for (int page = 0; page < 8; ++page)
            links.append(QStringLiteral("http://h%1.test:8080/p%2").arg(host).arg(page));
    for (const QString& link : links)
        scheduler.Prefetch(link);
    for (const QString& link : links)
        scheduler.Get(link);
    EXPECT_EQ(backend.asked.size(), links.size());
    EXPECT_EQ(backend.peakTotal, 32);
    for (int peak : backend.peakPerHost)
        EXPECT_LE(peak, 6);
    EXPECT_EQ(backend.peakPerHost.value("h0.test:8080"), 6);
}

TEST(ProbeSchedulerTest, OneAtATimeProbesEveryAskOnTheCallersThread)
{
    SlowProbe backend;
    ProbeScheduler scheduler(backend, {.oneAtATime = true});
    DropScope drop(scheduler);
    scheduler.Prefetch("http://a.test/");
    EXPECT_TRUE(backend.asked.isEmpty());
    scheduler.Get("http://a.test/");
    scheduler.Get("http://a.test/");
    EXPECT_EQ(backend.asked.size(), 2);
}

TEST(ProbeSchedulerTest, HostKeyIsTheHostAndPortConnectedTo)
{
    EXPECT_EQ(ProbeHostKey("http://u:p@Example.JP:8080/a?b#c"), "example.jp:8080");
    EXPECT_EQ(ProbeHostKey("https://[::1]/x"), "[::1]:443");
    EXPECT_EQ(ProbeHostKey("http://h.test/"), ProbeHostKey("HTTP://H.test:80/other")); // one host
    EXPECT_EQ(ProbeHostKey("http.htm"), "");
}

} // namespace

namespace {

// A backend whose probes run until the test lets them go, whatever they are told; it counts the
// cancels it is told of.
class HeldProbe : public WebProbe {
public:
    bool Get(const QString&) override
    {
        std::unique_lock lock(mutex);
        ++running;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        --running;
        return true; // a late "yes" must not count once given up
    }
    void CancelPending() override
    {
        std::lock_guard lock(mutex);
        ++cancels;
    }
    void WaitForRunning(int n)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return running >= n; });
    }
    void Release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int cancels = 0;
    bool released = false;
};

TEST(ProbeSchedulerTest, CancelDropsWhatIsQueuedAndGivesUpWhatRuns)
{
    HeldProbe backend;
    ProbeScheduler scheduler(backend, {.maxInFlight = 2, .maxPerHost = 2});
    DropScope drop(scheduler);
    for (int page = 0; page < 6; ++page)
        scheduler.Prefetch(QStringLiteral("http://slow.test/p%1").arg(page));
    backend.WaitForRunning(2);
    EXPECT_EQ(scheduler.Counts().asked, 6);
    EXPECT_EQ(scheduler.Counts().answered, 0);

    // A stop from another thread wakes the caller waiting on a verdict, while the probe it waits
    // on still runs: the wait ends on the cancel itself, not when the probe gives up.
    std::atomic<bool> returned{false};
    std::thread stopper([&] {
        while (!returned) {
            scheduler.CancelPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    EXPECT_FALSE(scheduler.Get(QStringLiteral("http://slow.test/p0")));
    returned = true;
    stopper.join();
    {
        std::lock_guard lock(backend.mutex);
        EXPECT_EQ(backend.running, 2);
        EXPECT_GE(backend.cancels, 1);
    }
    // A queued probe was never started; asking for it again probes it anew.
    backend.Release();
    EXPECT_TRUE(scheduler.Get(QStringLiteral("http://slow.test/p5")));
    EXPECT_EQ(scheduler.Counts().answered, 1);
}

} // namespace
