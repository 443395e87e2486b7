// SPDX-License-Identifier: GPL-3.0-or-later
// The block kernels, the new vexel's classification, its entropy image, K-means and the byte
// histogram split their work over the core's threads: for every thread count their bytes must
// be those of the plain algorithms. The work is cut into blocks of a single row or band here
// (the grain lowered), so that images a few words wide are split as photographs are and every
// block boundary is crossed.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "colour/ConversionSettings.h"
#include "frame/BlockPool.h"
#include "tests/vexel/PlainKMeans.h"
#include "tests/vexel/PlainVexel.h"
#include "vexel/ApproximationKernels.h"
#include "vexel/ByteHistogram.h"
#include "vexel/EntropyImage.h"
#include "vexel/KMeansBins.h"
#include "vexel/MosaicKernels.h"
#include "vexel/NewVexelClassify.h"
#include "vexel/ShiftUnion.h"

namespace imbrica {
namespace {

// Sizes around the 64-pixel words of the bit rows and the 16-byte vectors.
const std::vector<std::pair<int32_t, int32_t>> kSizes = {
    {203, 61}, {64, 40}, {65, 33}, {130, 18}, {17, 29}};

// Patches of one level with a little noise: blocks wholly dark, wholly light and mixed, as in
// a picture, whatever the threshold near the middle.
std::vector<uint8_t> PatchyImage(int32_t width, int32_t height, int channels, uint32_t seed) {
    std::mt19937 random(seed);
    // A patch is 7 pixels wide and 5 tall. The + 1 gives the cut-off patch at the right and bottom
    // a cell of its own: for width 64, x = 63 reads column 9, and 64 / 7 + 1 = 10 columns exist.
    std::vector<uint8_t> patch(size_t(width / 7 + 1) * size_t(height / 5 + 1) * size_t(channels));
    for (uint8_t& v : patch) {
        v = uint8_t(random() % 256);
    }
    std::vector<uint8_t> image(size_t(width) * size_t(height) * size_t(channels));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                // Each channel has its own patch level, so in a colour image the three channels
                // differ and a kernel that mixes them up gives other bytes.
                const size_t p =
                    (size_t(y / 5) * size_t(width / 7 + 1) + size_t(x / 7)) * size_t(channels) +
                    size_t(c);
                // The noise runs from -4 to 4. The remainder is cast to int before the
                // subtraction, because in unsigned arithmetic a negative step would wrap around.
                const int v = patch[p] + int(random() % 9) - 4;
                // Clamping keeps a patch near black or white uniform: 254 + 4 becomes 255, where a
                // bare cast to a byte would give 2 and put dark specks in a light patch.
                image[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels) + size_t(c)] =
                    uint8_t(v < 0     ? 0
                            : v > 255 ? 255
                                      : v);
            }
        }
    }
    return image;
}

// The core's thread count and a grain of one byte for the life of a test.
class ThreadCount : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        SetConversionThreads(GetParam());
        SetBlockGrain(1);
    }
    // Both settings are made through free functions, not held in the fixture, so they are put back
    // to 0 for the tests that follow. GoogleTest calls this even after a failed ASSERT has left
    // the test body early.
    void TearDown() override {
        SetConversionThreads(0);
        SetBlockGrain(0);
    }
};

