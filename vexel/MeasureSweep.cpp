// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/MeasureSweep.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/BlockPool.h"
#include "vexel/BlockGrid.h"
#include "vexel/ByteRows.h"
#include "vexel/MosaicKernels.h"
#include "vexel/ParameterLimits.h"
#include "vexel/ShiftUnion.h"

namespace imbrica {

// Why one pass gives every threshold. A pixel p of value v(p) is dark at T when v(p) < T.
// Each measure at T is then the number of visited pixels whose "key" is below T, one key per
// pixel and per measure that does not depend on T, so each measure is a prefix sum of the
// histogram of its key: dark(T) = #{p : v(p) < T}, upper(T) = #{p : u(p) < T}, lower(T) =
// #{p : l(p) < T}. The key + 1 is the least threshold at which p becomes dark, or black in the
// view (256 for a key of 255: never within 0 .. 255); the keys are:
//
// One shift. The visited pixels are those of the grid's blocks. The grid makes whole blocks
// only (a block that would reach the image's last row or column is not made), so the strips
// beside the blocks are visited by nothing and counted in no row, and blocks do not overlap:
// each visited pixel lies in exactly one block B and shows B's value. B is black in the upper
// view when one of its pixels is dark, that is when min_B v < T, and black in the lower view
// when none of them is not dark, that is when max_B v < T. So u(p) = min_B v and l(p) =
// max_B v: upper(T) is the number of blocks whose minimum is below T times the block's H x W
// pixels, the prefix sum of the histogram of block minima weighted by block size, and lower(T)
// the same of block maxima.
//
// All shifts. Every position (t, l) with 0 <= t < h - H and 0 <= l < w - W is a block of
// exactly one shift, (t mod H, l mod W), and every block of every shift is such a position; a
// block's value depends on its own pixels and T only. The union the window shows makes p white
// when some shift leaves it white inside one of its blocks, so p is black at T exactly when
// every position covering p is black at T (p covered by none is black, but no visited pixel is
// such, below). For the upper union: every covering B has min_B v < T, that is
// max over covering B of min_B v < T; for the lower union, max over covering B of max_B v < T.
// So u(p) = max_{B covers p} min_B v and l(p) = max_{B covers p} max_B v. The positions
// covering (y, x) are the tops t in [max(0, y - H + 1), min(y, h - H - 1)] by the lefts l in
// [max(0, x - W + 1), min(x, w - W - 1)]; a maximum over that product is a maximum over the
// tops of a maximum over the lefts, and a block's extreme one over its rows of one over its
// columns, so four passes of windows along one axis give both keys for every pixel. The lower
// key is simpler still: a maximum of block maxima is the maximum of v over the union of the
// covering blocks, the rows max(0, y - H + 1) .. min(y, h - H - 1) + H - 1 by the columns
// likewise, that is the rows y - H + 1 .. y + H - 1 and the columns x - W + 1 .. x + W - 1 within
// the visited rows 0 .. h - 2 and columns 0 .. w - 2: two windows of the plane itself.
//
// The visited pixels with all shifts. When h - H >= 1 and w - W >= 1, shift 0 has blocks from
// row and column 0, and the shift ((h - H - 1) mod H, ...) a block at top h - H - 1, ending on
// row h - 2; no block reaches row h - 1. So the rows visited are 0 .. h - 2 and likewise the
// columns 0 .. w - 2, and each of those pixels is covered: row y by the top min(y, h - H - 1),
// which is at most y and reaches y (when it is below y its block ends on row h - 2 >= y), the
// same for columns. Without a position nothing is visited and every row is 0.
//
// Both ways u(p) <= v(p) <= l(p) (a block's minimum is at most, its maximum at least, any of
// its values), so each row keeps lower <= dark <= upper.
namespace {

using Counts = std::array<int64_t, 256>;

// Counts of byte values over many rows, in four tables so that runs of equal values do not
// wait on one counter. 32-bit counters: a plane has fewer than 2^28 pixels.
struct ValueTally {
    uint32_t tables[4][256] = {};

