// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace imbrica {

inline constexpr int kAttributeRowCount = 9;

// The range of one attribute row: nLow <= v < nHigh. nLow may be negative, nHigh above 255.
struct ValueRange {
    int32_t nLow = 0;
    int32_t nHigh = 0;
};

// The range a row's centre and width give: 2 x width - 1 values centred on the centre for an
// even width, 2 x width values from centre - width for an odd one; width 0 is empty.
inline ValueRange RangeOfRow(int32_t centre, int32_t width) {
    return {width % 2 == 0 ? centre - width + 1 : centre - width, centre + width};
}

// The picked rows of the "New vexel" group: entry k - 1 points at attribute slot k's pixels when
// row k is checked, else null; its range is set only where the pointer is.
struct AttributeSelection {
    std::array<const uint8_t*, kAttributeRowCount> pixels{};
    std::array<ValueRange, kAttributeRowCount> ranges{};

    int PickedCount() const {
        int count = 0;
        for (const uint8_t* p : pixels) {
            count += p != nullptr;
        }
        return count;
    }
};

}  // namespace imbrica