TEST_P(ThreadCount, ShiftUnionMatchesEveryShiftInTurn) {
    // Each engine kind is paired with the oracle's own enum. The shapes go from 1 x 1, which has a
    // single shift, to 16 x 16 with 256. On the 17 x 29 size a block 16 wide fits only at
    // horizontal shift 0, since its left edge must be below 17 - 16 = 1.
    const std::tuple<int32_t, int32_t, Approximation, plain::Kind> cases[] = {
        {16, 16, Approximation::Upper, plain::Kind::Upper},
        {16, 16, Approximation::Border, plain::Kind::Border},
        {3, 5, Approximation::Lower, plain::Kind::Lower},
        {1, 16, Approximation::Border, plain::Kind::Border},
        {16, 1, Approximation::Upper, plain::Kind::Upper},
        {1, 1, Approximation::Lower, plain::Kind::Lower},
        {7, 13, Approximation::Upper, plain::Kind::Upper}};
    uint32_t seed = 1;
    for (const auto& [width, height] : kSizes) {
        for (const auto& [blockHeight, blockWidth, kind, plainKind] : cases) {
            const std::vector<uint8_t> source = PatchyImage(width, height, 1, ++seed);
            // The seed is raised before use and runs from 2 to 36 over the 35 combinations, so the
            // thresholds go from 102 to 136, near the middle of the levels.
            const uint8_t threshold = uint8_t(100 + seed % 56);
            // The approximations write only 0 and 255, so the 7 marks pixels that no block covers.
            // The strict grid leaves at least the last row and column out, and a stray write there
            // shows up in the comparison. Both sides must start from the same fill.
            std::vector<uint8_t> expectedResult(source.size(), 7);
            std::vector<uint8_t> expectedUnion(source.size(), 0);
            plain::ShiftUnion(source.data(), expectedResult.data(), expectedUnion.data(), width,
                              height, blockHeight, blockWidth, threshold, plainKind);
            std::vector<uint8_t> result(source.size(), 7);
            std::vector<uint8_t> shiftUnion(source.size(), 0);
            ASSERT_TRUE(UniteShifts(source.data(), result.data(), shiftUnion.data(), width, height,
                                    blockHeight, blockWidth, threshold, kind));
            const auto where = ::testing::Message()
                               << width << "x" << height << " blocks " << blockHeight << "x"
                               << blockWidth << " kind " << int(kind);
            EXPECT_EQ(shiftUnion, expectedUnion) << where;
            // The result buffer counts too, not just the union: it must end as the shifts taken
            // one after another leave it, with later shifts written over earlier ones.
            EXPECT_EQ(result, expectedResult) << where;
        }
    }
}

TEST_P(ThreadCount, MosaicAndApproximationsMatchThePlainBlocks) {
    // With 16 x 16 blocks at shift 5, 9 the sizes 130 x 18 and 17 x 29 hold no block at all (top 5
    // is not below 18 - 16 = 2, left 9 is not below 17 - 16 = 1), so there the result must keep
    // its fill.
    const plain::Grid grids[] = {{2, 2, 0, 0}, {16, 16, 5, 9}, {3, 7, 2, 1}, {1, 1, 0, 0}};
    uint32_t seed = 100;
    for (const auto& [width, height] : kSizes) {
        for (const plain::Grid& g : grids) {
            const BlockGrid grid =
                BlockGrid::Of(width, height, g.blockHeight, g.blockWidth, g.shiftY, g.shiftX);
            for (int channels : {1, 3}) {
                const std::vector<uint8_t> source = PatchyImage(width, height, channels, ++seed);
                for (int32_t aggregate = 0; aggregate < 4; ++aggregate) {
                    std::vector<uint8_t> expected(source.size(), 9);
                    plain::Mosaic(source.data(), expected.data(), width, height, channels, g,
                                  aggregate);
                    std::vector<uint8_t> result(source.size(), 9);
                    MedianScratch scratch{};
                    MosaicBlocks(source.data(), result.data(), width, channels, grid, aggregate,
                                 &scratch);
                    EXPECT_EQ(result, expected) << width << "x" << height << " channels "
                                                << channels << " aggregate " << aggregate;
                }
            }
            // The approximations compare single bytes with the threshold, so they get a new
            // one-channel image instead of the colour one.
            const std::vector<uint8_t> source = PatchyImage(width, height, 1, ++seed);
            const std::pair<Approximation, plain::Kind> kinds[] = {
                {Approximation::Upper, plain::Kind::Upper},
                {Approximation::Lower, plain::Kind::Lower},
                {Approximation::Border, plain::Kind::Border}};
            for (const auto& [kind, plainKind] : kinds) {
                std::vector<uint8_t> expected(source.size(), 9);
                plain::Approximate(source.data(), expected.data(), width, height, g, 128,
                                   plainKind);
                std::vector<uint8_t> result(source.size(), 9);
                ApproximateBlocks(source.data(), result.data(), width, grid, 128, kind);
                EXPECT_EQ(result, expected) << width << "x" << height << " kind " << int(kind);
            }
        }
    }
}

