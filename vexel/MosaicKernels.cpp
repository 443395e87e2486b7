#include "vexel/MosaicKernels.h"

#include <algorithm>
#include <cstring>

#include "frame/Allocate.h"

namespace imbrica {

namespace {

ScratchAllocator g_scratchAllocator = &AllocateBytes;

// A band is done in runs of whole blocks of at most this many bytes a row, so the per-column
// accumulators live on the stack and stay in the first-level cache.
constexpr int32_t kRunBytes = 4096;

// Up to this many values a block, a straight insertion sort is cheaper than counting.
constexpr int32_t kSortLimit = 16;

// The value of the given rank (0 = smallest) among the counted values.
inline int32_t SelectCounted(const MedianScratch& s, int32_t rank) {
    int32_t run = 0;
    while (rank >= s.coarse[run]) {
        rank -= s.coarse[run];
        ++run;
    }
    int32_t value = run * 16;
    while (rank >= s.fine[value]) {
        rank -= s.fine[value];
        ++value;
    }
    return value;
}

// Aggregates one run of whole blocks of one band: blockCount blocks starting at byte x0 of
// each row, into out (one row of the run's bytes, to be copied into every row of the band).
template <int C>
void AggregateRun(const uint8_t* const* rows, int32_t H, int32_t W, size_t x0, int32_t blockCount,
                  int32_t aggregate, MedianScratch* scratch, uint8_t* out) {
    const int32_t runBytes = blockCount * W * C;
    const int32_t n = H * W;
    if (aggregate == 0) {
        // Column sums over the band's rows (at most 16 x 255), then block sums (at most
        // 256 x 255), both within 16 bits.
        uint16_t sums[kRunBytes];
        for (int32_t i = 0; i < runBytes; ++i) {
            sums[i] = rows[0][x0 + i];
        }
        for (int32_t r = 1; r < H; ++r) {
            const uint8_t* row = rows[r] + x0;
            for (int32_t i = 0; i < runBytes; ++i) {
                sums[i] = uint16_t(sums[i] + row[i]);
            }
        }
        for (int32_t b = 0; b < blockCount; ++b) {
            const uint16_t* block = sums + b * W * C;
            uint8_t* target = out + b * W * C;
            for (int c = 0; c < C; ++c) {
                int32_t sum = 0;
                for (int32_t i = 0; i < W; ++i) {
                    sum += block[i * C + c];
                }
                const uint8_t value = uint8_t(sum / n);
                for (int32_t i = 0; i < W; ++i) {
                    target[i * C + c] = value;
                }
            }
        }
    } else if (aggregate == 1 || aggregate == 2) {
        const bool isMin = aggregate == 1;
        uint8_t extremes[kRunBytes];
        std::memcpy(extremes, rows[0] + x0, size_t(runBytes));
        for (int32_t r = 1; r < H; ++r) {
            const uint8_t* row = rows[r] + x0;
            if (isMin) {
                for (int32_t i = 0; i < runBytes; ++i) {
                    extremes[i] = std::min(extremes[i], row[i]);
                }
            } else {
                for (int32_t i = 0; i < runBytes; ++i) {
                    extremes[i] = std::max(extremes[i], row[i]);
                }
            }
        }
        for (int32_t b = 0; b < blockCount; ++b) {
            const uint8_t* block = extremes + b * W * C;
            uint8_t* target = out + b * W * C;
            for (int c = 0; c < C; ++c) {
                uint8_t value = block[c];
                for (int32_t i = 1; i < W; ++i) {
                    value = isMin ? std::min(value, block[i * C + c])
                                  : std::max(value, block[i * C + c]);
                }
                for (int32_t i = 0; i < W; ++i) {
                    target[i * C + c] = value;
                }
            }
        }
    } else {
        for (int32_t b = 0; b < blockCount; ++b) {
            const size_t left = x0 + size_t(b * W * C);
            uint8_t* target = out + b * W * C;
            for (int c = 0; c < C; ++c) {
                uint8_t* values = scratch->values;
                for (int32_t r = 0; r < H; ++r) {
                    const uint8_t* p = rows[r] + left + c;
                    for (int32_t i = 0; i < W; ++i) {
                        *values++ = p[i * C];
                    }
                }
                const uint8_t value = MedianOfValues(*scratch, n);
                for (int32_t i = 0; i < W; ++i) {
                    target[i * C + c] = value;
                }
            }
        }
    }
}

template <int C>
void MosaicBlocksOf(const uint8_t* source, uint8_t* result, int32_t width, const BlockGrid& grid,
                    int32_t aggregate, MedianScratch* scratch) {
    const int32_t H = grid.blockHeight;
    const int32_t W = grid.blockWidth;
    const size_t stride = size_t(width) * C;
    const int32_t blocksPerRun = std::max(1, kRunBytes / (W * C));
    const uint8_t* rows[16];
    uint8_t out[kRunBytes];
    for (int32_t band = 0; band < grid.bands; ++band) {
        const size_t top = size_t(grid.BandTop(band));
        for (int32_t r = 0; r < H; ++r) {
            rows[r] = source + (top + size_t(r)) * stride;
        }
        for (int32_t first = 0; first < grid.columns; first += blocksPerRun) {
            const int32_t count = std::min(blocksPerRun, grid.columns - first);
            const size_t x0 = size_t(grid.BlockLeft(first)) * C;
            AggregateRun<C>(rows, H, W, x0, count, aggregate, scratch, out);
            for (int32_t r = 0; r < H; ++r) {
                std::memcpy(result + (top + size_t(r)) * stride + x0, out,
                            size_t(count) * size_t(W) * C);
            }
        }
    }
}

}  // namespace

ScratchAllocator SetScratchAllocator(ScratchAllocator allocator) {
    const ScratchAllocator previous = g_scratchAllocator;
    g_scratchAllocator = allocator != nullptr ? allocator : &AllocateBytes;
    return previous;
}

std::unique_ptr<uint8_t[]> AllocateScratch(size_t bytes) {
    return g_scratchAllocator(bytes);
}

uint8_t MedianOfValues(MedianScratch& s, int32_t n) {
    uint8_t* values = s.values;
    // Rank of the lower middle value: (n - 1) / 2 for odd n, n / 2 - 1 for even n.
    const int32_t m = (n - 1) / 2;
    if (n <= kSortLimit) {
        for (int32_t i = 1; i < n; ++i) {
            const uint8_t v = values[i];
            int32_t j = i;
            while (j > 0 && values[j - 1] > v) {
                values[j] = values[j - 1];
                --j;
            }
            values[j] = v;
        }
        return n % 2 != 0 ? values[m] : uint8_t((values[m] + values[m + 1]) / 2);
    }
    for (int32_t i = 0; i < n; ++i) {
        ++s.fine[values[i]];
        ++s.coarse[values[i] >> 4];
    }
    const int32_t lower = SelectCounted(s, m);
    const int32_t upper = n % 2 != 0 ? lower : SelectCounted(s, m + 1);
    for (int32_t i = 0; i < n; ++i) {
        s.fine[values[i]] = 0;
        s.coarse[values[i] >> 4] = 0;
    }
    return uint8_t((lower + upper) / 2);
}

void MosaicBlocks(const uint8_t* source, uint8_t* result, int32_t width, int channels,
                  const BlockGrid& grid, int32_t aggregate, MedianScratch* scratch) {
    if (grid.Empty()) {
        return;
    }
    if (channels == 3) {
        MosaicBlocksOf<3>(source, result, width, grid, aggregate, scratch);
    } else {
        MosaicBlocksOf<1>(source, result, width, grid, aggregate, scratch);
    }
}

}  // namespace imbrica
