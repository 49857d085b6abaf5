// Interrupt cleanup on Windows: a console control handler that removes the registered temporary
// files before the system ends the program (Ctrl-C, Ctrl-Break, closing the console).

#include "files/InterruptCleanup.h"

#include <QString>

#include <atomic>
#include <cstring>
#include <windows.h>

namespace tarvelo {

namespace {

constexpr int kSlots = 64;
struct Slot {
    std::atomic<bool> used{false};
    std::atomic<bool> armed{false};
    wchar_t path[32768];
};
Slot g_slots[kSlots];

BOOL WINAPI RemoveTemporaries(DWORD)
{
    for (Slot& slot : g_slots) {
        if (slot.armed.load(std::memory_order_acquire))
            DeleteFileW(slot.path);
    }
    return FALSE; // let the system end the program as it would have
}

} // namespace

void InstallInterruptCleanup()
{
    SetConsoleCtrlHandler(RemoveTemporaries, TRUE);
}

RegisteredTemporary::RegisteredTemporary(const QByteArray& nativePath)
{
    const std::wstring wide = QString::fromUtf8(nativePath).toStdWString();
    if (wide.size() >= 32768)
        return;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (g_slots[i].used.compare_exchange_strong(expected, true)) {
            std::memcpy(g_slots[i].path, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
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
