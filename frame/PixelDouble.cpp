// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/PixelDouble.h"

#include <cstddef>
#include <cstring>

#include <tmmintrin.h>

#include "frame/FrameThreads.h"

namespace imbrica {

namespace {

// One source row into the two output rows it becomes: each pixel's three bytes twice. All but
// the last pixel are read as four bytes and stored as eight, the two spare bytes overwritten by
// the next pixel, which keeps the loop to one load and one store a pixel; the second row is a
// copy of the first, still in the caches.
void DoubleRow(const uint8_t* in, int32_t width, uint8_t* out, uint8_t* second) {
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
    std::memcpy(second, out, 6 * size_t(width));
}

// The same with SSSE3 byte shuffles: eight pixels (24 bytes) become 48 bytes, three 16-byte
// stores into each row, from three overlapping 16-byte loads of the 24.
__attribute__((target("ssse3"))) void DoubleRowShuffled(const uint8_t* in, int32_t width,
                                                          uint8_t* out, uint8_t* second) {
    const __m128i first16 = _mm_setr_epi8(0, 1, 2, 0, 1, 2, 3, 4, 5, 3, 4, 5, 6, 7, 8, 6);
    // From the load at byte 6: output bytes 16 .. 31 (pixel 2's last two bytes twice over, 3, 4,
    // and pixel 5's first two).
    const __m128i middle16 = _mm_setr_epi8(1, 2, 3, 4, 5, 3, 4, 5, 6, 7, 8, 6, 7, 8, 9, 10);
    // From the load at byte 8: output bytes 32 .. 47.
    const __m128i last16 = _mm_setr_epi8(9, 7, 8, 9, 10, 11, 12, 10, 11, 12, 13, 14, 15, 13, 14, 15);
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        const uint8_t* p = in + 3 * size_t(x);
        const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                           first16);
        const __m128i b = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 6)), middle16);
        const __m128i c = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), last16);
        __m128i* o = reinterpret_cast<__m128i*>(out + 6 * size_t(x));
        __m128i* s = reinterpret_cast<__m128i*>(second + 6 * size_t(x));
        _mm_storeu_si128(o, a);
        _mm_storeu_si128(o + 1, b);
        _mm_storeu_si128(o + 2, c);
        _mm_storeu_si128(s, a);
        _mm_storeu_si128(s + 1, b);
        _mm_storeu_si128(s + 2, c);
    }
    DoubleRow(in + 3 * size_t(x), width - x, out + 6 * size_t(x), second + 6 * size_t(x));
}

}  // namespace

void DoublePixels(const uint8_t* in, int32_t width, int32_t height, uint8_t* out) {
    const size_t inRowBytes = size_t(width) * 3;
    const size_t outRowBytes = inRowBytes * 2;
    static const bool shuffled = __builtin_cpu_supports("ssse3");
    // Each source row writes two rows.
    ForEachRowRange(height, int64_t(2 * outRowBytes), [&](int64_t first, int64_t end) {
        for (int64_t y = first; y < end; ++y) {
            uint8_t* row = out + size_t(2 * y) * outRowBytes;
            (shuffled ? DoubleRowShuffled : DoubleRow)(in + size_t(y) * inRowBytes, width, row,
                                                       row + outRowBytes);
        }
    });
}

}  // namespace imbrica
