// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/SignalCleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace imbrica {

namespace {

constexpr int kSlots = 16;
enum SlotState : int { kFree = 0, kFilling = 1, kHeld = 2 };

// Plain storage the signal handler can read without allocating or locking.
char g_names[kSlots][PATH_MAX];
std::atomic<int> g_states[kSlots];

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Async-signal-safe: unlink and raise only. SA_RESETHAND has put the default disposition
// back, and the signal stays blocked until the handler returns, so the raised signal ends
// the process right after.
void RemoveTemporariesAndEnd(int signal) {
    const int savedErrno = errno;
    for (int i = 0; i < kSlots; ++i) {
        if (g_states[i].load(std::memory_order_acquire) == kHeld) {
            unlink(g_names[i]);
        }
    }
    raise(signal);
    errno = savedErrno;
}

void InstallHandlers() {
    for (const int signal : kEndingSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
            current.sa_handler != SIG_DFL) {
            continue;  // the program handles or ignores it itself
        }
        struct sigaction ours {};
        ours.sa_handler = RemoveTemporariesAndEnd;
        sigemptyset(&ours.sa_mask);
        for (const int other : kEndingSignals) {
            sigaddset(&ours.sa_mask, other);
        }
        ours.sa_flags = SA_RESETHAND;
        sigaction(signal, &ours, nullptr);
    }
}

}  // namespace

int CSignalCleanup::Register(const std::string& path) {
    static std::once_flag installed;
    std::call_once(installed, InstallHandlers);
    if (path.size() >= PATH_MAX) {
        return -1;
    }
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (g_states[i].compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
            std::memcpy(g_names[i], path.c_str(), path.size() + 1);
            g_states[i].store(kHeld, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void CSignalCleanup::Unregister(int slot) {
    if (slot >= 0 && slot < kSlots) {
        g_states[slot].store(kFree, std::memory_order_release);
    }
}

}  // namespace imbrica
