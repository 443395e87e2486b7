// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "colour/AttributeImage.h"
#include "frame/Progress.h"
#include "frame/UserServices.h"

namespace imbrica {

inline constexpr int kAttributeSlotCount = 9;

// Slots 1 to 9, in this order: HSI hue, saturation, intensity; HSL hue, saturation, lightness;
// HSV hue, saturation, value.
using AttributeSlots = std::array<CAttributeImage, kAttributeSlotCount>;

struct AttributeSlotInfo {
    const char* caption;     // stored with the image
    const char* statusText;  // shown while it is computed
    const char* cliName;     // the command line's name for the slot
    void (CAttributeImage::*compute)(const uint8_t* pixels, IProgress* progress);
};

// Indexed by slot number - 1.
extern const std::array<AttributeSlotInfo, kAttributeSlotCount> kAttributeSlotInfo;

// Slot number 1..9 for a command-line name or a digit 1..9; 0 when it names none.
int AttributeSlotFromName(const std::string& name);

// Computes all nine slots from the frame, in slot order: status text, caption, fresh data of
// width x height bytes, the conversion; after each slot, slotDone(slot number) (may be empty).
void CreateAttributeImages(const uint8_t* framePixels, int32_t width, int32_t height,
                           AttributeSlots& slots, IProgress* progress, IUserServices& services,
                           const std::function<void(int)>& slotDone = {});

// The same for the slots marked in `wanted` (index slot - 1) alone, with the same status texts,
// captions and progress: the other slots are left empty, their attributes never stored.
void CreateAttributeImages(const uint8_t* framePixels, int32_t width, int32_t height,
                           const std::array<bool, kAttributeSlotCount>& wanted,
                           AttributeSlots& slots, IProgress* progress, IUserServices& services,
                           const std::function<void(int)>& slotDone = {});

}  // namespace imbrica
