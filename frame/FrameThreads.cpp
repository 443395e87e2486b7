// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FrameThreads.h"

#include "frame/ThreadBudget.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace imbrica {

namespace {

std::atomic<int> g_requestedThreads{0};

// About what a thread's start and join cost in time, in bytes written.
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
    return requested > 0 ? requested : CoreBudget();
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
    auto bound = [&](int64_t part) { return rows * part / parts; };
    std::vector<std::thread> threads;
    std::vector<int64_t> leftOver;
    for (int64_t part = 1; part < parts; ++part) {
        try {
            threads.emplace_back(work, bound(part), bound(part + 1));
        } catch (const std::system_error&) {
            leftOver.push_back(part);
        }
    }
    work(0, bound(1));
    for (int64_t part : leftOver) {
        work(bound(part), bound(part + 1));
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

}  // namespace imbrica
