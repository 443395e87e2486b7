// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace imbrica {

// Writes an image of width x height pixels into display rows of `stride` bytes (top row first,
// blue-green-red): a grey image (one byte a pixel, no padding) becomes three equal bytes a
// pixel; a colour image (rows of width x 3 bytes) is copied a row at a time. The bytes past
// width x 3 in each display row are left as they are.
void FillDisplayRows(uint8_t* display, ptrdiff_t stride, const uint8_t* pixels, int32_t width,
                     int32_t height, bool grey);

}  // namespace imbrica
