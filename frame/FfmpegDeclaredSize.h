// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace imbrica {

// The picture size a still image states in its own header (PNG, BMP, JPEG, netpbm), read
// without decoding anything; false when the bytes begin no such header or it is cut short.
// A BMP's negative (top-down) height is given as its absolute value.
bool ReadDeclaredPictureSize(const uint8_t* head, size_t size, int64_t& width, int64_t& height);

}  // namespace imbrica
