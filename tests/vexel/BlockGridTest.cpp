// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "vexel/BlockGrid.h"

namespace imbrica {
namespace {

// Checks the block grid's starts along each axis in two ways. The table cases list the expected
// tops and lefts by hand, and the parameterised test collects what BandTop and BlockLeft return
// for each index below bands and columns. The last test compares the two counts with a plain loop
// over small sizes, blocks and shifts. Both rest on one rule: a start counts only while it is
// strictly below size minus block.
struct GridCase {
    const char* name;
    int32_t width, height, blockHeight, blockWidth, shiftY, shiftX;
    std::vector<int32_t> tops;
    std::vector<int32_t> lefts;
};

class BlockGridTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(BlockGridTest, VisitsTheStrictlyBoundedStarts) {
    const GridCase& c = GetParam();
    const BlockGrid grid =
        BlockGrid::Of(c.width, c.height, c.blockHeight, c.blockWidth, c.shiftY, c.shiftX);
    std::vector<int32_t> tops;
    for (int32_t band = 0; band < grid.bands; ++band) {
        tops.push_back(grid.BandTop(band));
    }
    std::vector<int32_t> lefts;
    for (int32_t column = 0; column < grid.columns; ++column) {
        lefts.push_back(grid.BlockLeft(column));
    }
    EXPECT_EQ(tops, c.tops);
    EXPECT_EQ(lefts, c.lefts);
    // One empty axis is enough: no_taller_than_block has no tops but still expects four lefts, so
    // the columns must be counted even when there are no bands.
    EXPECT_EQ(grid.Empty(), c.tops.empty() || c.lefts.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Grids, BlockGridTest,
    ::testing::Values(
        // 6 x 5, 2 x 2: tops 0, 2 (4 is not below 3), lefts 0, 2 (4 is not below 4).
        GridCase{"worked_shift_0", 6, 5, 2, 2, 0, 0, {0, 2}, {0, 2}},
        GridCase{"worked_shift_1", 6, 5, 2, 2, 1, 1, {1}, {1, 3}},
        // A block ending on the last row or column is not made.
        GridCase{"ends_on_last_column", 6, 7, 2, 2, 0, 0, {0, 2, 4}, {0, 2}},
        GridCase{"no_taller_than_block", 10, 4, 4, 2, 0, 0, {}, {0, 2, 4, 6}},
        GridCase{"shorter_than_block", 10, 3, 4, 2, 0, 0, {}, {0, 2, 4, 6}},
        GridCase{"no_wider_than_block", 3, 10, 2, 3, 0, 0, {0, 2, 4, 6}, {}},
        GridCase{"one_block", 3, 3, 2, 2, 0, 0, {0}, {0}},
        GridCase{"shift_leaves_no_room", 3, 3, 2, 2, 1, 1, {}, {}},
        GridCase{"one_by_one", 4, 3, 1, 1, 0, 0, {0, 1}, {0, 1, 2}},
        GridCase{"one_by_one_in_1x1", 1, 1, 1, 1, 0, 0, {}, {}},
        GridCase{"sixteen_shift_15", 40, 33, 16, 16, 15, 15, {15}, {15}},
        GridCase{"empty_image", 0, 0, 2, 2, 0, 0, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The counts against the loops as written, over every small case.
TEST(BlockGridCounts, MatchTheGridLoops) {
    for (int32_t size = 0; size <= 40; ++size) {
        for (int32_t block = 1; block <= 16; ++block) {
            // A shift stays below the block size, so the first start always lies within the first
            // block length.
            for (int32_t shift = 0; shift < block; ++shift) {
                int32_t expected = 0;
                // Size 5, block 2, shift 0 gives starts 0 and 2, since 4 is not below 3. For a
                // size below the block the bound is negative and the count stays 0.
                for (int32_t start = shift; start < size - block; start += block) {
                    ++expected;
                }
                // Both axes get the same values, so swapped arguments would not show here; the
                // table cases with unequal sides cover that.
                const BlockGrid grid = BlockGrid::Of(size, size, block, block, shift, shift);
                ASSERT_EQ(grid.bands, expected) << size << " " << block << " " << shift;
                ASSERT_EQ(grid.columns, expected) << size << " " << block << " " << shift;
            }
        }
    }
}

}  // namespace
}  // namespace imbrica
