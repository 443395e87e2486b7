// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/EntropyImage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "frame/BlockPool.h"

namespace imbrica {

uint8_t EntropyLevel(int s) {
    if (s <= 0 || s >= 9) {
        return 255;
    }
    const double si = double(s);
    const double so = double(9 - s);
    const double e = (-si * std::log(si / 9.0) - so * std::log(so / 9.0)) / (9.0 * std::log(2.0));
    return uint8_t(255 - int(255.0 * e));
}

const std::array<uint8_t, 10>& EntropyLevels() {
    static const std::array<uint8_t, 10> levels = [] {
        std::array<uint8_t, 10> table{};
        for (int s = 0; s <= 9; ++s) {
            table[size_t(s)] = EntropyLevel(s);
        }
        return table;
    }();
    return levels;
}

namespace {

// One inner row of the entropy image. column[x]: how many of the three pixels above, at and
// below the row in column x are 128 or more; s is the sum of three neighbouring columns. The
// level depends on s only through t = min(s, 9 - s), as the entropy is symmetric: t = 0 (all
// nine pixels on one side) gives 255, t = 1 .. 4 the table's levels. Both loops are plain byte
// arithmetic and selects by masks, which the compiler turns into 16-byte vector code.
void EntropyRow(const uint8_t* __restrict above, const uint8_t* __restrict row,
                const uint8_t* __restrict below, size_t w, const std::array<uint8_t, 10>& levels,
                uint8_t* __restrict column, uint8_t* __restrict out) {
    for (size_t x = 0; x < w; ++x) {
        column[x] = uint8_t((above[x] >> 7) + (row[x] >> 7) + (below[x] >> 7));
    }
    const uint8_t l1 = levels[1];
    const uint8_t l2 = levels[2];
    const uint8_t l3 = levels[3];
    const uint8_t l4 = levels[4];
    out[0] = 255;
    for (size_t x = 1; x + 1 < w; ++x) {
        const uint8_t s = uint8_t(column[x - 1] + column[x] + column[x + 1]);
        const uint8_t t = std::min(s, uint8_t(9 - s));
        const uint8_t m0 = uint8_t(-uint8_t(t == 0));
        const uint8_t m1 = uint8_t(-uint8_t(t == 1));
        const uint8_t m2 = uint8_t(-uint8_t(t == 2));
        const uint8_t m3 = uint8_t(-uint8_t(t == 3));
        const uint8_t m4 = uint8_t(-uint8_t(t == 4));
        out[x] = uint8_t(m0 | (m1 & l1) | (m2 & l2) | (m3 & l3) | (m4 & l4));
    }
    out[w - 1] = 255;
}

}  // namespace

void ComputeEntropyImage(const uint8_t* image, int32_t width, int32_t height, uint8_t* out) {
    const size_t w = size_t(width);
    if (width < 3 || height < 3) {
        std::memset(out, 255, w * size_t(height));
        return;
    }
    const std::array<uint8_t, 10>& levels = EntropyLevels();
    std::memset(out, 255, w);
    std::memset(out + size_t(height - 1) * w, 255, w);
    // Inner rows 1 .. height - 2, each written by one thread.
    ForEachRange(height - 2, int64_t(4 * w), [&](int64_t first, int64_t end, int) {
        std::vector<uint8_t> column(w);
        for (int64_t y = first + 1; y < end + 1; ++y) {
            const uint8_t* above = image + size_t(y - 1) * w;
            EntropyRow(above, above + w, above + 2 * w, w, levels, column.data(),
                       out + size_t(y) * w);
        }
    });
}

}  // namespace imbrica