TEST_P(ThreadCount, ClassificationAndEntropyMatchThePerPixelRules) {
    // The entropy image's five levels by the neighbourhood count s = 0 .. 9.
    const std::array<uint8_t, 10> levels = {255, 127, 61, 21, 3, 3, 21, 61, 127, 255};
    uint32_t seed = 300;
    for (const auto& [width, height] : kSizes) {
        const size_t n = size_t(width) * size_t(height);
        std::vector<std::vector<uint8_t>> planes;
        AttributeSelection selection;
        for (int k = 0; k < kAttributeRowCount; k += 2) {  // rows 1, 3, 5, 7, 9
            planes.push_back(PatchyImage(width, height, 1, ++seed));
            // The pointer stays good while planes grows: moving an inner vector to new storage
            // keeps its buffer. The planes must outlive each use of the selection.
            selection.pixels[size_t(k)] = planes.back().data();
            // The centres are 40, 100, 160, 220 and 280, so the last one lies above the greatest
            // byte value.
            selection.ranges[size_t(k)] = RangeOfRow(int32_t(40 + 30 * k), 60);
        }
        std::vector<uint8_t> expected(n);
        // A pixel is 0 only if every picked row has its value in range, and the first row that
        // fails makes it 255. The low bound is inside and the high bound outside: with a range of
        // 10 to 70, 10 passes and 70 fails. Rows with a null plane have no say.
        for (size_t i = 0; i < n; ++i) {
            expected[i] = 0;
            for (int k = 0; k < kAttributeRowCount; ++k) {
                const uint8_t* p = selection.pixels[size_t(k)];
                if (p != nullptr && (p[i] < selection.ranges[size_t(k)].nLow ||
                                     p[i] >= selection.ranges[size_t(k)].nHigh)) {
                    expected[i] = 255;
                    break;
                }
            }
        }
        // The fill of 1 is neither 0 nor 255, so a pixel the classification skips cannot pass for
        // a decision.
        std::vector<uint8_t> decision(n, 1);
        ClassifyNewVexel(selection, n, decision.data());
        ASSERT_EQ(decision, expected) << width << "x" << height;

        // Pixels on the frame's edge lack some of their eight neighbours; the loops below leave
        // them at 255.
        std::vector<uint8_t> expectedEntropy(n, 255);
        for (int32_t y = 1; y + 1 < height; ++y) {
            for (int32_t x = 1; x + 1 < width; ++x) {
                // s counts the light pixels of the 3 x 3 square, the centre included. With one
                // light column beside two dark ones s is 3 and the level is 21.
                int s = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        s += decision[size_t(y + dy) * size_t(width) + size_t(x + dx)] >= 128;
                    }
                }
                expectedEntropy[size_t(y) * size_t(width) + size_t(x)] = levels[size_t(s)];
            }
        }
        // 1 is not among the levels, so the edge pixels are checked as well: the function has to
        // write their 255 itself.
        std::vector<uint8_t> entropy(n, 1);
        ComputeEntropyImage(decision.data(), width, height, entropy.data());
        EXPECT_EQ(entropy, expectedEntropy) << width << "x" << height;
    }
}

TEST_P(ThreadCount, HistogramAndKMeansMatchThePlainCounts) {
    uint32_t seed = 500;
    for (const auto& [width, height] : kSizes) {
        const std::vector<uint8_t> image = PatchyImage(width, height, 1, ++seed);
        std::array<int64_t, 256> expected{};
        for (uint8_t v : image) {
            ++expected[v];
        }
        std::array<int64_t, 256> counts{};
        counts[7] = 5;  // the counts are added to what is there
        expected[7] += 5;
        AddByteCounts(image.data(), image.size(), counts.data());
        EXPECT_EQ(counts, expected) << width << "x" << height;

        for (int bins : {2, 7, 32}) {
            const test::PlainKMeansResult plain =
                test::PlainKMeans(image.data(), image.size(), bins);
            std::vector<int32_t> low(static_cast<size_t>(bins));
            std::vector<int32_t> high(static_cast<size_t>(bins));
            // The bounds are compared only after a reported success; a false return ends the test
            // here.
            ASSERT_TRUE(
                ComputeKMeansBinBounds(image.data(), image.size(), bins, low.data(), high.data()));
            for (int j = 0; j < bins; ++j) {
                // For a bin the plain method marks as empty the bounds are not compared, so the
                // two may differ there.
                if (!plain.empty[size_t(j)]) {
                    EXPECT_EQ(low[size_t(j)], plain.low[size_t(j)]) << bins << " bins, bin " << j;
                    EXPECT_EQ(high[size_t(j)], plain.high[size_t(j)]) << bins << " bins, bin " << j;
                }
            }
        }
    }
}

// The counts reach beyond what some images can be split into: with 16 x 16 blocks the 17 x 29 size
// has at most one band of blocks per shift, fewer than 2, 3, 8 or 15 threads.
INSTANTIATE_TEST_SUITE_P(OneToMany, ThreadCount, ::testing::Values(1, 2, 3, 8, 15));

}  // namespace
}  // namespace imbrica
