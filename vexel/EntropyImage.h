// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace imbrica {

// The grey level of an inner pixel whose 3 x 3 neighbourhood holds s pixels of 128 or more:
// 255 for s = 0 and s = 9, else 255 - floor(255 e) with the binary entropy in bits
// e = -p log2 p - (1 - p) log2 (1 - p), p = s / 9, computed as
// (-s ln(s / 9) - (9 - s) ln((9 - s) / 9)) / (9 ln 2) in double precision.
uint8_t EntropyLevel(int s);

// EntropyLevel for s = 0 to 9, computed once.
const std::array<uint8_t, 10>& EntropyLevels();

// The entropy image of a width x height 8-bit image into out (same size, not the same buffer):
// the outer border (row 0, row height - 1, column 0, column width - 1) is 255, every inner
// pixel the level of its neighbourhood.
void ComputeEntropyImage(const uint8_t* image, int32_t width, int32_t height, uint8_t* out);

}  // namespace imbrica
