// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "colour/StoreDecision.h"

namespace imbrica::test {
namespace {

struct TimesCase {
    const char* name;
    std::vector<int64_t> blockNanoseconds;  // even blocks plain, odd ones streamed
    StoreKind faster;
};

class FasterStoresTest : public ::testing::TestWithParam<TimesCase> {};

TEST_P(FasterStoresTest, MediansDecideWithAMarginForPlainStores) {
    EXPECT_EQ(FasterStores(GetParam().blockNanoseconds), GetParam().faster);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FasterStoresTest,
    ::testing::Values(
        TimesCase{
            "StreamedClearlyFaster", {100, 70, 101, 71, 99, 69, 100, 70}, StoreKind::Streamed},
        TimesCase{"PlainClearlyFaster", {70, 100, 71, 101, 69, 99}, StoreKind::Plain},
        // 3% faster is within the margin: plain stores keep the last lines cached.
        TimesCase{"StreamedWithinTheMargin", {100, 97, 100, 97, 100, 97}, StoreKind::Plain},
        // One streamed block slowed by a page fault, plain ones by another program: the medians
        // are what count, not the sums.
        TimesCase{
            "OutliersDoNotDecide", {100, 80, 100, 5000, 3000, 80, 100, 80}, StoreKind::Streamed},
        TimesCase{"OneBlockOnly", {50}, StoreKind::Plain},
        TimesCase{"NoBlocks", {}, StoreKind::Plain}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoreDecisionTest, DecisionsAreKeptByFamilyAndThreadCount) {
    ForgetStoreDecisions();
    StoreKind stores = StoreKind::Plain;
    EXPECT_FALSE(DecidedStores(0, 4, stores));
    RecordStores(0, 4, StoreKind::Streamed);
    ASSERT_TRUE(DecidedStores(0, 4, stores));
    EXPECT_EQ(stores, StoreKind::Streamed);
    EXPECT_FALSE(DecidedStores(1, 4, stores));
    EXPECT_FALSE(DecidedStores(0, 2, stores));
    // Counts past the table's end share its last entry.
    RecordStores(1, 10000, StoreKind::Plain);
    ASSERT_TRUE(DecidedStores(1, 300, stores));
    EXPECT_EQ(stores, StoreKind::Plain);
    ForgetStoreDecisions();
    EXPECT_FALSE(DecidedStores(0, 4, stores));
}

}  // namespace
}  // namespace imbrica::test
