// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "PlainVexel.h"
#include "BlockTestEngine.h"

namespace imbrica {
namespace {

using test::BlockTestEngine;
using test::RandomImage;
using test::WorkedSource;

// Runs one approximation on the engine prepared for the 8-bit source.
std::vector<uint8_t> Approximate(BlockTestEngine& host, const std::vector<uint8_t>& source,
                                 Approximation kind) {
    // The mosaic must be built first, because the approximation writes into the result that this
    // step sets up. The source needs at least width times height bytes, with the dimensions taken
    // from the host. Since each call rebuilds the result from the source, a test may run several
    // kinds on one host without the first affecting the next.
    host.BuildMosaic(source.data(), host.width, host.height);
    host.Approximate(kind);
    return host.Result();
}

// A worked example expects one value, 0 or 255, for each of the four visited blocks. The name
// becomes the suffix of the test's name, so it must be unique in the suite and contain only
// letters, digits or underscores.
struct WorkedCase {
    const char* name;
    Approximation kind;
    uint8_t blocks[4];  // rows 0-1 x columns 0-1, rows 0-1 x 2-3, rows 2-3 x 0-1, rows 2-3 x 2-3
};

class ApproximationWorkedExample : public ::testing::TestWithParam<WorkedCase> {};

// T = 100 on the 6 x 5 source; row 4 and columns 4 and 5 keep the source pixels.
TEST_P(ApproximationWorkedExample, JudgesEachBlockAsAWhole) {
    const WorkedCase& c = GetParam();
    const std::vector<uint8_t> source = WorkedSource();
    // The block size and shifts stay at the host's defaults, which the expected picture takes to
    // be 2 x 2 blocks starting at the top left corner.
    BlockTestEngine host(6, 5);
    host.threshold = 100;
    const std::vector<uint8_t> result = Approximate(host, source, c.kind);
    // Starting from a copy of the source means that pixels outside the four blocks must come
    // through unchanged. Columns 4 and 5 would hold a whole block, yet they are kept: a block that
    // ends exactly at the image edge is not visited.
    std::vector<uint8_t> expected = source;
    // The two arrays list the top left corners in the same order as the blocks field, so entry 2
    // is the block at row 2, column 0.
    const int32_t tops[4] = {0, 0, 2, 2};
    const int32_t lefts[4] = {0, 2, 0, 2};
    for (int b = 0; b < 4; ++b) {
        for (int32_t y = tops[b]; y < tops[b] + 2; ++y) {
            // Each pass fills one row of two pixels. For block 3 the offsets are 2 * 6 + 2 = 14
            // and 3 * 6 + 2 = 20, which covers pixels 14, 15, 20 and 21.
            std::memset(expected.data() + y * 6 + lefts[b], c.blocks[b], 2);
        }
    }
    EXPECT_EQ(result, expected);
}

// The three kinds together tell the blocks apart. The first two have a row with both dark and
// light pixels: Upper gives 0, Lower 255 and Border 0. The third is all dark, so Lower gives 0 too
// and Border 255. The last has no dark pixel and is 255 under all three.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ApproximationWorkedExample,
    ::testing::Values(WorkedCase{"upper", Approximation::Upper, {0, 0, 0, 255}},
                      WorkedCase{"lower", Approximation::Lower, {255, 255, 0, 255}},
                      WorkedCase{"border", Approximation::Border, {0, 0, 255, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

// One block with its threshold and the value that each kind must give to all four of its pixels.
struct BlockCase {
    const char* name;
    std::vector<uint8_t> rows;  // a 2 x 2 block, rows top first
    uint8_t threshold;
    uint8_t upper, lower, border;
};

class ApproximationBlock : public ::testing::TestWithParam<BlockCase> {};

// One 2 x 2 block in a 3 x 3 image.
TEST_P(ApproximationBlock, TakesTheValuesOfTheTable) {
    const BlockCase& c = GetParam();
    // The block is padded with a column and a row of zeros so that it does not touch the image
    // edge and is visited. The zeros are dark for any threshold above 0, so a kernel that read
    // past the block would turn all_at_threshold black under Upper.
    std::vector<uint8_t> source = {c.rows[0], c.rows[1], 0, c.rows[2], c.rows[3], 0, 0, 0, 0};
    const std::tuple<Approximation, uint8_t> kinds[] = {
        {Approximation::Upper, c.upper}, {Approximation::Lower, c.lower}, {Approximation::Border, c.border}};
    for (const auto& [kind, value] : kinds) {
        BlockTestEngine host(3, 3);
        host.threshold = c.threshold;
        const std::vector<uint8_t> result = Approximate(host, source, kind);
        EXPECT_EQ(result, (std::vector<uint8_t>{value, value, 0, value, value, 0, 0, 0, 0}))
            << int(kind);
    }
}

// Upper gives 0 as soon as one pixel is below the threshold, Lower only when all are, and Border
// when a single row holds pixels on both sides of it.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ApproximationBlock,
    ::testing::Values(
        // A pixel equal to the threshold is not dark: 90 and 100 in one row make a border.
        BlockCase{"equal_is_not_dark", {90, 100, 90, 90}, 100, 0, 255, 0},
        BlockCase{"all_at_threshold", {100, 100, 100, 100}, 100, 255, 255, 255},
        BlockCase{"all_just_below", {99, 99, 99, 99}, 100, 0, 0, 255},
        // Dark rows above light rows: no row holds both, so no border.
        BlockCase{"dark_row_over_light_row", {30, 40, 150, 160}, 100, 0, 255, 255},
        BlockCase{"mixed_in_second_row", {150, 160, 30, 160}, 100, 0, 255, 0},
        // Threshold 0: nothing is dark.
        BlockCase{"threshold_0", {0, 0, 0, 0}, 0, 255, 255, 255},
        BlockCase{"threshold_255", {254, 255, 254, 254}, 255, 0, 255, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Threshold 0 whitens every visited block under all three; Upper blackens a superset of what
// Lower blackens.
TEST(ApproximationProperties, ThresholdZeroAndUpperCoversLower) {
    const int32_t width = 23;
    const int32_t height = 17;
    for (uint32_t seed = 0; seed < 20; ++seed) {
        const std::vector<uint8_t> source = RandomImage(width, height, 1, seed, 4);
        for (Approximation kind : {Approximation::Upper, Approximation::Lower, Approximation::Border}) {
            BlockTestEngine host(width, height);
            host.blockHeight = 3;
            host.blockWidth = 4;
            host.threshold = 0;
            const std::vector<uint8_t> result = Approximate(host, source, kind);
            // With blocks of 3 x 4 in a 17 x 23 image, the last block ends at row 15 and column
            // 20. The pixels beyond keep their source values, so only this area is checked.
            for (int32_t y = 0; y < 15; ++y) {
                for (int32_t x = 0; x < 20; ++x) {
                    ASSERT_EQ(result[size_t(y * width + x)], 255);
                }
            }
        }
        BlockTestEngine host(width, height);
        host.blockHeight = 2;
        host.blockWidth = 3;
        host.shiftX = 1;
        // The largest seed is 19, which gives 247, so the product fits in a byte and the
        // thresholds spread from 0 to 247.
        host.threshold = uint8_t(seed * 13);
        const std::vector<uint8_t> upper = Approximate(host, source, Approximation::Upper);
        const std::vector<uint8_t> lower = Approximate(host, source, Approximation::Lower);
        // The check runs one way only, since Upper may blacken blocks that Lower leaves white. It
        // can include the unvisited edge, where both results hold the same source pixel.
        for (size_t i = 0; i < upper.size(); ++i) {
            if (lower[i] == 0) {
                ASSERT_EQ(upper[i], 0) << i;
            }
        }
    }
}

TEST(ApproximationFailures, NoResultMeansNothingIsComputed) {
    const std::vector<uint8_t> source(16, 1);
    BlockTestEngine host(4, 4);
    // At one byte per pixel this asks for about 2.8e14 bytes, so no result can be allocated. The
    // source has only 16 bytes, so the build must give up before reading it at the claimed size.
    host.BuildMosaic(source.data(), INT32_MAX, 1 << 17);
    ASSERT_EQ(host.engine.GetResult(), nullptr);
    host.Approximate(Approximation::Upper);
    host.Approximate(Approximation::Lower);
    host.Approximate(Approximation::Border);
    EXPECT_EQ(host.engine.GetResult(), nullptr);
    // The single message comes from the failed build. The three approximations find no result and
    // return without adding another.
    EXPECT_EQ(host.services.Texts(), std::vector<std::string>{"Low memory!"});
}

// The fast kernels against the plain transliteration over every block size, with shifts,
// thresholds (0, the extremes, random) and images no larger than a block.
class ApproximationMatchesPlain : public ::testing::TestWithParam<std::tuple<int32_t, int32_t>> {};

TEST_P(ApproximationMatchesPlain, EveryKindShiftAndThreshold) {
    const auto [blockHeight, blockWidth] = GetParam();
    // The seed depends only on the block size, and differs for every pair in the suite, so a
    // failing case repeats with the same images, shifts and thresholds.
    std::mt19937 random(uint32_t(blockHeight * 31 + blockWidth));
    // Sizes are height, then width. The first is as high as a block, so unshifted it has no
    // visited block; the second has exactly one. The third has several with a remainder at the
    // edges, and the random one may be smaller than a block.
    const std::vector<std::pair<int32_t, int32_t>> sizes = {
        {blockHeight, blockWidth + 3},
        {blockHeight + 1, blockWidth + 1},
        {3 * blockHeight + 2, 2 * blockWidth + 5},
        {int32_t(random() % 40) + 1, int32_t(random() % 60) + 1}};
    const std::tuple<Approximation, plain::Kind> kinds[] = {{Approximation::Upper, plain::Kind::Upper},
                                                        {Approximation::Lower, plain::Kind::Lower},
                                                        {Approximation::Border, plain::Kind::Border}};
    for (const auto& [height, width] : sizes) {
        for (int round = 0; round < 3; ++round) {
            // Round 0 runs unshifted. Later rounds draw shifts from 0 to one less than the block
            // size, so a block side of 1 always has shift 0.
            const int32_t shiftY = round == 0 ? 0 : int32_t(random() % uint32_t(blockHeight));
            const int32_t shiftX = round == 0 ? 0 : int32_t(random() % uint32_t(blockWidth));
            const uint8_t thresholds[] = {0, 1, 255, uint8_t(random())};
            for (uint8_t threshold : thresholds) {
                // The image is drawn anew for each threshold but shared by the three kinds.
                const std::vector<uint8_t> source =
                    RandomImage(width, height, 1, random(), round == 1 ? 256 : 5);
                for (const auto& [check, kind] : kinds) {
                    BlockTestEngine host(width, height);
                    host.blockHeight = blockHeight;
                    host.blockWidth = blockWidth;
                    host.shiftY = shiftY;
                    host.shiftX = shiftX;
                    host.threshold = threshold;
                    const std::vector<uint8_t> result = Approximate(host, source, check);
                    std::vector<uint8_t> expected = source;
                    const plain::Grid grid{blockHeight, blockWidth, shiftY, shiftX};
                    // The plain version follows the same order as the helper: mosaic first, then
                    // the approximation over it. Both read the untouched source, so blocks are
                    // judged by their original pixels and not by the mosaic's.
                    plain::Mosaic(source.data(), expected.data(), width, height, 1, grid, 0);
                    plain::Approximate(source.data(), expected.data(), width, height, grid,
                                       threshold, kind);
                    ASSERT_EQ(result, expected)
                        << width << "x" << height << " shifts " << shiftY << "," << shiftX
                        << " threshold " << int(threshold) << " kind " << int(kind);
                }
            }
        }
    }
}

// The end of each range is excluded, so both sides run from 1 to 16, which makes 256 block sizes
// with 144 comparisons each.
INSTANTIATE_TEST_SUITE_P(BlockSizes, ApproximationMatchesPlain,
                         ::testing::Combine(::testing::Range(1, 17), ::testing::Range(1, 17)));

}  // namespace
}  // namespace imbrica
