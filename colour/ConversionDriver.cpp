// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour/ConversionDriver.h"

#include <algorithm>
#include <atomic>
#include <functional>

#include "colour/ConversionKernels.h"
#include "colour/ConversionSettings.h"
#include "colour/StoreDecision.h"
#include "colour/StoreTrial.h"
#include "frame/BlockPool.h"

namespace imbrica {

namespace {

std::atomic<ConversionPath> g_requestedPath{ConversionPath::Auto};

// On the AVX2 path the HSI and HSL saturations read their tables with gathers, which beat
// their divisions; the HSV saturation's division is as fast as its gather (bench/ColourBench).
constexpr bool kAvx2PrefersTable[9] = {false, true, false, false, true, false, false, false, false};

// The kernel a slot runs on a path.
ConversionKernel KernelFor(int slotIndex, ConversionPath path) {
    switch (path) {
        case ConversionPath::Plain:
            return PlainKernel(slotIndex);
        case ConversionPath::Avx2:
        case ConversionPath::Avx512:
            return kAvx2PrefersTable[slotIndex] ? Avx2AlternativeKernel(slotIndex)
                                                : Avx2Kernel(slotIndex);
        default:
            return PortableKernel(slotIndex);
    }
}

// Paths without a kernel for all nine: each attribute's kernel in turn over short runs, so that
// the run's pixels are read from memory once and from the cache eight more times.
constexpr int64_t kSharedRun = 2048;

// Their kernels read blue-green-red: a run of red-green-blue pixels is reordered into a buffer
// that stays in the cache first.
void AllInTurn(ConversionPath path, const uint8_t* pixels, ChannelOrder order, uint8_t* const* out,
               int64_t count) {
    ConversionKernel kernels[9];
    for (int slot = 0; slot < 9; ++slot) {
        kernels[slot] = KernelFor(slot, path);
    }
    uint8_t reordered[3 * kSharedRun];
    for (int64_t first = 0; first < count; first += kSharedRun) {
        const int64_t run = std::min(kSharedRun, count - first);
        const uint8_t* bgr = pixels + 3 * first;
        if (order == ChannelOrder::Rgb) {
            for (int64_t i = 0; i < 3 * run; i += 3) {
                reordered[i] = bgr[i + 2];
                reordered[i + 1] = bgr[i + 1];
                reordered[i + 2] = bgr[i];
            }
            bgr = reordered;
        }
        for (int slot = 0; slot < 9; ++slot) {
            if (out[slot]) {
                kernels[slot](bgr, out[slot] + first, run);
            }
        }
    }
}

// A path's kernel for all nine in one pass, with each store kind; null on the paths without one.
struct OnePassKernels {
    AllAttributesKernel plain = nullptr, streamed = nullptr;
    int family = 0;  // for the store decision
};

OnePassKernels OnePassKernelsFor(ConversionPath path, ChannelOrder order) {
    if (path == ConversionPath::Avx2) {
        return {Avx2AllAttributesKernel(order, StoreKind::Plain),
                Avx2AllAttributesKernel(order, StoreKind::Streamed), kAvx2OnePassStores};
    }
    if (path == ConversionPath::Avx512) {
        return {Avx512AllAttributesKernel(order, StoreKind::Plain),
                Avx512AllAttributesKernel(order, StoreKind::Streamed), kAvx512OnePassStores};
    }
    return {};
}

}  // namespace

bool Avx2Available() {
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return available;
}

void SetConversionThreads(int count) {
    CorePool().SetThreadCount(count);
}

void SetConversionPath(ConversionPath path) {
    g_requestedPath = path;
}

bool Avx512Available() {
    static const bool available = Avx2Available() && __builtin_cpu_supports("avx512f") &&
                                  __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vl") &&
                                  __builtin_cpu_supports("avx512dq");
    return available;
}

ConversionPath ConversionPathInUse() {
    ConversionPath path = g_requestedPath;
    if (path == ConversionPath::Auto) {
        path = ConversionPath::Avx512;
    }
    if (path == ConversionPath::Avx512 && !Avx512Available()) {
        path = ConversionPath::Avx2;
    }
    if (path == ConversionPath::Avx2 && !Avx2Available()) {
        path = ConversionPath::Portable;
    }
    return path;
}

double ProgressAmount(int32_t pixelCount) {
    return (1638400.0 / pixelCount) * 0.1111111111111111;
}

int64_t ProgressBlockCount(int32_t pixelCount) {
    return pixelCount <= 0 ? 0 : (int64_t(pixelCount) + kProgressBlock - 1) / kProgressBlock;
}

void RunConversion(int slotIndex, const uint8_t* bgr, uint8_t* out, int32_t pixelCount,
                   IProgress* progress) {
    if (pixelCount <= 0) {
        return;
    }
    const double amount = ProgressAmount(pixelCount);
    const ConversionKernel kernel = KernelFor(slotIndex, ConversionPathInUse());
    const int64_t blocks = ProgressBlockCount(pixelCount);
    // Block j holds pixels j * 16384 onwards; its report is the one due after its first pixel.
    CorePool().Run(
        blocks,
        [&](int64_t j) {
            const int64_t first = j * kProgressBlock;
            const int64_t count = std::min<int64_t>(kProgressBlock, pixelCount - first);
            kernel(bgr + 3 * first, out + first, count);
        },
        [&](int64_t) {
            if (progress) {
                progress->AddProgress(amount);
            }
        });
}

void RunAllConversions(const uint8_t* pixels, uint8_t* const planes[9], int32_t pixelCount,
                       const std::function<void(int64_t)>& blockDone, ChannelOrder order) {
    if (pixelCount <= 0) {
        return;
    }
    const ConversionPath path = ConversionPathInUse();
    const OnePassKernels onePass = OnePassKernelsFor(path, order);
    const int64_t blocks = ProgressBlockCount(pixelCount);
    // Measured on whole planes only, and streamed into whole planes only: scratch rows stay in
    // the cache.
    const bool wholePlanes = std::all_of(planes, planes + 9, [](const uint8_t* p) { return p; });
    CStoreTrial stores(onePass.family, onePass.plain && wholePlanes ? blocks : 0,
                       9 * int64_t(pixelCount));
    CorePool().Run(
        blocks,
        [&](int64_t j) {
            const int64_t first = j * kProgressBlock;
            const int64_t count = std::min<int64_t>(kProgressBlock, pixelCount - first);
            // The rows of planes nobody wants are written, and written over, in scratch rows
            // instead: one each, since the kernel may stream one row past the caches and store
            // another through them, and stores of both kinds to one line wait on each other;
            // rows 256 bytes apart in their pages, as planes that all start at one page offset
            // slow the stores down.
            constexpr int64_t kScratchStride = kProgressBlock + 256;
            alignas(64) uint8_t unwanted[9 * kScratchStride];
            uint8_t* out[9];
            for (int slot = 0; slot < 9; ++slot) {
                out[slot] = planes[slot]    ? planes[slot] + first
                            : onePass.plain ? unwanted + slot * kScratchStride
                                            : nullptr;
            }
            if (!onePass.plain) {
                AllInTurn(path, pixels + 3 * first, order, out, count);
                return;
            }
            stores.Run(j, [&](StoreKind kind) {
                (kind == StoreKind::Streamed && wholePlanes ? onePass.streamed : onePass.plain)(
                    pixels + 3 * first, out, count);
            });
        },
        blockDone);
    stores.Finish();
}

}  // namespace imbrica
