// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "vexel/BlockGrid.h"

namespace imbrica {

// The threshold approximations of the set of dark pixels (value below the threshold):
// - Upper: a block is black (0) when it holds a dark pixel, else white (255);
// - Lower: a block is white when it holds a pixel that is not dark, else black;
// - Border: a block is black when one of its rows holds both a dark pixel and one that is not.
enum class Approximation { Upper, Lower, Border };

// Fills every block of the grid in result with 0 or 255 from the blocks of the 8-bit source
// (rows of width bytes, no padding); nothing outside the blocks is written.
void ApproximateBlocks(const uint8_t* source, uint8_t* result, int32_t width, const BlockGrid& grid,
                       uint8_t threshold, Approximation kind);

}  // namespace imbrica
