// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <tuple>
#include <vector>

#include "BlockTestEngine.h"
#include "PlainVexel.h"
#include "colour/ConversionSettings.h"
#include "colour/StoreDecision.h"
#include "frame/BlockPool.h"
#include "vexel/BlockAverageLanes.h"
#include "vexel/MosaicKernels.h"
#include "vexel/Sse2Lanes.h"

namespace imbrica {
namespace {

using test::BlockTestEngine;
using test::RandomImage;
using test::WorkedSource;

// Writes value into rows top .. top + h - 1, columns left .. left + w - 1 of a width-wide image.
void FillRect(std::vector<uint8_t>& image, int32_t width, int32_t top, int32_t left, int32_t h,
              int32_t w, uint8_t value) {
    // The rectangle must lie inside the image, since no bounds are checked. Each row starts at y *
    // width + left, worked out in size_t, and takes w bytes.
    for (int32_t y = top; y < top + h; ++y) {
        std::memset(image.data() + size_t(y) * size_t(width) + size_t(left), value, size_t(w));
    }
}

// Has the signature of a scratch allocator and returns an empty pointer for every size, which is
// how a kernel learns that it has no working memory.
std::unique_ptr<uint8_t[]> NoMemory(size_t) {
    return nullptr;
}

// Makes every scratch allocation fail while it lives.
class FailingScratch {
public:
    // SetScratchAllocator hands back the allocator it replaces. Keeping that one, rather than
    // assuming a default, lets these objects nest as long as they end in reverse order.
    FailingScratch() : m_previous(SetScratchAllocator(&NoMemory)) {}
    // Runs as well when a fatal assertion leaves the scope early, so later tests do not inherit
    // the failing allocator.
    ~FailingScratch() { SetScratchAllocator(m_previous); }

private:
    ScratchAllocator m_previous;
};

// One aggregate and the value it must give in each of the four 2 x 2 blocks that fit the 6 x 5
// worked image.
struct WorkedCase {
    const char* name;
    int32_t aggregate;
    uint8_t blocks[4];  // rows 0-1 x columns 0-1, rows 0-1 x 2-3, rows 2-3 x 0-1, rows 2-3 x 2-3
};

class MosaicWorkedExample : public ::testing::TestWithParam<WorkedCase> {};

// Each block takes its aggregate; row 4 and columns 4 and 5 show the source pixels.
TEST_P(MosaicWorkedExample, FillsEachBlockWithItsAggregate) {
    const WorkedCase& c = GetParam();
    const std::vector<uint8_t> source = WorkedSource();
    // Only the aggregate is set here. The block size and the shifts stay as the host has them, and
    // the rectangles below rely on these being 2 x 2 blocks from the corner.
    BlockTestEngine host(6, 5);
    host.aggregate = c.aggregate;
    host.BuildMosaic(source.data(), 6, 5);

    // Starting from the source makes the comparison cover the strip outside the blocks too: a byte
    // written there would differ.
    std::vector<uint8_t> expected = source;
    FillRect(expected, 6, 0, 0, 2, 2, c.blocks[0]);
    FillRect(expected, 6, 0, 2, 2, 2, c.blocks[1]);
    FillRect(expected, 6, 2, 0, 2, 2, c.blocks[2]);
    FillRect(expected, 6, 2, 2, 2, 2, c.blocks[3]);
    EXPECT_EQ(host.Result(), expected);
    EXPECT_TRUE(host.services.messages.empty());
}

// The third block shows the rounding. Minimum 1, maximum 2 and median 2 mean the values 1, 2, 2,
// 2; their sum is 7, and 7 / 4 gives the average 1, rounded down.
INSTANTIATE_TEST_SUITE_P(Aggregates, MosaicWorkedExample,
                         ::testing::Values(WorkedCase{"average", kAverage, {70, 65, 1, 155}},
                                           WorkedCase{"min", kMin, {10, 30, 1, 130}},
                                           WorkedCase{"max", kMax, {200, 100, 2, 180}},
                                           WorkedCase{"median", kMedian, {35, 65, 2, 155}}),
                         [](const auto& info) { return std::string(info.param.name); });

// With shifts of 1 the last row and column still stay outside every block: (5 - 1 - 1) / 2 = 1
// band and (6 - 1 - 1) / 2 = 2 columns of blocks. Rows 3 and 4 would hold a second band only if
// the last row counted.
TEST(MosaicWorkedExampleShifted, AverageWritesOnlyTheTwoShiftedBlocks) {
    const std::vector<uint8_t> source = WorkedSource();
    BlockTestEngine host(6, 5);
    host.shiftY = 1;
    host.shiftX = 1;
    host.BuildMosaic(source.data(), 6, 5);

    std::vector<uint8_t> expected = source;
    // The sum is 262, and 262 / 4 = 65.5 is rounded down to 65. The second block sums to 500,
    // which divides exactly.
    FillRect(expected, 6, 1, 1, 2, 2, 65);   // 40, 90, 2, 130
    FillRect(expected, 6, 1, 3, 2, 2, 125);  // 100, 110, 140, 150
    EXPECT_EQ(host.Result(), expected);
}

// A single block given row by row, so block must hold blockHeight * blockWidth values, with the
// median expected for it.
struct MedianCase {
    const char* name;
    int32_t blockHeight, blockWidth;
    std::vector<uint8_t> block;  // rows top first
    uint8_t median;
};

class MosaicMedian : public ::testing::TestWithParam<MedianCase> {};

TEST_P(MosaicMedian, IsTheMiddleValueOrTheFlooredMeanOfTheTwo) {
    const MedianCase& c = GetParam();
    // One block in the top-left corner of an image one row and one column larger.
    const int32_t width = c.blockWidth + 1;
    // The extra row and column are needed because a block never reaches the last ones; an image of
    // exactly the block's size would hold no block at all.
    const int32_t height = c.blockHeight + 1;
    // The value 99 remains only in the extra row and column. A kernel that reads beyond the block
    // takes it into the median.
    std::vector<uint8_t> source(size_t(width) * size_t(height), 99);
    for (int32_t y = 0; y < c.blockHeight; ++y) {
        for (int32_t x = 0; x < c.blockWidth; ++x) {
            // The two strides differ: a row of the image is one pixel longer than a row of the
            // block.
            source[size_t(y * width + x)] = c.block[size_t(y * c.blockWidth + x)];
        }
    }
    BlockTestEngine host(width, height);
    host.blockHeight = c.blockHeight;
    host.blockWidth = c.blockWidth;
    host.aggregate = kMedian;
    host.BuildMosaic(source.data(), width, height);
    // The first and the last pixel of the block are checked, so the fill has to reach the block's
    // far corner as well.
    EXPECT_EQ(host.Result()[0], c.median);
    EXPECT_EQ(host.Result()[size_t((c.blockHeight - 1) * width + c.blockWidth - 1)], c.median);
}

// With n values sorted, an odd n takes the one at index (n - 1) / 2, and an even n the mean of
// that one and the next, rounded down. For 10, 31, 40, 200 this is (31 + 40) / 2 = 35; for 0 and
// 255 it is 127.
INSTANTIATE_TEST_SUITE_P(
    Blocks, MosaicMedian,
    ::testing::Values(MedianCase{"three_by_three", 3, 3, {5, 1, 4, 2, 3, 9, 7, 8, 6}, 5},
                      MedianCase{"one_by_two", 1, 2, {7, 8}, 7},
                      MedianCase{"floored_mean", 2, 2, {10, 200, 31, 40}, 35},
                      MedianCase{"ties", 2, 2, {1, 2, 2, 2}, 2},
                      MedianCase{"single_pixel", 1, 1, {77}, 77},
                      MedianCase{"extremes", 1, 2, {0, 255}, 127},
                      MedianCase{"sixteen_all_equal", 4, 4, std::vector<uint8_t>(16, 42), 42},
                      // 9 x 2 = 18 values 0..17 reversed: middle values 8 and 9.
                      MedianCase{"eighteen_counted",
                                 9,
                                 2,
                                 {17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
                                 8},
                      // 256 values 255 down to 0: middle values 127 and 128 -> 127.
                      MedianCase{"full_block", 16, 16,
                                 [] {
                                     std::vector<uint8_t> v(256);
                                     for (int i = 0; i < 256; ++i) {
                                         v[size_t(i)] = uint8_t(255 - i);
                                     }
                                     return v;
                                 }(),
                                 127}),
    [](const auto& info) { return std::string(info.param.name); });

// Per channel: the minimum of (10, 20, 30) and (30, 20, 10) is (10, 20, 10), in the frame's
// byte order.
TEST(RgbMosaic, TakesEachChannelOnItsOwn) {
    // Two rows of three pixels. With blocks one row high and two pixels wide there is (2 - 1) / 1
    // = 1 band and (3 - 1) / 2 = 1 column, so only the first two pixels of the first row change.
    const std::vector<uint8_t> source = {10, 20, 30, 30, 20, 10, 1,  2,  3,
                                         4,  5,  6,  7,  8,  9,  10, 11, 12};
    BlockTestEngine host(3, 2);
    host.blockHeight = 1;
    host.blockWidth = 2;
    host.aggregate = kMin;
    host.BuildRgbMosaic(source.data(), 3, 2);
    std::vector<uint8_t> expected = source;
    const uint8_t pixel[3] = {10, 20, 10};
    // Both pixels of the block take the same three bytes, at offsets 0 and 3; the remaining 12
    // bytes stay as in the source.
    std::memcpy(expected.data(), pixel, 3);
    std::memcpy(expected.data() + 3, pixel, 3);
    EXPECT_EQ(host.Result(3), expected);
}

// No block fits: nothing but the source copy, whatever the aggregate and shifts.
TEST(MosaicEdges, AnImageNoLargerThanTheBlockHasNoBlock) {
    // In each case at least one side of the image is no longer than the block's side. For 5 x 40
    // with blocks one row high and five wide, (5 - 1) / 5 = 0 columns fit although 39 bands would.
    const std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> cases = {
        // width, height, block height, block width
        {8, 4, 4, 2}, {8, 3, 4, 2}, {2, 8, 2, 2}, {1, 1, 1, 1}, {16, 16, 16, 16}, {5, 40, 1, 5}};
    for (const auto& [width, height, blockHeight, blockWidth] : cases) {
        // The loop counts from kAverage up to kMedian, so it depends on the aggregates being
        // numbered in that order.
        for (int32_t aggregate = kAverage; aggregate <= kMedian; ++aggregate) {
            // One buffer serves both builds: the colour build reads all three channels, and the
            // plain one takes the first width * height bytes as its plane.
            const std::vector<uint8_t> source = RandomImage(width, height, 3, 7);
            BlockTestEngine host(width, height);
            host.blockHeight = blockHeight;
            host.blockWidth = blockWidth;
            host.aggregate = aggregate;
            host.BuildMosaic(source.data(), width, height);
            EXPECT_EQ(host.Result(),
                      std::vector<uint8_t>(source.begin(), source.begin() + width * height));
            host.BuildRgbMosaic(source.data(), width, height);
            EXPECT_EQ(host.Result(3), source);
        }
    }
}

// The kernel on a buffer of sentinels: the last row and column, and everything before the
// shifts, are never written; 1 x 1 blocks copy every other pixel.
TEST(MosaicEdges, WritesOnlyInsideTheBlocks) {
    const int32_t width = 7;
    const int32_t height = 6;
    const std::vector<uint8_t> source = RandomImage(width, height, 1, 11);
    for (int32_t block = 1; block <= 3; ++block) {
        // A shift stays below the block size, as it does wherever a grid is set up directly for
        // the kernel in these tests.
        for (int32_t shift = 0; shift < block; ++shift) {
            // For example, blocks of 3 with a shift of 1 give (6 - 1 - 1) / 3 = 1 band and (7 - 1
            // - 1) / 3 = 1 column, so only rows 1 to 3 and columns 1 to 3 may change.
            const BlockGrid grid = BlockGrid::Of(width, height, block, block, shift, shift);
            std::vector<uint8_t> result(source.size(), 0xA5);
            // The kernel is called without the engine, so nothing copies the source into the
            // result first and the sentinels stay wherever no block lies. The maximum needs no
            // median scratch, hence the null.
            MosaicBlocks(source.data(), result.data(), width, 1, grid, kMax, nullptr);
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    // The blocks together cover one rectangle that starts at the shift and is a
                    // whole number of blocks high and wide.
                    const bool inside = y >= shift && x >= shift &&
                                        y < shift + grid.bands * block &&
                                        x < shift + grid.columns * block;
                    const uint8_t value = result[size_t(y * width + x)];
                    if (!inside) {
                        EXPECT_EQ(value, 0xA5) << "row " << y << " column " << x;
                    } else if (block == 1) {
                        EXPECT_EQ(value, source[size_t(y * width + x)]);
                    }
                }
            }
            EXPECT_EQ(result[size_t(width * height - 1)], 0xA5);
            if (block == 1) {
                // A block size of 1 allows only shift 0, so the grid holds 5 bands and 6 columns
                // here: every pixel but those of the last row and column.
                EXPECT_EQ(grid.bands, height - 1);
                EXPECT_EQ(grid.columns, width - 1);
            }
        }
    }
}

TEST(MosaicFailures, MedianScratchFailureShowsLowMemoryAndWritesNoBlock) {
    const std::vector<uint8_t> source = RandomImage(9, 8, 3, 5);
    BlockTestEngine host(9, 8);
    host.aggregate = kMedian;
    {
        FailingScratch failing;
        host.BuildMosaic(source.data(), 9, 8);
        // After the failure the result is the complete source, 9 * 8 = 72 bytes of the plane, in
        // the places of the blocks as well as in the strips.
        EXPECT_EQ(host.Result(), std::vector<uint8_t>(source.begin(), source.begin() + 72));
        host.BuildRgbMosaic(source.data(), 9, 8);
        EXPECT_EQ(host.Result(3), source);
    }
    // One message for each of the two builds; neither ends the program.
    EXPECT_EQ(host.services.Texts(), (std::vector<std::string>{"Low memory!", "Low memory!"}));
    // The other aggregates need no scratch.
    host.services.messages.clear();
    host.aggregate = kAverage;
    {
        FailingScratch failing;
        // Computes again into the result that the last build left, over the same source, now with
        // the average. The scratch allocator fails here too, so any request for scratch would show
        // as a message.
        host.ComputeRgbMosaic();
    }
    std::vector<uint8_t> average = source;
    plain::Mosaic(source.data(), average.data(), 9, 8, 3, {2, 2, 0, 0}, kAverage);
    EXPECT_EQ(host.Result(3), average);
    EXPECT_TRUE(host.services.messages.empty());
}

TEST(MosaicFailures, ResultAllocationFailureLeavesNoResult) {
    // 2^48 bytes: more than any address space holds.
    const std::vector<uint8_t> source(16, 1);
    // The source holds just 16 bytes, so the allocation has to fail before any pixel is read. The
    // size asked for is (2^31 - 1) * 2^17 bytes, which also has to be worked out in more than 32
    // bits.
    BlockTestEngine host(4, 4);
    host.BuildMosaic(source.data(), INT32_MAX, 1 << 17);
    EXPECT_EQ(host.engine.GetResult(), nullptr);
    EXPECT_EQ(host.services.Texts(), std::vector<std::string>{"Low memory!"});
    // With no result both computations must return without writing, and neither may create one, as
    // the check after them confirms.
    host.ComputeMosaic();  // nothing to write into
    host.ComputeRgbMosaic();
    EXPECT_EQ(host.engine.GetResult(), nullptr);
}

// Every block sum of every block size, against integer division.
TEST(MosaicKernels, BlockDivisorDividesExactly) {
    for (int32_t n = 1; n <= 256; ++n) {
        const BlockDivisor divide(n);
        // A block of n bytes sums to at most 255 * n, so this covers each sum that can occur; the
        // largest is 255 * 256 = 65280.
        for (uint32_t sum = 0; sum <= uint32_t(255 * n); ++sum) {
            ASSERT_EQ(divide(sum), sum / uint32_t(n)) << sum << " / " << n;
        }
    }
}

// The lanes' division (the same on every instruction set) for every 16-bit sum and block size.
TEST(MosaicKernels, LaneDivisorDividesExactly) {
    for (int32_t n = 1; n <= 256; ++n) {
        const BlockDivisorLanes<Sse2Lanes> divide(n);
        // Eight consecutive sums at a time. The last group starts at 65528 and ends at 65535, so
        // the whole 16-bit range is covered, beyond the largest block sum.
        for (uint32_t first = 0; first < 65536; first += 8) {
            // _mm_store_si128 needs an address on a 16-byte boundary.
            alignas(16) uint16_t quotients[8];
            // The casts to int16_t only satisfy the intrinsic's signature; the bits stay those of
            // the unsigned sum, so 40000 goes in as -25536 and has to be divided as 40000. The
            // first argument fills the lowest lane, so quotients[k] belongs to first + k.
            _mm_store_si128(
                reinterpret_cast<__m128i*>(quotients),
                divide(_mm_setr_epi16(int16_t(first), int16_t(first + 1), int16_t(first + 2),
                                      int16_t(first + 3), int16_t(first + 4), int16_t(first + 5),
                                      int16_t(first + 6), int16_t(first + 7))));
            for (uint32_t k = 0; k < 8; ++k) {
                ASSERT_EQ(quotients[k], (first + k) / uint32_t(n)) << first + k << " / " << n;
            }
        }
    }
}

// The averages' lanes of each instruction set against the plain transliteration, over every
// block size, in rows long enough for several runs (the last one short, with a vector's tail)
// and in tiny images; shifted grids, both sources, random bytes and the extremes (all 255:
// the largest sums).
class MosaicAverageLanes : public ::testing::TestWithParam<ConversionPath> {
protected:
    // The path is a global setting. Google Test runs this after a failed or skipped test body too,
    // so a forced path never reaches the next test.
    void TearDown() override { SetConversionPath(ConversionPath::Auto); }
};

TEST_P(MosaicAverageLanes, MatchPlainForEveryBlockSize) {
    const ConversionPath path = GetParam();
    // Checked before the path is set, so that a processor without the instructions skips the test
    // instead of running them.
    if (path == ConversionPath::Avx2 && !Avx2Available()) {
        GTEST_SKIP() << "this processor has no AVX2: the AVX2 averages are untested";
    }
    if (path == ConversionPath::Avx512 && !Avx512Available()) {
        GTEST_SKIP() << "this processor has no AVX-512: the AVX-512 averages are untested";
    }
    SetConversionPath(path);
    // The seed depends on the path alone, so a failure comes back with the same shifts and images
    // when one path is run again.
    std::mt19937 random(uint32_t(path) + 40);
    for (int32_t blockHeight = 1; blockHeight <= 16; ++blockHeight) {
        for (int32_t blockWidth = 1; blockWidth <= 16; ++blockWidth) {
            for (int channels : {1, 3}) {
                const int32_t shiftY = int32_t(random() % uint32_t(blockHeight));
                const int32_t shiftX = int32_t(random() % uint32_t(blockWidth));
                const plain::Grid g{blockHeight, blockWidth, shiftY, shiftX};
                // The wide image has rows of about 4700 bytes for either channel count and exactly
                // two bands: (2 * blockHeight + shiftY + 1 - 1 - shiftY) / blockHeight = 2. The
                // small one has a single band, and one column of blocks once blockWidth is above
                // 2.
                for (const auto& [width, height] :
                     {std::pair{4700 / channels, 2 * blockHeight + shiftY + 1},
                      std::pair{blockWidth + shiftX + 3, blockHeight + shiftY + 1}}) {
                    std::vector<uint8_t> source = RandomImage(width, height, channels, random());
                    if (blockWidth == blockHeight) {
                        // Blocks that lie wholly in this half reach the largest sum for their
                        // size. For 16 x 16 it is 65280, which still fits an unsigned 16-bit lane
                        // but not a signed one.
                        std::fill(source.begin(), source.begin() + source.size() / 2, uint8_t{255});
                    }
                    const BlockGrid grid =
                        BlockGrid::Of(width, height, blockHeight, blockWidth, shiftY, shiftX);
                    // The kernel writes only inside the blocks, so the buffer has to hold the
                    // source beforehand for the strips to match.
                    std::vector<uint8_t> result = source;
                    MosaicBlocks(source.data(), result.data(), width, channels, grid, kAverage,
                                 nullptr);
                    std::vector<uint8_t> expected = source;
                    plain::Mosaic(source.data(), expected.data(), width, height, channels, g,
                                  kAverage);
                    // Comparing inside ASSERT_TRUE keeps a failure to the message below, without
                    // printing the bytes of both images.
                    ASSERT_TRUE(result == expected)
                        << blockHeight << "x" << blockWidth << " from " << shiftY << "," << shiftX
                        << ", " << width << "x" << height << ", " << channels << " channels";
                }
            }
        }
    }
}

// The portable path carries the name Sse2 in the test list.
INSTANTIATE_TEST_SUITE_P(Paths, MosaicAverageLanes,
                         ::testing::Values(ConversionPath::Portable, ConversionPath::Avx2,
                                           ConversionPath::Avx512),
                         [](const auto& info) {
                             return info.param == ConversionPath::Avx2     ? "Avx2"
                                    : info.param == ConversionPath::Avx512 ? "Avx512"
                                                                           : "Sse2";
                         });

// Lanes of every count 1 to 256 against a sort: constant lanes at both ends, two values split
// at every rank, and random ones; the 256-value lanes cover the counts that pass a byte.
TEST(MosaicKernels, MediansOfLanesMatchASort) {
    std::mt19937 random(8);
    const int32_t lanes = 70;  // three chunks, the last one partly used
    // Row k of values holds the k-th value of every lane, side by side, and rows are stride bytes
    // apart. The 26 bytes after the 70 lanes stay 0, and the results there are not checked.
    const int32_t stride = 96;
    for (int32_t n = 1; n <= 256; ++n) {
        std::vector<uint8_t> values(size_t(n) * stride, 0);
        for (int32_t q = 0; q < lanes; ++q) {
            for (int32_t k = 0; k < n; ++k) {
                uint8_t v = uint8_t(random());
                if (q == 0) {
                    v = 0;
                } else if (q == 1) {
                    v = 255;
                } else if (q < 10) {
                    // Lanes 2 to 9 put zeros before 255s, from no zeros in lane 2 to nothing else
                    // in lane 9. For n = 2, lane 6 has 2 * 4 / 7 = 1 zero, so the middle values
                    // are 0 and 255 and the median is 127.
                    v = k < (n * (q - 2)) / 7 ? 0 : 255;
                } else if (q < 20) {
                    // Only 0, 1 and 2 occur in these lanes, so the middle values have many equals
                    // around them.
                    v = uint8_t(v % 3);
                }
                values[size_t(k) * stride + size_t(q)] = v;
            }
        }
        // The results get a full stride of room, not just the 70 bytes in use.
        std::vector<uint8_t> medians(size_t(stride), 0);
        MediansOfLanes(values.data(), n, stride, lanes, medians.data());
        for (int32_t q = 0; q < lanes; ++q) {
            std::vector<uint8_t> lane;
            for (int32_t k = 0; k < n; ++k) {
                lane.push_back(values[size_t(k) * stride + size_t(q)]);
            }
            std::sort(lane.begin(), lane.end());
            // For n = 256 this is 127, and the mean is taken of indices 127 and 128. For n = 1 it
            // is 0, and the odd branch never looks at index 1. The bytes are added as int, so a
            // sum up to 510 does not wrap.
            const int32_t m = (n - 1) / 2;
            const int expected =
                n % 2 != 0 ? lane[size_t(m)] : (lane[size_t(m)] + lane[size_t(m + 1)]) / 2;
            ASSERT_EQ(medians[size_t(q)], expected) << "n " << n << " lane " << q;
        }
    }
}

// The fast kernels against the plain transliteration, through the engine, over every block
// size: images no larger than a block, one block with a strip, several blocks and odd sizes;
// first, last and random shifts; both sources; random bytes and few levels (many ties).
class MosaicMatchesPlain : public ::testing::TestWithParam<std::tuple<int32_t, int32_t>> {};

TEST_P(MosaicMatchesPlain, EveryAggregateShiftAndSource) {
    const auto [blockHeight, blockWidth] = GetParam();
    // Widths stay below 17, so each pair of block sizes has a seed of its own and can be repeated
    // alone.
    std::mt19937 random(uint32_t(blockHeight * 17 + blockWidth));
    // These pairs are height first, unlike the width-first arguments of the host and the builds.
    // The first size holds no block, the second one block when unshifted, and the last may fall on
    // either side of the block size.
    const std::vector<std::pair<int32_t, int32_t>> sizes = {
        {blockHeight, blockWidth},
        {blockHeight + 1, blockWidth + 1},
        {2 * blockHeight + 3, 3 * blockWidth + 1},
        {int32_t(random() % 40) + 1, int32_t(random() % 60) + 1}};
    for (const auto& [height, width] : sizes) {
        const std::vector<std::pair<int32_t, int32_t>> shifts = {
            {0, 0},
            {blockHeight - 1, blockWidth - 1},
            {int32_t(random() % uint32_t(blockHeight)), int32_t(random() % uint32_t(blockWidth))}};
        for (const auto& [shiftY, shiftX] : shifts) {
            for (int channels : {1, 3}) {
                for (int32_t aggregate = kAverage; aggregate <= kMedian; ++aggregate) {
                    const int levels = (aggregate + channels) % 2 == 0 ? 256 : 3;
                    const std::vector<uint8_t> source =
                        RandomImage(width, height, channels, random(), levels);
                    BlockTestEngine host(width, height);
                    host.blockHeight = blockHeight;
                    host.blockWidth = blockWidth;
                    host.shiftY = shiftY;
                    host.shiftX = shiftX;
                    host.aggregate = aggregate;
                    if (channels == 3) {
                        host.BuildRgbMosaic(source.data(), width, height);
                    } else {
                        host.BuildMosaic(source.data(), width, height);
                    }
                    // Pixels outside the blocks have to come out as the source, so the plain
                    // result is written over a copy of it.
                    std::vector<uint8_t> expected = source;
                    plain::Mosaic(source.data(), expected.data(), width, height, channels,
                                  {blockHeight, blockWidth, shiftY, shiftX}, aggregate);
                    ASSERT_EQ(host.Result(channels), expected)
                        << width << "x" << height << " shifts " << shiftY << "," << shiftX
                        << " channels " << channels << " aggregate " << aggregate;
                }
            }
        }
    }
}

// Range leaves out its end, so both sides run from 1 to 16: 256 pairs.
INSTANTIATE_TEST_SUITE_P(BlockSizes, MosaicMatchesPlain,
                         ::testing::Combine(::testing::Range(1, 17), ::testing::Range(1, 17)));

// A photograph-sized colour mosaic is large enough for its rows' store kind to be measured: with
// plain stores, streamed ones, and the measurement (both kinds on alternate bands), every byte is
// the plain algorithm's, inside the blocks and out. The odd width leaves rows that start off a
// 16-byte boundary, and the shift a strip outside the blocks.
TEST(MosaicStores, EveryStoreKindWritesThePlainBytes) {
    // A row takes 4001 * 3 = 12003 bytes, 3 more than a multiple of 16, so each row starts 3 bytes
    // further along relative to a 16-byte boundary than the one before.
    constexpr int32_t kWidth = 4001, kHeight = 3000;
    const plain::Grid g{2, 2, 1, 1};
    const BlockGrid grid =
        BlockGrid::Of(kWidth, kHeight, g.blockHeight, g.blockWidth, g.shiftY, g.shiftX);
    const std::vector<uint8_t> source = RandomImage(kWidth, kHeight, 3, 2027);
    for (int32_t aggregate : {kAverage, kMedian}) {
        // Expected and actual buffers both start filled with 7, not with the source, so a write
        // outside the blocks shows as a byte that is no longer 7.
        std::vector<uint8_t> expected(source.size(), 7);
        plain::Mosaic(source.data(), expected.data(), kWidth, kHeight, 3, g, aggregate);
        for (const StoreSetting setting :
             {StoreSetting::Plain, StoreSetting::Streamed, StoreSetting::Measured}) {
            // Decisions outlast a call. Dropping them first makes the measured run take its own
            // measurement instead of following an earlier one.
            ForgetStoreDecisions();
            SetConversionStores(setting);
            std::vector<uint8_t> result(source.size(), 7);
            // Passed for both aggregates, although only the median works in it.
            MedianScratch scratch{};
            MosaicBlocks(source.data(), result.data(), kWidth, 3, grid, aggregate, &scratch);
            // Set back before the check, so the setting does not leak out of this test whatever
            // the comparison gives.
            SetConversionStores(StoreSetting::Measured);
            EXPECT_TRUE(result == expected)
                << "aggregate " << aggregate << ", setting " << int(setting);
        }
    }
    // Measured has to stay the last setting in the list: each round begins by forgetting
    // decisions, so the one found here comes from the final median run. It is looked up for the
    // core pool's thread count.
    StoreKind decided;
    EXPECT_TRUE(DecidedStores(kMosaicStores, CorePool().ThreadCount(), decided))
        << "the measured mosaic records a decision";
    // Leaves no decision behind for mosaics in later tests.
    ForgetStoreDecisions();
}

// A Build copies only the strips outside the blocks into its fresh result and leaves the blocks
// to the computation: whatever the fresh buffer held before (here, most likely, the freed result
// of an earlier Build of another picture), every byte is the plain algorithm's.
TEST(MosaicEdges, BuildWritesEveryPixelOfAFreshResult) {
    const int32_t width = 29;
    const int32_t height = 23;
    const std::vector<uint8_t> other = RandomImage(width, height, 3, 5);
    const std::vector<uint8_t> source = RandomImage(width, height, 3, 6);
    // The plane is the first 29 * 23 = 667 bytes of the colour source, read as single-channel
    // pixels.
    const std::vector<uint8_t> plane(source.begin(), source.begin() + width * height);
    // The last two grids have shifts larger than the block, and 30 is even beyond the image's 23
    // rows. A build has to accept them and still fill the whole result.
    const std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> grids = {
        // block height, block width, shift y, shift x
        {2, 2, 0, 0}, {3, 5, 2, 4}, {8, 8, 4, 4}, {16, 1, 15, 0}, {4, 4, 30, 0}, {1, 16, 0, 20}};
    for (const auto& [bh, bw, sy, sx] : grids) {
        const BlockParams block{bh, bw, sy, sx};
        const plain::Grid grid{bh, bw, sy, sx};
        for (int channels : {1, 3}) {
            const std::vector<uint8_t>& image = channels == 3 ? source : plane;
            for (int32_t aggregate = kAverage; aggregate <= kMedian; ++aggregate) {
                {
                    // The inner scope ends this engine, and frees its result, before the next
                    // engine allocates. That makes it likely, though not certain, that the new
                    // result starts with bytes of the other picture.
                    CVexelEngine stale;
                    stale.BuildRgbMosaic(other.data(), width, height, {block, kMax});
                }
                // A new engine for each case means a new result buffer; one engine used throughout
                // could still hold the right bytes from the case before.
                CVexelEngine engine;
                const MosaicRequest request{block, aggregate};
                ASSERT_TRUE((channels == 3
                                 ? engine.BuildRgbMosaic(image.data(), width, height, request)
                                 : engine.BuildMosaic(image.data(), width, height, request))
                                .Ok());
                // The expected strips come from the source copy and the blocks from the plain
                // algorithm, so a byte the build left unwritten would show up in either place.
                std::vector<uint8_t> expected = image;
                plain::Mosaic(image.data(), expected.data(), width, height, channels, grid,
                              aggregate);
                EXPECT_EQ(
                    std::vector<uint8_t>(engine.GetResult(), engine.GetResult() + image.size()),
                    expected)
                    << bh << "x" << bw << " from " << sy << "," << sx << ", " << channels
                    << " channels, aggregate " << aggregate;
            }
        }
        for (Approximation kind :
             {Approximation::Upper, Approximation::Lower, Approximation::Border}) {
            {
                CVexelEngine stale;
                // A single-channel build this time, so the freed result has the same 667 bytes
                // that the approximation asks for.
                stale.BuildMosaic(other.data(), width, height, {block, kMin});
            }
            CVexelEngine engine;
            ASSERT_TRUE(
                engine.BuildApproximation(plane.data(), width, height, {block, 128, kind, false})
                    .Ok());
            std::vector<uint8_t> expected = plane;
            // The plain algorithm has its own enumeration, so the kind is translated by name and
            // does not depend on the two being numbered alike.
            plain::Approximate(plane.data(), expected.data(), width, height, grid, 128,
                               kind == Approximation::Upper   ? plain::Kind::Upper
                               : kind == Approximation::Lower ? plain::Kind::Lower
                                                              : plain::Kind::Border);
            EXPECT_EQ(std::vector<uint8_t>(engine.GetResult(), engine.GetResult() + plane.size()),
                      expected)
                << bh << "x" << bw << " from " << sy << "," << sx;
        }
    }
}

}  // namespace
}  // namespace imbrica
