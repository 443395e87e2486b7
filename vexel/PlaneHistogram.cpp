// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/PlaneHistogram.h"

#include <algorithm>
#include <cstring>

#include "frame/BlockPool.h"

namespace imbrica {

namespace {

// Pixels per partial count: 32-bit counters cannot overflow within one, and the pixels of one
// block stay in the cache while the four tables fill.
constexpr size_t kBlockPixels = size_t{1} << 18;
// Planes below this are counted on the calling thread: waking the pool costs more.
constexpr size_t kThreadedPixels = size_t{1} << 21;

// Adds the counts of n bytes to total. Four tables take the bytes of each 32-bit word in turn,
// so a run of one value increments four counters instead of waiting on one.
void CountBlock(const uint8_t* pixels, size_t n, Histogram& total) {
    uint32_t tables[4][256] = {};
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, pixels + i, 8);
        ++tables[0][word & 0xff];
        ++tables[1][(word >> 8) & 0xff];
        ++tables[2][(word >> 16) & 0xff];
        ++tables[3][(word >> 24) & 0xff];
        ++tables[0][(word >> 32) & 0xff];
        ++tables[1][(word >> 40) & 0xff];
        ++tables[2][(word >> 48) & 0xff];
        ++tables[3][word >> 56];
    }
    for (; i < n; ++i) {
        ++tables[0][pixels[i]];
    }
    for (int v = 0; v < 256; ++v) {
        total[size_t(v)] += int64_t(tables[0][v]) + tables[1][v] + tables[2][v] + tables[3][v];
    }
}

}  // namespace

Histogram PlainHistogram(const uint8_t* pixels, size_t pixelCount) {
    Histogram counts{};
    for (size_t i = 0; i < pixelCount; ++i) {
        ++counts[pixels[i]];
    }
    return counts;
}

Histogram ComputeHistogram(const uint8_t* pixels, size_t pixelCount) {
    Histogram counts{};
    const size_t blocks = (pixelCount + kBlockPixels - 1) / kBlockPixels;
    if (pixelCount < kThreadedPixels) {
        for (size_t b = 0; b < blocks; ++b) {
            const size_t first = b * kBlockPixels;
            CountBlock(pixels + first, std::min(kBlockPixels, pixelCount - first), counts);
        }
        return counts;
    }
    // Each block counts into its own histogram; the calling thread adds them up in block order.
    Histogram partial[64];
    const size_t group = (blocks + 63) / 64;  // blocks per partial histogram
    const size_t groups = (blocks + group - 1) / group;
    CorePool().Run(
        int64_t(groups),
        [&](int64_t g) {
            Histogram& mine = partial[g];
            mine.fill(0);
            for (size_t b = size_t(g) * group; b < std::min(blocks, size_t(g + 1) * group); ++b) {
                const size_t first = b * kBlockPixels;
                CountBlock(pixels + first, std::min(kBlockPixels, pixelCount - first), mine);
            }
        },
        [&](int64_t g) {
            for (size_t v = 0; v < 256; ++v) {
                counts[v] += partial[g][v];
            }
        });
    return counts;
}

}  // namespace imbrica
