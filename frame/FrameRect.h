// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace imbrica {

// A rectangle of frame pixels, [left, right) x [top, bottom); the corners may come in any
// order until Normalised() puts them in order.
struct FrameRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    FrameRect Normalised() const;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    // The normalised rectangle lies inside a frame of that size.
    bool LiesWithin(int32_t frameWidth, int32_t frameHeight) const;
    // The normalised rectangle can be cut out of a frame of that size: it is not empty and
    // lies inside the frame.
    bool CropsFrame(int32_t frameWidth, int32_t frameHeight) const;
};

// Why the rectangle (its corners as given) is no crop of a frame of that size:
// "L,T,R,B does not lie inside the W x H frame". Each front end puts the name it gives the
// crop before it.
std::string CropRefusalText(const FrameRect& rect, int32_t frameWidth, int32_t frameHeight);

// Copies the normalised rectangle (which must lie within the frame) out of a top-row-first RGB
// frame into a new frame of its size; null when the memory cannot be had.
std::unique_ptr<uint8_t[]> CopyFrameRect(const uint8_t* pixels, int32_t frameWidth,
                                         const FrameRect& rect);

}  // namespace imbrica
