// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <limits>

#include "vexel/ValueRange.h"

namespace imbrica {

// Bounds stored for a K-means bin that ended with no member. nLow above every bound and nHigh
// below every bound make the bin match none of the snapping tests: pLow <= x fails, pLow < x
// fails, x == pLow fails, x == pHigh fails, for every bound x a row can have (-128 to 383).
inline constexpr int32_t kEmptyBinLow = std::numeric_limits<int32_t>::max();
inline constexpr int32_t kEmptyBinHigh = std::numeric_limits<int32_t>::min();

inline bool IsEmptyBin(int32_t low, int32_t high) {
    return low > high;
}

// How a row's range is fitted to bins before the pixels are classified.
enum class SnapMode { Upper, Lower };

// Fixed bins [0, B - 1], [B, 2B - 1], ... (bins >= 1). Division truncates toward zero, so a
// negative nLow stays at or below 0.
//   Upper: nLow -> B (nLow / B), nHigh -> B (nHigh / B + 1).
//   Lower: nLow -> B (nLow / B), plus B when nLow mod B != 0; nHigh -> B (nHigh / B).
// With B = 1 every value is its own bin and lies wholly inside the range, so Lower keeps the
// range unchanged, [nLow, nHigh) (the nHigh formula gives nHigh as well).
ValueRange SnapToFixedBins(ValueRange range, int32_t bins, SnapMode mode);

// K-means bins [low[j], high[j]], j = 0 .. bins - 1, the first matching bin wins; a bound that no
// bin matches stays as it is.
//   Upper: nLow -> low[j] of the first j with low[j] <= nLow <= high[j];
//          nHigh -> high[j] of the first j with low[j] <= nHigh <= high[j].
//   Lower: nLow: the first j with low[j] < nLow <= high[j] (nLow -> high[j] + 1) or
//          nLow == low[j] (kept) ends the scan;
//          nHigh: the first j with low[j] <= nHigh < high[j] (nHigh -> low[j] - 1) or
//          nHigh == high[j] (kept) ends the scan.
ValueRange SnapToKMeansBins(ValueRange range, int32_t bins, const int32_t* low, const int32_t* high,
                            SnapMode mode);

}  // namespace imbrica
