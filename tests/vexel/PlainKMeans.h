// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The K-means bins computed the plain way, with member lists of pixel indices: B current and B
// next lists of N entries each (2 x B x N x 4 bytes). The oracle the compact kernel is compared
// with, in the tests and the benchmarks.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace imbrica::test {

// Sorts pixels into bins by value, then alternates between averaging each bin and moving pixels to
// the nearest average, until no average changes or the iteration cap is met. The caller gets back
// each bin's smallest and largest value, and a flag for bins left without pixels. Two sets of
// index lists swap roles each round: one is read while the other is filled.
struct PlainKMeansResult {
    std::vector<int32_t> low;
    std::vector<int32_t> high;
    std::vector<bool> empty;
    int64_t iterations = 0;
    bool capped = false;
};

inline size_t PlainKMeansListBytes(size_t pixelCount, int bins) {
    return 2 * size_t(bins) * pixelCount * sizeof(int32_t);
}

inline PlainKMeansResult PlainKMeans(const uint8_t* value, size_t n, int bins,
                                     int64_t iterationCap = std::numeric_limits<int64_t>::max()) {
    const size_t b = size_t(bins);
    std::vector<int32_t> current(b * n);
    std::vector<int32_t> next(b * n);
    std::vector<int32_t> currentSize(b, 0);
    std::vector<int32_t> nextSize(b, 0);
    std::vector<double> centroid(b, 0.0);
    // No mean of byte values can equal this, so the first comparison always reports a change.
    std::vector<double> previous(b, -1e308);
    auto list = [n](std::vector<int32_t>& lists, size_t j) { return lists.data() + j * n; };

    // The + 1 keeps value / q below bins: 3 bins give q = 86, so 85 goes to bin 0, 86 to bin 1 and
    // 255 to bin 2. With 200 bins q is 2, and bins 128 and up start empty.
    const int q = 255 / bins + 1;
    for (size_t p = 0; p < n; ++p) {
        const size_t j = size_t(value[p] / q);
        list(current, j)[currentSize[j]++] = int32_t(p);
    }

    PlainKMeansResult result;
    if (bins != 1) {
        for (;;) {
            for (size_t j = 0; j < b; ++j) {
                if (currentSize[j] != 0) {
                    continue;
                }
                size_t largest = 0;
                for (size_t m = 1; m < b; ++m) {
                    if (currentSize[m] > currentSize[largest]) {
                        largest = m;
                    }
                }
                int32_t moved = 0;
                // The limit is taken again after each move while the donor shrinks, so about a
                // third goes over, not half: of 9 pixels 3 move and 6 stay. A donor with one pixel
                // gives none, and bin j stays empty.
                while (moved < currentSize[largest] / 2) {
                    list(current, j)[currentSize[j]++] =
                        list(current, largest)[--currentSize[largest]];
                    ++moved;
                }
            }
            for (size_t j = 0; j < b; ++j) {
                double sum = 0.0;
                for (int32_t i = 0; i < currentSize[j]; ++i) {
                    sum += double(value[list(current, j)[i]]);
                }
                centroid[j] = currentSize[j] != 0 ? sum / double(currentSize[j]) : 0.0;
            }
            bool changed = false;
            for (size_t j = 0; j < b; ++j) {
                if (centroid[j] != previous[j]) {
                    changed = true;
                }
                previous[j] = centroid[j];
                nextSize[j] = 0;
            }
            if (!changed) {
                break;
            }
            // Comes after the convergence test, so a run that settles exactly at the cap is not
            // marked capped. A cap of 0 stops before any pixel is reassigned.
            if (result.iterations >= iterationCap) {
                result.capped = true;
                break;
            }
            for (size_t k = 0; k < b; ++k) {
                for (int32_t i = 0; i < currentSize[k]; ++i) {
                    const int32_t p = list(current, k)[i];
                    // Starting from the pixel's own bin with a strict comparison keeps ties in
                    // place: a 15 between centroids 10 and 20 stays where it is.
                    size_t best = k;
                    double bestDistance = std::fabs(double(value[p]) - centroid[k]);
                    for (size_t m = 0; m < b; ++m) {
                        if (m == k) {
                            continue;
                        }
                        const double d = std::fabs(double(value[p]) - centroid[m]);
                        if (d < bestDistance) {
                            best = m;
                            bestDistance = d;
                        }
                    }
                    list(next, best)[nextSize[best]++] = p;
                }
            }
            std::swap(current, next);
            std::swap(currentSize, nextSize);
            ++result.iterations;
        }
    }

    result.low.assign(b, 0);
    result.high.assign(b, 0);
    result.empty.assign(b, false);
    for (size_t j = 0; j < b; ++j) {
        if (currentSize[j] == 0) {
            // low and high stay 0 here, so only the flag tells this from a bin holding just zeros.
            result.empty[j] = true;
            continue;
        }
        int32_t low = value[list(current, j)[0]];
        int32_t high = low;
        for (int32_t i = 1; i < currentSize[j]; ++i) {
            const int32_t v = value[list(current, j)[i]];
            low = v < low ? v : low;
            high = v > high ? v : high;
        }
        result.low[j] = low;
        result.high[j] = high;
    }
    return result;
}

}  // namespace imbrica::test
