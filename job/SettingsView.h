#pragma once
// The settings as a job reads them while it runs: the window (or the command) sets the values,
// a job on another thread reads each one at the moment it needs it.

#include "job/CheckGroups.h"
#include "job/Settings.h"

#include <QString>

#include <atomic>
#include <mutex>

namespace tarvelo {

// A setting as a job last read it, and the view's generation at that read (0: never read).
struct SettingRead {
    QString text;
    quint64 generation = 0;
};

// Safe from any thread. Every change raises the generation, so a job that reads a setting for
// every line pays one atomic load while nothing changed, and copies a text only after a change.
class SettingsView {
public:
    explicit SettingsView(const SettingsValues& values = SettingsValues::Defaults()) : values_(values) {}
    virtual ~SettingsView() = default;
    SettingsView(const SettingsView&) = delete;
    SettingsView& operator=(const SettingsView&) = delete;

    // The setting's text now (virtual, as ReadNow, only so that a test can watch the reads).
    virtual QString text(Setting setting) const;
    // Brings known up to the setting's text now: true when the text differs from what known held.
    // While nothing changed since known was read this is one atomic load, made where it is called.
    bool Read(Setting setting, SettingRead& known) const
    {
        if (!watchEveryRead_ && generation_.load(std::memory_order_acquire) == known.generation)
            return false;
        return ReadNow(setting, known);
    }

    void set(Setting setting, const QString& value);
    void setAll(const SettingsValues& values);

    // Whether links are fixed as documents are rewritten (LinkFixSetting.h): a switch beside the
    // eight texts, which setAll leaves as it is. A job reads it once, as it starts a document, so
    // that a document is fixed throughout or not at all.
    bool FixLinks() const { return fixLinks_.load(std::memory_order_acquire); }
    void setFixLinks(bool on) { fixLinks_.store(on, std::memory_order_release); }

    // Whether a group of checks (CheckGroups.h) is on: switches beside the texts, which setAll
    // leaves as they are. A check asks as its document starts, so that a document is checked
    // throughout or not at all.
    bool CheckGroupOn(CheckGroup group) const
    {
        return (checkGroupsOff_.load(std::memory_order_acquire) & (1u << unsigned(group))) == 0;
    }
    void setCheckGroups(const CheckGroups& groups);

protected:
    // For a view that watches what a job reads, and when (a test's): every read reaches ReadNow.
    SettingsView(const SettingsValues& values, bool watchEveryRead)
        : values_(values)
        , watchEveryRead_(watchEveryRead)
    {
    }
    virtual bool ReadNow(Setting setting, SettingRead& known) const;

private:
    mutable std::mutex mutex_;
    SettingsValues values_;
    std::atomic<quint64> generation_{1};
    std::atomic<bool> fixLinks_{false};
    std::atomic<unsigned> checkGroupsOff_{0}; // bit 1 << CheckGroup: the group is off
    const bool watchEveryRead_ = false;
};

} // namespace tarvelo
