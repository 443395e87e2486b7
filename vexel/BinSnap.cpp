// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/BinSnap.h"

namespace imbrica {

// Moves the two ends of a value range to bin edges, by integer arithmetic for equal-width bins and
// by scanning bound arrays for K-means bins. The ends are snapped independently, and neither
// function keeps state. With bins of 8 and the range 10 to 20, Upper gives 8 to 24 and Lower 16 to
// 16.
ValueRange SnapToFixedBins(ValueRange range, int32_t bins, SnapMode mode) {
    const int32_t b = bins;
    ValueRange snapped;
    if (mode == SnapMode::Upper) {
        snapped.nLow = b * (range.nLow / b);
        snapped.nHigh = b * (range.nHigh / b + 1);
        return snapped;
    }
    snapped.nLow = b * (range.nLow / b) + (range.nLow % b != 0 ? b : 0);
    // For B = 1 this is nHigh itself: the range is kept.
    snapped.nHigh = b * (range.nHigh / b);
    return snapped;
}

ValueRange SnapToKMeansBins(ValueRange range, int32_t bins, const int32_t* low, const int32_t* high,
                            SnapMode mode) {
    ValueRange snapped = range;
    if (mode == SnapMode::Upper) {
        for (int32_t j = 0; j < bins; ++j) {
            if (low[j] <= range.nLow && range.nLow <= high[j]) {
                snapped.nLow = low[j];
                break;
            }
        }
        for (int32_t j = 0; j < bins; ++j) {
            if (low[j] <= range.nHigh && range.nHigh <= high[j]) {
                snapped.nHigh = high[j];
                break;
            }
        }
        return snapped;
    }
    // Both ends inside one bin cross over: 12 to 15 in a bin 10 to 20 becomes 21 to 9.
    for (int32_t j = 0; j < bins; ++j) {
        if (low[j] < range.nLow && range.nLow <= high[j]) {
            snapped.nLow = high[j] + 1;  // bin j reaches below the bound: leave it out
            break;
        }
        // Stopping here keeps a later bin that overlaps this one from moving the bound.
        if (range.nLow == low[j]) {
            break;  // bin j starts exactly at the bound
        }
    }
    for (int32_t j = 0; j < bins; ++j) {
        if (low[j] <= range.nHigh && range.nHigh < high[j]) {
            snapped.nHigh = low[j] - 1;
            break;
        }
        if (range.nHigh == high[j]) {
            break;
        }
    }
    return snapped;
}

}  // namespace imbrica
