// SPDX-License-Identifier: GPL-3.0-or-later
// The new vexel on photo-sized attribute images, each fast path beside its baseline:
//   KMeans/Compact   the K-means bins on value histograms and byte lists (vexel/KMeansBins.h);
//   KMeans/Lists     the same algorithm on member lists of pixel indices, B current and B next
//                    lists of N entries (tests/vexel/PlainKMeans.h); not run at 4000 x 3000 with
//                    32 bins, where its lists take 3 GB;
//   Classify         nine picked rows, chunked range masks, beside the row-order scan that
//                    stops at the first rejecting row;
//   Entropy          the 3 x 3 entropy image by column sums and a level table, beside counting
//                    the nine neighbours and evaluating the entropy for every pixel;
//   Recompute        one slider step of the new vexel view: nine rows, "K-means bins" with the
//                    bins cached, "Upper", "Entropy".
// peak_MB is the most memory the run held at once beyond what was allocated before it
// (counted in operator new).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <vector>

#include "bench/BenchServices.h"
#include "tests/vexel/PlainKMeans.h"
#include "vexel/EntropyImage.h"
#include "vexel/KMeansBins.h"
#include "vexel/NewVexelClassify.h"
#include "vexel/VexelEngine.h"

namespace {

std::atomic<size_t> g_allocated{0};
std::atomic<size_t> g_peak{0};

__attribute__((noinline)) void* CountedAlloc(size_t size) {
    void* p = std::malloc(size > 0 ? size : 1);
    if (p != nullptr) {
        const size_t now = g_allocated += malloc_usable_size(p);
        size_t peak = g_peak.load();
        while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
        }
    }
    return p;
}

__attribute__((noinline)) void CountedFree(void* p) {
    if (p != nullptr) {
        g_allocated -= malloc_usable_size(p);
        std::free(p);
    }
}

}  // namespace

