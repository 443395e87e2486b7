// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/PixelDouble.h"

#include <cstddef>
#include <cstring>

#include "frame/FrameThreads.h"

namespace imbrica {

namespace {

// One source row into one output row: each pixel's three bytes twice. All but the last pixel
// are read as four bytes and stored as eight, the two spare bytes overwritten by the next
// pixel, which keeps the loop to one load and one store a pixel.
void DoubleRow(const uint8_t* in, int32_t width, uint8_t* out) {
    int32_t x = 0;
    for (; x + 1 < width; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, in + 3 * size_t(x), 4);
        const uint64_t bgr = pixel & 0xffffffu;
        const uint64_t twice = bgr | bgr << 24;
        std::memcpy(out + 6 * size_t(x), &twice, 8);
    }
    if (x < width) {
        std::memcpy(out + 6 * size_t(x), in + 3 * size_t(x), 3);
        std::memcpy(out + 6 * size_t(x) + 3, in + 3 * size_t(x), 3);
    }
}

}  // namespace

void DoublePixels(const uint8_t* in, int32_t width, int32_t height, uint8_t* out) {
    const size_t inRowBytes = size_t(width) * 3;
    const size_t outRowBytes = inRowBytes * 2;
    ForEachRowRange(height, [&](int64_t first, int64_t end) {
        for (int64_t y = first; y < end; ++y) {
            uint8_t* row = out + size_t(2 * y) * outRowBytes;
            DoubleRow(in + size_t(y) * inRowBytes, width, row);
            std::memcpy(row + outRowBytes, row, outRowBytes);
        }
    });
}

}  // namespace imbrica
