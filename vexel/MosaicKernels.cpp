// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/MosaicKernels.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "colour/StoreTrial.h"
#include "frame/Allocate.h"
#include "frame/BlockPool.h"
#include "vexel/AverageLanes.h"
#include "vexel/ByteRows.h"

namespace imbrica {

namespace {

ScratchAllocator g_scratchAllocator = &AllocateBytes;

// A band is done in runs of whole blocks of at most this many bytes a row, so the per-column
// accumulators live on the stack and stay in the first-level cache.
constexpr int32_t kRunBytes = kAverageRunBytes;

// The medians of one chunk of kMedianLaneChunk lanes by a binary search on the value bits,
// all lanes at once: the lower middle value of a lane (rank m = (n - 1) / 2, from 0) is the
// largest v with fewer than m + 1 of its values below v, found bit by bit from the top by
// counting the values below each candidate. Counts are bytes: for n = 256 the last value is
// taken off the limit instead of being counted, so no count passes 255.
void MediansOfChunk(const uint8_t* values, int32_t n, int32_t stride, uint8_t* medians) {
    constexpr int L = kMedianLaneChunk;
    const int32_t m = (n - 1) / 2;
    const int32_t counted = n < 256 ? n : 255;
    const uint8_t* last = values + size_t(n - 1) * size_t(stride);
    uint8_t lower[L] = {};
    for (int bit = 128; bit != 0; bit >>= 1) {
        uint8_t candidate[L];
        uint8_t below[L] = {};
        for (int j = 0; j < L; ++j) {
            candidate[j] = uint8_t(lower[j] | bit);
        }
        for (int32_t k = 0; k < counted; ++k) {
            const uint8_t* v = values + size_t(k) * size_t(stride);
            for (int j = 0; j < L; ++j) {
                below[j] = uint8_t(below[j] + (v[j] < candidate[j]));
            }
        }
        for (int j = 0; j < L; ++j) {
            const uint8_t limit = uint8_t(m - (counted < n && last[j] < candidate[j]));
            lower[j] = below[j] <= limit ? candidate[j] : lower[j];
        }
    }
    if (n % 2 != 0) {
        for (int j = 0; j < L; ++j) {
            medians[j] = lower[j];
        }
        return;
    }
    // The upper middle value (rank m + 1) is the lower one again when more than m + 1 values
    // are at most it, else the smallest value above it.
    uint8_t atMost[L] = {};
    uint8_t above[L];
    for (int j = 0; j < L; ++j) {
        above[j] = 255;
    }
    for (int32_t k = 0; k < counted; ++k) {
        const uint8_t* v = values + size_t(k) * size_t(stride);
        for (int j = 0; j < L; ++j) {
            atMost[j] = uint8_t(atMost[j] + (v[j] <= lower[j]));
            const uint8_t higher = v[j] > lower[j] ? v[j] : 255;
            above[j] = higher < above[j] ? higher : above[j];
        }
    }
    for (int j = 0; j < L; ++j) {
        const bool lastAtMost = counted < n && last[j] <= lower[j];
        if (counted < n && !lastAtMost && last[j] < above[j]) {
            above[j] = last[j];
        }
        const uint8_t limit = uint8_t(m + 1 - lastAtMost);
        const uint8_t upper = atMost[j] > limit ? lower[j] : above[j];
        medians[j] = uint8_t((lower[j] + upper) >> 1);
    }
}

// Sets channel c of the W pixels of one block row in out to value.
template <int C, int W>
inline void FillBlock(uint8_t* out, int c, uint8_t value) {
    for (int i = 0; i < W; ++i) {
        out[i * C + c] = value;
    }
}

// Column i of every block of a run's row, channel by channel, into the lanes of value slot
// (r, i): lane[b x C + c] = column[b x W x C + c]. The C bytes of a pixel move as one 4-byte
// word when C is 3 (its fourth byte is overwritten by the next block's); the last block, whose
// word would reach past the row and past the run's lanes, moves byte by byte.
template <int C, int W>
void GatherColumn(const uint8_t* column, int32_t blockCount, uint8_t* lane) {
    int32_t b = 0;
    if constexpr (C == 3) {
        for (; b + 1 < blockCount; ++b) {
            uint32_t pixel;
            std::memcpy(&pixel, column + b * W * C, sizeof pixel);
            std::memcpy(lane + b * C, &pixel, sizeof pixel);
        }
    }
    for (; b < blockCount; ++b) {
        for (int c = 0; c < C; ++c) {
            lane[b * C + c] = column[b * W * C + c];
        }
    }
}

// The mosaic of one run of blockCount whole blocks of one band, starting at byte x0 of each of
// the band's H rows, into out: one row of the run's bytes, which the caller copies into every
// row of the band. The block width is a template argument so the per-block loops unroll.
template <int C, int W>
void AggregateRun(const uint8_t* const* rows, int32_t H, size_t x0, int32_t blockCount,
                  int32_t aggregate, MedianScratch* scratch, uint8_t* out) {
    const int32_t runBytes = blockCount * W * C;
    if (aggregate == 0) {
        // Column sums over the band's rows (at most 16 x 255), then block sums (at most
        // 256 x 255), both within 16 bits.
        uint16_t sums[kRunBytes];
        const uint8_t* first = rows[0] + x0;
        for (int32_t i = 0; i < runBytes; ++i) {
            sums[i] = first[i];
        }
        for (int32_t r = 1; r < H; ++r) {
            const uint8_t* row = rows[r] + x0;
            for (int32_t i = 0; i < runBytes; ++i) {
                sums[i] = uint16_t(sums[i] + row[i]);
            }
        }
        const BlockDivisor divide(H * W);
        for (int32_t b = 0; b < blockCount; ++b) {
            const uint16_t* block = sums + b * W * C;
            for (int c = 0; c < C; ++c) {
                uint32_t sum = 0;
                for (int i = 0; i < W; ++i) {
                    sum += block[i * C + c];
                }
                FillBlock<C, W>(out + b * W * C, c, divide(sum));
            }
        }
        return;
    }
    if (aggregate == 1 || aggregate == 2) {
        uint8_t extremes[kRunBytes];
        const bool isMin = aggregate == 1;
        ColumnExtremes(extremes, rows, H, x0, runBytes, isMin);
        for (int32_t b = 0; b < blockCount; ++b) {
            const uint8_t* block = extremes + b * W * C;
            for (int c = 0; c < C; ++c) {
                uint8_t value = block[c];
                if (isMin) {
                    for (int i = 1; i < W; ++i) {
                        value = std::min(value, block[i * C + c]);
                    }
                } else {
                    for (int i = 1; i < W; ++i) {
                        value = std::max(value, block[i * C + c]);
                    }
                }
                FillBlock<C, W>(out + b * W * C, c, value);
            }
        }
        return;
    }
    // The median: one lane per block channel, value r x W + i of a lane from row r, column i.
    const int32_t n = H * W;
    const int32_t lanes = blockCount * C;
    const int32_t stride = (lanes + kMedianLaneChunk - 1) / kMedianLaneChunk * kMedianLaneChunk;
    uint8_t* values = scratch->values;
    for (int32_t r = 0; r < H; ++r) {
        const uint8_t* row = rows[r] + x0;
        for (int i = 0; i < W; ++i) {
            GatherColumn<C, W>(row + i * C, blockCount,
                               values + size_t(r * W + i) * size_t(stride));
        }
    }
    MediansOfLanes(values, n, stride, lanes, scratch->medians);
    for (int32_t b = 0; b < blockCount; ++b) {
        for (int c = 0; c < C; ++c) {
            FillBlock<C, W>(out + b * W * C, c, scratch->medians[b * C + c]);
        }
    }
}

// n bytes from `from` to `to` past the caches: plain stores up to the first 16-byte boundary of
// the destination and after the last, streamed ones between them. The caller fences.
inline void StreamBytes(uint8_t* to, const uint8_t* from, size_t n) {
    const size_t head = std::min(n, size_t(-reinterpret_cast<uintptr_t>(to) & 15));
    std::memcpy(to, from, head);
    size_t i = head;
    for (; i + 16 <= n; i += 16) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    }
    std::memcpy(to + i, from + i, n - i);
}

// Bands firstBand .. endBand - 1 of the grid, each band's rows written with the store kind the
// trial gives it; the average by `lanes` where it is given (AverageLanes.h).
template <int C, int W>
void MosaicBandsOf(const uint8_t* source, uint8_t* result, int32_t width, const BlockGrid& grid,
                   int32_t aggregate, AverageRun lanes, MedianScratch* scratch, int32_t firstBand,
                   int32_t endBand, CStoreTrial& stores) {
    const int32_t H = grid.blockHeight;
    const size_t stride = size_t(width) * C;
    constexpr int32_t blocksPerRun = kRunBytes / (W * C);
    const uint8_t* rows[16];
    uint8_t out[kRunBytes + 64];  // lanes write whole vectors
    for (int32_t band = firstBand; band < endBand; ++band) {
        const size_t top = size_t(grid.BandTop(band));
        for (int32_t r = 0; r < H; ++r) {
            rows[r] = source + (top + size_t(r)) * stride;
        }
        stores.Run(band, [&](StoreKind kind) {
            for (int32_t first = 0; first < grid.columns; first += blocksPerRun) {
                const int32_t count = std::min(blocksPerRun, grid.columns - first);
                const size_t x0 = size_t(grid.BlockLeft(first)) * C;
                if (lanes != nullptr) {
                    lanes(rows, H, x0, count * W * C, out);
                } else {
                    AggregateRun<C, W>(rows, H, x0, count, aggregate, scratch, out);
                }
                for (int32_t r = 0; r < H; ++r) {
                    uint8_t* to = result + (top + size_t(r)) * stride + x0;
                    if (kind == StoreKind::Streamed) {
                        StreamBytes(to, out, size_t(count) * W * C);
                    } else {
                        std::memcpy(to, out, size_t(count) * W * C);
                    }
                }
            }
            if (kind == StoreKind::Streamed) {
                _mm_sfence();  // the streamed rows reach memory before another thread reads them
            }
        });
    }
}

using MosaicKernel = void (*)(const uint8_t*, uint8_t*, int32_t, const BlockGrid&, int32_t,
                              AverageRun, MedianScratch*, int32_t, int32_t, CStoreTrial&);

// One kernel per block width 1 to 16.
template <int C, size_t... Widths>
constexpr std::array<MosaicKernel, sizeof...(Widths)> KernelsFor(std::index_sequence<Widths...>) {
    return {&MosaicBandsOf<C, int(Widths) + 1>...};
}

constexpr auto kGreyKernels = KernelsFor<1>(std::make_index_sequence<16>());
constexpr auto kRgbKernels = KernelsFor<3>(std::make_index_sequence<16>());

// The median scratch of the threads other than the calling one, kept from one mosaic to the
// next: a slider step, or a module call on a fresh engine, would otherwise allocate and zero a
// scratch a thread every time. One mosaic at a time holds it; a mosaic that runs meanwhile on
// another thread of the program makes scratch of its own.
struct ExtraScratch {
    std::mutex mutex;
    std::unique_ptr<uint8_t[]> memory;
    int count = 0;  // scratches in memory
};

ExtraScratch& KeptExtraScratch() {
    static ExtraScratch kept;
    return kept;
}

}  // namespace