void* operator new(size_t size) {
    if (void* p = CountedAlloc(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return CountedAlloc(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return CountedAlloc(size);
}
void operator delete(void* p) noexcept {
    CountedFree(p);
}
void operator delete[](void* p) noexcept {
    CountedFree(p);
}
void operator delete(void* p, size_t) noexcept {
    CountedFree(p);
}
void operator delete[](void* p, size_t) noexcept {
    CountedFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    CountedFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    CountedFree(p);
}

namespace {

using namespace imbrica;

// Peak memory of a section, in MB beyond what was held when it started.
class PeakMeter {
public:
    PeakMeter() : m_nBase(g_allocated.load()) { g_peak = m_nBase; }
    double PeakMB() const { return double(g_peak.load() - m_nBase) / (1024.0 * 1024.0); }

private:
    size_t m_nBase;
};

// A photo-like attribute plane: smooth waves of different scales plus noise, phase by slot.
std::vector<uint8_t> PhotoPlane(int w, int h, int slot) {
    std::vector<uint8_t> plane(size_t(w) * size_t(h));
    std::mt19937 random(uint32_t(slot + 1));
    const double phase = slot * 0.7;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double v = 128 + 60 * std::sin(x / 97.0 + phase) * std::cos(y / 131.0) +
                             40 * std::sin((x + y) / 53.0 + phase) + int(random() % 17) - 8;
            plane[size_t(y) * size_t(w) + size_t(x)] = uint8_t(std::clamp(v, 0.0, 255.0));
        }
    }
    return plane;
}

const std::vector<uint8_t>& Plane(int w, int h, int slot) {
    static std::vector<std::vector<uint8_t>> cache[2];
    auto& planes = cache[w == 1920 ? 0 : 1];
    if (planes.empty()) {
        for (int k = 0; k < kAttributeRowCount; ++k) {
            planes.push_back(PhotoPlane(w, h, k));
        }
    }
    return planes[size_t(slot)];
}

void KMeansCompact(benchmark::State& state) {
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    const int bins = int(state.range(2));
    const std::vector<uint8_t>& image = Plane(w, h, 2);
    int32_t low[32];
    int32_t high[32];
    KMeansStats stats;
    double peak = 0;
    for (auto _ : state) {
        PeakMeter meter;
        ComputeKMeansBinBounds(image.data(), image.size(), bins, low, high, &stats);
        peak = meter.PeakMB();
        benchmark::DoNotOptimize(low);
    }
    state.counters["peak_MB"] = peak;
    state.counters["iterations"] = double(stats.iterations);
    state.counters["writeouts"] = double(stats.materialisations);
}

void KMeansLists(benchmark::State& state) {
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    const int bins = int(state.range(2));
    const std::vector<uint8_t>& image = Plane(w, h, 2);
    test::PlainKMeansResult result;
    double peak = 0;
    for (auto _ : state) {
        PeakMeter meter;
        result = test::PlainKMeans(image.data(), image.size(), bins);
        peak = meter.PeakMB();
        benchmark::DoNotOptimize(result.low.data());
    }
    state.counters["peak_MB"] = peak;
    state.counters["iterations"] = double(result.iterations);
}

void KMeansArgs(benchmark::internal::Benchmark* b, bool lists) {
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{4000, 3000}}) {
        for (int bins : {2, 8, 32}) {
            if (lists && w == 4000 && bins == 32) {
                continue;  // 2 x 32 x 12 M x 4 bytes of lists
            }
            b->Args({w, h, bins});
        }
    }
    b->ArgNames({"w", "h", "B"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(KMeansCompact)->Apply([](auto* b) { KMeansArgs(b, false); });
BENCHMARK(KMeansLists)->Apply([](auto* b) { KMeansArgs(b, true); }) -> Iterations(1);

// Nine rows with wide ranges, so most pixels pass several rows before one rejects them.
AttributeSelection NineRows(int w, int h) {
    AttributeSelection s;
    for (int k = 0; k < kAttributeRowCount; ++k) {
        s.pixels[size_t(k)] = Plane(w, h, k).data();
        s.ranges[size_t(k)] = RangeOfRow(128, 100 + 3 * k);
    }
    return s;
}

void PlainClassify(const AttributeSelection& s, size_t n, uint8_t* out) {
    for (size_t i = 0; i < n; ++i) {
        out[i] = 0;
        for (int k = 0; k < kAttributeRowCount; ++k) {
            if (s.pixels[size_t(k)] == nullptr) {
                continue;
            }
            const int32_t v = s.pixels[size_t(k)][i];
            if (v < s.ranges[size_t(k)].nLow || v >= s.ranges[size_t(k)].nHigh) {
                out[i] = 255;
                break;
            }
        }
    }
}

template <bool kPlain>
void Classify(benchmark::State& state) {
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    const AttributeSelection s = NineRows(w, h);
    std::vector<uint8_t> out(size_t(w) * size_t(h));
    for (auto _ : state) {
        if (kPlain) {
            PlainClassify(s, out.size(), out.data());
        } else {
            ClassifyNewVexel(s, out.size(), out.data());
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(Classify<false>)
    ->Name("Classify/Masks")
    ->Args({1920, 1080})
    ->Args({4000, 3000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Classify<true>)
    ->Name("Classify/RowScan")
    ->Args({1920, 1080})
    ->Args({4000, 3000})
    ->Unit(benchmark::kMillisecond);

void PlainEntropy(const uint8_t* image, int w, int h, uint8_t* out) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t level = 255;
            if (y > 0 && x > 0 && y < h - 1 && x < w - 1) {
                int s = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        s += image[size_t(y + dy) * size_t(w) + size_t(x + dx)] >= 128;
                    }
                }
                level = EntropyLevel(s);
            }
            out[size_t(y) * size_t(w) + size_t(x)] = level;
        }
    }
}

template <bool kPlain>
void Entropy(benchmark::State& state) {
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    const AttributeSelection s = NineRows(w, h);
    std::vector<uint8_t> decision(size_t(w) * size_t(h));
    ClassifyNewVexel(s, decision.size(), decision.data());
    std::vector<uint8_t> out(decision.size());
    for (auto _ : state) {
        if (kPlain) {
            PlainEntropy(decision.data(), w, h, out.data());
        } else {
            ComputeEntropyImage(decision.data(), w, h, out.data());
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(Entropy<false>)
    ->Name("Entropy/ColumnSums")
    ->Args({1920, 1080})
    ->Args({4000, 3000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Entropy<true>)
    ->Name("Entropy/PerPixel")
    ->Args({1920, 1080})
    ->Args({4000, 3000})
    ->Unit(benchmark::kMillisecond);

// The new vexel view with nine rows picked, "K-means bins" (8 bins), "Upper" and "Entropy".
NewVexelRequest NineRows(int w, int h, int32_t movingCentre) {
    NewVexelRequest request;
    for (int k = 0; k < kAttributeRowCount; ++k) {
        request.selection.pixels[size_t(k)] = Plane(w, h, k).data();
        request.selection.ranges[size_t(k)] = RangeOfRow(k == 4 ? movingCentre : 128, 100 + 3 * k);
    }
    request.bins = 8;
    request.mode = NewVexelMode::Upper;
    request.kmeans = true;
    request.entropy = true;
    return request;
}

void Recompute(benchmark::State& state) {
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    CVexelEngine engine;
    // Runs K-means for the nine rows once and caches the bins.
    engine.BeginNewVexel(w, h, NineRows(w, h, 128));
    int step = 0;
    for (auto _ : state) {
        // A centre slider moves.
        benchmark::DoNotOptimize(engine.ComputeNewVexel(NineRows(w, h, 100 + step++ % 56)));
        benchmark::DoNotOptimize(engine.GetResult());
    }
}
BENCHMARK(Recompute)
    ->Name("Recompute/CachedBinsNineRowsEntropy")
    ->Args({1920, 1080})
    ->Args({4000, 3000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
