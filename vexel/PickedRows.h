// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "vexel/ValueRange.h"

namespace imbrica {

// The planes a selection can read: entry k - 1 holds attribute slot k's pixels, or null.
using AttributePlanes = std::array<const uint8_t*, kAttributeRowCount>;

// The rows of the "New vexel" group as its check boxes, centres and widths give them: entry
// k - 1 for row k, its centre and width read only where it is picked.
struct PickedRows {
    std::array<bool, kAttributeRowCount> picked{};
    std::array<int32_t, kAttributeRowCount> centre{};
    std::array<int32_t, kAttributeRowCount> width{};

    // The picked rows over the planes, each with its unsnapped range (RangeOfRow).
    AttributeSelection SelectionOver(const AttributePlanes& planes) const {
        AttributeSelection selection;
        for (size_t k = 0; k < size_t(kAttributeRowCount); ++k) {
            if (picked[k]) {
                selection.pixels[k] = planes[k];
                selection.ranges[k] = RangeOfRow(centre[k], width[k]);
            }
        }
        return selection;
    }
};

}  // namespace imbrica
