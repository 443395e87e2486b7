#include "vexel/ApproximationKernels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace imbrica {

namespace {

// A band is done in runs of whole blocks of at most this many bytes a row.
constexpr int32_t kRunBytes = 4096;

// Block values of one run of `count` blocks starting at column x0 of the band's rows: Upper
// looks at each column's minimum over the band, Lower at its maximum (a block holds a dark
// pixel exactly when its minimum is below the threshold, a pixel that is not dark exactly when
// its maximum is not), Border at each row's count of dark pixels inside the block (a row holds
// both kinds when that count is neither 0 nor the block width).
void ApproximateRun(const uint8_t* const* rows, int32_t H, int32_t W, size_t x0, int32_t count,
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
                for (int32_t i = 0; i < W; ++i) {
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
    std::memcpy(extremes, rows[0] + x0, size_t(runBytes));
    for (int32_t r = 1; r < H; ++r) {
        const uint8_t* row = rows[r] + x0;
        if (upper) {
            for (int32_t i = 0; i < runBytes; ++i) {
                extremes[i] = std::min(extremes[i], row[i]);
            }
        } else {
            for (int32_t i = 0; i < runBytes; ++i) {
                extremes[i] = std::max(extremes[i], row[i]);
            }
        }
    }
    for (int32_t b = 0; b < count; ++b) {
        const uint8_t* block = extremes + b * W;
        uint8_t value = block[0];
        for (int32_t i = 1; i < W; ++i) {
            value = upper ? std::min(value, block[i]) : std::max(value, block[i]);
        }
        blockValues[b] = value < threshold ? 0 : 255;
    }
}

}  // namespace

void ApproximateBlocks(const uint8_t* source, uint8_t* result, int32_t width, const BlockGrid& grid,
                       uint8_t threshold, Approximation kind) {
    if (grid.Empty()) {
        return;
    }
    const int32_t H = grid.blockHeight;
    const int32_t W = grid.blockWidth;
    const size_t stride = size_t(width);
    const int32_t blocksPerRun = std::max(1, kRunBytes / W);
    const uint8_t* rows[16];
    uint8_t blockValues[kRunBytes];
    uint8_t out[kRunBytes];
    for (int32_t band = 0; band < grid.bands; ++band) {
        const size_t top = size_t(grid.BandTop(band));
        for (int32_t r = 0; r < H; ++r) {
            rows[r] = source + (top + size_t(r)) * stride;
        }
        for (int32_t first = 0; first < grid.columns; first += blocksPerRun) {
            const int32_t count = std::min(blocksPerRun, grid.columns - first);
            const size_t x0 = size_t(grid.BlockLeft(first));
            ApproximateRun(rows, H, W, x0, count, threshold, kind, blockValues);
            for (int32_t b = 0; b < count; ++b) {
                std::memset(out + b * W, blockValues[b], size_t(W));
            }
            for (int32_t r = 0; r < H; ++r) {
                std::memcpy(result + (top + size_t(r)) * stride + x0, out, size_t(count * W));
            }
        }
    }
}

}  // namespace imbrica
