// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

// out[x] = 255 where bit x is set, else 0, for x < count.
void ExpandBits(const BitWord* bits, size_t count, uint8_t* out);

}  // namespace imbrica
