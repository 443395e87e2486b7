// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace imbrica {

// Spare bytes a block written by WriteFrame has after its last row: a converter may store a
// few bytes past the end of a row.
inline constexpr size_t kFrameWriteSlack = 64;

// The picture a load decoded, kept as the source the frame is built from and that "Reload
// Image" builds it from again: its upright size, and the conversion into frame rows.
class IDecodedPicture {
public:
    virtual ~IDecodedPicture() = default;

    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;

    // Writes the picture as a frame of its size into rows: top row first, Width() x 3 bytes a
    // row without padding, blue, green, red; rows is followed by kFrameWriteSlack spare bytes.
    // False when the conversion cannot run (its working memory cannot be had).
    virtual bool WriteFrame(uint8_t* rows) const = 0;
};

}  // namespace imbrica
