// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/AttributeInputs.h"

#include "colour/AttributeMemory.h"

namespace imbrica::cli {

const uint8_t* ComputeAttributeSlot(const CFrameSource& source, int slot, AttributeSlots& slots,
                                    IUserServices& services, std::array<bool, 9> also) {
    also[size_t(slot - 1)] = true;
    if (!ComputeAttributeSlots(source.Pixels(), source.Width(), source.Height(), also, slots,
                               services)) {
        return nullptr;
    }
    return slots[size_t(slot - 1)].GetData();
}

AttributeSelection SelectionOf(const AttributeSlots& slots, const PickedRows& rows) {
    AttributeSelection selection;
    for (size_t k = 0; k < size_t(kAttributeRowCount); ++k) {
        if (rows.picked[k]) {
            selection.pixels[k] = slots[k].GetData();
            selection.ranges[k] = RangeOfRow(rows.centre[k], rows.width[k]);
        }
    }
    return selection;
}

}  // namespace imbrica::cli
