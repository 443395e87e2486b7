#pragma once

#include <cstdint>

// Look-up tables for the attributes that depend on only one or two of the largest channel
// byte, the smallest and the sum. Each entry is the scalar definition applied to a colour with
// those bytes, so a table gives exactly the bytes of the definition by construction. Entries
// that no colour reaches (min above max, impossible sums) hold 0.

namespace imbrica {

inline constexpr int kMaxSum = 3 * 255;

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
