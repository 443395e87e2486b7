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
    int32_t* rowTop;   // per row: the covering top of the last shift, or -1
    int32_t* colLeft;  // per column: the covering left of the last shift, or -1
    uint8_t* dark;     // one source row: 1 where the pixel is dark
    uint8_t* light;    // one source row: 1 where the pixel is not dark
    uint8_t* first;    // working rows of the window ORs
    uint8_t* second;
    uint8_t* padded;    // one row of white flags with W - 1 zeros before, zeros after
    uint8_t* anyDark;   // per position of a row: the segment holds a dark pixel
    uint8_t* anyLight;  // ... a pixel that is not dark
    uint8_t* fresh;     // the newest row of segment flags or covers
    uint8_t* raised;    // per position: how many of the last H segment rows raised the flag
    uint8_t* covered;   // per column: how many of the last H cover rows cover it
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

// out[l] = OR of in[l .. l + W) for l < count, where in holds count + W - 1 bytes. OR is
// idempotent, so windows of 2k are two overlapping windows of k, and a window of W two
// overlapping windows of the largest power of two k <= W: log2 W + 1 passes instead of W - 1.
// first and second hold count + W bytes each.
void WindowOr(const uint8_t* in, uint8_t* out, uint8_t* first, uint8_t* second, size_t count,
              int32_t W) {
    const uint8_t* current = in;
    size_t valid = count + size_t(W) - 1;  // entries of the current row that are whole windows
    uint8_t* next = first;
    int32_t k = 1;
    for (; 2 * k <= W; k *= 2) {
        valid -= size_t(k);
        for (size_t l = 0; l < valid; ++l) {
            next[l] = current[l] | current[l + size_t(k)];
        }
        current = next;
        next = next == first ? second : first;
    }
    const size_t rest = size_t(W - k);
    for (size_t l = 0; l < count; ++l) {
        out[l] = current[l] | current[l + rest];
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
    const size_t row = w + 2 * size_t(W);  // a row with room for W - 1 bytes more
    const size_t bytes =
        sizeof(int32_t) * (size_t(height) + w) + 10 * row + 2 * size_t(H) * ringRow + size_t(H) * w;
    std::unique_ptr<uint8_t[]> memory = AllocateScratch(bytes);
    if (!memory) {
        return false;
    }
    UnionRows m;
    m.rowTop = reinterpret_cast<int32_t*>(memory.get());
    m.colLeft = m.rowTop + height;
    m.dark = reinterpret_cast<uint8_t*>(m.colLeft + width);
    m.light = m.dark + row;
    m.first = m.light + row;
    m.second = m.first + row;
    m.padded = m.second + row;
    m.anyDark = m.padded + row;
    m.anyLight = m.anyDark + row;
    m.fresh = m.anyLight + row;
    m.raised = m.fresh + row;
    m.covered = m.raised + row;
    m.segments = m.covered + row;
    m.whites = m.segments + size_t(H) * ringRow;
    m.covers = m.whites + size_t(H) * ringRow;
    // The rings start empty, so that rows leaving the running counts before any was added
    // take off nothing.
    std::memset(m.padded, 0, row);
    std::memset(m.raised, 0, 2 * row);
    std::memset(m.segments, 0, size_t(H) * ringRow);
    std::memset(m.covers, 0, size_t(H) * w);
    LastCovering(m.rowTop, height, tops, H);
    LastCovering(m.colLeft, width, lefts, W);

    // Segment flags of source row y into the ring, per position l of the segment [l, l + W):
    // Upper raises it when the segment holds a dark pixel, Lower when it holds one that is not,
    // Border when it holds both.
    auto segmentRow = [&](int32_t y) {
        const uint8_t* source_row = source + size_t(y) * w;
        for (size_t x = 0; x < w; ++x) {
            const uint8_t dark = source_row[x] < threshold;
            m.dark[x] = dark;
            m.light[x] = dark ^ 1;
        }
        uint8_t* flags = m.fresh;
        if (kind == Approximation::Upper) {
            WindowOr(m.dark, flags, m.first, m.second, ringRow, W);
        } else if (kind == Approximation::Lower) {
            WindowOr(m.light, flags, m.first, m.second, ringRow, W);
        } else {
            WindowOr(m.dark, m.anyDark, m.first, m.second, ringRow, W);
            WindowOr(m.light, m.anyLight, m.first, m.second, ringRow, W);
            for (size_t l = 0; l < ringRow; ++l) {
                flags[l] = m.anyDark[l] & m.anyLight[l];
            }
        }
        // The running count over the last H rows: row y comes in, row y - H (in the slot y
        // takes) goes out.
        uint8_t* slot = m.segments + size_t(y % H) * ringRow;
        for (size_t l = 0; l < ringRow; ++l) {
            m.raised[l] = uint8_t(m.raised[l] + flags[l] - slot[l]);
            slot[l] = flags[l];
        }
    };
    // White flags of position row t (the running count covers its H segment rows), and
    // their dilation, which comes into the running count of covers as row t - H goes out.
    auto whiteRow = [&](int32_t t) {
        uint8_t* whites = m.whites + size_t(t % H) * ringRow;
        // Lower is white when some row segment holds a pixel that is not dark; Upper and
        // Border when no row segment raised its flag.
        const uint8_t flip = kind == Approximation::Lower ? 0 : 1;
        for (size_t l = 0; l < ringRow; ++l) {
            whites[l] = uint8_t((m.raised[l] != 0) ^ flip);
        }
        // Column x is covered by the positions x - W + 1 .. x: a window OR over the flags
        // with W - 1 zeros before them and zeros after.
        std::memcpy(m.padded + W - 1, whites, ringRow);
        WindowOr(m.padded, m.fresh, m.first, m.second, w, W);
        uint8_t* slot = m.covers + size_t(t % H) * w;
        for (size_t x = 0; x < w; ++x) {
            m.covered[x] = uint8_t(m.covered[x] + m.fresh[x] - slot[x]);
            slot[x] = m.fresh[x];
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
        // Past the last row of positions, rows of covers only go out of the running count.
        if (y >= tops && y - H >= 0) {
            uint8_t* slot = m.covers + size_t((y - H) % H) * w;
            for (size_t x = 0; x < w; ++x) {
                m.covered[x] = uint8_t(m.covered[x] - slot[x]);
                slot[x] = 0;
            }
        }
        // The union row: covered by a white position of the rows of blocks up to H - 1 above.
        uint8_t* target = shiftUnion + size_t(y) * w;
        for (size_t x = 0; x < w; ++x) {
            target[x] = uint8_t(0 - (m.covered[x] != 0));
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
