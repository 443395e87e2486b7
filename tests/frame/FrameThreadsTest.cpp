// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FrameThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace imbrica {
namespace {

struct Ranges {
    std::vector<std::pair<int64_t, int64_t>> ranges;
    bool allOnCaller = true;
};

Ranges Split(int64_t rows, int64_t bytesPerRow) {
    Ranges seen;
    std::mutex mutex;
    const std::thread::id caller = std::this_thread::get_id();
    ForEachRowRange(rows, bytesPerRow, [&](int64_t first, int64_t end) {
        std::lock_guard<std::mutex> lock(mutex);
        seen.ranges.emplace_back(first, end);
        seen.allOnCaller = seen.allOnCaller && std::this_thread::get_id() == caller;
    });
    std::sort(seen.ranges.begin(), seen.ranges.end());
    return seen;
}

// A thread is worth starting only for a large enough part of the work: a small picture's rows
// stay on the calling thread in one range, a photo's are split over the threads, and the ranges
// always cover every row once.
TEST(FrameThreadsTest, OnlyLargeWorkIsSplitOverThreads) {
    SetFrameThreads(4);
    struct Case {
        int64_t rows, bytesPerRow;
        size_t ranges;
    };
    for (const Case& c : {Case{64, 192, 1}, Case{1, 1 << 30, 1}, Case{0, 100, 0},
                          Case{3000, 4000 * 3, 4}, Case{3, 1 << 20, 3}}) {
        const Ranges seen = Split(c.rows, c.bytesPerRow);
        ASSERT_EQ(seen.ranges.size(), c.ranges) << c.rows << " rows of " << c.bytesPerRow;
        int64_t next = 0;
        for (const auto& [first, end] : seen.ranges) {
            EXPECT_EQ(first, next);
            EXPECT_GT(end, first);
            next = end;
        }
        EXPECT_EQ(next, c.rows);
        if (c.ranges == 1) {
            EXPECT_TRUE(seen.allOnCaller) << c.rows << " rows of " << c.bytesPerRow;
        }
    }
    SetFrameThreads(0);
}

}  // namespace
}  // namespace imbrica
