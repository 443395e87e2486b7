// SPDX-License-Identifier: GPL-3.0-or-later
// The block computations of one slider step on photo-sized images, each fast path beside the
// plain algorithm it replaces (the step-by-step transliteration kept with the tests). The
// plain "All shifts" redoes every shift; where OpenCV is found, PeerAllShifts puts the union's
// morphological form beside it, the peer to beat.
//
// Arguments of every benchmark: image (0: 1920 x 1080, 1: 4000 x 3000), block size (square),
// then the aggregate (0 average, 1 min, 2 max, 3 median) or the approximation (0 upper,
// 1 lower, 2 border), then for the mosaics the source (1: attribute, 3: RGB).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#if defined(IMBRICA_BENCH_OPENCV)
#include "bench/peer/MorphologyUnion.h"
#endif
#include "tests/vexel/PlainVexel.h"
#include "vexel/VexelEngine.h"

namespace imbrica {
namespace {

constexpr int32_t kWidths[] = {1920, 4000};
constexpr int32_t kHeights[] = {1080, 3000};

// A smooth picture with fine noise, like a photo: broad light and dark regions, so the
// approximations' blocks are mixed only along edges and scans do not stop at once.
std::vector<uint8_t> PhotoLike(int32_t width, int32_t height, int channels) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> noise(-12, 12);
    std::vector<uint8_t> image(size_t(width) * size_t(height) * size_t(channels));
    size_t i = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const double wave = std::sin(x / (97.0 + 13 * c)) * std::cos(y / (71.0 + 7 * c)) +
                                    0.5 * std::sin((x + y) / 211.0);
                const int v = int(128 + 80 * wave) + noise(random);
                image[i++] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    }
    return image;
}

const std::vector<uint8_t>& Picture(int size, int channels) {
    static std::vector<uint8_t> pictures[2][4];
    std::vector<uint8_t>& picture = pictures[size][channels];
    if (picture.empty()) {
        picture = PhotoLike(kWidths[size], kHeights[size], channels);
    }
    return picture;
}

// The grid of every benchmark: square blocks laid from half a block.
BlockParams Block(int32_t block) {
    return {block, block, block / 2, block / 2};
}

Approximation ApproximationOf(int64_t kind) {
    return kind == 0 ? Approximation::Upper : kind == 1 ? Approximation::Lower
                                                        : Approximation::Border;
}

plain::Kind PlainKind(int64_t kind) {
    return kind == 0 ? plain::Kind::Upper : kind == 1 ? plain::Kind::Lower : plain::Kind::Border;
}

void SetPixels(benchmark::State& state, int size) {
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidths[size] * kHeights[size]);
}

// The preparation of the benchmark's mosaic on engine, and its first computation.
Status BuildMosaicOf(CVexelEngine& engine, const benchmark::State& state) {
    const int size = int(state.range(0));
    const int channels = int(state.range(3));
    const MosaicRequest request{Block(int32_t(state.range(1))), int32_t(state.range(2))};
    const std::vector<uint8_t>& picture = Picture(size, channels);
    return channels == 3
               ? engine.BuildRgbMosaic(picture.data(), kWidths[size], kHeights[size], request)
               : engine.BuildMosaic(picture.data(), kWidths[size], kHeights[size], request);
}

// A slider step on the mosaic: the engine's recomputation in place.
void BM_Mosaic(benchmark::State& state) {
    const int size = int(state.range(0));
    const int channels = int(state.range(3));
    const MosaicRequest request{Block(int32_t(state.range(1))), int32_t(state.range(2))};
    CVexelEngine engine;
    BuildMosaicOf(engine, state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(channels == 3 ? engine.ComputeRgbMosaic(request)
                                               : engine.ComputeMosaic(request));
    }
    SetPixels(state, size);
}

// A preparation and its mosaic on one engine, again and again: the "Vexel" click of the window,
// and a batch that keeps its engine.
void BM_BuildMosaic(benchmark::State& state) {
    CVexelEngine engine;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildMosaicOf(engine, state));
    }
    SetPixels(state, int(state.range(0)));
}

// One call of the command line or the module: a fresh engine builds the mosaic and hands its
// result away, which is then freed.
void BM_BuildMosaicAndTake(benchmark::State& state) {
    for (auto _ : state) {
        CVexelEngine engine;
        BuildMosaicOf(engine, state);
        benchmark::DoNotOptimize(engine.TakeResult());
    }
    SetPixels(state, int(state.range(0)));
}

void BM_PlainMosaic(benchmark::State& state) {
    const int size = int(state.range(0));
    const int32_t block = int32_t(state.range(1));
    const int channels = int(state.range(3));
    const std::vector<uint8_t>& picture = Picture(size, channels);
    std::vector<uint8_t> result = picture;
    for (auto _ : state) {
        plain::Mosaic(picture.data(), result.data(), kWidths[size], kHeights[size], channels,
                      {block, block, block / 2, block / 2}, int(state.range(2)));
        benchmark::DoNotOptimize(result.data());
    }
    SetPixels(state, size);
}

