// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FrameRect.h"

#include <algorithm>
#include <cstring>

#include "frame/Allocate.h"

namespace imbrica {

// Holds the geometry of a crop. The tests and the copy each put the corners in order first, so a
// rectangle dragged from any corner works, while the refusal text prints the corners as they were
// given.
FrameRect FrameRect::Normalised() const {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right),
            std::max(top, bottom)};
}

bool FrameRect::LiesWithin(int32_t frameWidth, int32_t frameHeight) const {
    const FrameRect r = Normalised();
    return r.left >= 0 && r.top >= 0 && r.right <= frameWidth && r.bottom <= frameHeight;
}

bool FrameRect::CropsFrame(int32_t frameWidth, int32_t frameHeight) const {
    const FrameRect r = Normalised();
    // LiesWithin alone accepts an empty rectangle, such as 5,5,5,9 in a 10 x 10 frame, so both
    // sides are tested as well.
    return r.Width() > 0 && r.Height() > 0 && LiesWithin(frameWidth, frameHeight);
}

std::string CropRefusalText(const FrameRect& rect, int32_t frameWidth, int32_t frameHeight) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
           std::to_string(rect.right) + "," + std::to_string(rect.bottom) +
           " does not lie inside the " + std::to_string(frameWidth) + " x " +
           std::to_string(frameHeight) + " frame";
}

std::unique_ptr<uint8_t[]> CopyFrameRect(const uint8_t* pixels, int32_t frameWidth,
                                         const FrameRect& rect) {
    const FrameRect r = rect.Normalised();
    const size_t rowBytes = size_t(r.Width()) * 3;
    std::unique_ptr<uint8_t[]> block = AllocateBytes(rowBytes * size_t(r.Height()));
    if (!block) {
        return nullptr;
    }
    for (int32_t y = r.top; y < r.bottom; ++y) {
        // Rows have no padding, so in a frame 10 wide the pixel at left 2, y 1 starts at byte 3 *
        // (1 * 10 + 2) = 36. The operands are widened before multiplying, as the product can
        // exceed int32_t.
        std::memcpy(block.get() + size_t(y - r.top) * rowBytes,
                    pixels + 3 * (size_t(y) * size_t(frameWidth) + size_t(r.left)), rowBytes);
    }
    return block;
}

}  // namespace imbrica
