// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour/StoreDecision.h"

#include <algorithm>
#include <atomic>

namespace imbrica {

namespace {

// Keeps one atomic byte per kernel family and thread count and picks the store kind from timed
// blocks. RecordStores fills an entry that later DecidedStores calls read back, until
// ForgetStoreDecisions zeroes it. Each entry stands alone, so relaxed atomics suffice.
constexpr int kFamilies = 3;
constexpr int kThreadCounts = 257;  // 1 .. 256, more counted as 256

// 0: not decided; otherwise 1 + the StoreKind.
std::atomic<uint8_t> g_decisions[kFamilies][kThreadCounts];
std::atomic<StoreSetting> g_setting{StoreSetting::Measured};

std::atomic<uint8_t>& Decision(int family, int threads) {
    // Out-of-range arguments share the nearest entry: 300 threads use the one for 256, and 0
    // threads the one for 1.
    return g_decisions[std::clamp(family, 0, kFamilies - 1)]
                      [std::clamp(threads, 1, kThreadCounts - 1)];
}

int64_t Median(std::vector<int64_t> values) {
    if (values.empty()) {
        return 0;
    }
    // For an even count this is the upper middle: of 10, 20, 30, 40 it takes index 2, so 30.
    const auto middle = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace

void SetConversionStores(StoreSetting setting) {
    g_setting = setting;
}

StoreSetting CurrentStoreSetting() {
    return g_setting;
}

bool DecidedStores(int family, int threads, StoreKind& stores) {
    const uint8_t decision = Decision(family, threads).load(std::memory_order_relaxed);
    if (decision == 0) {
        return false;
    }
    stores = StoreKind(decision - 1);
    return true;
}

void RecordStores(int family, int threads, StoreKind stores) {
    Decision(family, threads).store(uint8_t(1 + int(stores)), std::memory_order_relaxed);
}

void ForgetStoreDecisions() {
    for (auto& family : g_decisions) {
        for (std::atomic<uint8_t>& decision : family) {
            decision.store(0, std::memory_order_relaxed);
        }
    }
}

StoreKind FasterStores(const std::vector<int64_t>& blockNanoseconds) {
    std::vector<int64_t> plain, streamed;
    for (size_t j = 0; j < blockNanoseconds.size(); ++j) {
        (j % 2 == 0 ? plain : streamed).push_back(blockNanoseconds[j]);
    }
    // An empty side has median 0: with a single block of 500 ns, 0 < 9500 would choose streamed
    // stores that were never timed.
    if (plain.empty() || streamed.empty()) {
        return StoreKind::Plain;
    }
    // Streamed when at least 5% faster.
    return Median(streamed) * 20 < Median(plain) * 19 ? StoreKind::Streamed : StoreKind::Plain;
}

}  // namespace imbrica
