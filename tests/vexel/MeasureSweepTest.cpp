// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "frame/BlockPool.h"
#include "support/SmallGrid.h"
#include "tests/vexel/PlainVexel.h"
#include "vexel/MeasureSweep.h"
#include "vexel/MosaicKernels.h"
#include "vexel/ShiftUnion.h"

namespace imbrica {
namespace {

using test::kSmallGrid;

// Both ways of counting the dark pixels: counted in the sweep, and from the plane's histogram.
void ExpectRowsOfSeparateMeasures(const ApproximationMeasureRequest& request,
                                  const std::string& what) {
    MeasureSweep sweep, fromHistogram;
    ASSERT_EQ(SweepMeasures(request, sweep), MeasureStatus::Ok) << what;
    const Histogram values =
        ComputeHistogram(request.plane, size_t(request.width) * size_t(request.height));
    ASSERT_EQ(SweepMeasures(request, fromHistogram, &values), MeasureStatus::Ok) << what;
    for (int t = 0; t < 256; ++t) {
        EXPECT_EQ(fromHistogram[size_t(t)].dark, sweep[size_t(t)].dark)
            << what << " from the histogram, threshold " << t;
        ApproximationMeasureRequest one = request;
        one.threshold = uint8_t(t);
        ApproximationMeasures m;
        ASSERT_EQ(MeasureApproximation(one, m), MeasureStatus::Ok) << what;
        const ApproximationMeasures& row = sweep[size_t(t)];
        ASSERT_EQ(row.pixels, m.pixels) << what << " threshold " << t;
        ASSERT_EQ(row.dark, m.dark) << what << " threshold " << t;
        ASSERT_EQ(row.lower, m.lower) << what << " threshold " << t;
        ASSERT_EQ(row.upper, m.upper) << what << " threshold " << t;
    }
}

// A random block size and plane for a trial. Sizes reach below the block size (no block), one
// pixel past it (one position), and strips that hold no whole block; every fifth plane is tall,
// so that its rows take several chunks on one thread. Widths reach widthRoom past 3 blocks.
struct RandomCase {
    int32_t bh, bw, height, width;
    std::vector<uint8_t> plane;
};

RandomCase MakeRandomCase(std::mt19937& random, int trial, uint32_t widthRoom) {
    RandomCase c;
    c.bh = int32_t(random() % 16) + 1;
    c.bw = int32_t(random() % 16) + 1;
    c.height = trial % 5 == 4 ? int32_t(random() % 90) + 40
                              : int32_t(random() % (3 * uint32_t(c.bh) + 4)) + 1;
    c.width = int32_t(random() % (3 * uint32_t(c.bw) + widthRoom)) + 1;
    c.plane.resize(size_t(c.width) * size_t(c.height));
    const int spread = int(random() % 4);  // a few values, so blocks are often uniform
    for (uint8_t& v : c.plane) {
        v = spread == 0 ? uint8_t(random())
                        : uint8_t(250 - 60 * int(random() % uint32_t(spread + 1)));
    }
    return c;
}

// Random planes, sizes and grids, whole and split into one-row pieces over the threads: every
// row against a measurement at its threshold.
TEST(MeasureSweepRandom, EveryRowIsTheMeasurementAtItsThreshold) {
    std::mt19937 random(31);
    for (int trial = 0; trial < 80; ++trial) {
        SetBlockGrain(trial % 2);
        const RandomCase c = MakeRandomCase(random, trial, 70);
        const auto& [bh, bw, height, width, plane] = c;
        const int32_t sy = int32_t(random() % uint32_t(bh));
        const int32_t sx = int32_t(random() % uint32_t(bw));
        for (bool all : {false, true}) {
            ExpectRowsOfSeparateMeasures({plane.data(), width, height, bh, bw, sy, sx, 0, all},
                                         std::to_string(width) + "x" + std::to_string(height) +
                                             " blocks " + std::to_string(bh) + "x" +
                                             std::to_string(bw) + " shift " + std::to_string(sy) +
                                             "," + std::to_string(sx) + (all ? " all shifts" : ""));
        }
    }
    SetBlockGrain(0);
}

// The union made in the sweep's pass against UniteShifts and against every shift in turn: the
// union and the result (over bytes that the result keeps where no block lies) byte for byte, and
// the rows against SweepMeasures, on random planes, grids and thresholds, partial blocks and
// sizes without a block included, split into one-row pieces over the threads and not. A plane of
// few values often holds blocks of dark rows over light ones, white in the border only.
TEST(MeasureSweepUnion, SameBytesAsUniteShifts) {
    std::mt19937 random(131);
    for (int trial = 0; trial < 120; ++trial) {
        SetBlockGrain(trial % 2);
        const RandomCase c = MakeRandomCase(random, trial, 150);
        const auto& [bh, bw, height, width, plane] = c;
        const size_t bytes = plane.size();
        std::vector<uint8_t> before(bytes);
        for (uint8_t& v : before) {
            v = uint8_t(random());
        }
        const uint8_t threshold = trial % 7 == 0 ? 0 : trial % 7 == 1 ? 255 : uint8_t(random());
        const ApproximationMeasureRequest request{plane.data(),   width,     height,
                                                  {bh, bw, 0, 0}, threshold, true};
        MeasureSweep expected;
        ASSERT_EQ(SweepMeasures(request, expected), MeasureStatus::Ok);
        for (const auto& [kind, plainKind, name] :
             {std::tuple{Approximation::Upper, plain::Kind::Upper, " upper"},
              std::tuple{Approximation::Lower, plain::Kind::Lower, " lower"},
              std::tuple{Approximation::Border, plain::Kind::Border, " border"}}) {
            const std::string what = std::to_string(width) + "x" + std::to_string(height) +
                                     " blocks " + std::to_string(bh) + "x" + std::to_string(bw) +
                                     " threshold " + std::to_string(threshold) + name;
            std::vector<uint8_t> result(before), shiftUnion(bytes, 7);
            std::vector<uint8_t> uniteResult(before), uniteUnion(bytes, 9);
            std::vector<uint8_t> plainResult(before), plainUnion(bytes, 0);
            ASSERT_TRUE(UniteShifts(plane.data(), uniteResult.data(), uniteUnion.data(), width,
                                    height, bh, bw, threshold, kind));
            plain::ShiftUnion(plane.data(), plainResult.data(), plainUnion.data(), width, height,
                              bh, bw, threshold, plainKind);
            MeasureSweep sweep;
            ASSERT_EQ(SweepAndUniteShifts(request, kind, result.data(), shiftUnion.data(), sweep),
                      MeasureStatus::Ok)
                << what;
            EXPECT_EQ(shiftUnion, plainUnion) << what;
            EXPECT_EQ(result, plainResult) << what;
            EXPECT_EQ(shiftUnion, uniteUnion) << what;
            EXPECT_EQ(result, uniteResult) << what;
            for (size_t t = 0; t < 256; ++t) {
                ASSERT_EQ(sweep[t].pixels, expected[t].pixels) << what;
                ASSERT_EQ(sweep[t].dark, expected[t].dark) << what;
                ASSERT_EQ(sweep[t].lower, expected[t].lower) << what;
                ASSERT_EQ(sweep[t].upper, expected[t].upper) << what;
            }
        }
    }
    SetBlockGrain(0);
}

TEST(MeasureSweepUnion, RefusedForOneShift) {
    std::vector<uint8_t> result(kSmallGrid.size()), shiftUnion(kSmallGrid.size(), 7);
    MeasureSweep sweep;
    const ApproximationMeasureRequest all{kSmallGrid.data(), 6, 5, {2, 2, 0, 0}, 100, true};
    ApproximationMeasureRequest one = all;
    one.allShifts = false;
    EXPECT_EQ(
        SweepAndUniteShifts(one, Approximation::Upper, result.data(), shiftUnion.data(), sweep),
        MeasureStatus::BadRequest);
    EXPECT_EQ(shiftUnion, std::vector<uint8_t>(kSmallGrid.size(), 7));
}

// The extremes 0 and 255 decide the ends of the curve: a block of 255 never enters the lower
// approximation, a pixel of 0 is never dark.
TEST(MeasureSweepRandom, ExtremeValues) {
    std::mt19937 random(7);
    for (int32_t size : {2, 3, 17, 40}) {
        std::vector<uint8_t> plane(size_t(size) * size_t(size));
        for (uint8_t& v : plane) {
            v = random() % 2 ? 255 : 0;
        }
        for (int32_t block : {1, 2, 5, 16}) {
            for (bool all : {false, true}) {
                ExpectRowsOfSeparateMeasures(
                    {plane.data(), size, size, block, block, block - 1, 0, 0, all},
                    std::to_string(size) + " block " + std::to_string(block));
            }
        }
    }
}

TEST(MeasureSweepSmall, RowsWrittenOut) {
    MeasureSweep one, all;
    ASSERT_EQ(SweepMeasures({kSmallGrid.data(), 6, 5, 2, 2, 0, 0, 0, false}, one),
              MeasureStatus::Ok);
    ASSERT_EQ(SweepMeasures({kSmallGrid.data(), 6, 5, 2, 2, 1, 1, 0, true}, all),
              MeasureStatus::Ok);
    // As the measures at 100 of the same grids. Blocks of one shift: minima 10, 30, 1, 130 and
    // maxima 200, 100, 2, 180; the block of 1, 2, 2, 2 is in the upper approximation from 2
    // and in the lower from 3; at 200 the block holding 200 alone stays out of the lower.
    const struct {
        const MeasureSweep& sweep;
        int threshold;
        ApproximationMeasures expected;
    } rows[] = {
        {one, 100, {16, 10, 4, 12}},  {all, 100, {20, 11, 2, 12}},  {one, 0, {16, 0, 0, 0}},
        {one, 1, {16, 0, 0, 0}},      {one, 2, {16, 1, 0, 4}},      {one, 3, {16, 4, 4, 4}},
        {one, 200, {16, 15, 12, 16}}, {one, 255, {16, 16, 16, 16}}, {all, 0, {20, 0, 0, 0}},
    };
    for (const auto& r : rows) {
        const ApproximationMeasures& m = r.sweep[size_t(r.threshold)];
        EXPECT_EQ(m.pixels, r.expected.pixels) << r.threshold;
        EXPECT_EQ(m.dark, r.expected.dark) << r.threshold;
        EXPECT_EQ(m.lower, r.expected.lower) << r.threshold;
        EXPECT_EQ(m.upper, r.expected.upper) << r.threshold;
    }
}

TEST(MeasureSweepRequests, RefusedAndEmpty) {
    MeasureSweep sweep;
    EXPECT_EQ(SweepMeasures({kSmallGrid.data(), 6, 5, 2, 2, 2, 0, 0, false}, sweep),
              MeasureStatus::BadRequest);
    EXPECT_EQ(SweepMeasures({nullptr, 6, 5, 2, 2, 0, 0, 0, false}, sweep),
              MeasureStatus::BadRequest);
    EXPECT_EQ(SweepMeasures({kSmallGrid.data(), 6, 5, 17, 2, 0, 0, 0, true}, sweep),
              MeasureStatus::BadRequest);
    // No block: every row empty, accuracy 1.
    ASSERT_EQ(SweepMeasures({kSmallGrid.data(), 6, 5, 5, 2, 0, 0, 0, true}, sweep),
              MeasureStatus::Ok);
    for (const ApproximationMeasures& m : sweep) {
        EXPECT_EQ(m.pixels, 0);
        EXPECT_EQ(m.upper, 0);
        EXPECT_EQ(m.Accuracy(), 1.0);
    }
}

std::unique_ptr<uint8_t[]> NoMemory(size_t) {
    return nullptr;
}

TEST(MeasureSweepRequests, LowMemoryWithAllShifts) {
    const ScratchAllocator previous = SetScratchAllocator(&NoMemory);
    MeasureSweep sweep;
    const MeasureStatus status =
        SweepMeasures({kSmallGrid.data(), 6, 5, 2, 2, 0, 0, 0, true}, sweep);
    SetScratchAllocator(previous);
    EXPECT_EQ(status, MeasureStatus::LowMemory);
}

MeasureSweep SweepOf(const std::vector<std::array<int64_t, 4>>& rows) {
    MeasureSweep sweep{};
    for (size_t t = 0; t < rows.size(); ++t) {
        sweep[t] = {rows[t][0], rows[t][1], rows[t][2], rows[t][3]};
    }
    for (size_t t = rows.size(); t < sweep.size(); ++t) {
        sweep[t] = sweep[rows.size() - 1];
    }
    return sweep;
}

TEST(MeasureSweepBest, AmongThresholdsWithSomeButNotAllDark) {
    const struct {
        const char* name;
        MeasureSweep sweep;
        int expected;
    } cases[] = {
        // Rows before the last given repeat it to 255. Nothing dark at 0 (accuracy 1 there does
        // not count) and all dark from 3 (accuracy 1 does not count either).
        {"skips_none_and_all_dark",
         SweepOf({{8, 0, 0, 0}, {8, 2, 0, 4}, {8, 4, 2, 8}, {8, 8, 8, 8}}), 2},
        // 1/3 at 1 and 2/6 at 2: equal ratios, the lowest threshold wins; 3/4 at 3 beats both.
        {"ties_to_the_lowest", SweepOf({{9, 0, 0, 0}, {9, 1, 1, 3}, {9, 2, 2, 6}, {9, 9, 9, 9}}),
         1},
        {"later_better", SweepOf({{9, 0, 0, 0}, {9, 1, 1, 3}, {9, 4, 3, 4}, {9, 9, 9, 9}}), 2},
        {"never_mixed", SweepOf({{5, 0, 0, 0}, {5, 5, 5, 5}}), -1},
        {"nothing_visited", SweepOf({{0, 0, 0, 0}}), -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BestAccuracyThreshold(c.sweep), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace imbrica
