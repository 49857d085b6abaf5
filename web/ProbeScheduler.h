#pragma once
// Runs web probes side by side on worker threads, each address once per drop, while callers
// still take the verdicts one at a time in their own order. A host that did not answer in time
// is not asked again in the same drop: its other links fail at once.

#include "web/WebProbe.h"

#include <memory>

namespace tarvelo {

class ProbeScheduler : public WebProbe {
public:
    struct Options {
        int maxInFlight = 32; // probes running at once, in all
        int maxPerHost = 6;   // probes running at once to one host and port, as browsers allow
        // The plain design: no work ahead and no reuse; every Get probes on the caller's thread.
        bool oneAtATime = false;
    };

    // backend.Get is called from worker threads, several at once.
    ProbeScheduler(WebProbe& backend, Options options);
    explicit ProbeScheduler(WebProbe& backend);
    // Probes not yet started are dropped; running ones are waited for (they end within the
    // backend's waiting limit).
    ~ProbeScheduler() override;

    bool Get(const QString& link) override { return Check(link).answered(); }
    ProbeVerdict Check(const QString& link) override;
    void Prefetch(const QString& link) override;
    bool WantsPrefetch() const override { return !options_.oneAtATime; }
    void BeginDrop() override;
    void EndDrop() override;
    void CancelPending() override;
    ProbeCounts Counts() const override;

private:
    void runWorker();
    ProbeVerdict CheckInTurn(const QString& link);

    struct State;
    std::unique_ptr<State> d;
    WebProbe& backend_;
    Options options_;
};

// The host and port a link's probe connects to, for the per-host limit ("" when the link cannot
// be probed).
QString ProbeHostKey(const QString& link);

} // namespace tarvelo
