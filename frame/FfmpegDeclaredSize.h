// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace imbrica {

// The picture size a still image states in its own header (PNG, BMP, JPEG, netpbm), read
// without decoding anything; false when the bytes begin no such header or it is cut short.
// A BMP's negative (top-down) height is given as its absolute value.
bool ReadDeclaredPictureSize(const uint8_t* head, size_t size, int64_t& width, int64_t& height);

// Whether the header of a still image settles, without decoding, if the decoders turn it so
// that its width and height swap: for a JPEG its EXIF orientation in the first image directory
// (5 to 8 swap them), for BMP and netpbm nothing (never), for a PNG nothing either unless it
// holds an EXIF chunk, which some decoders apply. False where the bytes cannot settle it: any
// other format, EXIF data cut short or out of bounds, a second EXIF segment, an orientation in
// a nested directory or of an unexpected type.
bool ReadDeclaredTransposition(const uint8_t* head, size_t size, bool& transposed);

}  // namespace imbrica
