#pragma once
// A job host for tests: settings that a test may change, a run log model, a web probe with
// canned verdicts, and a test's callback run just before the job waits on the web.

#include "job/BillJob.h"
#include "job/RunLog.h"
#include "job/SettingsView.h"
#include "support/QtPrinters.h"
#include "web/WebProbe.h"

#include <QHash>
#include <QStringList>
#include <functional>

namespace tarvelo::test {

// Answers from a table; an address not in it is dead (for a reason in failures, if any).
// Records every address asked.
class CannedProbe : public WebProbe {
public:
    QHash<QString, bool> verdicts;
    QHash<QString, ProbeVerdict> failures;
    QStringList asked;
    QStringList prefetched;
    bool Get(const QString& link) override { return Check(link).answered(); }
    ProbeVerdict Check(const QString& link) override
    {
        asked.append(link);
        if (verdicts.value(link, false))
            return ProbeVerdict::Success();
        return failures.value(link, ProbeVerdict::Failed(ProbeFailure::Unknown));
    }
    void Prefetch(const QString& link) override { prefetched.append(link); }
    bool WantsPrefetch() const override { return true; }
};

class TestHost : public JobHost {
public:
    SettingsView settings;
    RunLogModel log;
    CannedProbe probe;
    std::function<void()> beforeWebWait;
    WebProbe* probeOverride = nullptr;
    bool checkOnly = false;
    int linksChecked = 0;
    WebSettings web;

    const SettingsView& Settings() const override { return settings; }
    const WebSettings& Web() const override { return web; }
    RunLog& Log() override { return log; }
    void BeforeWebWait() override
    {
        if (beforeWebWait)
            beforeWebWait();
    }
    WebProbe& Probe() override { return probeOverride ? *probeOverride : probe; }
    bool CheckOnly() const override { return checkOnly; }
    void LinkChecked() override { ++linksChecked; }

    // The log as plain lines, errors prefixed with "! ".
    QStringList logLines() const
    {
        QStringList out;
        for (const auto& line : log.lines())
            out.append((line.problem() ? QStringLiteral("! ") : QString()) + line.text.toString());
        return out;
    }
};

} // namespace tarvelo::test
