// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "colour/AttributeImage.h"
#include "colour/ChannelOrder.h"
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

// The slots' planes, entry slot - 1 (null for a slot without data), as a selection reads them.
std::array<const uint8_t*, kAttributeSlotCount> PlanesOf(const AttributeSlots& slots);

// Slot number 1..9 for a command-line name or a digit 1..9; 0 when it names none.
int AttributeSlotFromName(const std::string& name);

// The slots' command-line names, in slot order: "hsi-hue, ..., value".
std::string AttributeSlotNames();

// What a name AttributeSlotFromName refuses is not: "not an attribute slot (1..9, hsi-hue,
// ..., value)", or where the frame itself can be named too, "not rgb or an attribute slot
// (...)".
std::string NotAnAttributeSlotText(bool orRgb);

// A frame of more than 2^31 - 1 pixels cannot have attribute images (their planes are indexed
// with 32-bit pixel counts): "Low memory!", titled "Fatal error", and the end of the program
// (code 1). Returns for any smaller frame.
void RefuseFrameTooLargeForAttributes(int64_t pixels, IUserServices& services);

// The attribute planes of a frame of width x height pixels (their bytes in the given order)
// into planes[s] for slot s + 1, in one pass; a null plane is not stored. The frame is refused
// first when it is too large (above). blockDone as for RunAllConversions; without one, a single
// wanted plane of a blue-green-red frame is computed on its own.
void ComputeAttributePlanes(const uint8_t* framePixels, int32_t width, int32_t height,
                            uint8_t* const planes[kAttributeSlotCount], IUserServices& services,
                            ChannelOrder order = ChannelOrder::Bgr,
                            const std::function<void(int64_t)>& blockDone = {});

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
