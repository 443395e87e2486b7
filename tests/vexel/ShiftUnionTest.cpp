// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "PlainVexel.h"
#include "BlockTestEngine.h"
#include "vexel/MosaicKernels.h"

namespace imbrica {
namespace {

using test::BlockTestEngine;
using test::RandomImage;
using test::WorkedSource;

// The union of one approximation over every shift.
std::vector<uint8_t> ShowUnion(BlockTestEngine& host, const std::vector<uint8_t>& source,
                               Approximation kind) {
    // The build comes first because the union needs the result buffer it makes. The bare true asks
    // for every shift of the grid in place of the host's own one.
    host.BuildMosaic(source.data(), host.width, host.height);
    host.Approximate(kind, true);
    EXPECT_TRUE(host.services.messages.empty());
    return host.ShiftUnion();
}

TEST(ShiftUnionWorkedExample, UpperAtThreshold100) {
    BlockTestEngine host(6, 5);
    host.threshold = 100;
    // A pixel is white when at least one shift paints it white, and otherwise stays 0. With 2 x 2
    // blocks a top must be less than 5 - 2 = 3 and a left less than 6 - 2 = 4, so the furthest
    // block ends at row 3 and column 4. Row 4 and column 5 stay black whatever the source holds.
    const std::vector<uint8_t> shiftUnion = ShowUnion(host, WorkedSource(), Approximation::Upper);
    const std::vector<uint8_t> expected = {0, 0, 0,   0,   0,   0,  //
                                           0, 0, 0,   255, 255, 0,  //
                                           0, 0, 255, 255, 255, 0,  //
                                           0, 0, 255, 255, 255, 0,  //
                                           0, 0, 0,   0,   0,   0};
    EXPECT_EQ(shiftUnion, expected);
    // The last shift (1, 1) left its approximation in the result: rows 1-2, columns 1-2 hold
    // a dark 2, columns 3-4 none.
    const std::vector<uint8_t> result = host.Result();
    // For shift (1, 1) the only top is 1, as 3 is not less than 3, and the lefts are 1 and 3.
    // These two rows of four columns are the whole area that shift writes.
    for (int32_t y = 1; y <= 2; ++y) {
        EXPECT_EQ(result[size_t(y * 6 + 1)], 0);
        EXPECT_EQ(result[size_t(y * 6 + 2)], 0);
        EXPECT_EQ(result[size_t(y * 6 + 3)], 255);
        EXPECT_EQ(result[size_t(y * 6 + 4)], 255);
    }
}

// Threshold 0: every block of every shift is white, so is every pixel but the last row and
// column, which no block holds.
class ShiftUnionThresholdZero
    : public ::testing::TestWithParam<std::tuple<int32_t, int32_t, int32_t, int32_t>> {};

TEST_P(ShiftUnionThresholdZero, WhitensAllButTheLastRowAndColumn) {
    const auto [width, height, blockHeight, blockWidth] = GetParam();
    // No byte is less than 0, so no block holds a dark pixel and all three kinds paint their
    // blocks white.
    for (Approximation kind : {Approximation::Upper, Approximation::Lower, Approximation::Border}) {
        BlockTestEngine host(width, height);
        host.blockHeight = blockHeight;
        host.blockWidth = blockWidth;
        host.threshold = 0;
        const std::vector<uint8_t> shiftUnion =
            ShowUnion(host, RandomImage(width, height, 1, 3), kind);
        // The comparison is strict. With 17 x 17 pixels and 16 x 16 blocks the one block at (0, 0)
        // fits, while an image 16 wide under blocks 16 wide has none and its union stays 0.
        const bool anyBlock = height > blockHeight && width > blockWidth;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const bool white = anyBlock && y < height - 1 && x < width - 1;
                ASSERT_EQ(shiftUnion[size_t(y * width + x)], white ? 255 : 0)
                    << "row " << y << " column " << x;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ShiftUnionThresholdZero,
    ::testing::Values(std::make_tuple(6, 5, 2, 2), std::make_tuple(40, 33, 16, 16),
                      std::make_tuple(17, 17, 16, 16), std::make_tuple(16, 30, 4, 16),
                      std::make_tuple(9, 7, 1, 1), std::make_tuple(20, 3, 3, 5)));

// 1 x 1 blocks have the one shift (0, 0): the union is that approximation's white pixels.
TEST(ShiftUnionEdges, OneByOneBlocksHaveTheSingleShift) {
    const int32_t width = 11;
    const int32_t height = 9;
    const std::vector<uint8_t> source = RandomImage(width, height, 1, 21);
    BlockTestEngine host(width, height);
    host.blockHeight = 1;
    host.blockWidth = 1;
    const std::vector<uint8_t> shiftUnion = ShowUnion(host, source, Approximation::Upper);
    const std::vector<uint8_t> result = host.Result();
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = size_t(y * width + x);
            if (y == height - 1 || x == width - 1) {
                // No block reaches these pixels: the union keeps its initial 0 and the result
                // keeps the mosaic's byte, which for blocks of one pixel is the source value
                // itself.
                EXPECT_EQ(shiftUnion[i], 0);
                EXPECT_EQ(result[i], source[i]);
            } else {
                EXPECT_EQ(result[i], source[i] < 128 ? 0 : 255);
                EXPECT_EQ(shiftUnion[i], result[i]);
            }
        }
    }
}

TEST(ShiftUnionEdges, NothingWithoutAResult) {
    const std::vector<uint8_t> source = RandomImage(8, 8, 1, 2);
    BlockTestEngine failed(8, 8);
    // INT32_MAX x 2^17 pixels come to about 2^48 bytes, so the build cannot get its buffer. The
    // source holds only 64 bytes, so the failure has to come before any of it is read.
    failed.BuildMosaic(source.data(), INT32_MAX, 1 << 17);
    failed.Approximate(Approximation::Upper, true);
    EXPECT_EQ(failed.engine.GetShiftUnion(), nullptr);
    // Exactly one message: the failed build reports, and the approximation after it stays silent.
    EXPECT_EQ(failed.services.Texts(), std::vector<std::string>{"Low memory!"});
}

std::unique_ptr<uint8_t[]> NoMemory(size_t) {
    return nullptr;
}

TEST(ShiftUnionFailures, WorkingMemoryFailureEndsTheProgram) {
    const std::vector<uint8_t> source = RandomImage(8, 8, 1, 2);
    BlockTestEngine host(8, 8);
    host.BuildMosaic(source.data(), 8, 8);
    // Swapped in only after the build, so that the result buffer exists and what fails is the
    // union's working memory. The old allocator is put back below for the tests that follow.
    const ScratchAllocator previous = SetScratchAllocator(&NoMemory);
    try {
        host.Approximate(Approximation::Lower, true);
        ADD_FAILURE() << "the program went on";
    } catch (const test::ProgramEnded& ended) {
        EXPECT_EQ(ended.exitCode, 1);
    }
    SetScratchAllocator(previous);
    EXPECT_EQ(host.services.Texts(), std::vector<std::string>{"Low memory!"});
}

// The one-pass union against every shift approximated and merged in turn: the whole union and
// the whole result buffer, over every block size.
class ShiftUnionMatchesPlain : public ::testing::TestWithParam<std::tuple<int32_t, int32_t>> {};

TEST_P(ShiftUnionMatchesPlain, WholeUnionAndResult) {
    const auto [blockHeight, blockWidth] = GetParam();
    // Block widths stay less than 57, so every pair of block sizes gets its own seed, and a
    // failing case repeats with the same data.
    std::mt19937 random(uint32_t(blockHeight * 57 + blockWidth));
    // Each pair is height, then width. In the first the height equals the block's, so no block
    // fits and nothing may change. The second has room for the block at (0, 0) alone, and the next
    // two hold more. The random size may be smaller than a block.
    const std::vector<std::pair<int32_t, int32_t>> sizes = {
        {blockHeight, blockWidth + 2},
        {blockHeight + 1, blockWidth + 1},
        {blockHeight + 2, 2 * blockWidth + 3},
        {3 * blockHeight + 1, 2 * blockWidth + 7},
        {int32_t(random() % 40) + 1, int32_t(random() % 50) + 1}};
    const std::tuple<Approximation, plain::Kind> kinds[] = {{Approximation::Upper, plain::Kind::Upper},
                                                        {Approximation::Lower, plain::Kind::Lower},
                                                        {Approximation::Border, plain::Kind::Border}};
    for (const auto& [height, width] : sizes) {
        for (const auto& [check, kind] : kinds) {
            for (int round = 0; round < 2; ++round) {
                const uint8_t threshold = round == 0 ? uint8_t(random()) : uint8_t(128);
                const std::vector<uint8_t> source =
                    RandomImage(width, height, 1, random(), round == 0 ? 256 : 3);
                BlockTestEngine host(width, height);
                host.blockHeight = blockHeight;
                host.blockWidth = blockWidth;
                // The plain union takes neither shift, so the match below also shows that the
                // host's own shifts have no effect when all are united.
                host.shiftY = int32_t(random() % uint32_t(blockHeight));
                host.shiftX = int32_t(random() % uint32_t(blockWidth));
                host.threshold = threshold;
                host.aggregate = int32_t(random() % 4);
                host.BuildMosaic(source.data(), width, height);
                // Copied before Approximate overwrites the buffer: the plain version must start
                // from the same mosaic bytes, because pixels that no block covers keep them and
                // are compared too.
                std::vector<uint8_t> expectedResult = host.Result();
                std::vector<uint8_t> expectedUnion(source.size(), 0);
                plain::ShiftUnion(source.data(), expectedResult.data(), expectedUnion.data(), width,
                                  height, blockHeight, blockWidth, threshold, kind);
                host.Approximate(check, true);
                ASSERT_EQ(host.ShiftUnion(), expectedUnion)
                    << width << "x" << height << " threshold " << int(threshold) << " kind "
                    << int(kind);
                ASSERT_EQ(host.Result(), expectedResult) << width << "x" << height << " threshold "
                                                         << int(threshold) << " kind " << int(kind);
            }
        }
    }
}

// Range leaves out its upper end, so heights and widths run from 1 to 16 and make 256 cases.
INSTANTIATE_TEST_SUITE_P(BlockSizes, ShiftUnionMatchesPlain,
                         ::testing::Combine(::testing::Range(1, 17), ::testing::Range(1, 17)));

}  // namespace
}  // namespace imbrica
