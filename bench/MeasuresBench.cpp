// SPDX-License-Identifier: GPL-3.0-or-later
// The rough-set measures the window takes after every step in the approximation views, beside
// the one approximation that step shows (the cost the measures add to it), on photo-sized
// planes; and the measures of every threshold at once beside one and 256 measurements, and
// beside the union made in the same pass.
//
// Arguments: image (0: 1920 x 1080, 1: 4000 x 3000), block size (square, shift half of it),
// all shifts (0 or 1).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "vexel/ApproximationKernels.h"
#include "vexel/BlockGrid.h"
#include "vexel/MeasureSweep.h"
#include "vexel/RoughMeasures.h"
#include "vexel/ShiftUnion.h"

namespace imbrica {
namespace {

constexpr int32_t kWidths[] = {1920, 4000};
constexpr int32_t kHeights[] = {1080, 3000};

// Broad light and dark regions with fine noise, so blocks are mixed only along edges.
const std::vector<uint8_t>& Plane(int size) {
    static std::vector<uint8_t> planes[2];
    std::vector<uint8_t>& plane = planes[size];
    if (plane.empty()) {
        std::mt19937 random(99);
        std::uniform_int_distribution<int> noise(-12, 12);
        plane.resize(size_t(kWidths[size]) * size_t(kHeights[size]));
        size_t i = 0;
        for (int32_t y = 0; y < kHeights[size]; ++y) {
            for (int32_t x = 0; x < kWidths[size]; ++x) {
                const double wave = std::sin(x / 97.0) * std::cos(y / 71.0);
                const int v = int(128 + 100 * wave) + noise(random);
                plane[i++] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    }
    return plane;
}

ApproximationMeasureRequest Request(const benchmark::State& state) {
    const int size = int(state.range(0));
    const int32_t block = int32_t(state.range(1));
    return {Plane(size).data(),
            kWidths[size],
            kHeights[size],
            {block, block, block / 2, block / 2},
            128,
            state.range(2) != 0};
}

void BM_MeasureApproximation(benchmark::State& state) {
    const ApproximationMeasureRequest request = Request(state);
    for (auto _ : state) {
        ApproximationMeasures measures;
        benchmark::DoNotOptimize(MeasureApproximation(request, measures));
        benchmark::DoNotOptimize(measures);
    }
}

// The window's case with all shifts: the lower union on view counted, the upper one made.
void BM_MeasureBesideShownUnion(benchmark::State& state) {
    ApproximationMeasureRequest request = Request(state);
    const size_t bytes = size_t(request.width) * size_t(request.height);
    std::vector<uint8_t> result(bytes);
    std::vector<uint8_t> shiftUnion(bytes, 0);
    UniteShifts(request.plane, result.data(), shiftUnion.data(), request.width, request.height,
                request.block.blockHeight, request.block.blockWidth, request.threshold,
                Approximation::Lower);
    request.shownUnion = shiftUnion.data();
    request.shownUnionKind = Approximation::Lower;
    for (auto _ : state) {
        ApproximationMeasures measures;
        benchmark::DoNotOptimize(MeasureApproximation(request, measures));
        benchmark::DoNotOptimize(measures);
    }
}

// The lower approximation alone, as its view computes it: into a result image, and with all
// shifts into a union (every byte of which it writes).
void BM_ShownApproximation(benchmark::State& state) {
    const ApproximationMeasureRequest r = Request(state);
    const size_t bytes = size_t(r.width) * size_t(r.height);
    std::vector<uint8_t> result(bytes);
    std::vector<uint8_t> shiftUnion(bytes);
    for (auto _ : state) {
        if (r.allShifts) {
            benchmark::DoNotOptimize(UniteShifts(r.plane, result.data(), shiftUnion.data(), r.width,
                                                 r.height, r.block.blockHeight, r.block.blockWidth,
                                                 r.threshold, Approximation::Lower));
        } else {
            ApproximateBlocks(r.plane, result.data(), r.width, r.block.GridOf(r.width, r.height),
                              r.threshold, Approximation::Lower);
        }
        benchmark::DoNotOptimize(result.data());
    }
}

// The measures of every threshold at once, beside one measurement (BM_MeasureApproximation)
// and the 256 measurements it stands for.
void BM_SweepMeasures(benchmark::State& state) {
    const ApproximationMeasureRequest request = Request(state);
    for (auto _ : state) {
        MeasureSweep sweep;
        benchmark::DoNotOptimize(SweepMeasures(request, sweep));
        benchmark::DoNotOptimize(sweep);
    }
}

// The window's sweep: the dark counts from the plane's histogram, which it already has.
void BM_SweepFromHistogram(benchmark::State& state) {
    const ApproximationMeasureRequest request = Request(state);
    const Histogram values =
        ComputeHistogram(request.plane, size_t(request.width) * size_t(request.height));
    for (auto _ : state) {
        MeasureSweep sweep;
        benchmark::DoNotOptimize(SweepMeasures(request, sweep, &values));
        benchmark::DoNotOptimize(sweep);
    }
}

// A union's inputs and outputs: the request, the plane's histogram (the window has it) and the
// result and union images.
struct UnionInputs {
    explicit UnionInputs(const benchmark::State& state)
        : request(Request(state)),
          bytes(size_t(request.width) * size_t(request.height)),
          values(ComputeHistogram(request.plane, bytes)),
          result(bytes),
          shiftUnion(bytes) {}

    const ApproximationMeasureRequest request;
    const size_t bytes;
    const Histogram values;
    std::vector<uint8_t> result;
    std::vector<uint8_t> shiftUnion;
};

// With all shifts, the window's block-size step: the lower union made in the sweep's pass,
// beside the union alone (BM_ShownApproximation) and the sweep alone (BM_SweepFromHistogram).
void SweepAndUnite(benchmark::State& state, Approximation kind) {
    UnionInputs in(state);
    const ApproximationMeasureRequest& request = in.request;
    for (auto _ : state) {
        MeasureSweep sweep;
        benchmark::DoNotOptimize(SweepAndUniteShifts(request, kind, in.result.data(),
                                                     in.shiftUnion.data(), sweep, &in.values));
        benchmark::DoNotOptimize(sweep);
        benchmark::DoNotOptimize(in.shiftUnion.data());
    }
}

void BM_SweepAndUnite(benchmark::State& state) {
    SweepAndUnite(state, Approximation::Lower);
}

// The border union of all shifts made in the sweep's pass, beside the two made apart.
void BM_SweepAndUniteBorder(benchmark::State& state) {
    SweepAndUnite(state, Approximation::Border);
}

void BM_SweepBesideBorderUnion(benchmark::State& state) {
    UnionInputs in(state);
    const ApproximationMeasureRequest& request = in.request;
    for (auto _ : state) {
        MeasureSweep sweep;
        benchmark::DoNotOptimize(SweepMeasures(request, sweep, &in.values));
        benchmark::DoNotOptimize(UniteShifts(request.plane, in.result.data(), in.shiftUnion.data(),
                                             request.width, request.height,
                                             request.block.blockHeight, request.block.blockWidth,
                                             request.threshold, Approximation::Border));
        benchmark::DoNotOptimize(sweep);
        benchmark::DoNotOptimize(in.shiftUnion.data());
    }
}

void BM_Measure256Thresholds(benchmark::State& state) {
    ApproximationMeasureRequest request = Request(state);
    for (auto _ : state) {
        for (int t = 0; t < 256; ++t) {
            request.threshold = uint8_t(t);
            ApproximationMeasures measures;
            benchmark::DoNotOptimize(MeasureApproximation(request, measures));
            benchmark::DoNotOptimize(measures);
        }
    }
}

// The new vexel's inside and outside counts of a two-valued image.
void BM_MeasureNewVexel(benchmark::State& state) {
    const std::vector<uint8_t>& plane = Plane(int(state.range(0)));
    std::vector<uint8_t> image(plane.size());
    for (size_t i = 0; i < plane.size(); ++i) {
        image[i] = plane[i] < 128 ? 0 : 255;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(MeasureNewVexel(image.data(), image.size()));
    }
}

#define MEASURE_ARGS                                \
    ArgsProduct({{0, 1}, {2, 8, 16}, {0, 1}})       \
        ->ArgNames({"image", "block", "allShifts"}) \
        ->Unit(benchmark::kMillisecond)             \
        ->UseRealTime()
BENCHMARK(BM_MeasureApproximation)->MEASURE_ARGS;
BENCHMARK(BM_MeasureBesideShownUnion)
    ->ArgsProduct({{0, 1}, {2, 8, 16}, {1}})
    ->ArgNames({"image", "block", "allShifts"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ShownApproximation)->MEASURE_ARGS;
BENCHMARK(BM_SweepMeasures)->MEASURE_ARGS;
BENCHMARK(BM_SweepFromHistogram)->MEASURE_ARGS;
BENCHMARK(BM_SweepAndUnite)
    ->ArgsProduct({{0, 1}, {2, 8, 16}, {1}})
    ->ArgNames({"image", "block", "allShifts"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SweepAndUniteBorder)
    ->ArgsProduct({{0, 1}, {2, 8, 16}, {1}})
    ->ArgNames({"image", "block", "allShifts"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SweepBesideBorderUnion)
    ->ArgsProduct({{0, 1}, {2, 8, 16}, {1}})
    ->ArgNames({"image", "block", "allShifts"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Measure256Thresholds)->MEASURE_ARGS;
BENCHMARK(BM_MeasureNewVexel)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("image")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace imbrica
