// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "PlainVexel.h"
#include "frame/BlockPool.h"
#include "support/SmallGrid.h"
#include "vexel/RoughMeasures.h"

namespace imbrica {
namespace {

using test::kSmallGrid;

struct MeasureCase {
    const char* name;
    int32_t blockHeight;
    int32_t blockWidth;
    int32_t shiftY;
    int32_t shiftX;
    int threshold;
    bool allShifts;
    ApproximationMeasures expected;
};

class RoughMeasuresSmall : public testing::TestWithParam<MeasureCase> {};

TEST_P(RoughMeasuresSmall, CountsWrittenOut) {
    const MeasureCase& c = GetParam();
    ApproximationMeasureRequest request{
        kSmallGrid.data(),    6,          5, {c.blockHeight, c.blockWidth, c.shiftY, c.shiftX},
        uint8_t(c.threshold), c.allShifts};
    ApproximationMeasures m;
    ASSERT_EQ(MeasureApproximation(request, m), MeasureStatus::Ok);
    EXPECT_EQ(m.pixels, c.expected.pixels);
    EXPECT_EQ(m.dark, c.expected.dark);
    EXPECT_EQ(m.lower, c.expected.lower);
    EXPECT_EQ(m.upper, c.expected.upper);
}

// T = 100 unless named otherwise. Dark pixels of the plane: 10, 30, 40, 50, 60 of row 0; 31, 40,
// 90 of row 1; 1, 2 of rows 2 and 3; all of row 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoughMeasuresSmall,
    testing::Values(
        // Blocks rows 0-1 x columns 0-1, 0-1 x 2-3, 2-3 x 0-1 (all dark), 2-3 x 2-3 (no dark).
        MeasureCase{"shift_0_0", 2, 2, 0, 0, 100, false, {16, 10, 4, 12}},
        // Partial grid: only rows 1-2 x columns 1-2 (40, 90, 2, 130) and 1-2 x 3-4 (no dark).
        MeasureCase{"shift_1_1", 2, 2, 1, 1, 100, false, {8, 3, 0, 4}},
        // Rows 0-3 x columns 0-4. Upper union: 5 + 3 + 2 + 2 black pixels; lower union: only
        // (2, 0) and (3, 0) have every covering block of every shift wholly dark.
        MeasureCase{"all_shifts", 2, 2, 0, 0, 100, true, {20, 11, 2, 12}},
        // The shifts given are ignored with all shifts.
        MeasureCase{"all_shifts_from_1_1", 2, 2, 1, 1, 100, true, {20, 11, 2, 12}},
        // One pixel a block: both approximations are X itself; all shifts is the one shift.
        MeasureCase{"blocks_1x1_all_shifts", 1, 1, 0, 0, 100, true, {20, 11, 11, 11}},
        // 3 x 2 blocks: tops 0 only (3 is not below 2), lefts 0, 2: rows 0-2 x columns 0-3.
        // Block 0-2 x 0-1 holds 200; block 0-2 x 2-3 holds 130.
        MeasureCase{"blocks_3x2", 3, 2, 0, 0, 100, false, {12, 8, 0, 12}},
        MeasureCase{"threshold_0", 2, 2, 0, 0, 0, false, {16, 0, 0, 0}},
        MeasureCase{"threshold_255", 2, 2, 0, 0, 255, false, {16, 16, 16, 16}},
        // Taller than the plane: no block, nothing visited.
        MeasureCase{"no_block", 5, 2, 0, 0, 100, true, {0, 0, 0, 0}}),
    [](const testing::TestParamInfo<MeasureCase>& info) { return std::string(info.param.name); });

TEST(RoughMeasuresRatios, AccuracyAndRoughness) {
    EXPECT_DOUBLE_EQ((ApproximationMeasures{16, 10, 4, 12}.Accuracy()), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ((ApproximationMeasures{16, 10, 4, 12}.Roughness()), 2.0 / 3.0);
    EXPECT_EQ((ApproximationMeasures{16, 10, 4, 12}.Boundary()), 8);
    // Both approximations empty: exact.
    EXPECT_EQ((ApproximationMeasures{16, 0, 0, 0}.Accuracy()), 1.0);
    EXPECT_EQ((ApproximationMeasures{16, 0, 0, 0}.Roughness()), 0.0);
}

TEST(RoughMeasuresRequests, OutOfRangeIsRefused) {
    const ApproximationMeasureRequest good{kSmallGrid.data(), 6, 5, {2, 2, 1, 1}, 100, false};
    ApproximationMeasures m;
    ASSERT_EQ(MeasureApproximation(good, m), MeasureStatus::Ok);
    auto with = [&](auto change) {
        ApproximationMeasureRequest r = good;
        change(r);
        return MeasureApproximation(r, m);
    };
    EXPECT_EQ(with([](auto& r) { r.block.blockHeight = 0; }), MeasureStatus::BadRequest);
    EXPECT_EQ(with([](auto& r) { r.block.blockWidth = 17; }), MeasureStatus::BadRequest);
    EXPECT_EQ(with([](auto& r) { r.block.shiftY = 2; }), MeasureStatus::BadRequest);
    EXPECT_EQ(with([](auto& r) { r.block.shiftX = -1; }), MeasureStatus::BadRequest);
    EXPECT_EQ(with([](auto& r) { r.plane = nullptr; }), MeasureStatus::BadRequest);
    EXPECT_EQ(with([](auto& r) { r.height = -1; }), MeasureStatus::BadRequest);
    // With all shifts the shifts are not used.
    EXPECT_EQ(with([](auto& r) { r.block.shiftY = 5, r.allShifts = true; }), MeasureStatus::Ok);
    // An empty plane has nothing to visit.
    EXPECT_EQ(with([](auto& r) { r.plane = nullptr, r.width = 0; }), MeasureStatus::Ok);
    EXPECT_EQ(m.pixels, 0);
}

// The visited pixels against the blocks the grid's strict tests make, laid out one by one.
TEST(RoughMeasuresVisited, MatchesTheBlocksOfEveryShift) {
    for (int32_t height : {1, 2, 3, 5, 17}) {
        for (int32_t width : {1, 4, 6, 16, 19}) {
            for (int32_t bh : {1, 2, 3, 16}) {
                for (int32_t bw : {1, 2, 5}) {
                    for (bool all : {false, true}) {
                        for (int32_t sy = 0; sy < bh; ++sy) {
                            for (int32_t sx = 0; sx < bw; ++sx) {
                                std::vector<bool> inside(size_t(width * height));
                                for (int32_t y0 = all ? 0 : sy; y0 <= (all ? bh - 1 : sy); ++y0) {
                                    for (int32_t x0 = all ? 0 : sx; x0 <= (all ? bw - 1 : sx);
                                         ++x0) {
                                        for (int32_t t = y0; t < height - bh; t += bh) {
                                            for (int32_t l = x0; l < width - bw; l += bw) {
                                                for (int32_t y = t; y < t + bh; ++y) {
                                                    for (int32_t x = l; x < l + bw; ++x) {
                                                        inside[size_t(y * width + x)] = true;
                                                    }
                                                }
                                            }
                                        }
                                    }
                                }
                                const PixelRect rect =
                                    VisitedPixels({nullptr, width, height, bh, bw, sy, sx, 0, all});
                                int64_t count = 0;
                                for (int32_t y = 0; y < height; ++y) {
                                    for (int32_t x = 0; x < width; ++x) {
                                        const bool inRect = y >= rect.top && y < rect.bottom &&
                                                            x >= rect.left && x < rect.right;
                                        count += inside[size_t(y * width + x)];
                                        ASSERT_EQ(inRect, inside[size_t(y * width + x)])
                                            << width << "x" << height << " blocks " << bh << "x"
                                            << bw << " shift " << sy << "," << sx << " all " << all
                                            << " pixel " << x << "," << y;
                                    }
                                }
                                EXPECT_EQ(rect.Area(), count);
                            }
                        }
                    }
                }
            }
        }
    }
}

// Random planes on every grid, whole and in pieces on the threads: the counts of the views the
// plain step-by-step approximations and shift union give, and lower <= dark <= upper.
TEST(RoughMeasuresRandom, CountsOfThePlainViews) {
    std::mt19937 random(2024);
    for (int trial = 0; trial < 60; ++trial) {
        // Every other plane split into one-band and one-row pieces over the threads.
        SetBlockGrain(trial % 2);
        const int32_t width = int32_t(random() % 40) + 1;
        const int32_t height = int32_t(random() % 30) + 1;
        std::vector<uint8_t> plane(size_t(width * height));
        const int spread = int(random() % 4);  // a few values, so blocks are often uniform
        for (uint8_t& v : plane) {
            v = spread == 0 ? uint8_t(random()) : uint8_t(100 + 20 * int(random() % (spread + 1)));
        }
        const int32_t bh = int32_t(random() % 16) + 1;
        const int32_t bw = int32_t(random() % 16) + 1;
        const int32_t sy = int32_t(random() % uint32_t(bh));
        const int32_t sx = int32_t(random() % uint32_t(bw));
        const uint8_t threshold = uint8_t(random());
        for (bool all : {false, true}) {
            const ApproximationMeasureRequest request{plane.data(),     width,     height,
                                                      {bh, bw, sy, sx}, threshold, all};
            ApproximationMeasures m;
            ASSERT_EQ(MeasureApproximation(request, m), MeasureStatus::Ok);
            const PixelRect visited = VisitedPixels(request);
            int64_t black[2] = {};
            int64_t dark = 0;
            for (int kind = 0; kind < 2; ++kind) {
                std::vector<uint8_t> result(plane.size(), 0);
                std::vector<uint8_t> shiftUnion(plane.size(), 0);
                const plain::Kind k = kind == 0 ? plain::Kind::Lower : plain::Kind::Upper;
                if (all) {
                    plain::ShiftUnion(plane.data(), result.data(), shiftUnion.data(), width, height,
                                      bh, bw, threshold, k);
                } else {
                    plain::Approximate(plane.data(), result.data(), width, height, {bh, bw, sy, sx},
                                       threshold, k);
                }
                const std::vector<uint8_t>& shown = all ? shiftUnion : result;
                if (all) {
                    // The union a view shows is counted as it is, with the other one made.
                    ApproximationMeasureRequest reuse = request;
                    reuse.shownUnion = shiftUnion.data();
                    reuse.shownUnionKind = kind == 0 ? Approximation::Lower : Approximation::Upper;
                    ApproximationMeasures r;
                    ASSERT_EQ(MeasureApproximation(reuse, r), MeasureStatus::Ok);
                    EXPECT_EQ(r.lower, m.lower);
                    EXPECT_EQ(r.upper, m.upper);
                    EXPECT_EQ(r.dark, m.dark);
                    const std::vector<uint8_t> black(plane.size(), 0);
                    reuse.shownUnion = black.data();
                    ASSERT_EQ(MeasureApproximation(reuse, r), MeasureStatus::Ok);
                    EXPECT_EQ(kind == 0 ? r.lower : r.upper, m.pixels);
                    EXPECT_EQ(kind == 0 ? r.upper : r.lower, kind == 0 ? m.upper : m.lower);
                }
                for (int32_t y = visited.top; y < visited.bottom; ++y) {
                    for (int32_t x = visited.left; x < visited.right; ++x) {
                        black[kind] += shown[size_t(y * width + x)] == 0;
                        dark += kind == 0 && plane[size_t(y * width + x)] < threshold;
                    }
                }
            }
            EXPECT_EQ(m.pixels, visited.Area());
            EXPECT_EQ(m.dark, dark);
            EXPECT_EQ(m.lower, black[0]);
            EXPECT_EQ(m.upper, black[1]);
            EXPECT_LE(m.lower, m.dark);
            EXPECT_LE(m.dark, m.upper);
            EXPECT_LE(m.upper, m.pixels);
        }
    }
    SetBlockGrain(0);
}

TEST(RoughMeasuresNewVexel, BlackAndWhite) {
    const std::vector<uint8_t> image = {0, 255, 255, 0, 0, 255, 0};
    const NewVexelMeasures m = MeasureNewVexel(image.data(), image.size());
    EXPECT_EQ(m.inside, 4);
    EXPECT_EQ(m.outside, 3);
    EXPECT_DOUBLE_EQ(m.InsideShare(), 4.0 / 7.0);
    EXPECT_EQ(MeasureNewVexel(nullptr, 0).InsideShare(), 0.0);

    // A large image, counted in pieces and a rest: every 7th pixel black, split on the threads.
    SetBlockGrain(1);
    for (size_t n : {size_t{4096}, size_t{3 * 4096 + 5}, size_t{70001}}) {
        std::vector<uint8_t> large(n, 255);
        int64_t black = 0;
        for (size_t i = 0; i < n; i += 7) {
            large[i] = 0;
            ++black;
        }
        const NewVexelMeasures l = MeasureNewVexel(large.data(), n);
        EXPECT_EQ(l.inside, black) << n;
        EXPECT_EQ(l.outside, int64_t(n) - black) << n;
    }
    SetBlockGrain(0);
}

}  // namespace
}  // namespace imbrica
