// SPDX-License-Identifier: GPL-3.0-or-later
// The nine colour conversions on photo-sized frames, beside their baselines in the same run:
//   Plain      the scalar definitions looped pixel by pixel (ScalarConversions.h), one thread;
//   SplitInterleaved  one pass that reads the frame and writes nine planes of its size with
//              no arithmetic to speak of, a byte at a time: taking the interleaved pixels
//              apart, which on one thread costs more than the memory does;
//   MemcpyNinePlanes  the same traffic as plain copies (each third of a block of the frame
//              copied into three planes), in the same blocks and on the same threads: what
//              memory alone costs;
//   Portable   the look-up-table kernels any x86-64 runs, over short runs of the frame in turn;
//   Avx2       the AVX2 kernel for all nine in one pass, on 1, 2, 4, 8 and every core (the
//              threads argument, 0 = all); Avx2Separate the nine AVX2 kernels one pass each;
//   Avx512     the AVX-512 kernel for all nine in one pass, beside Avx2 at the same counts;
//   CreateTable  the whole of Create table, fresh planes included;
//   SamplePhoto  the plain loop and the one-pass kernel on the repository's sample photograph
//              enlarged to 4000 x 3000.
// Per-attribute rows show where the time goes and compare each saturation's division with
// its table gather.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchServices.h"
#include "bench/SamplePhoto.h"
#include "colour/AttributeImage.h"
#include "colour/AttributeSlots.h"
#include "colour/ConversionDriver.h"
#include "colour/ConversionKernels.h"
#include "colour/ConversionSettings.h"
#include "frame/BlockPool.h"
#include "frame/FrameSource.h"
#include "frame/UserServices.h"

