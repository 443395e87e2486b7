#pragma once

#include <cstdint>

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

}  // namespace imbrica
