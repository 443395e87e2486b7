// SPDX-License-Identifier: GPL-3.0-or-later
// The block averages on AVX-512 (F and BW): thirty-two lanes, blocks of every width. Built with
// those flags (vexel/CMakeLists.txt) and called only where the processor has them.
#include <immintrin.h>

#include "vexel/BlockAverageLanes.h"

namespace imbrica {

namespace {

struct Avx512Lanes {
    using Vector = __m512i;
    static constexpr int kCount = 32;
    static constexpr int kWidestBlock = kWidestMosaicBlock;

    static Vector Widen(const uint8_t* p) {
        return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    }
    static Vector Load(const uint16_t* p) { return _mm512_loadu_si512(p); }
    static void Store(uint16_t* p, Vector v) { _mm512_storeu_si512(p, v); }
    static Vector Add(Vector a, Vector b) { return _mm512_add_epi16(a, b); }
    static Vector Sub(Vector a, Vector b) { return _mm512_sub_epi16(a, b); }
    static Vector And(Vector a, Vector b) { return _mm512_and_si512(a, b); }
    static Vector MulHigh(Vector a, Vector b) { return _mm512_mulhi_epu16(a, b); }
    static Vector Shift(Vector v, __m128i count) { return _mm512_srl_epi16(v, count); }
    static Vector Splat(uint16_t x) { return _mm512_set1_epi16(int16_t(x)); }
    // The pack works within each 128-bit quarter: its 64-bit eighths come out low 0, high 0,
    // low 1, high 1, ..., and go back in order.
    static void Narrow(uint8_t* p, Vector low, Vector high) {
        const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
        const __m512i packed = _mm512_packus_epi16(low, high);
        _mm512_storeu_si512(p, _mm512_maskz_permutexvar_epi64(0xFF, order, packed));
    }
};

}  // namespace

AverageRun Avx512AverageRun(int channels, int32_t blockWidth) {
    return AverageRunOf<Avx512Lanes>(channels, blockWidth);
}

}  // namespace imbrica
