// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include "cli/RowOptions.h"
#include "colour/AttributeSlots.h"
#include "frame/FrameSource.h"
#include "vexel/ValueRange.h"

namespace imbrica::cli {

// Computes the attribute images of the slots marked in `needed` (index slot - 1) from the
// frame, as "Create table" does, without progress; the others stay empty. A frame of more than
// 2^31 - 1 pixels cannot have attribute images: "Low memory!", "Fatal error", code 1. False,
// with the refusal shown, when the images cannot fit the memory the process can have.
bool ComputeAttributeSlots(const CFrameSource& source, const std::array<bool, 9>& needed,
                           AttributeSlots& slots, IUserServices& services);

// The attribute image of one slot (1 to 9), and those marked in `also`, computed as above.
// Returns the slot's plane, or nullptr with the refusal shown.
const uint8_t* ComputeAttributeSlot(const CFrameSource& source, int slot, AttributeSlots& slots,
                                    IUserServices& services, std::array<bool, 9> also = {});

// The picked rows over the slots, with their unsnapped ranges, as the window's "New vexel"
// group gives them.
AttributeSelection SelectionOf(const AttributeSlots& slots, const PickedRows& rows);

}  // namespace imbrica::cli
