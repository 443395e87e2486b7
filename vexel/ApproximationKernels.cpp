// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/ApproximationKernels.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "frame/BlockPool.h"
#include "vexel/ByteRows.h"

namespace imbrica {

namespace {

// A band is done in runs of whole blocks of at most this many bytes a row.
constexpr int32_t kRunBytes = 4096;

// Block values of one run of `count` blocks starting at column x0 of the band's rows: Upper
// looks at each column's minimum over the band, Lower at its maximum (a block holds a dark
// pixel exactly when its minimum is below the threshold, a pixel that is not dark exactly when
// its maximum is not), Border at each row's count of dark pixels inside the block (a row holds
// both kinds when that count is neither 0 nor the block width).
template <int W>
void ApproximateRun(const uint8_t* const* rows, int32_t H, size_t x0, int32_t count,
                    uint8_t threshold, Approximation kind, uint8_t* blockValues) {
    const int32_t runBytes = count * W;
    if (kind == Approximation::Border) {
        uint8_t mixed[kRunBytes];
        std::memset(mixed, 0, size_t(count));
        for (int32_t r = 0; r < H; ++r) {
            const uint8_t* row = rows[r] + x0;
            for (int32_t b = 0; b < count; ++b) {
                const uint8_t* block = row + b * W;
                int32_t dark = 0;
                for (int i = 0; i < W; ++i) {
                    dark += block[i] < threshold;
                }
                mixed[b] |= uint8_t(dark != 0 && dark != W);
            }
        }
        for (int32_t b = 0; b < count; ++b) {
            blockValues[b] = mixed[b] ? 0 : 255;
        }
        return;
    }
    const bool upper = kind == Approximation::Upper;
    uint8_t extremes[kRunBytes];
    ColumnExtremes(extremes, rows, H, x0, runBytes, upper);
    for (int32_t b = 0; b < count; ++b) {
        const uint8_t* block = extremes + b * W;
        uint8_t value = block[0];
        if (upper) {
            for (int i = 1; i < W; ++i) {
                value = block[i] < value ? block[i] : value;
            }
        } else {
            for (int i = 1; i < W; ++i) {
                value = block[i] > value ? block[i] : value;
            }
        }
        blockValues[b] = value < threshold ? 0 : 255;
    }
}

// Bands firstBand .. endBand - 1 of the grid.
template <int W>
void ApproximateBandsOf(const uint8_t* source, uint8_t* result, int32_t width,
                        const BlockGrid& grid, uint8_t threshold, Approximation kind,
                        int32_t firstBand, int32_t endBand) {
    const int32_t H = grid.blockHeight;
    const size_t stride = size_t(width);
    constexpr int32_t blocksPerRun = kRunBytes / W;
    const uint8_t* rows[16];
    uint8_t blockValues[kRunBytes];
    uint8_t out[kRunBytes];
    for (int32_t band = firstBand; band < endBand; ++band) {
        const size_t top = size_t(grid.BandTop(band));
        for (int32_t r = 0; r < H; ++r) {
            rows[r] = source + (top + size_t(r)) * stride;
        }
        for (int32_t first = 0; first < grid.columns; first += blocksPerRun) {
            const int32_t count = std::min(blocksPerRun, grid.columns - first);
            const size_t x0 = size_t(grid.BlockLeft(first));
            ApproximateRun<W>(rows, H, x0, count, threshold, kind, blockValues);
            for (int32_t b = 0; b < count; ++b) {
                for (int i = 0; i < W; ++i) {
                    out[b * W + i] = blockValues[b];
                }
            }
            for (int32_t r = 0; r < H; ++r) {
                std::memcpy(result + (top + size_t(r)) * stride + x0, out, size_t(count * W));
            }
        }
    }
}

using ApproximationKernel = void (*)(const uint8_t*, uint8_t*, int32_t, const BlockGrid&, uint8_t,
                                     Approximation, int32_t, int32_t);

// One kernel per block width 1 to 16, so the per-block loops unroll.
template <size_t... Widths>
constexpr std::array<ApproximationKernel, sizeof...(Widths)> KernelsFor(
    std::index_sequence<Widths...>) {
    return {&ApproximateBandsOf<int(Widths) + 1>...};
}

constexpr auto kKernels = KernelsFor(std::make_index_sequence<16>());

}  // namespace

void ApproximateBlocks(const uint8_t* source, uint8_t* result, int32_t width, const BlockGrid& grid,
                       uint8_t threshold, Approximation kind) {
    // The kernels hold at most 16 row pointers and 16 x 16 values a block.
    if (grid.Empty() || grid.blockWidth < 1 || grid.blockWidth > 16 || grid.blockHeight < 1 ||
        grid.blockHeight > 16) {
        return;
    }
    // Bands are written by one thread each.
    const ApproximationKernel kernel = kKernels[size_t(grid.blockWidth - 1)];
    ForEachRange(
        grid.bands, int64_t(grid.blockHeight) * width, [&](int64_t first, int64_t end, int) {
            kernel(source, result, width, grid, threshold, kind, int32_t(first), int32_t(end));
        });
}

}  // namespace imbrica
