// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "colour/AttributeSlots.h"
#include "frame/UserServices.h"

namespace imbrica {

// True when `planes` attribute images of width x height pixels fit the memory the process can
// have, counting the planes the slots hold now as memory they give back (the conversion frees
// them first). Otherwise shows "The attribute images need about ...; about ... is available."
// and returns false, so that nothing is started and the slots stay as they are.
bool CheckAttributeImagesFit(const AttributeSlots& slots, int planes, int32_t width, int32_t height,
                             IUserServices& services);

// The attribute images of the slots marked in `needed` (index slot - 1) of a frame of width x
// height pixels, as "Create table" makes them, without progress; the others stay empty. A frame
// too large for attribute images ends the program (RefuseFrameTooLargeForAttributes); false,
// with the refusal shown and the slots as they were, when the images cannot fit the memory the
// process can have.
bool ComputeAttributeSlots(const uint8_t* framePixels, int32_t width, int32_t height,
                           const std::array<bool, kAttributeSlotCount>& needed,
                           AttributeSlots& slots, IUserServices& services);

}  // namespace imbrica
