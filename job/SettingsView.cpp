/*
 * Guards the texts with one mutex and raises generation_ with each change, which lets Read skip
 * the lock while its number still matches.
 */
#include "job/SettingsView.h"

namespace tarvelo {

QString SettingsView::text(Setting setting) const
{
    std::lock_guard lock(mutex_);
    return values_.text(setting);
}

bool SettingsView::ReadNow(Setting setting, SettingRead& known) const
{
    std::lock_guard lock(mutex_);
    // Both writers raise the counter under this mutex, so the number belongs to the text read
    // below. It is stored even when the text is equal, or a change to another setting would send
    // each later Read here again.
    known.generation = generation_.load(std::memory_order_relaxed);
    const QString& now = values_.text(setting);
    if (now == known.text)
        return false;
    known.text = now;
    return true;
}

void SettingsView::set(Setting setting, const QString& value)
{
    std::lock_guard lock(mutex_);
    if (values_.text(setting) == value)
        return;
    values_.set(setting, value);
    generation_.fetch_add(1, std::memory_order_release);
}

void SettingsView::setAll(const SettingsValues& values)
{
    std::lock_guard lock(mutex_);
    values_ = values;
    generation_.fetch_add(1, std::memory_order_release);
}

void SettingsView::setCheckGroups(const CheckGroups& groups)
{
    // Collected locally and stored once, so no reader sees a half-built set.
    unsigned off = 0;
    for (const CheckGroupDefinition& definition : CheckGroupDefinitions())
        if (!groups.on(definition.group))
            off |= 1u << unsigned(definition.group);
    checkGroupsOff_.store(off, std::memory_order_release);
}

} // namespace tarvelo
