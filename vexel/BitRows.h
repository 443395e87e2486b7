// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace imbrica {

// Rows of one bit a pixel: bit x of a row is bit x mod 64 of word x / 64.
using BitWord = uint64_t;

inline size_t BitWordsFor(size_t bits) {
    return (bits + 63) / 64;
}

// Bit x of out (words of BitWordsFor(count)) set where row[x] < threshold, for x < count; the
// bits past count are 0.
void DarkBits(const uint8_t* row, size_t count, uint8_t threshold, BitWord* out);

// In place, over `words` words: bit x becomes the OR of bits x .. x + span - 1 (RightWindowOr)
// or x - span + 1 .. x (LeftWindowOr), bits outside the row counting as 0; span 1 to 64.
void RightWindowOr(BitWord* bits, size_t words, int span);
void LeftWindowOr(BitWord* bits, size_t words, int span);

// acc[i] |= row[i] for i < words. Restrict-qualified, so the loop vectorises.
inline void OrInto(BitWord* __restrict acc, const BitWord* __restrict row, size_t words) {
    for (size_t i = 0; i < words; ++i) {
        acc[i] |= row[i];
    }
}

// Window ORs down the rows: for every output row i in [first, end), in ascending order,
// emit(i, bits) with bits the OR of the rows i + offset .. i + offset + span - 1 of `rows`
// (rowCount rows of `words` words; rows outside 0 .. rowCount - 1 count as 0). The outputs go
// in chunks of span rows: the suffix ORs of the chunk's first window and the prefix ORs of the
// rows after it give every window of the chunk with three ORs a row instead of span - 1.
// scratch holds 2 x span rows; bits points into it.
template <typename Emit>
void WindowOrRows(const BitWord* rows, int64_t rowCount, size_t words, int32_t span, int64_t offset,
                  int64_t first, int64_t end, BitWord* scratch, Emit emit) {
    BitWord* suffix = scratch;  // suffix[j]: rows base + j .. base + span - 1
    BitWord* prefix = scratch + size_t(span) * words;  // prefix[k]: rows base + span .. + k
    auto orRow = [&](BitWord* acc, int64_t r) {
        if (r >= 0 && r < rowCount) {
            OrInto(acc, rows + size_t(r) * words, words);
        }
    };
    for (int64_t c0 = first; c0 < end; c0 += span) {
        const int64_t base = c0 + offset;
        const int32_t n = int32_t(std::min<int64_t>(span, end - c0));
        BitWord* last = suffix + size_t(span - 1) * words;
        std::fill(last, last + words, BitWord{0});
        orRow(last, base + span - 1);
        for (int32_t j = span - 2; j >= 0; --j) {
            BitWord* row = suffix + size_t(j) * words;
            std::copy(row + words, row + 2 * words, row);
            orRow(row, base + j);
        }
        for (int32_t k = 0; k + 1 < n; ++k) {
            BitWord* row = prefix + size_t(k) * words;
            if (k == 0) {
                std::fill(row, row + words, BitWord{0});
            } else {
                std::copy(row - words, row, row);
            }
            orRow(row, base + span + k);
        }
        for (int32_t j = 0; j < n; ++j) {
            BitWord* row = suffix + size_t(j) * words;
            if (j > 0) {
                OrInto(row, prefix + size_t(j - 1) * words, words);
            }
            emit(c0 + j, static_cast<const BitWord*>(row));
        }
    }
}

// out[x] = 255 where bit x is set, else 0, for x < count.
void ExpandBits(const BitWord* bits, size_t count, uint8_t* out);

}  // namespace imbrica
