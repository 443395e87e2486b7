// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/ShiftUnion.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/BlockPool.h"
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

// The starts v - block + 1 .. v hold one start s of residue block - 1, and their residues rise
// up to it; where s is not a position, the residues rise over the covering positions, so the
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

namespace {

// The bit rows of steps 1 and 2, which the union's bytes and its counts are both made from.
struct UnionRows {
    std::unique_ptr<uint8_t[]> memory;
    size_t words = 0;
    size_t perThread = 0;
    int32_t tops = 0;
    int32_t lefts = 0;
    BitWord* whites = nullptr;       // per position row: the white positions
    BitWord* covers = nullptr;       // per position row: the columns its white blocks cover
    BitWord* threadBits = nullptr;   // perThread rows a thread
    int32_t* rowTop = nullptr;       // per image row: LastCovering of the tops
    int32_t* colLeft = nullptr;      // per image column: LastCovering of the lefts
    uint8_t* threadBytes = nullptr;  // a row a thread

    BitWord* ThreadRows(int thread) const {
        return threadBits + size_t(thread) * perThread * words;
    }
};

// Steps 1 and 2 into rows; false when their memory cannot be had. The grid must hold a block
// position (tops and lefts above 0).
bool MakeUnionRows(const uint8_t* source, int32_t width, int32_t height, int32_t H, int32_t W,
                   uint8_t threshold, Approximation kind, UnionRows& rows) {
    const int32_t tops = height - H;  // positions t = 0 .. tops - 1
    const int32_t lefts = width - W;  // positions l = 0 .. lefts - 1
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
    rows.memory = AllocateScratch(bytes);
    if (!rows.memory) {
        return false;
    }
    rows.words = words;
    rows.perThread = perThread;
    rows.tops = tops;
    rows.lefts = lefts;
    // Word arrays first, so every one is aligned.
    BitWord* segments = reinterpret_cast<BitWord*>(rows.memory.get());  // per source row
    rows.whites = segments + size_t(height) * words;
    rows.covers = rows.whites + size_t(tops) * words;
    rows.threadBits = rows.covers + size_t(tops) * words;
    rows.rowTop = reinterpret_cast<int32_t*>(rows.threadBits + perThread * size_t(threads) * words);
    rows.colLeft = rows.rowTop + height;
    rows.threadBytes = reinterpret_cast<uint8_t*>(rows.colLeft + width);
    LastCovering(rows.rowTop, height, tops, H);
    LastCovering(rows.colLeft, width, lefts, W);

    // 1. Segment flags of every source row. Each row but the last H - 1 or so is needed; all
    //    are made, the cost is one pass over the source.
    ForEachRange(height, int64_t(w), [&](int64_t first, int64_t end, int thread) {
        BitWord* light = rows.ThreadRows(thread);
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
        // Position row t: the OR of the segment rows t .. t + H - 1.
        WindowOrRows(segments, height, words, H, 0, first, end, rows.ThreadRows(thread),
                     [&](int64_t t, const BitWord* raised) {
                         // Only l < lefts are positions.
                         BitWord* white = rows.whites + size_t(t) * words;
                         for (size_t i = 0; i < words; ++i) {
                             const BitWord valid = i < fullWords    ? ~BitWord{0}
                                                   : i == fullWords ? lastMask
                                                                    : 0;
                             white[i] = (raised[i] ^ flip) & valid;
                         }
                         BitWord* cover = rows.covers + size_t(t) * words;
                         std::memcpy(cover, white, rowBits);
                         LeftWindowOr(cover, words, W);
                     });
    });
    return true;
}

// 3. The union's rows first .. end - 1 of `count`, spread over the threads: emit(y, covered,
//    thread) with covered the bit row of the pixels of row y that some white block covers, the
//    OR of the cover rows of the H position rows y - H + 1 .. y (those below tops).
template <typename Emit>
void ForEachUnionRow(const UnionRows& rows, int32_t count, int32_t H, int64_t bytesPerRow,
                     Emit emit) {
    ForEachRange(count, bytesPerRow, [&](int64_t first, int64_t end, int thread) {
        WindowOrRows(rows.covers, rows.tops, rows.words, H, 1 - H, first, end,
                     rows.ThreadRows(thread),
                     [&](int64_t y, const BitWord* covered) { emit(y, covered, first, thread); });
    });
}

}  // namespace

bool UniteShifts(const uint8_t* source, uint8_t* result, uint8_t* shiftUnion, int32_t width,
                 int32_t height, int32_t blockHeight, int32_t blockWidth, uint8_t threshold,
                 Approximation kind) {
    const int32_t H = blockHeight;
    const int32_t W = blockWidth;
    const size_t w = size_t(width);
    if (height - H <= 0 || width - W <= 0) {
        std::memset(shiftUnion, 0, w * size_t(std::max(height, 0)));
        return true;  // no block of any shift: all black
    }
    UnionRows rows;
    if (!MakeUnionRows(source, width, height, H, W, threshold, kind, rows)) {
        return false;
    }
    // The union rows, every one of them, and the result rows from the last shift's blocks: rows
    // with the same covering top are the same row.
    ForEachUnionRow(rows, height, H, int64_t(2 * w),
                    [&](int64_t y, const BitWord* covered, int64_t first, int thread) {
                        ExpandBits(covered, w, shiftUnion + size_t(y) * w);
                        const int32_t top = rows.rowTop[y];
                        if (top < 0) {
                            return;  // the last row lies in no block
                        }
                        uint8_t* target = result + size_t(y) * w;
                        if (y > first && rows.rowTop[y - 1] == top) {
                            std::memcpy(target, target - w, w - 1);
                            return;
                        }
                        uint8_t* whiteBytes = rows.threadBytes + size_t(thread) * w;
                        ExpandBits(rows.whites + size_t(top) * rows.words, size_t(rows.lefts),
                                   whiteBytes);
                        for (size_t x = 0; x + 1 < w; ++x) {
                            target[x] = whiteBytes[rows.colLeft[x]];
                        }
                    });
    return true;
}

bool CountShiftUnionBlack(const uint8_t* source, int32_t width, int32_t height, int32_t blockHeight,
                          int32_t blockWidth, uint8_t threshold, Approximation kind, int32_t bottom,
                          int32_t right, int64_t& black) {
    const int32_t H = blockHeight;
    const int32_t W = blockWidth;
    bottom = std::clamp(bottom, 0, std::max(height, 0));
    right = std::clamp(right, 0, std::max(width, 0));
    black = int64_t(bottom) * int64_t(right);
    if (height - H <= 0 || width - W <= 0 || black == 0) {
        return true;  // no block of any shift: all black
    }
    UnionRows rows;
    if (!MakeUnionRows(source, width, height, H, W, threshold, kind, rows)) {
        return false;
    }
    // White pixels: the covered bits of columns below right, rows below bottom.
    const size_t fullWords = size_t(right) / 64;
    const BitWord lastMask = (BitWord{1} << (size_t(right) % 64)) - 1;
    std::vector<int64_t> white(size_t(CorePool().ThreadCount()), 0);
    ForEachUnionRow(rows, bottom, H, int64_t(width),
                    [&](int64_t, const BitWord* covered, int64_t, int thread) {
                        int64_t bits = 0;
                        for (size_t i = 0; i < fullWords; ++i) {
                            bits += std::popcount(covered[i]);
                        }
                        if (lastMask != 0) {
                            bits += std::popcount(covered[fullWords] & lastMask);
                        }
                        white[size_t(thread)] += bits;
                    });
    for (int64_t count : white) {
        black -= count;
    }
    return true;
}

}  // namespace imbrica
