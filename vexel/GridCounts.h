// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "vexel/BlockGrid.h"

namespace imbrica {

// The pixels of one grid's blocks that are dark (below the threshold) and that the lower and
// upper approximations make black: a block is black in the upper one when its minimum is below
// the threshold and in the lower one when its maximum is, so neither image is written.
struct GridCounts {
    int64_t dark = 0;
    int64_t lower = 0;
    int64_t upper = 0;
};

// Counts over the blocks of the grid of a plane of rows `width` bytes long, bands spread over
// the core's threads.
GridCounts CountGrid(const uint8_t* plane, int32_t width, const BlockGrid& grid, uint8_t threshold);

// Pixels of value 0 (or below `threshold`) inside rect of an image of rows `width` bytes long,
// rows spread over the core's threads.
int64_t CountBelow(const uint8_t* image, int32_t width, const PixelRect& rect, uint8_t threshold);

}  // namespace imbrica
