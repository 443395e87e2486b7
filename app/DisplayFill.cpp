// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayFill.h"

#include <cstdint>
#include <cstring>

namespace imbrica {

void FillDisplayRows(uint8_t* display, ptrdiff_t stride, const uint8_t* pixels, int32_t width,
                     int32_t height, bool grey) {
    const size_t rowBytes = size_t(width) * 3;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* out = display + y * stride;
        if (grey) {
            const uint8_t* in = pixels + size_t(y) * size_t(width);
            // Each grey byte becomes a word holding it four times, stored as 4 bytes whose
            // last one the next pixel overwrites; the last pixel, whose word would reach past
            // the row, is stored byte by byte.
            int32_t x = 0;
            for (; x + 1 < width; ++x) {
                const uint32_t word = uint32_t(in[x]) * 0x01010101u;
                std::memcpy(out + 3 * x, &word, sizeof word);
            }
            if (x < width) {
                out[3 * x] = in[x];
                out[3 * x + 1] = in[x];
                out[3 * x + 2] = in[x];
            }
        } else {
            std::memcpy(out, pixels + size_t(y) * rowBytes, rowBytes);
        }
    }
}

}  // namespace imbrica
