// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace imbrica {

// The 2 x 2 enlargement of a top-row-first RGB frame by pixel replication: source pixel
// (x, y) becomes the four pixels (2x, 2y), (2x + 1, 2y), (2x, 2y + 1) and (2x + 1, 2y + 1) of
// the 2 width x 2 height frame at out. Bands of rows run on FrameThreads() threads, each
// touching its own part of the fresh block first.
void DoublePixels(const uint8_t* in, int32_t width, int32_t height, uint8_t* out);

}  // namespace imbrica