    void Add(const uint8_t* bytes, size_t count) {
        size_t i = 0;
        for (; i + 4 <= count; i += 4) {
            ++tables[0][bytes[i]];
            ++tables[1][bytes[i + 1]];
            ++tables[2][bytes[i + 2]];
            ++tables[3][bytes[i + 3]];
        }
        for (; i < count; ++i) {
            ++tables[0][bytes[i]];
        }
    }
    // As Add, for bytes that often come in runs: sixteen equal bytes are one addition.
    void AddRuns(const uint8_t* bytes, size_t count) {
        size_t i = 0;
        for (; i + 16 <= count; i += 16) {
            uint64_t a, b;
            std::memcpy(&a, bytes + i, 8);
            std::memcpy(&b, bytes + i + 8, 8);
            const uint64_t same = uint64_t(bytes[i]) * 0x0101010101010101ULL;
            if ((a ^ same) == 0 && (b ^ same) == 0) {
                tables[0][bytes[i]] += 16;
            } else {
                Add(bytes + i, 16);
            }
        }
        Add(bytes + i, count - i);
    }
    void AddTo(Counts& counts) const {
        for (size_t v = 0; v < 256; ++v) {
            counts[v] += int64_t(tables[0][v]) + tables[1][v] + tables[2][v] + tables[3][v];
        }
    }
};

// The three keys' tallies of one thread: the values, and the upper and lower keys (with all
// shifts one a pixel, with one shift one a block).
struct KeyTallies {
    ValueTally values;
    ValueTally upperKeys;  // with all shifts
    ValueTally lowerKeys;
    Counts upper{};
    Counts lower{};
};

template <bool kMax>
inline uint8_t Pick(uint8_t a, uint8_t b) {
    return kMax ? (a > b ? a : b) : (a < b ? a : b);
}

// out[i] = the minimum (or maximum) of in[i .. i + span - 1] for i < count; in holds count +
// span - 1 bytes, and so do each of the scratch rows a and b. The windows of span values are
// made by doubling: after k rounds a[i] covers 2^k values, and two overlapping such windows
// cover any span up to 2^(k+1).
template <bool kMax>
inline void PickRows(const uint8_t* __restrict a, const uint8_t* __restrict b, size_t count,
                     uint8_t* __restrict to) {
    for (size_t i = 0; i < count; ++i) {
        to[i] = Pick<kMax>(a[i], b[i]);
    }
}

// The same windows of any operation that, like the minimum and maximum, may take a value twice:
// pairs(from, count, apart, to) sets to[i] to the operation on from[i] and from[i + apart].
template <typename Pairs>
void WindowsOf(const uint8_t* in, size_t count, int32_t span, uint8_t* out, uint8_t* a, uint8_t* b,
               Pairs pairs) {
    size_t length = count + size_t(span) - 1;
    const uint8_t* from = in;
    size_t reach = 1;  // from[i] covers in[i .. i + reach - 1], for i < length
    while (2 * reach <= size_t(span)) {
        length -= reach;
        pairs(from, length, reach, a);
        from = a;
        std::swap(a, b);
        reach *= 2;
    }
    pairs(from, count, size_t(span) - reach, out);
}

template <bool kMax>
void PickPairs(const uint8_t* from, size_t count, size_t apart, uint8_t* to) {
    PickRows<kMax>(from, from + apart, count, to);
}

template <bool kMax>
void WindowExtremes(const uint8_t* in, size_t count, int32_t span, uint8_t* out, uint8_t* a,
                    uint8_t* b) {
    WindowsOf(in, count, span, out, a, b, &PickPairs<kMax>);
}

inline void OrRows(const uint8_t* __restrict a, const uint8_t* __restrict b, size_t count,
                   uint8_t* __restrict to) {
    for (size_t i = 0; i < count; ++i) {
        to[i] = a[i] | b[i];
    }
}

inline void OrPairs(const uint8_t* from, size_t count, size_t apart, uint8_t* to) {
    OrRows(from, from + apart, count, to);
}

void SumPrefixes(const Counts& counts, int64_t weight, int64_t ApproximationMeasures::*field,
                 MeasureSweep& sweep) {
    int64_t below = 0;
    for (size_t t = 0; t < 256; ++t) {
        sweep[t].*field = below * weight;
        below += counts[t];
    }
}

// One grid: the pixel values of its blocks when countValues, and the block minima and maxima, one
// count a block.
void TallyGrid(const uint8_t* plane, int32_t width, const BlockGrid& grid, bool countValues,
               std::vector<KeyTallies>& tallies) {
    const int32_t H = grid.blockHeight, W = grid.blockWidth;
    const size_t span = size_t(grid.columns) * size_t(W);
    std::vector<uint8_t> working(2 * span * tallies.size());
    ForEachRange(
        grid.bands, int64_t(H) * int64_t(span), [&](int64_t first, int64_t last, int thread) {
            KeyTallies& mine = tallies[size_t(thread)];
            uint8_t* lo = working.data() + 2 * span * size_t(thread);
            uint8_t* hi = lo + span;
            const uint8_t* rows[16];
            for (int64_t band = first; band < last; ++band) {
                const int32_t top = grid.BandTop(int32_t(band));
                for (int32_t r = 0; r < H; ++r) {
                    rows[r] = plane + size_t(top + r) * size_t(width) + size_t(grid.shiftX);
                    if (countValues) {
                        mine.values.Add(rows[r], span);
                    }
                }
                ColumnExtremes(lo, rows, H, 0, int32_t(span), true);
                ColumnExtremes(hi, rows, H, 0, int32_t(span), false);
                for (int32_t j = 0; j < grid.columns; ++j) {
                    const uint8_t* blockLo = lo + size_t(j) * size_t(W);
                    const uint8_t* blockHi = hi + size_t(j) * size_t(W);
                    uint8_t least = blockLo[0], most = blockHi[0];
                    for (int32_t k = 1; k < W; ++k) {
                        least = Pick<false>(least, blockLo[k]);
                        most = Pick<true>(most, blockHi[k]);
                    }
                    ++mine.upper[least];
                    ++mine.lower[most];
                }
            }
        });
}

// Window extremes down the rows: for every output row i in [first, end), in ascending order,
// emit(i, row) with row (bytes long) the minimum (or maximum) of the rows i + offset .. i +
// offset + span - 1 of `rows` (rowCount rows, `stride` bytes apart); rows outside 0 ..
// rowCount - 1 count as no value. The outputs go in chunks of span rows: the suffix extremes
// of the chunk's first window and the prefix extremes of the rows after it give every window
// of the chunk with three passes a row instead of span. scratch holds 2 x span rows of bytes.
template <bool kMax, typename Emit>
void WindowExtremeRows(const uint8_t* rows, size_t stride, int64_t rowCount, size_t bytes,
                       int32_t span, int64_t offset, int64_t first, int64_t end, uint8_t* scratch,
                       Emit emit) {
    const uint8_t none = kMax ? 0 : 255;
    uint8_t* suffix = scratch;  // suffix[j]: rows base + j .. base + span - 1
    uint8_t* prefix = scratch + size_t(span) * bytes;  // prefix[k]: rows base + span .. + k
    // acc = row r, or no value.
    auto start = [&](uint8_t* acc, int64_t r) {
        if (r >= 0 && r < rowCount) {
            std::memcpy(acc, rows + size_t(r) * stride, bytes);
        } else {
            std::memset(acc, none, bytes);
        }
    };
    // acc = the extreme of `from` and row r, in one pass.
    auto take = [&](uint8_t* acc, const uint8_t* from, int64_t r) {
        if (r >= 0 && r < rowCount) {
            PickRows<kMax>(from, rows + size_t(r) * stride, bytes, acc);
        } else {
            std::memcpy(acc, from, bytes);
        }
    };
    for (int64_t c0 = first; c0 < end; c0 += span) {
        const int64_t base = c0 + offset;
        const int32_t n = int32_t(std::min<int64_t>(span, end - c0));
        uint8_t* last = suffix + size_t(span - 1) * bytes;
        start(last, base + span - 1);
        for (int32_t j = span - 2; j >= 0; --j) {
            uint8_t* row = suffix + size_t(j) * bytes;
            take(row, row + bytes, base + j);
        }
        for (int32_t k = 0; k + 1 < n; ++k) {
            uint8_t* row = prefix + size_t(k) * bytes;
            if (k == 0) {
                start(row, base + span);
            } else {
                take(row, row - bytes, base + span + k);
            }
        }
        for (int32_t j = 0; j < n; ++j) {
            uint8_t* row = suffix + size_t(j) * bytes;
            if (j > 0) {
                if (kMax) {
                    MaxInto(row, prefix + size_t(j - 1) * bytes, int32_t(bytes));
                } else {
                    MinInto(row, prefix + size_t(j - 1) * bytes, int32_t(bytes));
                }
            }
            emit(c0 + j, static_cast<const uint8_t*>(row));
        }
    }
}

// All shifts: the upper and lower keys of every visited pixel, rows 0 .. height - 2 by columns
// 0 .. width - 2, with tops = height - H and lefts = width - W both at least 1. Each thread
// takes a range of visited rows and walks it in chunks of rows, keeping the block rows' cover
// extremes of a chunk and the H - 1 before it in its own memory, where the caches hold them;
// the values of the chunk's rows are counted too when countValues.
//
// With an output, the pass writes as well what UniteShifts writes for the upper or lower
// union at one threshold T. The union makes p white when some covering block is white at T,
// that is when the largest of the covering blocks' minima (upper) or maxima (lower) is at
// least T: when the pixel's key is at least T, so each key row gives its union row. The last
// row and column lie in no block and are black. The result takes at each pixel the value of the
// block of the last shift that covers it, the position (rowTop[y], colLeft[x]): white when that
// block's minimum (upper) or maximum (lower) is at least T. Rows with the same rowTop are the
// same row, made from the block extremes of that top while its block row is made, and the
// result's last row and column are not written, as UniteShifts leaves them.
//
// The border union is no function of the two keys: a block is black in the border view when one
// of its rows holds a dark pixel and one that is not dark, so a block of dark rows over light
// ones is white there while black in the upper view and white in the lower one. Its rows come
// from the same walk instead. The segment of row r at the left l, columns l .. l + W - 1, is
// mixed at T exactly when it holds a pixel below T and one that is not; with each pixel's kind
// a bit, 1 for dark and 2 for not dark, when the OR of its W kinds is 3 (an OR, like a maximum,
// may take a value twice, so its windows are made by doubling as theirs are). So with c_r(l) =
// 255 when that OR is 1 or 2, else 0, the block at (t, l) is
// white when every one of its rows is unmixed: white(t, l) = min over r = t .. t + H - 1 of
// c_r(l), a window of H down the rows of c. From there the union is the upper union's walk with
// white(t, l) in place of the block minima tested against T: p is white when some covering
// position is, the maximum over the covering lefts and then over the covering tops of white,
// both windows of maxima as the upper key's; and the result takes white(rowTop[y], colLeft[x]).
struct UnionOutput {
    uint8_t* result;
    uint8_t* shiftUnion;
    Approximation kind;
    uint8_t threshold;
};

struct AllShiftsPass {
    const uint8_t* plane;
    int32_t width, height, H, W;
    bool countValues;
    int64_t tops = 0;
    size_t lefts = 0;
    size_t columns = 0;    // and the visited rows 0 .. height - 2
    int64_t chunk = 0;     // output rows a chunk
    size_t coverRows = 0;  // a chunk's and the H - 1 before it
    size_t padded = 0;     // columns + 2 (W - 1)
    size_t perThread = 0;  // bytes of memory a thread
    uint8_t* memory = nullptr;
    std::vector<KeyTallies>* tallies = nullptr;
    const UnionOutput* output = nullptr;
    const int32_t* rowTop = nullptr;   // with an output: LastCovering of the tops
    const int32_t* colLeft = nullptr;  // and of the lefts
    bool border = false;               // the output is the border union
};

// 255 where the key is at least the threshold, else 0.
inline void WhiteFromKeys(const uint8_t* __restrict keys, size_t count, uint8_t threshold,
                          uint8_t* __restrict out) {
    for (size_t i = 0; i < count; ++i) {
        out[i] = keys[i] >= threshold ? 255 : 0;
    }
}

// The union row y from its key row: the visited columns, and the last one black.
inline void UnionRow(const AllShiftsPass& p, int64_t y, const uint8_t* keys) {
    uint8_t* out = p.output->shiftUnion + size_t(y) * size_t(p.width);
    WhiteFromKeys(keys, p.columns, p.output->threshold, out);
    out[p.columns] = 0;
}

// The result rows y in first .. last - 1 whose last covering top is t, from the block minima
// at every left of that top (for the upper view), the plane (for the lower one) or the white
// flags of that top's blocks (for the border, in blockMinima). columnHighs, blockHighs, a and b
// are scratch rows of `padded` bytes, row one of columns bytes.
inline void ResultRows(const AllShiftsPass& p, int64_t t, int64_t first, int64_t last,
                       const uint8_t* blockMinima, uint8_t* columnHighs, uint8_t* blockHighs,
                       uint8_t* a, uint8_t* b, uint8_t* row) {
    bool made = false;
    for (int64_t y = std::max(first, t); y < std::min(last, t + p.H); ++y) {
        if (p.rowTop[y] != t) {
            continue;
        }
        if (!made && p.border) {
            for (size_t x = 0; x < p.columns; ++x) {
                row[x] = blockMinima[p.colLeft[x]];
            }
            made = true;
        }
        if (!made) {
            const uint8_t* extremes = blockMinima;
            if (p.output->kind == Approximation::Lower) {
                const uint8_t* rows[16];
                for (int32_t r = 0; r < p.H; ++r) {
                    rows[r] = p.plane + size_t(t + r) * size_t(p.width);
                }
                ColumnExtremes(columnHighs, rows, p.H, 0, int32_t(p.columns), false);
                WindowExtremes<true>(columnHighs, p.lefts, p.W, blockHighs, a, b);
                extremes = blockHighs;
            }
            const uint8_t threshold = p.output->threshold;
            for (size_t x = 0; x < p.columns; ++x) {
                row[x] = extremes[p.colLeft[x]] >= threshold ? 255 : 0;
            }
            made = true;
        }
        std::memcpy(p.output->result + size_t(y) * size_t(p.width), row, p.columns);
    }
}

// The border's scratch of a thread: the unmixed flags c of the rows under the new tops, two
// rows of kinds, the white flags of a top padded with W - 1 zeros before and 2 (W -
// 1) after it, and the cover rows, as the upper key's, of the white flags.
struct BorderRows {
    uint8_t* unmixed;  // (coverRows + H - 1) rows of lefts bytes
    uint8_t* kinds;    // padded bytes each: KindBits of a row, and their OR over each segment
    uint8_t* segKinds;
    uint8_t* whitePad;
    uint8_t* cover;  // coverRows rows of columns bytes
};

// Each pixel's kind as a bit: 1 dark, 2 not dark.
inline void KindBits(const uint8_t* __restrict row, size_t count, uint8_t threshold,
                     uint8_t* __restrict out) {
    for (size_t x = 0; x < count; ++x) {
        out[x] = row[x] < threshold ? 1 : 2;
    }
}

// 255 where the segment's kinds are one kind, else 0.
inline void UnmixedFlags(const uint8_t* __restrict kinds, size_t count, uint8_t* __restrict out) {
    for (size_t l = 0; l < count; ++l) {
        out[l] = kinds[l] == 3 ? 0 : 255;
    }
}

// Step 1 for the border: the cover rows of the tops coverEnd .. needEnd - 1, at cover row t -
// coverTop, and the result rows those tops are the last to cover.
inline void BorderTops(const AllShiftsPass& p, const BorderRows& r, int64_t coverTop,
                       int64_t coverEnd, int64_t needEnd, int64_t first, int64_t last,
                       uint8_t* windows, uint8_t* a, uint8_t* b, uint8_t* columnHighs,
                       uint8_t* blockHighs, uint8_t* resultRow) {
    const uint8_t threshold = p.output->threshold;
    const int64_t rowCount = needEnd - coverEnd + p.H - 1;  // the rows under those tops
    for (int64_t k = 0; k < rowCount; ++k) {
        const uint8_t* row = p.plane + size_t(coverEnd + k) * size_t(p.width);
        KindBits(row, p.columns, threshold, r.kinds);
        WindowsOf(r.kinds, p.lefts, p.W, r.segKinds, a, b, &OrPairs);
        UnmixedFlags(r.segKinds, p.lefts, r.unmixed + size_t(k) * p.lefts);
    }
    uint8_t* whites = r.whitePad + (p.W - 1);
    WindowExtremeRows<false>(
        r.unmixed, p.lefts, rowCount, p.lefts, p.H, 0, 0, needEnd - coverEnd, windows,
        [&](int64_t k, const uint8_t* white) {
            const int64_t t = coverEnd + k;
            std::memcpy(whites, white, p.lefts);
            WindowExtremes<true>(r.whitePad, p.columns, p.W,
                                 r.cover + size_t(t - coverTop) * p.columns, a, b);
            ResultRows(p, t, first, last, whites, columnHighs, blockHighs, a, b, resultRow);
        });
}

// The visited rows first .. last - 1 on the thread `thread`.
inline void TallyRange(const AllShiftsPass& p, int64_t first, int64_t last, int thread) {
    KeyTallies& mine = (*p.tallies)[size_t(thread)];
    uint8_t* windows = p.memory + p.perThread * size_t(thread);
    uint8_t* pad = windows + 2 * size_t(2 * p.H - 1) * p.columns;
    uint8_t* highPad = pad + p.padded;
    uint8_t* a = highPad + p.padded;
    uint8_t* b = a + p.padded;
    uint8_t* keys = b + p.padded;
    // Cover row k holds, at each column x, the maximum over the lefts covering x of the
    // block minima of the blocks at top coverTop + k.
    uint8_t* coverLo = keys + p.columns;
    // With an output: the scratch of the result rows.
    uint8_t* columnHighs = coverLo + p.coverRows * p.columns;
    uint8_t* blockHighs = columnHighs + p.padded;
    uint8_t* resultRow = blockHighs + p.padded;
    // With the border: its scratch.
    BorderRows border{};
    if (p.border) {
        border.kinds = resultRow + p.padded;
        border.segKinds = border.kinds + p.padded;
        border.whitePad = border.segKinds + p.padded;
        border.cover = border.whitePad + p.padded;
        border.unmixed = border.cover + p.coverRows * p.columns;
        std::memset(border.whitePad, 0, p.padded);
    }
    std::memset(pad, 0, 2 * p.padded);
    uint8_t* blocks = pad + (p.W - 1);
    uint8_t* highs = highPad + (p.W - 1);
    int64_t coverTop = std::max<int64_t>(0, first - p.H + 1);
    int64_t coverEnd = coverTop;  // the tops coverTop .. coverEnd - 1 are made
    for (int64_t c0 = first; c0 < last; c0 += p.chunk) {
        const int64_t c1 = std::min(last, c0 + p.chunk);
        // The rows c0 .. c1 - 1 are covered by the tops c0 - H + 1 .. c1 - 1 below tops.
        const int64_t needTop = std::max<int64_t>(0, c0 - p.H + 1);
        const int64_t needEnd = std::min(c1, p.tops);
        if (needTop > coverTop) {
            const int64_t keep = std::max<int64_t>(0, coverEnd - needTop);
            const size_t from = size_t(coverEnd - keep - coverTop) * p.columns;
            std::memmove(coverLo, coverLo + from, size_t(keep) * p.columns);
            if (p.border) {
                std::memmove(border.cover, border.cover + from, size_t(keep) * p.columns);
            }
            coverTop = needTop;
            coverEnd = std::max(coverEnd, needTop);
        }
        // 1. Each new block row's column extremes over its H rows, their windows of W
        //    along the row (the block extremes at every left), and at each column the
        //    maximum over the lefts that cover it: a window of W over the block row padded
        //    with zeros, no value's maximum.
        if (needEnd > coverEnd) {
            WindowExtremeRows<false>(
                p.plane, size_t(p.width), p.height, p.columns, p.H, 0, coverEnd, needEnd, windows,
                [&](int64_t t, const uint8_t* lows) {
                    WindowExtremes<false>(lows, p.lefts, p.W, blocks, a, b);
                    WindowExtremes<true>(pad, p.columns, p.W,
                                         coverLo + size_t(t - coverTop) * p.columns, a, b);
                    if (p.output && !p.border) {
                        ResultRows(p, t, first, last, blocks, columnHighs, blockHighs, a, b,
                                   resultRow);
                    }
                });
            if (p.border) {
                BorderTops(p, border, coverTop, coverEnd, needEnd, first, last, windows, a, b,
                           columnHighs, blockHighs, resultRow);
            }
            coverEnd = needEnd;
        }
        // 2. At each visited row y the maximum over the tops that cover it, y - H + 1 .. y
        //    (those from 0 and below tops), tallied with the values.
        for (int64_t y = c0; p.countValues && y < c1; ++y) {
            mine.values.Add(p.plane + size_t(y) * size_t(p.width), p.columns);
        }
        const int64_t made = coverEnd - coverTop;
        WindowExtremeRows<true>(coverLo, p.columns, made, p.columns, p.H, 1 - p.H - coverTop, c0,
                                c1, windows, [&](int64_t y, const uint8_t* row) {
                                    mine.upperKeys.AddRuns(row, p.columns);
                                    if (p.output && p.output->kind == Approximation::Upper) {
                                        UnionRow(p, y, row);
                                    }
                                });
        // The border union's rows: the maximum over the covering tops of the white flags'
        // cover rows, 255 or 0 already.
        if (p.border) {
            WindowExtremeRows<true>(
                border.cover, p.columns, made, p.columns, p.H, 1 - p.H - coverTop, c0, c1, windows,
                [&](int64_t y, const uint8_t* row) {
                    uint8_t* out = p.output->shiftUnion + size_t(y) * size_t(p.width);
                    std::memcpy(out, row, p.columns);
                    out[p.columns] = 0;
                });
        }
    }
    // The lower key is the maximum over the blocks covering y, x of their maxima: of the
    // plane over the rows y - H + 1 .. y + H - 1 by the columns x - W + 1 .. x + W - 1, both
    // within the visited ones, one window down the rows and one along each; its windows of
    // rows do not follow the chunks, so that they come in full groups.
    WindowExtremeRows<true>(p.plane, size_t(p.width), p.height - 1, p.columns, 2 * p.H - 1, 1 - p.H,
                            first, last, windows, [&](int64_t y, const uint8_t* rowMaxima) {
                                std::memcpy(highs, rowMaxima, p.columns);
                                WindowExtremes<true>(highPad, p.columns, 2 * p.W - 1, keys, a, b);
                                mine.lowerKeys.AddRuns(keys, p.columns);
                                if (p.output && p.output->kind == Approximation::Lower) {
                                    UnionRow(p, y, keys);
                                }
                            });
}

// The same code twice, the second with the wider vectors of AVX2 for the windows' minima and
// maxima; the bytes are the same.
__attribute__((flatten)) void TallyRangePlain(const AllShiftsPass& p, int64_t first, int64_t last,
                                              int thread) {
    TallyRange(p, first, last, thread);
}

#if defined(__x86_64__)
__attribute__((target("avx2"), flatten)) void TallyRangeAvx2(const AllShiftsPass& p, int64_t first,
                                                             int64_t last, int thread) {
    TallyRange(p, first, last, thread);
}
#endif

using RangeTally = void (*)(const AllShiftsPass&, int64_t, int64_t, int);

RangeTally ChosenRangeTally() {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        return &TallyRangeAvx2;
    }
#endif
    return &TallyRangePlain;
}

// False when the working memory cannot be had.
bool TallyAllShifts(const uint8_t* plane, int32_t width, int32_t height, int32_t H, int32_t W,
                    bool countValues, const UnionOutput* output, std::vector<KeyTallies>& tallies) {
    AllShiftsPass p{plane, width, height, H, W, countValues};
    p.tops = int64_t(height) - H;
    p.lefts = size_t(width - W);
    p.columns = size_t(width) - 1;
    // The chunk's cover rows, the plane's rows under them and the windows' scratch stay in the
    // caches.
    p.chunk = int64_t(H) * std::max(1, 32 / H);
    p.coverRows = size_t(p.chunk) + size_t(H) - 1;
    // Per thread: the window rows' scratch (2 (2 H - 1) rows of columns bytes), two rows padded
    // with W - 1 bytes each side (of block minima, and of column maxima) and two scratch rows
    // for the windows along a row, each of columns + 2 (W - 1) bytes, a row of keys and the
    // cover rows of the minima; with an output, three rows more for the result.
    p.padded = p.columns + 2 * size_t(W - 1);
    // With the border, its scratch: four rows more and the cover and unmixed rows.
    p.border = output && output->kind == Approximation::Border;
    p.perThread =
        2 * size_t(2 * H - 1) * p.columns + 4 * p.padded + p.columns + p.coverRows * p.columns +
        (output ? 3 * p.padded : 0) +
        (p.border ? 4 * p.padded + p.coverRows * p.columns + (p.coverRows + size_t(H) - 1) * p.lefts
                  : 0);
    std::unique_ptr<uint8_t[]> memory = AllocateScratch(p.perThread * tallies.size());
    if (!memory) {
        return false;
    }
    std::vector<int32_t> lastCovering;
    if (output) {
        lastCovering.resize(size_t(height) + size_t(width));
        LastCovering(lastCovering.data(), height, int32_t(p.tops), H);
        LastCovering(lastCovering.data() + height, width, int32_t(p.lefts), W);
        p.output = output;
        p.rowTop = lastCovering.data();
        p.colLeft = lastCovering.data() + height;
    }
    p.memory = memory.get();
    p.tallies = &tallies;
    const RangeTally tally = ChosenRangeTally();
    ForEachRange(int64_t(height) - 1,
                 (!output    ? 3
                  : p.border ? 7
                             : 5) *
                     int64_t(width),
                 [&](int64_t first, int64_t last, int thread) { tally(p, first, last, thread); });
    if (output) {
        // The last row lies in no block.
        std::memset(output->shiftUnion + size_t(height - 1) * size_t(width), 0, size_t(width));
    }
    return true;
}

// The values of the pixels of the plane outside `inside`, on the calling thread.
Counts ValuesOutside(const uint8_t* plane, int32_t width, int32_t height, const PixelRect& inside) {
    ValueTally tally;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = plane + size_t(y) * size_t(width);
        if (y < inside.top || y >= inside.bottom) {
            tally.Add(row, size_t(width));
        } else {
            tally.Add(row, size_t(inside.left));
            tally.Add(row + inside.right, size_t(width - inside.right));
        }
    }
    Counts counts{};
    tally.AddTo(counts);
    return counts;
}

