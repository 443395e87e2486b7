// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour/AttributeMemory.h"

#include "frame/MemoryFit.h"

namespace imbrica {

// Guards the making of attribute images with a memory check. ComputeAttributeSlots first refuses
// an oversized frame, then counts the wanted planes, and converts only if CheckAttributeImagesFit
// agrees.
bool CheckAttributeImagesFit(const AttributeSlots& slots, int planes, int32_t width, int32_t height,
                             IUserServices& services) {
    uint64_t held = 0;
    for (const CAttributeImage& slot : slots) {
        // A freed slot keeps its pixel count, so the data pointer decides whether it counts.
        if (slot.GetData()) {
            held += uint64_t(slot.PixelCount());
        }
    }
    const uint64_t needed = uint64_t(planes) * uint64_t(width) * uint64_t(height);
    // Testing `needed <= held` first also keeps the unsigned difference from wrapping. Three
    // planes of 1000 x 1000 with two already held ask for 1,000,000 bytes.
    return needed <= held || CheckMemoryFits(needed - held, services, "The attribute images need");
}

bool ComputeAttributeSlots(const uint8_t* framePixels, int32_t width, int32_t height,
                           const std::array<bool, kAttributeSlotCount>& needed,
                           AttributeSlots& slots, IUserServices& services) {
    RefuseFrameTooLargeForAttributes(int64_t(width) * height, services);
    int planes = 0;
    for (bool wanted : needed) {
        planes += wanted ? 1 : 0;
    }
    if (!CheckAttributeImagesFit(slots, planes, width, height, services)) {
        return false;
    }
    CreateAttributeImages(framePixels, width, height, needed, slots, nullptr, services);
    return true;
}

}  // namespace imbrica
