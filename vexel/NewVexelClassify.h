// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "vexel/ValueRange.h"

namespace imbrica {

// The new vexel image: out[i] = 0 when, for every picked row k (selection.pixels[k] not null),
// nLow <= v < nHigh with v = selection.pixels[k][i]; 255 when some picked row rejects the pixel.
// With no row picked every pixel is 0.
void ClassifyNewVexel(const AttributeSelection& selection, size_t pixelCount, uint8_t* out);

}  // namespace imbrica
