// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include "colour/AttributeSlots.h"
#include "frame/FrameSource.h"

namespace imbrica::cli {

// The attribute image of one slot (1 to 9) of the frame, and those marked in `also`, computed
// as ComputeAttributeSlots computes them. Returns the slot's plane, or nullptr with the refusal
// shown.
const uint8_t* ComputeAttributeSlot(const CFrameSource& source, int slot, AttributeSlots& slots,
                                    IUserServices& services, std::array<bool, 9> also = {});

}  // namespace imbrica::cli
