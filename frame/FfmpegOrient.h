// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frame/FfmpegPicture.h"
#include "frame/Orientation.h"

namespace imbrica {

// The picture turned upright in one pass over its planes, in the same pixel format (a format
// whose chroma is subsampled one way only, 4:2:2, becomes its transposed twin, 4:4:0). A
// format whose planes cannot be turned so (palettes, bit-packed pixels, no twin) is first
// converted to packed BGR. Null when memory runs out.
FramePointer OrientPicture(FramePointer picture, const Orientation& orientation);

// Turns one plane of elements of `bytes` bytes (1 to 8) upright: the upright plane has
// width x height elements when not transposed, height x width when transposed.
void OrientPlane(const uint8_t* source, ptrdiff_t sourceStride, int width, int height,
                 uint8_t* target, ptrdiff_t targetStride, int bytes, const Orientation& orientation);

}  // namespace imbrica
