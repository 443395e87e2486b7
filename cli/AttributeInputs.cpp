// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/AttributeInputs.h"

#include <limits>

#include "colour/AttributeMemory.h"

namespace imbrica::cli {

bool ComputeAttributeSlots(const CFrameSource& source, const std::array<bool, 9>& needed,
                           AttributeSlots& slots, IUserServices& services) {
    const int64_t pixelCount = int64_t(source.Width()) * source.Height();
    if (pixelCount > std::numeric_limits<int32_t>::max()) {
        FatalLowMemory(services, 1, "Fatal error");
    }
    int planes = 0;
    for (bool wanted : needed) {
        planes += wanted ? 1 : 0;
    }
    if (!CheckAttributeImagesFit(slots, planes, source.Width(), source.Height(), services)) {
        return false;
    }
    for (size_t k = 0; k < size_t(kAttributeSlotCount); ++k) {
        if (!needed[k]) {
            continue;
        }
        const AttributeSlotInfo& info = kAttributeSlotInfo[k];
        CAttributeImage& slot = slots[k];
        slot.SetCaption(info.caption);
        slot.AllocateData(int32_t(pixelCount), services, int(k));
        (slot.*info.compute)(source.Pixels(), nullptr);
    }
    return true;
}

const uint8_t* ComputeAttributeSlot(const CFrameSource& source, int slot, AttributeSlots& slots,
                                    IUserServices& services, std::array<bool, 9> also) {
    also[size_t(slot - 1)] = true;
    if (!ComputeAttributeSlots(source, also, slots, services)) {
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