MedianScratch* NewMedianScratches(std::unique_ptr<uint8_t[]>& memory, int count) {
    memory = AllocateScratch(sizeof(MedianScratch) * size_t(count));
    if (!memory) {
        return nullptr;
    }
    MedianScratch* scratches = reinterpret_cast<MedianScratch*>(memory.get());
    for (int t = 0; t < count; ++t) {
        new (scratches + t) MedianScratch{};  // zeroed: padding lanes too
    }
    return scratches;
}

ScratchAllocator SetScratchAllocator(ScratchAllocator allocator) {
    ExtraScratch& kept = KeptExtraScratch();
    std::lock_guard<std::mutex> lock(kept.mutex);
    // Scratch kept from the old allocator would hide the new one's answers.
    kept.memory.reset();
    kept.count = 0;
    const ScratchAllocator previous = g_scratchAllocator;
    g_scratchAllocator = allocator != nullptr ? allocator : &AllocateBytes;
    return previous;
}

std::unique_ptr<uint8_t[]> AllocateScratch(size_t bytes) {
    return g_scratchAllocator(bytes);
}

void MediansOfLanes(const uint8_t* values, int32_t n, int32_t stride, int32_t lanes,
                    uint8_t* medians) {
    for (int32_t first = 0; first < lanes; first += kMedianLaneChunk) {
        MediansOfChunk(values + first, n, stride, medians + first);
    }
}

