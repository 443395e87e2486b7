// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/BitRows.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace imbrica {

void DarkBits(const uint8_t* row, size_t count, uint8_t threshold, BitWord* out) {
    const size_t words = BitWordsFor(count);
    std::memset(out, 0, words * sizeof(BitWord));
    if (threshold == 0) {
        return;  // nothing is below 0
    }
    size_t x = 0;
#if defined(__SSE2__)
    // v < t exactly when max(v, t) != v; 16 pixels give 16 bits of the mask.
    const __m128i t = _mm_set1_epi8(char(threshold));
    for (; x + 64 <= count; x += 64) {
        BitWord word = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i v =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + size_t(16 * k)));
            const uint32_t notDark =
                uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, t), v)));
            word |= BitWord(~notDark & 0xFFFFu) << (16 * k);
        }
        out[x / 64] = word;
    }
#endif
    for (; x < count; ++x) {
        out[x / 64] |= BitWord(row[x] < threshold) << (x % 64);
    }
}

namespace {

// bits |= bits shifted down (towards bit 0) by s, or up, 1 <= s <= 63, in place.
void OrShiftedDown(BitWord* bits, size_t words, int s) {
    for (size_t i = 0; i + 1 < words; ++i) {
        bits[i] |= (bits[i] >> s) | (bits[i + 1] << (64 - s));
    }
    if (words > 0) {
        bits[words - 1] |= bits[words - 1] >> s;
    }
}

void OrShiftedUp(BitWord* bits, size_t words, int s) {
    for (size_t i = words; i-- > 1;) {
        bits[i] |= (bits[i] << s) | (bits[i - 1] >> (64 - s));
    }
    if (words > 0) {
        bits[0] |= bits[0] << s;
    }
}

// After the doubling steps bit x holds the OR over `covered` bits; a last step by span -
// covered (at most covered) widens it to span. log2(span) + 1 steps instead of span - 1.
template <typename Step>
void WindowOr(BitWord* bits, size_t words, int span, Step step) {
    int covered = 1;
    for (; 2 * covered <= span; covered *= 2) {
        step(bits, words, covered);
    }
    if (covered < span) {
        step(bits, words, span - covered);
    }
}

}  // namespace

void RightWindowOr(BitWord* bits, size_t words, int span) {
    WindowOr(bits, words, span, OrShiftedDown);
}

void LeftWindowOr(BitWord* bits, size_t words, int span) {
    WindowOr(bits, words, span, OrShiftedUp);
}

void ExpandBits(const BitWord* bits, size_t count, uint8_t* out) {
    size_t x = 0;
#if defined(__SSE2__)
    const __m128i select =
        _mm_set_epi8(char(128), 64, 32, 16, 8, 4, 2, 1, char(128), 64, 32, 16, 8, 4, 2, 1);
    for (; x + 16 <= count; x += 16) {
        const uint32_t two = uint32_t(bits[x / 64] >> (x % 64)) & 0xFFFFu;
        // The low byte into bytes 0..7, the high one into 8..15, then one bit each.
        __m128i v = _mm_cvtsi32_si128(int(two));
        v = _mm_unpacklo_epi8(v, v);
        v = _mm_unpacklo_epi16(v, v);
        v = _mm_unpacklo_epi32(v, v);
        v = _mm_cmpeq_epi8(_mm_and_si128(v, select), select);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), v);
    }
#endif
    for (; x < count; ++x) {
        out[x] = uint8_t(0 - ((bits[x / 64] >> (x % 64)) & 1));
    }
}

}  // namespace imbrica
