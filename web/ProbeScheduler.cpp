#include "web/ProbeScheduler.h"

#include "web/WebLink.h"

#include <QHash>
#include <QSet>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvelo {

namespace {

struct Probe {
    QString link;
    QString hostKey;
    bool done = false;
    bool cancelled = false; // given up: its verdict, if one still comes, is not used
    ProbeVerdict verdict;
};

} // namespace

struct ProbeScheduler::State {
    std::mutex mutex;
    std::condition_variable changed;
    QHash<QString, std::shared_ptr<Probe>> verdicts; // by decoded address, for one drop
    std::deque<std::shared_ptr<Probe>> queue;        // not yet started, oldest first
    QHash<QString, int> runningPerHost;
    // Hosts that did not answer in time (connecting or silent), for one drop: their other links
    // fail at once, so a dead host costs one waiting limit per drop, not one per link.
    QSet<QString> deadHosts;
    std::vector<std::thread> workers;
    int dropDepth = 0;
    bool stopping = false;
    ProbeCounts counts;

    // The oldest queued probe whose host has room, or null.
    std::shared_ptr<Probe> takeStartable(int maxPerHost)
    {
        for (auto it = queue.begin(); it != queue.end(); ++it) {
            if (runningPerHost.value((*it)->hostKey) < maxPerHost) {
                std::shared_ptr<Probe> probe = *it;
                queue.erase(it);
                return probe;
            }
        }
        return nullptr;
    }
};

ProbeScheduler::ProbeScheduler(WebProbe& backend) : ProbeScheduler(backend, Options{})
{
}

ProbeScheduler::ProbeScheduler(WebProbe& backend, Options options)
    : d(std::make_unique<State>())
    , backend_(backend)
    , options_(options)
{
}

ProbeScheduler::~ProbeScheduler()
{
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
        d->queue.clear();
    }
    d->changed.notify_all();
    for (std::thread& worker : d->workers)
        worker.join();
}

void ProbeScheduler::BeginDrop()
{
    std::lock_guard lock(d->mutex);
    ++d->dropDepth;
}

void ProbeScheduler::EndDrop()
{
    std::lock_guard lock(d->mutex);
    if (d->dropDepth > 0 && --d->dropDepth == 0) {
        // Verdicts are kept for one drop only; probes nobody asked for are not started.
        d->verdicts.clear();
        d->queue.clear();
        d->deadHosts.clear();
    }
}

void ProbeScheduler::Prefetch(const QString& link)
{
    if (options_.oneAtATime)
        return;
    std::unique_lock lock(d->mutex);
    if (d->stopping || d->verdicts.contains(link))
        return;
    auto probe = std::make_shared<Probe>();
    probe->link = link;
    probe->hostKey = ProbeHostKey(link);
    d->verdicts.insert(link, probe);
    d->queue.push_back(probe);
    ++d->counts.asked;
    // Workers start on demand, up to the limit of probes in flight.
    if (int(d->workers.size()) < options_.maxInFlight)
        d->workers.emplace_back([this] { runWorker(); });
    lock.unlock();
    d->changed.notify_all();
}

void ProbeScheduler::runWorker()
{
    std::unique_lock lock(d->mutex);
    for (;;) {
        std::shared_ptr<Probe> next;
        d->changed.wait(
            lock, [&] { return d->stopping || (next = d->takeStartable(options_.maxPerHost)) != nullptr; });
        if (d->stopping)
            return;
        // A host that timed out in this drop is not asked again: its links fail as it did.
        ProbeVerdict verdict = ProbeVerdict::Failed(ProbeFailure::Timeout);
        if (!d->deadHosts.contains(next->hostKey)) {
            ++d->runningPerHost[next->hostKey];
            lock.unlock();
            verdict = backend_.Check(next->link);
            lock.lock();
            --d->runningPerHost[next->hostKey];
            if (verdict.failure == ProbeFailure::Timeout && d->dropDepth > 0)
                d->deadHosts.insert(next->hostKey);
        }
        next->verdict = verdict;
        next->done = true;
        if (!next->cancelled)
            ++d->counts.answered;
        d->changed.notify_all();
    }
}

void ProbeScheduler::CancelPending()
{
    {
        std::lock_guard lock(d->mutex);
        d->queue.clear();
        // Verdicts already in stay; the probes still out are given up and forgotten, so that an
        // address asked for again is probed anew.
        for (auto it = d->verdicts.begin(); it != d->verdicts.end();) {
            if ((*it)->done) {
                ++it;
                continue;
            }
            (*it)->cancelled = true;
            it = d->verdicts.erase(it);
        }
    }
    d->changed.notify_all();
    backend_.CancelPending();
}

ProbeCounts ProbeScheduler::Counts() const
{
    std::lock_guard lock(d->mutex);
    return d->counts;
}

ProbeVerdict ProbeScheduler::Check(const QString& link)
{
    if (options_.oneAtATime) {
        {
            std::lock_guard lock(d->mutex);
            ++d->counts.asked;
        }
        const ProbeVerdict verdict = CheckInTurn(link);
        std::lock_guard lock(d->mutex);
        ++d->counts.answered;
        return verdict;
    }

    std::shared_ptr<Probe> probe;
    {
        std::lock_guard lock(d->mutex);
        probe = d->verdicts.value(link);
    }
    if (!probe) {
        Prefetch(link);
        std::lock_guard lock(d->mutex);
        probe = d->verdicts.value(link);
        if (!probe) // stopping
            return ProbeVerdict::Failed(ProbeFailure::Unknown);
    }

    std::unique_lock lock(d->mutex);
    // The caller waits for this one: let it start before probes asked for later.
    for (auto it = d->queue.begin(); it != d->queue.end(); ++it) {
        if (*it == probe) {
            d->queue.erase(it);
            d->queue.push_front(probe);
            break;
        }
    }
    d->changed.notify_all();
    // A cancel (from any thread) marks the probe and wakes this wait at once.
    d->changed.wait(lock, [&] { return probe->done || probe->cancelled || d->stopping; });
    const ProbeVerdict verdict = probe->done && !probe->cancelled ? probe->verdict
                                                                  : ProbeVerdict::Failed(ProbeFailure::Unknown);
    if (d->dropDepth == 0)
        d->verdicts.remove(link); // outside a drop nothing is reused
    return verdict;
}

ProbeVerdict ProbeScheduler::CheckInTurn(const QString& link)
{
    const QString host = ProbeHostKey(link);
    {
        std::lock_guard lock(d->mutex);
        if (d->deadHosts.contains(host))
            return ProbeVerdict::Failed(ProbeFailure::Timeout);
    }
    const ProbeVerdict verdict = backend_.Check(link);
    if (verdict.failure == ProbeFailure::Timeout) {
        std::lock_guard lock(d->mutex);
        if (d->dropDepth > 0)
            d->deadHosts.insert(host);
    }
    return verdict;
}

QString ProbeHostKey(const QString& link)
{
    // The host and port the probe itself would connect to, defaults filled in.
    const std::optional<WebRequest> request = BuildWebRequest(link);
    if (!request)
        return QString();
    // Host names are the same whatever their case.
    return QString::fromLatin1(request->connectHost).toLower() + u':' + QString::number(request->port);
}

} // namespace tarvelo
