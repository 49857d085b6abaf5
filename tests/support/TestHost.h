#pragma once
// A job host for tests: fixed settings that a test may change, a run log model, a web probe
// with canned verdicts, and a message pump that runs a test's callback.

#include "job/BillJob.h"
#include "job/RunLog.h"
#include "job/Settings.h"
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
    SettingsValues settings = SettingsValues::Defaults();
    RunLogModel log;
    CannedProbe probe;
    std::function<void()> onProcessMessages;
    WebProbe* probeOverride = nullptr;
    bool checkOnly = false;
    int linksChecked = 0;

    QString SettingText(Setting s) const override { return settings.text(s); }
    RunLog& Log() override { return log; }
    void ProcessMessages() override
    {
        if (onProcessMessages)
            onProcessMessages();
    }
    WebProbe& Probe() override { return probeOverride ? *probeOverride : probe; }
    bool CheckOnly() const override { return checkOnly; }
    void LinkChecked() override { ++linksChecked; }

    // The log as plain lines, errors prefixed with "! ".
    QStringList logLines() const
    {
        QStringList out;
        for (const auto& line : log.lines())
            out.append((line.error ? QStringLiteral("! ") : QString()) + line.text);
        return out;
    }
};

} // namespace tarvelo::test