// SweepMeasures, and with allShifts and an output the union and result in the same pass.
MeasureStatus Sweep(const ApproximationMeasureRequest& request, MeasureSweep& sweep,
                    const Histogram* planeValues, const UnionOutput* output) {
    if (!IsValidMeasureRequest(request)) {
        return MeasureStatus::BadRequest;
    }
    sweep = {};
    const PixelRect visited = VisitedPixels(request);
    if (visited.Area() == 0) {
        if (output) {
            // No block of any shift: the union is all black, the result as it was.
            std::memset(output->shiftUnion, 0, size_t(request.width) * size_t(request.height));
        }
        return MeasureStatus::Ok;
    }
    // The plane's histogram less the few pixels outside the visited ones, where the caller has
    // it, saves counting every visited value.
    const int64_t outside = int64_t(request.width) * request.height - visited.Area();
    const bool countValues = !planeValues || outside > visited.Area() / 16;
    std::vector<KeyTallies> tallies(size_t(CorePool().ThreadCount()));
    int64_t weight = 1;  // pixels a key stands for
    if (request.allShifts) {
        if (!TallyAllShifts(request.plane, request.width, request.height, request.block.blockHeight,
                            request.block.blockWidth, countValues, output, tallies)) {
            return MeasureStatus::LowMemory;
        }
    } else {
        const BlockGrid grid = request.block.GridOf(request.width, request.height);
        TallyGrid(request.plane, request.width, grid, countValues, tallies);
        weight = int64_t(grid.blockHeight) * grid.blockWidth;
    }
    Counts values{}, upper{}, lower{};
    if (!countValues) {
        const Counts others = ValuesOutside(request.plane, request.width, request.height, visited);
        for (size_t v = 0; v < 256; ++v) {
            values[v] = (*planeValues)[v] - others[v];
        }
    }
    for (const KeyTallies& t : tallies) {
        t.values.AddTo(values);
        t.upperKeys.AddTo(upper);
        t.lowerKeys.AddTo(lower);
        for (size_t v = 0; v < 256; ++v) {
            upper[v] += t.upper[v];
            lower[v] += t.lower[v];
        }
    }
    for (ApproximationMeasures& row : sweep) {
        row.pixels = visited.Area();
    }
    SumPrefixes(values, 1, &ApproximationMeasures::dark, sweep);
    SumPrefixes(upper, weight, &ApproximationMeasures::upper, sweep);
    SumPrefixes(lower, weight, &ApproximationMeasures::lower, sweep);
    return MeasureStatus::Ok;
}

}  // namespace

