#pragma once
// The web probe that the window and the headless command give their jobs: the real probe behind
// the scheduler that runs probes side by side and reuses verdicts within a drop.
// The scheduler's options are the defaults unless a caller passes others (the probe benchmark
// compares the side-by-side design with every probe in turn).

#include "web/CurlWebProbe.h"
#include "web/ProbeScheduler.h"

namespace tarvelo {

class StandardProbe : public WebProbe {
public:
    explicit StandardProbe(ProbeScheduler::Options options = {}, ProxyChoice proxy = {});

    bool Get(const QString& link) override { return scheduler_.Get(link); }
    ProbeVerdict Check(const QString& link) override { return scheduler_.Check(link); }
    void Prefetch(const QString& link) override { scheduler_.Prefetch(link); }
    bool WantsPrefetch() const override { return scheduler_.WantsPrefetch(); }
    void BeginDrop() override { scheduler_.BeginDrop(); }
    void EndDrop() override { scheduler_.EndDrop(); }
    void CancelPending() override { scheduler_.CancelPending(); }
    ProbeCounts Counts() const override { return scheduler_.Counts(); }

private:
    CurlWebProbe probe_;
    ProbeScheduler scheduler_;
};

} // namespace tarvelo
