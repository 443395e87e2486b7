// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/AttributeInputs.h"

#include "colour/AttributeMemory.h"

namespace imbrica::cli {

// Marks the wanted slot among the others asked for, so that one call computes them all, and
// returns a pointer obtained from `slots`.
const uint8_t* ComputeAttributeSlot(const CFrameSource& source, int slot, AttributeSlots& slots,
                                    IUserServices& services, std::array<bool, 9> also) {
    // Slot 1 is index 0.
    also[size_t(slot - 1)] = true;
    if (!ComputeAttributeSlots(source.Pixels(), source.Width(), source.Height(), also, slots,
                               services)) {
        return nullptr;
    }
    return slots[size_t(slot - 1)].GetData();
}

}  // namespace imbrica::cli
