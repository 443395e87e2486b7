// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The eight SSE2 lanes of the block averages (BlockAverageLanes.h), which every x86-64
// processor has.

#include <emmintrin.h>

#include <cstdint>

#include "vexel/AverageLanes.h"

namespace imbrica {

namespace {

// Eight unsigned 16-bit lanes in one SSE2 register, behind static calls that hold no state. Bytes
// are widened to words on the way in, worked on modulo 65536, and packed back to bytes by Narrow.
struct Sse2Lanes {
    using Vector = __m128i;
    static constexpr int kCount = 8;
    static constexpr int kWidestBlock = 4;

    // Reads exactly 8 bytes; interleaving them with zeros leaves each as a word of 0 to 255.
    static Vector Widen(const uint8_t* p) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                 _mm_setzero_si128());
    }
    static Vector Load(const uint16_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static void Store(uint16_t* p, Vector v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static Vector Add(Vector a, Vector b) { return _mm_add_epi16(a, b); }
    static Vector Sub(Vector a, Vector b) { return _mm_sub_epi16(a, b); }
    static Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
    // Keeps the upper 16 bits of each unsigned 32-bit product, that is a * b / 65536 rounded down.
    static Vector MulHigh(Vector a, Vector b) { return _mm_mulhi_epu16(a, b); }
    static Vector Shift(Vector v, __m128i count) { return _mm_srl_epi16(v, count); }
    static Vector Splat(uint16_t x) { return _mm_set1_epi16(int16_t(x)); }
    // Writes 16 bytes, low's lanes first. The pack reads lanes as signed: 256 to 32767 become 255,
    // and 32768 upwards become 0.
    static void Narrow(uint8_t* p, Vector low, Vector high) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(low, high));
    }
};

}  // namespace

}  // namespace imbrica