// A threshold step on one approximation.
void BM_Approximation(benchmark::State& state) {
    const int size = int(state.range(0));
    const ApproximationRequest request{Block(int32_t(state.range(1))), 128,
                                       ApproximationOf(state.range(2)), false};
    CVexelEngine engine;
    engine.BuildApproximation(Picture(size, 1).data(), kWidths[size], kHeights[size], request);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.ComputeApproximation(request));
    }
    SetPixels(state, size);
}

void BM_PlainApproximation(benchmark::State& state) {
    const int size = int(state.range(0));
    const int32_t block = int32_t(state.range(1));
    const std::vector<uint8_t>& picture = Picture(size, 1);
    std::vector<uint8_t> result = picture;
    for (auto _ : state) {
        plain::Approximate(picture.data(), result.data(), kWidths[size], kHeights[size],
                           {block, block, block / 2, block / 2}, 128, PlainKind(state.range(2)));
        benchmark::DoNotOptimize(result.data());
    }
    SetPixels(state, size);
}

// A step with "All shifts" checked: the engine's union computed again.
void BM_AllShifts(benchmark::State& state) {
    const int size = int(state.range(0));
    const ApproximationRequest request{Block(int32_t(state.range(1))), 128,
                                       ApproximationOf(state.range(2)), true};
    CVexelEngine engine;
    engine.BuildApproximation(Picture(size, 1).data(), kWidths[size], kHeights[size], request);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.ComputeApproximation(request));
    }
    SetPixels(state, size);
}

void BM_PlainAllShifts(benchmark::State& state) {
    const int size = int(state.range(0));
    const int32_t block = int32_t(state.range(1));
    const std::vector<uint8_t>& picture = Picture(size, 1);
    std::vector<uint8_t> result = picture;
    std::vector<uint8_t> shiftUnion(picture.size());
    for (auto _ : state) {
        std::memset(shiftUnion.data(), 0, shiftUnion.size());
        plain::ShiftUnion(picture.data(), result.data(), shiftUnion.data(), kWidths[size],
                          kHeights[size], block, block, 128, PlainKind(state.range(2)));
        benchmark::DoNotOptimize(shiftUnion.data());
    }
    SetPixels(state, size);
}

#if defined(IMBRICA_BENCH_OPENCV)
// The same union with OpenCV's threshold, erosions and dilations on its default threads.
void BM_PeerAllShifts(benchmark::State& state) {
    const int size = int(state.range(0));
    const int block = int(state.range(1));
    const int64_t kind = state.range(2);
    const Approximation approximation = kind == 0   ? Approximation::Upper
                                        : kind == 1 ? Approximation::Lower
                                                    : Approximation::Border;
    const std::vector<uint8_t>& picture = Picture(size, 1);
    peer::MorphologyImages images;
    for (auto _ : state) {
        peer::MorphologyUnion(picture.data(), kWidths[size], kHeights[size], block, block, 128,
                              approximation, images);
        benchmark::DoNotOptimize(images.shiftUnion.data);
    }
    SetPixels(state, size);
}
#endif

void MosaicArgs(benchmark::internal::Benchmark* b) {
    for (int64_t size : {0, 1}) {
        for (int64_t block : {2, 8, 16}) {
            for (int64_t aggregate : {0, 1, 2, 3}) {
                for (int64_t channels : {1, 3}) {
                    b->Args({size, block, aggregate, channels});
                }
            }
        }
    }
    b->ArgNames({"image", "block", "aggregate", "channels"});
}

void ApproximationArgs(benchmark::internal::Benchmark* b) {
    for (int64_t size : {0, 1}) {
        for (int64_t block : {2, 8, 16}) {
            for (int64_t kind : {0, 1, 2}) {
                b->Args({size, block, kind});
            }
        }
    }
    b->ArgNames({"image", "block", "approximation"});
}

BENCHMARK(BM_Mosaic)->Apply(MosaicArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildMosaic)->Apply(MosaicArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildMosaicAndTake)->Apply(MosaicArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainMosaic)->Apply(MosaicArgs)->Unit(benchmark::kMillisecond)->MinTime(0.1);
BENCHMARK(BM_Approximation)->Apply(ApproximationArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainApproximation)
    ->Apply(ApproximationArgs)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.1);
BENCHMARK(BM_AllShifts)->Apply(ApproximationArgs)->Unit(benchmark::kMillisecond);
#if defined(IMBRICA_BENCH_OPENCV)
BENCHMARK(BM_PeerAllShifts)->Apply(ApproximationArgs)->Unit(benchmark::kMillisecond);
#endif
// At 4000 x 3000 and 16 x 16 one plain pass takes many seconds: one iteration each.
BENCHMARK(BM_PlainAllShifts)
    ->Apply(ApproximationArgs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace imbrica
