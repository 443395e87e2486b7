// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Look-up tables for the attributes that depend on only one or two of the largest channel
// byte, the smallest and the sum. Each entry is the scalar definition applied to a colour with
// those bytes, so a table gives exactly the bytes of the definition by construction. Entries
// that no colour reaches (min above max, impossible sums) hold 0.

namespace imbrica {

inline constexpr int kMaxSum = 3 * 255;

// max (max + 1) / 2 + min for min <= max: the pairs row by row, 0 .. 32895.
inline constexpr int kMaxMinPairs = 256 * 257 / 2;
inline constexpr int MaxMinIndex(int max, int min) {
    return max * (max + 1) / 2 + min;
}
// For the smallest byte min, the sums run from 3 min to min + 510, 511 - 2 min of them; the
// rows of min = 0, 1, ... one after another start at min (512 - min), so the pair is at
// min (512 - min) + sum - 3 min = min (509 - min) + sum, 0 .. 65535.
inline constexpr int kSumMinPairs = 65536;
inline constexpr int SumMinIndex(int sum, int min) {
    return min * (509 - min) + sum;
}

struct AttributeTables {
    // Indexed by max * 256 + min; each has 3 spare bytes at the end so that a 4-byte gather
    // of the last entry stays inside the table.
    uint8_t hslSaturation[256 * 256 + 3];
    uint8_t hslLightness[256 * 256 + 3];
    uint8_t hsvSaturation[256 * 256 + 3];
    // Indexed by sum * 256 + min.
    uint8_t hsiSaturation[(kMaxSum + 1) * 256 + 3];
    // Indexed by max.
    uint8_t hsvValue[256 + 3];
    // Indexed by sum.
    uint8_t hsiIntensity[kMaxSum + 1 + 3];

    // The (max, min) attributes together, one 32-bit entry a pair, for kernels that make all
    // nine attributes at once: bytes HSL saturation, HSL lightness, HSV saturation, HSV value
    // (lowest first). Indexed by MaxMinIndex: only pairs with min <= max have entries.
    uint32_t maxMinAttributes[kMaxMinPairs];
    // HSI saturation indexed by SumMinIndex, over the (sum, min) pairs that colours reach:
    // 3 min <= sum <= min + 510.
    uint8_t hsiSaturationBySumMin[kSumMinPairs + 3];
    // Greys store their level x or x - 1 as HSL and HSV hue: bit x (bit x % 32 of word x / 32)
    // is set where it is x - 1.
    uint32_t hslHueGreyLess[8];
    uint32_t hsvHueGreyLess[8];
};

// Built once, on first use, thread-safe.
const AttributeTables& GetAttributeTables();

// The (max, min) tables one by one, for kernels that take the table as a parameter.
using MaxMinTable = const uint8_t* (*)();
inline const uint8_t* HslSaturationTable() {
    return GetAttributeTables().hslSaturation;
}
inline const uint8_t* HslLightnessTable() {
    return GetAttributeTables().hslLightness;
}
inline const uint8_t* HsvSaturationTable() {
    return GetAttributeTables().hsvSaturation;
}

}  // namespace imbrica
