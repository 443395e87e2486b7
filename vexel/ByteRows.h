// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace imbrica {

// Element-wise minimum and maximum of a row into an accumulator row. Written on values, not
// through std::min's reference, so the compiler turns them into vector instructions.
inline void MinInto(uint8_t* __restrict accumulator, const uint8_t* __restrict row, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t a = accumulator[i];
        const uint8_t b = row[i];
        accumulator[i] = b < a ? b : a;
    }
}

inline void MaxInto(uint8_t* __restrict accumulator, const uint8_t* __restrict row, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t a = accumulator[i];
        const uint8_t b = row[i];
        accumulator[i] = b > a ? b : a;
    }
}

// The column-wise minimum (or maximum) of the H rows of a band over bytes x0 .. x0 + count - 1,
// into extremes.
inline void ColumnExtremes(uint8_t* __restrict extremes, const uint8_t* const* rows, int32_t H,
                           size_t x0, int32_t count, bool minimum) {
    std::memcpy(extremes, rows[0] + x0, size_t(count));
    for (int32_t r = 1; r < H; ++r) {
        if (minimum) {
            MinInto(extremes, rows[r] + x0, count);
        } else {
            MaxInto(extremes, rows[r] + x0, count);
        }
    }
}

}  // namespace imbrica