void MosaicBlocks(const uint8_t* source, uint8_t* result, int32_t width, int channels,
                  const BlockGrid& grid, int32_t aggregate, MedianScratch* scratch) {
    // The kernels hold at most 16 row pointers and 16 x 16 values a block.
    if (grid.Empty() || grid.blockWidth < 1 || grid.blockWidth > 16 || grid.blockHeight < 1 ||
        grid.blockHeight > 16 || (aggregate == 3 && scratch == nullptr)) {
        return;
    }
    const MosaicKernel kernel =
        (channels == 3 ? kRgbKernels : kGreyKernels)[size_t(grid.blockWidth - 1)];
    const AverageRun lanes =
        aggregate == 0 ? AverageRunFor(channels, grid.blockWidth, ConversionPathInUse()) : nullptr;
    const int64_t bandBytes = int64_t(grid.blockHeight) * width * channels;
    // Bands are written by one thread each. The median's threads other than the calling one
    // need scratch of their own; where it cannot be had, the calling thread does every band.
    MedianScratch* extraScratch = nullptr;
    std::unique_lock<std::mutex> keptLock;
    std::unique_ptr<uint8_t[]> ownMemory;
    const int threads = BlockCountFor(grid.bands, bandBytes) > 1 ? CorePool().ThreadCount() : 1;
    if (aggregate == 3 && threads > 1) {
        const int needed = threads - 1;
        ExtraScratch& kept = KeptExtraScratch();
        keptLock = std::unique_lock<std::mutex>(kept.mutex, std::try_to_lock);
        if (!keptLock.owns_lock()) {
            extraScratch = NewMedianScratches(ownMemory, needed);
        } else if (kept.count >= needed) {
            // Padding lanes hold values of earlier blocks: their medians are never used.
            extraScratch = reinterpret_cast<MedianScratch*>(kept.memory.get());
        } else {
            kept.memory.reset();
            kept.count = 0;
            extraScratch = NewMedianScratches(kept.memory, needed);
            kept.count = extraScratch ? needed : 0;
        }
    }
    CStoreTrial stores(kMosaicStores, grid.bands, int64_t(grid.bands) * bandBytes);
    if (aggregate == 3 && threads > 1 && !extraScratch) {
        kernel(source, result, width, grid, aggregate, lanes, scratch, 0, grid.bands, stores);
    } else {
        ForEachRange(grid.bands, bandBytes, [&](int64_t first, int64_t end, int thread) {
            MedianScratch* own =
                thread == 0 || extraScratch == nullptr ? scratch : extraScratch + (thread - 1);
            kernel(source, result, width, grid, aggregate, lanes, own, int32_t(first), int32_t(end),
                   stores);
        });
    }
    stores.Finish();
}

}  // namespace imbrica
