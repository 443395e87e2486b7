// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vexel/BinSnap.h"
#include "vexel/ValueRange.h"

namespace imbrica {
namespace {

TEST(NewVexelRangeTest, RangeOfRowForCentre100) {
    struct Case {
        int32_t width, low, high;
    };
    // Width 1: 99, 100; 2: 99 to 101; 3: 97 to 102; 4: 97 to 103; 0: empty.
    for (const Case& c :
         std::vector<Case>{{1, 99, 101}, {2, 99, 102}, {3, 97, 103}, {4, 97, 104}, {0, 101, 100}}) {
        const ValueRange r = RangeOfRow(100, c.width);
        EXPECT_EQ(r.nLow, c.low) << "width " << c.width;
        EXPECT_EQ(r.nHigh, c.high) << "width " << c.width;
    }
}

struct FixedCase {
    const char* name;
    ValueRange range;
    int32_t bins;
    SnapMode mode;
    ValueRange expected;
};

class FixedBinSnapTest : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedBinSnapTest, SnapsToWholeBins) {
    const FixedCase& c = GetParam();
    const ValueRange r = SnapToFixedBins(c.range, c.bins, c.mode);
    EXPECT_EQ(r.nLow, c.expected.nLow);
    EXPECT_EQ(r.nHigh, c.expected.nHigh);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FixedBinSnapTest,
    testing::Values(
        // Centre 9, width 4: values 6 to 12.
        FixedCase{"B4_upper_4_to_15", {6, 13}, 4, SnapMode::Upper, {4, 16}},
        FixedCase{"B4_lower_8_to_11", {6, 13}, 4, SnapMode::Lower, {8, 12}},
        // Bounds already on bin edges: Lower keeps them, Upper still adds a bin on top.
        FixedCase{"B4_lower_on_edges", {8, 16}, 4, SnapMode::Lower, {8, 16}},
        FixedCase{"B4_upper_on_edges", {8, 16}, 4, SnapMode::Upper, {8, 20}},
        // Centre 2, width 7: nLow -5 truncates toward zero and stays at or below 0.
        FixedCase{"negative_low_upper", {-5, 9}, 4, SnapMode::Upper, {-4, 12}},
        FixedCase{"negative_low_lower", {-5, 9}, 4, SnapMode::Lower, {0, 8}},
        // B = 1: Upper gives [nLow, nHigh + 1); Lower keeps [nLow, nHigh).
        FixedCase{"B1_upper", {97, 103}, 1, SnapMode::Upper, {97, 104}},
        FixedCase{"B1_lower_keeps_range", {97, 103}, 1, SnapMode::Lower, {97, 103}},
        FixedCase{"B1_lower_negative", {-20, 5}, 1, SnapMode::Lower, {-20, 5}},
        FixedCase{"B32_upper_whole_scale", {0, 255}, 32, SnapMode::Upper, {0, 256}},
        FixedCase{"B32_lower_inside_one_bin", {33, 60}, 32, SnapMode::Lower, {64, 32}}),
    [](const testing::TestParamInfo<FixedCase>& info) { return std::string(info.param.name); });

struct KMeansCase {
    const char* name;
    std::vector<int32_t> low;
    std::vector<int32_t> high;
    ValueRange range;
    SnapMode mode;
    ValueRange expected;
};

class KMeansBinSnapTest : public testing::TestWithParam<KMeansCase> {};

TEST_P(KMeansBinSnapTest, SnapsToFirstMatchingBin) {
    const KMeansCase& c = GetParam();
    const ValueRange r =
        SnapToKMeansBins(c.range, int32_t(c.low.size()), c.low.data(), c.high.data(), c.mode);
    EXPECT_EQ(r.nLow, c.expected.nLow);
    EXPECT_EQ(r.nHigh, c.expected.nHigh);
}

const std::vector<int32_t> kLow3{0, 41, 91};
const std::vector<int32_t> kHigh3{40, 90, 255};

INSTANTIATE_TEST_SUITE_P(
    Rows, KMeansBinSnapTest,
    testing::Values(
        // Centre 75, width 26: nLow 50, nHigh 101; 101 lies in bin 2.
        KMeansCase{"upper_41_to_255", kLow3, kHigh3, {50, 101}, SnapMode::Upper, {41, 255}},
        KMeansCase{"lower_empty_91_90", kLow3, kHigh3, {50, 101}, SnapMode::Lower, {91, 90}},
        // Bounds exactly on a bin's first and last value stay.
        KMeansCase{"lower_on_bin_edges", kLow3, kHigh3, {41, 90}, SnapMode::Lower, {41, 90}},
        KMeansCase{"upper_on_bin_edges", kLow3, kHigh3, {41, 90}, SnapMode::Upper, {41, 90}},
        // Bounds that lie in no bin are kept.
        KMeansCase{"upper_in_gap", {10, 30}, {20, 40}, {5, 25}, SnapMode::Upper, {5, 25}},
        KMeansCase{"lower_in_gap", {10, 30}, {20, 40}, {25, 45}, SnapMode::Lower, {25, 45}},
        // Overlapping bins: the lowest-numbered matching bin wins.
        KMeansCase{"upper_first_bin_wins", {0, 50}, {100, 60}, {55, 58}, SnapMode::Upper, {0, 100}},
        KMeansCase{
            "lower_first_bin_wins", {0, 50}, {100, 60}, {55, 58}, SnapMode::Lower, {101, -1}},
        // An empty bin in front changes nothing.
        KMeansCase{"upper_after_empty_bin",
                   {kEmptyBinLow, 0, 41, 91},
                   {kEmptyBinHigh, 40, 90, 255},
                   {50, 101},
                   SnapMode::Upper,
                   {41, 255}},
        KMeansCase{"lower_after_empty_bin",
                   {kEmptyBinLow, 0, 41, 91},
                   {kEmptyBinHigh, 40, 90, 255},
                   {50, 101},
                   SnapMode::Lower,
                   {91, 90}}),
    [](const testing::TestParamInfo<KMeansCase>& info) { return std::string(info.param.name); });

// An empty bin's bounds must match no test for any bound a row can have: a centre of 0 to 255
// and a width of 0 to 128 give bounds from -128 to 383.
TEST(KMeansBinSnapTest, EmptyBinMatchesNoTest) {
    const int32_t low[1] = {kEmptyBinLow};
    const int32_t high[1] = {kEmptyBinHigh};
    for (int32_t x = -128; x <= 383; ++x) {
        for (SnapMode mode : {SnapMode::Upper, SnapMode::Lower}) {
            const ValueRange r = SnapToKMeansBins({x, x}, 1, low, high, mode);
            ASSERT_EQ(r.nLow, x);
            ASSERT_EQ(r.nHigh, x);
        }
    }
}

}  // namespace
}  // namespace imbrica