namespace imbrica {
namespace {

// A photo-like frame: smooth colour gradients with a few soft blobs, plus sensor-like noise,
// so that hues, saturations and their case tests vary as in a picture.
const std::vector<uint8_t>& PhotoFrame(int width, int height) {
    static std::map<std::pair<int, int>, std::vector<uint8_t>> frames;
    std::vector<uint8_t>& frame = frames[{width, height}];
    if (!frame.empty()) {
        return frame;
    }
    frame.resize(size_t(3) * width * height);
    std::mt19937 random(12345);
    std::normal_distribution<float> noise(0.0f, 4.0f);
    for (int y = 0; y < height; ++y) {
        const float v = float(y) / height;
        for (int x = 0; x < width; ++x) {
            const float u = float(x) / width;
            const float blob = std::exp(-((u - 0.3f) * (u - 0.3f) + (v - 0.6f) * (v - 0.6f)) * 20);
            const float sky = 1.0f - v;
            float b = 60 + 150 * sky + 30 * std::sin(9 * u) + noise(random);
            float g = 50 + 90 * v + 60 * blob + 25 * std::sin(7 * v + 3 * u) + noise(random);
            float r = 40 + 120 * u * v + 100 * blob + noise(random);
            uint8_t* p = frame.data() + 3 * (size_t(y) * width + x);
            p[0] = uint8_t(std::clamp(b, 0.0f, 255.0f));
            p[1] = uint8_t(std::clamp(g, 0.0f, 255.0f));
            p[2] = uint8_t(std::clamp(r, 0.0f, 255.0f));
        }
    }
    return frame;
}

struct Planes {
    explicit Planes(int32_t pixels) {
        for (int s = 0; s < kAttributeSlotCount; ++s) {
            CAttributeImage& slot = slots[size_t(s)];
            slot.AllocateData(pixels, services, s);
            std::fill(slot.GetData(), slot.GetData() + pixels, 0);  // touch every page once
        }
    }
    BenchServices services;
    AttributeSlots slots;
};

void SetSizeArgs(benchmark::internal::Benchmark* b, std::initializer_list<int> threads) {
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{4000, 3000}}) {
        for (int t : threads) {
            b->Args({w, h, t});
        }
    }
    b->ArgNames({"w", "h", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// All nine attributes as Create table computes them, in one pass over the frame (planes
// allocated once), or, for the plain baseline and the "Separate" rows, the nine conversions one
// after the other, each its own pass.
void RunAllNine(benchmark::State& state, ConversionPath path, bool onePass) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::vector<uint8_t>& frame = PhotoFrame(width, height);
    Planes planes(width * height);
    uint8_t* out[9];
    for (int i = 0; i < kAttributeSlotCount; ++i) {
        out[i] = planes.slots[i].GetData();
    }
    SetConversionPath(path);
    SetConversionThreads(int(state.range(2)));
    for (auto _ : state) {
        if (onePass) {
            RunAllConversions(frame.data(), out, width * height, [](int64_t) {});
        } else {
            for (int i = 0; i < kAttributeSlotCount; ++i) {
                (planes.slots[i].*kAttributeSlotInfo[i].compute)(frame.data(), nullptr);
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = CorePool().ThreadCount();
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
    SetConversionPath(ConversionPath::Auto);
    SetConversionThreads(0);
}

void BM_AllNine_Plain(benchmark::State& state) {
    RunAllNine(state, ConversionPath::Plain, false);
}
void BM_AllNine_Portable(benchmark::State& state) {
    RunAllNine(state, ConversionPath::Portable, true);
}
void BM_AllNine_Avx2(benchmark::State& state) {
    if (!Avx2Available()) {
        state.SkipWithError("no AVX2");
        return;
    }
    RunAllNine(state, ConversionPath::Avx2, true);
}
void BM_AllNine_Avx2Separate(benchmark::State& state) {
    if (!Avx2Available()) {
        state.SkipWithError("no AVX2");
        return;
    }
    RunAllNine(state, ConversionPath::Avx2, false);
}
BENCHMARK(BM_AllNine_Plain)->Apply([](auto* b) { SetSizeArgs(b, {1}); });
BENCHMARK(BM_AllNine_Portable)->Apply([](auto* b) { SetSizeArgs(b, {1}); });
void BM_AllNine_Avx512(benchmark::State& state) {
    if (!Avx512Available()) {
        state.SkipWithError("no AVX-512");
        return;
    }
    RunAllNine(state, ConversionPath::Avx512, true);
}
BENCHMARK(BM_AllNine_Avx512)->Apply([](auto* b) { SetSizeArgs(b, {1, 2, 4, 8, 0}); });
BENCHMARK(BM_AllNine_Avx2)->Apply([](auto* b) { SetSizeArgs(b, {1, 2, 4, 8, 0}); });
BENCHMARK(BM_AllNine_Avx2Separate)->Apply([](auto* b) { SetSizeArgs(b, {1, 0}); });

// All nine on the enlarged sample photograph: the plain loop and the one-pass AVX2 kernel.
void BM_AllNineSamplePhoto(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const bool avx2 = state.range(2) != 0;
    if (avx2 && !Avx2Available()) {
        state.SkipWithError("no AVX2");
        return;
    }
    const std::vector<uint8_t>& frame = SamplePhotoFrame(width, height);
    if (frame.empty()) {
        state.SkipWithError("resources/sample.jpg cannot be loaded");
        return;
    }
    Planes planes(width * height);
    uint8_t* out[9];
    for (int i = 0; i < kAttributeSlotCount; ++i) {
        out[i] = planes.slots[i].GetData();
    }
    SetConversionPath(avx2 ? ConversionPath::Avx2 : ConversionPath::Plain);
    SetConversionThreads(1);
    for (auto _ : state) {
        if (avx2) {
            RunAllConversions(frame.data(), out, width * height, [](int64_t) {});
        } else {
            for (int i = 0; i < kAttributeSlotCount; ++i) {
                (planes.slots[i].*kAttributeSlotInfo[i].compute)(frame.data(), nullptr);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
    SetConversionPath(ConversionPath::Auto);
    SetConversionThreads(0);
}
BENCHMARK(BM_AllNineSamplePhoto)
    ->Args({4000, 3000, 0})
    ->Args({4000, 3000, 1})
    ->ArgNames({"w", "h", "avx2"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Create table end to end on the fastest path: the nine planes released, allocated afresh
// (their pages first touched by the conversion) and filled, with progress reports.
void BM_CreateTable(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::vector<uint8_t>& frame = PhotoFrame(width, height);
    BenchServices services;
    AttributeSlots slots;
    SetConversionThreads(int(state.range(2)));
    for (auto _ : state) {
        CreateAttributeImages(frame.data(), width, height, slots, nullptr, services);
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = CorePool().ThreadCount();
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
    SetConversionThreads(0);
}
BENCHMARK(BM_CreateTable)->Apply([](auto* b) { SetSizeArgs(b, {1, 0}); });

// Pointers that alias nothing, so the compiler keeps them in registers and vectorises.
void SplitBlock(const uint8_t* __restrict p, uint8_t* __restrict o0, uint8_t* __restrict o1,
                uint8_t* __restrict o2, uint8_t* __restrict o3, uint8_t* __restrict o4,
                uint8_t* __restrict o5, uint8_t* __restrict o6, uint8_t* __restrict o7,
                uint8_t* __restrict o8, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t b = p[3 * i], g = p[3 * i + 1], r = p[3 * i + 2];
        o0[i] = b;
        o1[i] = g;
        o2[i] = r;
        o3[i] = uint8_t(b + g);
        o4[i] = uint8_t(g + r);
        o5[i] = uint8_t(r + b);
        o6[i] = uint8_t(b ^ g);
        o7[i] = uint8_t(g ^ r);
        o8[i] = uint8_t(r ^ b);
    }
}

// Runs fill(pixels, planes, count) over the blocks of the photo frame of the bench's size,
// in the conversions' blocks and on the threads of its third argument, every iteration:
// pixels points at the block's first pixel, planes[k] at its place in plane k. The planes are
// the attribute images' own, or with `aliased` nine blocks of their own, all at one offset within
// a page as the allocator places them.
using NinePlaneFill = std::function<void(const uint8_t*, uint8_t* const*, int64_t)>;
void RunOverNinePlanes(benchmark::State& state, const NinePlaneFill& fill, bool aliased = false) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const int32_t pixels = width * height;
    const std::vector<uint8_t>& frame = PhotoFrame(width, height);
    Planes images(aliased ? 0 : pixels);
    std::vector<std::unique_ptr<uint8_t[]>> ownBlocks;
    uint8_t* planes[9];
    for (int k = 0; k < 9; ++k) {
        if (aliased) {
            ownBlocks.emplace_back(new uint8_t[size_t(pixels)]);
            std::fill(ownBlocks.back().get(), ownBlocks.back().get() + pixels, 0);
            planes[k] = ownBlocks.back().get();
        } else {
            planes[k] = images.slots[size_t(k)].GetData();
        }
    }
    CBlockPool& pool = CorePool();
    pool.SetThreadCount(int(state.range(2)));
    const std::function<void(int64_t)> work = [&](int64_t j) {
        const int64_t first = j * kProgressBlock;
        uint8_t* out[9];
        for (int k = 0; k < 9; ++k) {
            out[k] = planes[k] + first;
        }
        fill(frame.data() + 3 * first, out, std::min<int64_t>(kProgressBlock, pixels - first));
    };
    const std::function<void(int64_t)> done = [](int64_t) {};
    const int64_t blocks = (pixels + kProgressBlock - 1) / kProgressBlock;
    for (auto _ : state) {
        pool.Run(blocks, work, done);
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = pool.ThreadCount();
    state.SetItemsProcessed(state.iterations() * int64_t(pixels));
    pool.SetThreadCount(0);
}

// Read each pixel once, write a byte to each of nine planes.
void BM_SplitInterleaved(benchmark::State& state) {
    RunOverNinePlanes(state, [](const uint8_t* p, uint8_t* const* out, int64_t count) {
        SplitBlock(p, out[0], out[1], out[2], out[3], out[4], out[5], out[6], out[7], out[8],
                   count);
    });
}
BENCHMARK(BM_SplitInterleaved)->Apply([](auto* b) { SetSizeArgs(b, {1, 0}); });

// The same reads and writes with memcpy: plane k gets third k mod 3 of the block's bytes.
void BM_MemcpyNinePlanes(benchmark::State& state) {
    RunOverNinePlanes(state, [](const uint8_t* p, uint8_t* const* out, int64_t count) {
        for (int k = 0; k < 9; ++k) {
            std::memcpy(out[k], p + (k % 3) * count, size_t(count));
        }
    });
}
BENCHMARK(BM_MemcpyNinePlanes)->Apply([](auto* b) { SetSizeArgs(b, {1, 0}); });

// One attribute, one kernel, one thread, on the 4000 x 3000 frame: args slot 1..9 and kernel
// 0 plain, 1 portable, 2 AVX2, 3 the AVX2 alternative (hues in double
// precision, table gathers for the saturations).
void BM_OneAttribute(benchmark::State& state) {
    const int width = 4000, height = 3000;
    const int slot = int(state.range(0));
    const int kind = int(state.range(1));
    ConversionKernel kernel = nullptr;
    switch (kind) {
        case 0:
            kernel = PlainKernel(slot - 1);
            break;
        case 1:
            kernel = PortableKernel(slot - 1);
            break;
        case 2:
            kernel = Avx2Available() ? Avx2Kernel(slot - 1) : nullptr;
            break;
        default:
            kernel = Avx2Available() ? Avx2AlternativeKernel(slot - 1) : nullptr;
            break;
    }
    if (!kernel) {
        state.SkipWithError("no such kernel here");
        return;
    }
    const std::vector<uint8_t>& frame = PhotoFrame(width, height);
    std::vector<uint8_t> out(size_t(width) * height);
    for (auto _ : state) {
        kernel(frame.data(), out.data(), int64_t(width) * height);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}
BENCHMARK(BM_OneAttribute)
    ->ArgsProduct({{1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2}})
    ->Args({1, 3})
    ->Args({4, 3})
    ->Args({7, 3})
    ->Args({2, 3})
    ->Args({5, 3})
    ->Args({8, 3})
    ->ArgNames({"slot", "kernel"})
    ->Unit(benchmark::kMillisecond);

// The same kernels on one block of 16384 pixels of the frame, run again and again so that it
// stays in the core's caches: the arithmetic alone, without the memory traffic of a frame.
void BM_OneAttributeInCache(benchmark::State& state) {
    const int slot = int(state.range(0));
    const int kind = int(state.range(1));
    ConversionKernel kernel = nullptr;
    switch (kind) {
        case 0:
            kernel = PlainKernel(slot - 1);
            break;
        case 1:
            kernel = PortableKernel(slot - 1);
            break;
        case 2:
            kernel = Avx2Available() ? Avx2Kernel(slot - 1) : nullptr;
            break;
        default:
            kernel = Avx2Available() ? Avx2AlternativeKernel(slot - 1) : nullptr;
            break;
    }
    if (!kernel) {
        state.SkipWithError("no such kernel here");
        return;
    }
    const std::vector<uint8_t>& frame = PhotoFrame(4000, 3000);
    std::vector<uint8_t> out(kProgressBlock);
    const uint8_t* block = frame.data() + 3 * size_t(4000) * 1500;  // a row from the middle
    for (auto _ : state) {
        kernel(block, out.data(), kProgressBlock);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kProgressBlock);
}
// All nine in one pass on that cached block: the arithmetic of the one-pass kernel alone.
void BM_AllNineInCache(benchmark::State& state) {
    if (!Avx2Available()) {
        state.SkipWithError("no AVX2");
        return;
    }
    const AllAttributesKernel kernel = Avx2AllAttributesKernel(ChannelOrder::Bgr, StoreKind::Plain);
    const std::vector<uint8_t>& frame = PhotoFrame(4000, 3000);
    std::vector<uint8_t> planes(size_t(9) * kProgressBlock);
    uint8_t* out[9];
    for (int i = 0; i < 9; ++i) {
        out[i] = planes.data() + size_t(i) * kProgressBlock;
    }
    const uint8_t* block = frame.data() + 3 * size_t(4000) * 1500;
    for (auto _ : state) {
        kernel(block, out, kProgressBlock);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kProgressBlock);
}
BENCHMARK(BM_AllNineInCache);

// The one-pass kernels by plane layout and store kind, on 4000 x 3000 (args threads, 0 = all;
// aliased 1: nine blocks of their own, at one offset within a page, 0: the attribute images'
// planes, staggered within a page; streamed 0: plain stores, 1: streamed; avx512 0: the AVX2
// kernel, 1: the AVX-512 one).
void BM_AllNineLayout(benchmark::State& state) {
    if (!Avx2Available()) {
        state.SkipWithError("no AVX2");
        return;
    }
    const AllAttributesKernel kernel = Avx2AllAttributesKernel(
        ChannelOrder::Bgr, state.range(4) != 0 ? StoreKind::Streamed : StoreKind::Plain);
    RunOverNinePlanes(
        state,
        [kernel](const uint8_t* p, uint8_t* const* out, int64_t count) { kernel(p, out, count); },
        state.range(3) != 0);
}
BENCHMARK(BM_AllNineLayout)
    ->ArgsProduct({{4000}, {3000}, {1, 2, 0}, {0, 1}, {0, 1}, {0, 1}})
    ->ArgNames({"w", "h", "threads", "aliased", "streamed", "avx512"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_OneAttributeInCache)
    ->ArgsProduct({{1, 2, 3, 4, 5, 6, 7, 8, 9}, {2, 3}})
    ->ArgNames({"slot", "kernel"});

}  // namespace
}  // namespace imbrica
