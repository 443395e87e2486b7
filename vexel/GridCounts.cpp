// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/GridCounts.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frame/BlockPool.h"

namespace imbrica {

namespace {

// Values below threshold among count bytes; a 32-bit counter holds a whole row.
int64_t CountRowBelow(const uint8_t* row, int32_t count, uint8_t threshold) {
    int32_t below = 0;
    for (int32_t x = 0; x < count; ++x) {
        below += row[x] < threshold;
    }
    return below;
}

// One row of a band into its column minima, maxima and dark counts (at most 16 a column), in
// one pass over the row: byte-wide selects and adds that the compiler turns into vector code.
void AccumulateRow(const uint8_t* __restrict row, int32_t count, uint8_t threshold,
                   uint8_t* __restrict minima, uint8_t* __restrict maxima,
                   uint8_t* __restrict darkCounts) {
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t v = row[i];
        const uint8_t lo = minima[i];
        const uint8_t hi = maxima[i];
        minima[i] = v < lo ? v : lo;
        maxima[i] = v > hi ? v : hi;
        darkCounts[i] = uint8_t(darkCounts[i] + (v < threshold ? 1 : 0));
    }
}

// Adds the counts of bands first .. last - 1 to counts, with the column extremes and dark counts
// of a band in the three working rows of columns x blockWidth bytes each: each band row is read
// once.
void CountBands(const uint8_t* plane, int32_t width, const BlockGrid& grid, uint8_t threshold,
                int32_t first, int32_t last, uint8_t* minima, uint8_t* maxima, uint8_t* darkCounts,
                GridCounts& counts) {
    const int32_t H = grid.blockHeight, W = grid.blockWidth;
    const int32_t span = grid.columns * W;
    const int64_t blockArea = int64_t(H) * W;
    for (int32_t band = first; band < last; ++band) {
        const int32_t top = grid.BandTop(band);
        std::memset(minima, 255, size_t(span));
        std::memset(maxima, 0, size_t(span));
        std::memset(darkCounts, 0, size_t(span));
        for (int32_t r = 0; r < H; ++r) {
            AccumulateRow(plane + size_t(top + r) * size_t(width) + size_t(grid.shiftX), span,
                          threshold, minima, maxima, darkCounts);
        }
        int32_t dark = 0;
        for (int32_t x = 0; x < span; ++x) {
            dark += darkCounts[x];
        }
        counts.dark += dark;
        // Per column: does it hold a dark pixel (upper), is it dark throughout (lower); a block
        // is black when any (upper) or all (lower) of its columns are.
        int64_t upperBlocks = 0, lowerBlocks = 0;
        for (int32_t j = 0; j < grid.columns; ++j) {
            const uint8_t* lo = minima + size_t(j) * size_t(W);
            const uint8_t* hi = maxima + size_t(j) * size_t(W);
            bool anyDark = false, allDark = true;
            for (int32_t k = 0; k < W; ++k) {
                anyDark |= lo[k] < threshold;
                allDark &= hi[k] < threshold;
            }
            upperBlocks += anyDark;
            lowerBlocks += allDark;
        }
        counts.upper += upperBlocks * blockArea;
        counts.lower += lowerBlocks * blockArea;
    }
}

}  // namespace

GridCounts CountGrid(const uint8_t* plane, int32_t width, const BlockGrid& grid,
                     uint8_t threshold) {
    GridCounts total;
    if (grid.Empty()) {
        return total;
    }
    // Counts and the working rows of the extremes, one set a thread.
    const size_t threads = size_t(CorePool().ThreadCount());
    const size_t span = size_t(grid.columns) * size_t(grid.blockWidth);
    std::vector<GridCounts> partial(threads);
    std::vector<uint8_t> working(3 * span * threads);
    ForEachRange(grid.bands, int64_t(grid.blockHeight) * int64_t(span),
                 [&](int64_t first, int64_t last, int thread) {
                     uint8_t* mine = working.data() + 3 * span * size_t(thread);
                     CountBands(plane, width, grid, threshold, int32_t(first), int32_t(last), mine,
                                mine + span, mine + 2 * span, partial[size_t(thread)]);
                 });
    for (const GridCounts& p : partial) {
        total.dark += p.dark;
        total.lower += p.lower;
        total.upper += p.upper;
    }
    return total;
}

int64_t CountBelow(const uint8_t* image, int32_t width, const PixelRect& rect, uint8_t threshold) {
    if (rect.Area() == 0) {
        return 0;
    }
    const int32_t top = rect.top, left = rect.left, bottom = rect.bottom, right = rect.right;
    std::vector<int64_t> partial(size_t(CorePool().ThreadCount()), 0);
    ForEachRange(bottom - top, right - left, [&](int64_t first, int64_t last, int thread) {
        for (int64_t y = top + first; y < top + last; ++y) {
            partial[size_t(thread)] += CountRowBelow(
                image + size_t(y) * size_t(width) + size_t(left), right - left, threshold);
        }
    });
    int64_t below = 0;
    for (int64_t p : partial) {
        below += p;
    }
    return below;
}

}  // namespace imbrica
