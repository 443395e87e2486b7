// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imbrica::test {

// Writes a blue-green-red frame (top row first) as a HEIC with libheif's HEVC encoder, 4:4:4
// in RGB at the highest quality, shown in the EXIF orientation given (1 to 8): libheif stores
// the picture as it is and writes the turn and mirror as rotation and mirror boxes. An empty
// string on success, else what failed (no HEVC encoder, a write error).
std::string WriteOrientedHeic(const std::string& path, int32_t width, int32_t height,
                              const std::vector<uint8_t>& bgr, int orientation);

}  // namespace imbrica::test
