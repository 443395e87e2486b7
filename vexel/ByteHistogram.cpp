// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/ByteHistogram.h"

#include "vexel/PlaneHistogram.h"

namespace imbrica {

// Counts the bytes into a fresh histogram, then adds it to the caller's counts, so totals
// accumulate across calls.
void AddByteCounts(const uint8_t* bytes, size_t count, int64_t counts[256]) {
    const Histogram plane = ComputeHistogram(bytes, count);
    for (size_t v = 0; v < plane.size(); ++v) {
        counts[v] += int64_t(plane[v]);
    }
}

}  // namespace imbrica
