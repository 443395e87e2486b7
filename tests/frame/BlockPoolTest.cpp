// SPDX-License-Identifier: GPL-3.0-or-later
// What a block throws reaches the caller, from whichever thread ran it, and the pool goes on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "frame/BlockPool.h"

namespace imbrica {
namespace {

constexpr int64_t kBlocks = 64;

struct ThrowCase {
    const char* name;
    bool workerThrows;  // a worker's blocks throw; else the calling thread's
    bool inRun;         // Run (with blockDone) rather than ForEach
};

class BlockPoolThrowTest : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(BlockPoolThrowTest, ReachesTheCallerAndThePoolGoesOn) {
    const ThrowCase& c = GetParam();
    CBlockPool pool;
    pool.SetThreadCount(4);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> thrown{0};
    const auto block = [&] {
        const bool onWorker = std::this_thread::get_id() != caller;
        if (onWorker == c.workerThrows) {
            thrown.fetch_add(1);
            throw std::bad_alloc();
        }
        // The other side's blocks wait for a throw, so that the throwing side takes one.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (thrown.load() == 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
        }
    };
    if (c.inRun) {
        EXPECT_THROW(pool.Run(
                         kBlocks, [&](int64_t) { block(); }, [](int64_t) {}),
                     std::bad_alloc);
    } else {
        EXPECT_THROW(pool.ForEach(kBlocks, [&](int64_t, int) { block(); }), std::bad_alloc);
    }
    EXPECT_GE(thrown.load(), 1);

    // The next run does every block once and reports each in order.
    std::vector<std::atomic<int>> runs(kBlocks);
    std::vector<int64_t> reported;
    pool.Run(
        kBlocks, [&](int64_t j) { runs[size_t(j)].fetch_add(1); },
        [&](int64_t j) { reported.push_back(j); });
    for (int64_t j = 0; j < kBlocks; ++j) {
        EXPECT_EQ(runs[size_t(j)].load(), 1) << j;
    }
    ASSERT_EQ(reported.size(), size_t(kBlocks));
    for (int64_t j = 0; j < kBlocks; ++j) {
        EXPECT_EQ(reported[size_t(j)], j);
    }
}

INSTANTIATE_TEST_SUITE_P(Throwers, BlockPoolThrowTest,
                         ::testing::Values(ThrowCase{"ForEachWorker", true, false},
                                           ThrowCase{"ForEachCaller", false, false},
                                           ThrowCase{"RunWorker", true, true},
                                           ThrowCase{"RunCaller", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace imbrica
