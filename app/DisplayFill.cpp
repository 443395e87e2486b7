// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayFill.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace imbrica {

namespace {

// Widens the first pixels of a grey row, as many as a vector kernel takes whole, into three
// equal bytes each; returns how many it did (0 without such a kernel).
using GreyRowStart = int32_t (*)(const uint8_t* in, uint8_t* out, int32_t width);

int32_t NoGreyKernel(const uint8_t*, uint8_t*, int32_t) {
    return 0;
}

#if defined(__x86_64__)
// 16 grey bytes become 48 by three byte shuffles.
__attribute__((target("ssse3"))) int32_t Ssse3GreyRowStart(const uint8_t* in, uint8_t* out,
                                                           int32_t width) {
    const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i second = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i third =
        _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i grey = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        auto* to = reinterpret_cast<__m128i*>(out + 3 * size_t(x));
        _mm_storeu_si128(to, _mm_shuffle_epi8(grey, first));
        _mm_storeu_si128(to + 1, _mm_shuffle_epi8(grey, second));
        _mm_storeu_si128(to + 2, _mm_shuffle_epi8(grey, third));
    }
    return x;
}
#endif

GreyRowStart ChosenGreyRowStart() {
#if defined(__x86_64__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        return &Ssse3GreyRowStart;
    }
#endif
    return &NoGreyKernel;
}

}  // namespace

void FillDisplayRows(uint8_t* display, ptrdiff_t stride, const uint8_t* pixels, int32_t width,
                     int32_t height, bool grey) {
    const size_t rowBytes = size_t(width) * 3;
    const GreyRowStart greyStart = ChosenGreyRowStart();
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* out = display + y * stride;
        if (grey) {
            const uint8_t* in = pixels + size_t(y) * size_t(width);
            // After the vector kernel's part, each grey byte becomes a word holding it four
            // times, stored as 4 bytes whose last one the next pixel overwrites; the last pixel,
            // whose word would reach past the row, is stored byte by byte.
            int32_t x = greyStart(in, out, width);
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
