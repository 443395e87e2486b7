#include "vexel/ShiftUnion.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "vexel/MosaicKernels.h"

namespace imbrica {

// Every block position (t, l) with 0 <= t < height - H and 0 <= l < width - W is a block of
// exactly one shift, (t mod H, l mod W), and every block of every shift is such a position.
// So instead of H x W passes over the image, the union is found in one streaming pass:
//  1. the white flag of every position: Upper is white when its H x W window holds no dark
//     pixel, Lower when it holds a pixel that is not dark, Border when none of its H row
//     segments of W pixels is mixed; from the count of dark pixels of every row segment and an
//     OR of H rows of segment flags;
//  2. the union: a pixel is white when a white position's block covers it, the white flags
//     dilated by the block (an OR over W columns, then over H rows).
// The result buffer gets, at each pixel, the flag of the position with the largest residues
// among those that cover it: the block of the last shift in loop order that covers it.
namespace {

struct UnionRows {
    int32_t* rowTop;    // per row: the covering top of the last shift, or -1
    int32_t* colLeft;   // per column: the covering left of the last shift, or -1
    uint8_t* dark;      // one source row: 1 where the pixel is dark
    uint8_t* counts;    // one row of segment dark counts
    uint8_t* segments;  // ring of H rows of segment flags
    uint8_t* whites;    // ring of H rows of white flags of the positions
    uint8_t* covers;    // ring of H rows of the white flags dilated over W columns
};

// For each coordinate of a side of `size` pixels with `positions` block starts 0 .. positions
// - 1 of `block` pixels: the covering start whose residue modulo block is largest, or -1.
void LastCovering(int32_t* last, int32_t size, int32_t positions, int32_t block) {
    for (int32_t v = 0; v < size; ++v) {
        int32_t best = -1;
        for (int32_t start = std::max(0, v - block + 1); start <= std::min(v, positions - 1);
             ++start) {
            if (best < 0 || start % block > best % block) {
                best = start;
            }
        }
        last[v] = best;
    }
}

}  // namespace

bool UniteShifts(const uint8_t* source, uint8_t* result, uint8_t* shiftUnion, int32_t width,
                 int32_t height, int32_t blockHeight, int32_t blockWidth, uint8_t threshold,
                 Approximation kind) {
    const int32_t H = blockHeight;
    const int32_t W = blockWidth;
    const int32_t tops = height - H;  // positions t = 0 .. tops - 1
    const int32_t lefts = width - W;  // positions l = 0 .. lefts - 1
    if (tops <= 0 || lefts <= 0) {
        return true;
    }
    const size_t w = size_t(width);
    const size_t ringRow = size_t(lefts);
    const size_t bytes = sizeof(int32_t) * (size_t(height) + w) + w + ringRow +
                         2 * size_t(H) * ringRow + size_t(H) * w;
    std::unique_ptr<uint8_t[]> memory = AllocateScratch(bytes);
    if (!memory) {
        return false;
    }
    UnionRows m;
    m.rowTop = reinterpret_cast<int32_t*>(memory.get());
    m.colLeft = m.rowTop + height;
    m.dark = reinterpret_cast<uint8_t*>(m.colLeft + width);
    m.counts = m.dark + w;
    m.segments = m.counts + ringRow;
    m.whites = m.segments + size_t(H) * ringRow;
    m.covers = m.whites + size_t(H) * ringRow;
    LastCovering(m.rowTop, height, tops, H);
    LastCovering(m.colLeft, width, lefts, W);

    // Segment flags of source row y into the ring: the dark count of [l, l + W) per position.
    auto segmentRow = [&](int32_t y) {
        const uint8_t* row = source + size_t(y) * w;
        for (size_t x = 0; x < w; ++x) {
            m.dark[x] = row[x] < threshold;
        }
        std::memcpy(m.counts, m.dark, ringRow);
        for (int32_t i = 1; i < W; ++i) {
            const uint8_t* shifted = m.dark + i;
            for (size_t l = 0; l < ringRow; ++l) {
                m.counts[l] = uint8_t(m.counts[l] + shifted[l]);
            }
        }
        uint8_t* flags = m.segments + size_t(y % H) * ringRow;
        const uint8_t full = uint8_t(W);
        for (size_t l = 0; l < ringRow; ++l) {
            const uint8_t c = m.counts[l];
            // Upper: holds a dark pixel; Lower: holds one that is not; Border: holds both.
            flags[l] = kind == Approximation::Upper   ? uint8_t(c != 0)
                       : kind == Approximation::Lower ? uint8_t(c != full)
                                                      : uint8_t(c != 0 && c != full);
        }
    };
    // White flags of position row t (its H segment rows are in the ring), and their dilation.
    auto whiteRow = [&](int32_t t) {
        uint8_t* whites = m.whites + size_t(t % H) * ringRow;
        std::memcpy(whites, m.segments, ringRow);
        for (int32_t r = 1; r < H; ++r) {
            const uint8_t* flags = m.segments + size_t(r) * ringRow;
            for (size_t l = 0; l < ringRow; ++l) {
                whites[l] |= flags[l];
            }
        }
        if (kind != Approximation::Lower) {
            // Upper and Border blocks are white when no row segment raised its flag.
            for (size_t l = 0; l < ringRow; ++l) {
                whites[l] ^= 1;
            }
        }
        uint8_t* covers = m.covers + size_t(t % H) * w;
        std::memset(covers, 0, w);
        for (int32_t i = 0; i < W; ++i) {
            uint8_t* shifted = covers + i;
            for (size_t l = 0; l < ringRow; ++l) {
                shifted[l] |= whites[l];
            }
        }
    };

    int32_t nextSegmentRow = 0;
    int32_t nextTop = 0;
    for (int32_t y = 0; y < height; ++y) {
        const int32_t lastTop = std::min(y, tops - 1);
        for (; nextTop <= lastTop; ++nextTop) {
            for (; nextSegmentRow < nextTop + H; ++nextSegmentRow) {
                segmentRow(nextSegmentRow);
            }
            whiteRow(nextTop);
        }
        const int32_t firstTop = std::max(0, y - H + 1);
        if (firstTop <= lastTop) {
            uint8_t* target = shiftUnion + size_t(y) * w;
            std::memcpy(target, m.covers + size_t(firstTop % H) * w, w);
            for (int32_t t = firstTop + 1; t <= lastTop; ++t) {
                const uint8_t* covers = m.covers + size_t(t % H) * w;
                for (size_t x = 0; x < w; ++x) {
                    target[x] |= covers[x];
                }
            }
            for (size_t x = 0; x < w; ++x) {
                target[x] = uint8_t(0 - target[x]);  // 1 -> 255
            }
        }
        // Every row but the last, and every column but the last, lies in some block.
        const int32_t top = m.rowTop[y];
        if (top >= 0) {
            const uint8_t* whites = m.whites + size_t(top % H) * ringRow;
            uint8_t* target = result + size_t(y) * w;
            for (size_t x = 0; x + 1 < w; ++x) {
                target[x] = uint8_t(0 - whites[m.colLeft[x]]);
            }
        }
    }
    return true;
}

}  // namespace imbrica
