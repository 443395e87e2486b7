// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/Orientation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace imbrica {

namespace {

// A coefficient counts as zero when it is below 1/16 of the largest: a matrix with a real
// scale still reads as the quarter turn it is.
int Sign(int64_t value, int64_t largest) {
    if (std::llabs(value) * 16 < largest) {
        return 0;
    }
    return value < 0 ? -1 : 1;
}

}  // namespace

Orientation OrientationFromDisplayMatrix(const int32_t matrix[9]) {
    const int64_t a = matrix[0], b = matrix[1], c = matrix[3], d = matrix[4];
    int64_t largest = 0;
    for (int64_t v : {a, b, c, d}) {
        largest = std::max<int64_t>(largest, std::llabs(v));
    }
    if (largest == 0) {
        return {};
    }
    const int sa = Sign(a, largest), sb = Sign(b, largest), sc = Sign(c, largest),
              sd = Sign(d, largest);
    if (sa != 0 && sd != 0 && sb == 0 && sc == 0) {
        // (p', q') = (a p, d q): each axis kept or mirrored.
        return {false, sa < 0, sd < 0};
    }
    if (sb != 0 && sc != 0 && sa == 0 && sd == 0) {
        // (p', q') = (c q, b p): upright x comes from stored y and upright y from stored x.
        return {true, sb < 0, sc < 0};
    }
    return {};
}

Orientation OrientationFromSideData(const uint8_t* data, size_t size) {
    int32_t values[9];
    if (!data || size < sizeof values) {
        return {};
    }
    std::memcpy(values, data, sizeof values);
    return OrientationFromDisplayMatrix(values);
}

}  // namespace imbrica
