// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FrameThreads.h"

#include "frame/BlockPool.h"

#include <algorithm>
#include <atomic>

namespace imbrica {

namespace {

// Splits row work between threads, their number being the requested one or, at 0, the core budget.
// The request is atomic, so it may be set while another thread reads it.
std::atomic<int> g_requestedThreads{0};

// About what handing a range to another thread costs in time, in bytes written.
constexpr int64_t kDefaultRowRangeGrain = 1 << 20;
std::atomic<int64_t> g_rowRangeGrain{kDefaultRowRangeGrain};

}  // namespace

void SetFrameThreads(int count) {
    g_requestedThreads = std::max(0, count);
}

void SetRowRangeGrain(int64_t bytes) {
    g_rowRangeGrain = bytes > 0 ? bytes : kDefaultRowRangeGrain;
}

int FrameThreads() {
    const int requested = g_requestedThreads;
    return requested > 0 ? requested : CorePool().ThreadCount();
}

void ForEachRowRange(int64_t rows, int64_t bytesPerRow,
                     const std::function<void(int64_t, int64_t)>& work) {
    const int64_t bySize =
        std::max<int64_t>(1, rows * std::max<int64_t>(1, bytesPerRow) / g_rowRangeGrain.load());
    const int64_t parts = std::min<int64_t>({FrameThreads(), rows, bySize});
    if (parts <= 1) {
        if (rows > 0) {
            work(0, rows);
        }
        return;
    }
    // Each range is one block of the core pool, whose threads stay from one call to the next.
    CorePool().ForEach(
        parts, [&](int64_t part, int) { work(rows * part / parts, rows * (part + 1) / parts); });
}

}  // namespace imbrica