MeasureStatus SweepMeasures(const ApproximationMeasureRequest& request, MeasureSweep& sweep,
                            const Histogram* planeValues) {
    return Sweep(request, sweep, planeValues, nullptr);
}

MeasureStatus SweepAndUniteShifts(const ApproximationMeasureRequest& request, Approximation kind,
                                  uint8_t* result, uint8_t* shiftUnion, MeasureSweep& sweep,
                                  const Histogram* planeValues) {
    if (!request.allShifts) {
        return MeasureStatus::BadRequest;
    }
    const UnionOutput output{result, shiftUnion, kind, request.threshold};
    return Sweep(request, sweep, planeValues, &output);
}

int BestAccuracyThreshold(const MeasureSweep& sweep) {
    int best = -1;
    for (int t = 0; t < int(sweep.size()); ++t) {
        const ApproximationMeasures& m = sweep[size_t(t)];
        if (m.dark == 0 || m.dark == m.pixels) {
            continue;
        }
        // upper >= dark > 0; ratios compared exactly, products below 2^56.
        const ApproximationMeasures* b = best < 0 ? nullptr : &sweep[size_t(best)];
        if (!b || m.lower * b->upper > b->lower * m.upper) {
            best = t;
        }
    }
    return best;
}

}  // namespace imbrica
