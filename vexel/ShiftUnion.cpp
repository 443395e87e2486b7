// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/ShiftUnion.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "colour/BlockPool.h"
#include "vexel/BitRows.h"
#include "vexel/MosaicKernels.h"

namespace imbrica {

// Every block position (t, l) with 0 <= t < height - H and 0 <= l < width - W is a block of
// exactly one shift, (t mod H, l mod W), and every block of every shift is such a position.
// So instead of H x W passes over the image, the union is found from rows of one bit a pixel:
//  1. per source row, the flag of every row segment [l, l + W): it holds a dark pixel (Upper),
//     a pixel that is not dark (Lower), or both (Border): an OR over W bits of the dark bits
//     or their complement;
//  2. per position row t, the white flags: Upper and Border are white when none of the H
//     segments below t raised its flag, Lower when one did; then their dilation over W
//     columns (the columns a white position's block covers);
//  3. per image row, the union: an OR over the dilated rows of the H positions rows whose
//     blocks cover it, widened to bytes.
// Each step writes rows of its own on the core's threads, so the bytes never depend on their
// number. The result buffer gets, at each pixel, the flag of the position with the largest
// residues among those that cover it: the block of the last shift in loop order that covers it.
namespace {

// For each coordinate of a side of `size` pixels with `positions` block starts 0 .. positions
// - 1 of `block` pixels: the covering start whose residue modulo block is largest, or -1. The
// starts v - block + 1 .. v hold one start s of residue block - 1, and their residues rise up
// to it; where s is not a position, the residues rise over the covering positions, so the
// last of them wins.
void LastCovering(int32_t* last, int32_t size, int32_t positions, int32_t block) {
    for (int32_t v = 0; v < size; ++v) {
        const int32_t s = v - (v + 1) % block;
        const int32_t lowest = std::max(0, v - block + 1);
        const int32_t highest = std::min(v, positions - 1);
        if (lowest > highest) {
            last[v] = -1;
        } else {
            last[v] = s >= lowest && s <= highest ? s : highest;
        }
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
    const size_t words = BitWordsFor(w);
    const size_t rowBits = words * sizeof(BitWord);
    const int threads = CorePool().ThreadCount();
    // Each thread's rows: the window ORs' scratch of 2 x H rows, and one more.
    const size_t perThread = 2 * size_t(H) + 1;
    const size_t bytes =
        sizeof(int32_t) * (size_t(height) + w) +
        rowBits * (size_t(height) + 2 * size_t(tops) + perThread * size_t(threads)) +
        w * size_t(threads);
    std::unique_ptr<uint8_t[]> memory = AllocateScratch(bytes);
    if (!memory) {
        return false;
    }
    // Word arrays first, so every one is aligned.
    BitWord* segments = reinterpret_cast<BitWord*>(memory.get());  // per source row
    BitWord* whites = segments + size_t(height) * words;           // per position row
    BitWord* covers = whites + size_t(tops) * words;               // per position row
    BitWord* threadBits = covers + size_t(tops) * words;           // perThread rows a thread
    int32_t* rowTop = reinterpret_cast<int32_t*>(threadBits + perThread * size_t(threads) * words);
    int32_t* colLeft = rowTop + height;
    uint8_t* threadBytes = reinterpret_cast<uint8_t*>(colLeft + width);  // a row a thread
    LastCovering(rowTop, height, tops, H);
    LastCovering(colLeft, width, lefts, W);

    // 1. Segment flags of every source row. Each row but the last H - 1 or so is needed; all
    //    are made, the cost is one pass over the source.
    ForEachRange(height, int64_t(w), [&](int64_t first, int64_t end, int thread) {
        BitWord* light = threadBits + size_t(thread) * perThread * words;
        for (int64_t y = first; y < end; ++y) {
            BitWord* flags = segments + size_t(y) * words;
            DarkBits(source + size_t(y) * w, w, threshold, flags);
            if (kind == Approximation::Upper) {
                RightWindowOr(flags, words, W);
                continue;
            }
            // Not dark: the complement of the dark bits inside the row.
            for (size_t i = 0; i < words; ++i) {
                light[i] = ~flags[i];
            }
            if (w % 64 != 0) {
                light[words - 1] &= (BitWord{1} << (w % 64)) - 1;
            }
            RightWindowOr(light, words, W);
            if (kind == Approximation::Lower) {
                std::memcpy(flags, light, rowBits);
            } else {
                RightWindowOr(flags, words, W);
                for (size_t i = 0; i < words; ++i) {
                    flags[i] &= light[i];
                }
            }
        }
    });

    // 2. White flags of the positions and their dilation over W columns.
    const BitWord flip = kind == Approximation::Lower ? 0 : ~BitWord{0};
    const size_t fullWords = size_t(lefts) / 64;
    const BitWord lastMask = (BitWord{1} << (size_t(lefts) % 64)) - 1;
    ForEachRange(tops, int64_t(w), [&](int64_t first, int64_t end, int thread) {
        BitWord* scratch = threadBits + size_t(thread) * perThread * words;
        // Position row t: the OR of the segment rows t .. t + H - 1.
        WindowOrRows(segments, height, words, H, 0, first, end, scratch,
                     [&](int64_t t, const BitWord* raised) {
                         // Only l < lefts are positions.
                         BitWord* white = whites + size_t(t) * words;
                         for (size_t i = 0; i < words; ++i) {
                             const BitWord valid = i < fullWords    ? ~BitWord{0}
                                                   : i == fullWords ? lastMask
                                                                    : 0;
                             white[i] = (raised[i] ^ flip) & valid;
                         }
                         BitWord* cover = covers + size_t(t) * words;
                         std::memcpy(cover, white, rowBits);
                         LeftWindowOr(cover, words, W);
                     });
    });

    // 3. The union rows, and the result rows from the last shift's blocks: rows with the same
    //    covering top are the same row.
    ForEachRange(height, int64_t(2 * w), [&](int64_t first, int64_t end, int thread) {
        BitWord* scratch = threadBits + size_t(thread) * perThread * words;
        uint8_t* whiteBytes = threadBytes + size_t(thread) * w;
        // Row y is covered by the positions rows y - H + 1 .. y (those below tops).
        WindowOrRows(covers, tops, words, H, 1 - H, first, end, scratch,
                     [&](int64_t y, const BitWord* covered) {
                         ExpandBits(covered, w, shiftUnion + size_t(y) * w);
                         const int32_t top = rowTop[y];
                         if (top < 0) {
                             return;  // the last row lies in no block
                         }
                         uint8_t* target = result + size_t(y) * w;
                         if (y > first && rowTop[y - 1] == top) {
                             std::memcpy(target, target - w, w - 1);
                             return;
                         }
                         ExpandBits(whites + size_t(top) * words, size_t(lefts), whiteBytes);
                         for (size_t x = 0; x + 1 < w; ++x) {
                             target[x] = whiteBytes[colLeft[x]];
                         }
                     });
    });
    return true;
}

}  // namespace imbrica
