// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace imbrica {

// One row of a frame from red, green and blue planes: out holds width blue-green-red pixels,
// out[3x] = blue[x], out[3x + 1] = green[x], out[3x + 2] = red[x]. SSSE3 byte shuffles where
// the processor has them, sixteen pixels a step; the same bytes either way.
void InterleaveBgrRow(const uint8_t* red, const uint8_t* green, const uint8_t* blue, uint8_t* out,
                      int32_t width);

// The plain version, which the shuffled one must match byte for byte (exposed for tests).
void InterleaveBgrRowPlain(const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                           uint8_t* out, int32_t width);

}  // namespace imbrica
