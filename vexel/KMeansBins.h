// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace imbrica {

// Reassignments after which a K-means run stops even though its centroids still change. Every
// reassignment that moves a pixel lowers the sum of squared distances to the bin means, so a
// run cannot cycle in exact arithmetic; the cap only guards against a cycle made by rounding.
// Converging runs over photo-sized 8-bit images take from one to about a hundred
// reassignments, far below it, so a run that converges always keeps its bins.
inline constexpr int64_t kKMeansIterationCap = 100000;

struct KMeansStats {
    int64_t iterations = 0;        // reassignments made
    int64_t materialisations = 0;  // times the member lists were written out in full
    bool capped = false;           // stopped by the iteration cap, not by repeated centroids
};

// One-dimensional K-means with `bins` bins (1 to 32) over pixelCount 8-bit values:
//  1. initial bins by equal value intervals: bin v / q with q = 255 / bins + 1, members in pixel
//     order;
//  2. (bins >= 2) repeat: fill each empty bin j in order by moving members one at a time from
//     the end of the largest list L (lowest-numbered among the largest) to the end of j's
//     list while the number moved is less than half of L's current size, rounded down;
//     centroids (double-precision means, 0.0 for an empty bin); stop when every centroid
//     equals its previous value exactly (the first previous values are -1e308); reassign
//     every member, bins in order and members in list order, to the bin of the strictly
//     smallest |v - centroid|, starting from its own bin (ties keep it, otherwise the
//     lowest-numbered bin wins), appending it to that bin's next list;
//  3. low[j] and high[j] are the lowest and highest member value of bin j; a bin without
//     members gets kEmptyBinLow and kEmptyBinHigh (vexel/BinSnap.h).
// Only the values of the members and the order of each list affect the result, so the lists
// are kept as value histograms per bin, with the order recorded as the sequence of bins each
// group of equal-path members went through; the values are written out in list order into a
// byte array only when a fill has to take members from the end of a list.
// False, with nothing written, when the working memory cannot be had.
bool ComputeKMeansBinBounds(const uint8_t* pixels, size_t pixelCount, int32_t bins, int32_t* low,
                            int32_t* high, KMeansStats* stats = nullptr,
                            int64_t iterationCap = kKMeansIterationCap);

}  // namespace imbrica
