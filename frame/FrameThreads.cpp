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

// Splits row work between threads, their number being the requested one or, at 0, the core budget.
// The request is atomic, so it may be set while another thread reads it.
std::atomic<int> g_requestedThreads{0};

}  // namespace

void SetFrameThreads(int count) {
    g_requestedThreads = std::max(0, count);
}

int FrameThreads() {
    const int requested = g_requestedThreads;
    return requested > 0 ? requested : CoreBudget();
}

void ForEachRowRange(int64_t rows, const std::function<void(int64_t, int64_t)>& work) {
    const int64_t parts = std::min<int64_t>(FrameThreads(), rows);
    if (parts <= 1) {
        if (rows > 0) {
            work(0, rows);
        }
        return;
    }
    // Multiplying before dividing spreads the remainder: 10 rows in 4 parts give the bounds 0, 2,
    // 5, 7, 10.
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
    // Joined before returning, so the caller can use the finished rows at once; destroying a
    // joinable thread would also end the program.
    for (std::thread& thread : threads) {
        thread.join();
    }
}

}  // namespace imbrica
