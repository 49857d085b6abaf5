// Interrupt cleanup on POSIX systems: a signal handler that removes the registered temporary
// files and then ends the program by the same signal, as if there were no handler.

#include "files/InterruptCleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <climits>
#include <unistd.h>

namespace tarvelo {

namespace {

// A fixed table, so that the handler touches nothing but plain memory and unlink().
constexpr int kSlots = 64;
struct Slot {
    std::atomic<bool> used{false};
    std::atomic<bool> armed{false}; // the path is complete
    char path[PATH_MAX];
};
Slot g_slots[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RemoveTemporariesAndDie(int signal)
{
    for (Slot& slot : g_slots) {
        if (slot.armed.load(std::memory_order_acquire))
            ::unlink(slot.path);
    }
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

void InstallInterruptCleanup()
{
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndDie;
    sigemptyset(&action.sa_mask);
    for (const int s : kSignals)
        sigaddset(&action.sa_mask, s);
    for (const int s : kSignals) {
        struct sigaction previous {};
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (::sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(s, &action, nullptr);
    }
}

RegisteredTemporary::RegisteredTemporary(const QByteArray& nativePath)
{
    if (nativePath.size() >= PATH_MAX)
        return;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (g_slots[i].used.compare_exchange_strong(expected, true)) {
            std::memcpy(g_slots[i].path, nativePath.constData(), size_t(nativePath.size()) + 1);
            g_slots[i].armed.store(true, std::memory_order_release);
            slot_ = i;
            return;
        }
    }
}

void RegisteredTemporary::Release()
{
    if (slot_ < 0)
        return;
    g_slots[slot_].armed.store(false, std::memory_order_release);
    g_slots[slot_].used.store(false, std::memory_order_release);
    slot_ = -1;
}


} // namespace tarvelo
