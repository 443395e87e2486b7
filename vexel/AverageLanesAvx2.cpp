// SPDX-License-Identifier: GPL-3.0-or-later
// The block averages on AVX2: sixteen lanes, blocks of every width. Built with -mavx2
// (vexel/CMakeLists.txt) and called only where the processor has it.
#include <immintrin.h>

#include "vexel/BlockAverageLanes.h"

namespace imbrica {

namespace {

struct Avx2Lanes {
    using Vector = __m256i;
    static constexpr int kCount = 16;
    static constexpr int kWidestBlock = kWidestMosaicBlock;

    static Vector Widen(const uint8_t* p) {
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    static Vector Load(const uint16_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void Store(uint16_t* p, Vector v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    static Vector Add(Vector a, Vector b) { return _mm256_add_epi16(a, b); }
    static Vector Sub(Vector a, Vector b) { return _mm256_sub_epi16(a, b); }
    static Vector And(Vector a, Vector b) { return _mm256_and_si256(a, b); }
    static Vector MulHigh(Vector a, Vector b) { return _mm256_mulhi_epu16(a, b); }
    static Vector Shift(Vector v, __m128i count) { return _mm256_srl_epi16(v, count); }
    static Vector Splat(uint16_t x) { return _mm256_set1_epi16(int16_t(x)); }
    // The pack works within each 128-bit half: its 64-bit quarters come out low 0, high 0,
    // low 1, high 1, and go back in order.
    static void Narrow(uint8_t* p, Vector low, Vector high) {
        const __m256i packed = _mm256_packus_epi16(low, high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permute4x64_epi64(packed, 0xD8));
    }
};

}  // namespace

AverageRun Avx2AverageRun(int channels, int32_t blockWidth) {
    return AverageRunOf<Avx2Lanes>(channels, blockWidth);
}

}  // namespace imbrica
