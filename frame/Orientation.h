// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace imbrica {

// How a stored picture is turned upright: the upright pixel (x, y) is the stored pixel
// (sx, sy) with (sx, sy) = (y, x) when transposed and (x, y) otherwise, then sx mirrored
// (sx = storedWidth - 1 - sx) when flipX and sy mirrored when flipY. The eight values cover
// the four rotations and the four mirrored ones; a transposed picture swaps width and height.
struct Orientation {
    bool transpose = false;
    bool flipX = false;
    bool flipY = false;

    bool IsIdentity() const { return !transpose && !flipX && !flipY; }
    bool operator==(const Orientation&) const = default;
};

// The orientation a 3 x 3 display matrix asks for (16.16 fixed point, row-major, mapping a
// stored point (p, q) to (a p + c q, b p + d q) up to a shift, as FFmpeg's side data has it).
// Matrices that are no quarter turn, with or without a mirror, give the identity: such
// pictures are shown as stored.
Orientation OrientationFromDisplayMatrix(const int32_t matrix[9]);

// The same for display-matrix side data of `size` bytes as FFmpeg hands it over; the identity
// when there is none or it holds no whole matrix.
Orientation OrientationFromSideData(const uint8_t* data, size_t size);

}  // namespace imbrica
