// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/SignalHold.h"

#include <signal.h>

#include <cerrno>
#include <mutex>

namespace imbrica {

namespace {

// Swaps in a noting handler for the signals that are not ignored when the first hold starts, and
// when the last one ends puts the saved dispositions back and raises what was noted. g_depth,
// guarded by g_mutex, counts the holds, so inner ones change nothing else. The per-signal arrays
// share the index of kHeldSignals.
constexpr int kHeldSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kHeldCount = int(sizeof kHeldSignals / sizeof kHeldSignals[0]);

std::mutex g_mutex;
int g_depth = 0;
struct sigaction g_saved[kHeldCount];
bool g_taken[kHeldCount];
volatile sig_atomic_t g_arrived[kHeldCount];

// Async-signal-safe: notes the signal and returns.
void NoteSignal(int signal) {
    for (int i = 0; i < kHeldCount; ++i) {
        if (kHeldSignals[i] == signal) {
            // Sets a flag and takes no lock, which a signal handler must not do.
            g_arrived[i] = 1;
        }
    }
}

}  // namespace

CSignalHold::CSignalHold() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_depth++ > 0) {
        return;
    }
    const int savedErrno = errno;
    for (int i = 0; i < kHeldCount; ++i) {
        g_arrived[i] = 0;
        g_taken[i] = false;
        if (sigaction(kHeldSignals[i], nullptr, &g_saved[i]) != 0 ||
            (!(g_saved[i].sa_flags & SA_SIGINFO) && g_saved[i].sa_handler == SIG_IGN)) {
            continue;
        }
        struct sigaction note {};
        note.sa_handler = NoteSignal;
        sigemptyset(&note.sa_mask);
        note.sa_flags = SA_RESTART;
        g_taken[i] = sigaction(kHeldSignals[i], &note, nullptr) == 0;
    }
    errno = savedErrno;
}

CSignalHold::~CSignalHold() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (--g_depth > 0) {
        return;
    }
    const int savedErrno = errno;
    for (int i = 0; i < kHeldCount; ++i) {
        if (g_taken[i]) {
            sigaction(kHeldSignals[i], &g_saved[i], nullptr);
        }
    }
    // Raising waits for a second loop, so that the other signals have their dispositions back
    // before one can end the process.
    for (int i = 0; i < kHeldCount; ++i) {
        if (g_taken[i] && g_arrived[i]) {
            g_arrived[i] = 0;
            raise(kHeldSignals[i]);
        }
    }
    errno = savedErrno;
}

}  // namespace imbrica
