// SPDX-License-Identifier: GPL-3.0-or-later
// The 256-bin histogram of one attribute plane, the fast count beside the plain one-counter loop.
//
// Arguments: image (0: 1920 x 1080, 1: 4000 x 3000), content (0: random bytes, 1: one value
// everywhere, the worst case for a single counter, 2: smooth ramps, like a photo's hue).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "vexel/PlaneHistogram.h"

namespace imbrica {
namespace {

constexpr size_t kPixels[] = {size_t{1920} * 1080, size_t{4000} * 3000};

const std::vector<uint8_t>& Plane(int size, int content) {
    static std::vector<uint8_t> planes[2][3];
    std::vector<uint8_t>& plane = planes[size][content];
    if (plane.empty()) {
        plane.resize(kPixels[size]);
        std::mt19937 random(7);
        for (size_t i = 0; i < plane.size(); ++i) {
            plane[i] = content == 0 ? uint8_t(random()) : content == 1 ? 100 : uint8_t(i / 4001);
        }
    }
    return plane;
}

void BM_PlainHistogram(benchmark::State& state) {
    const std::vector<uint8_t>& plane = Plane(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlainHistogram(plane.data(), plane.size()));
    }
}

void BM_ComputeHistogram(benchmark::State& state) {
    const std::vector<uint8_t>& plane = Plane(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeHistogram(plane.data(), plane.size()));
    }
}

#define HISTOGRAM_ARGS \
    ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_PlainHistogram)->HISTOGRAM_ARGS;
BENCHMARK(BM_ComputeHistogram)->HISTOGRAM_ARGS;

}  // namespace
}  // namespace imbrica
