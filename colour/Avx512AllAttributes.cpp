// SPDX-License-Identifier: GPL-3.0-or-later
// All nine attributes in one pass over the pixels, sixteen pixels a step in 512-bit vectors
// (compiled with -mavx512f -mavx512bw -mavx512vl -mavx512dq besides -mavx2 -mfma,
// colour/CMakeLists.txt; run only when the processor reports them all). It is the AVX2 one-pass
// kernel (Avx2AllAttributes.cpp) at twice the width, with the same operations lane by lane:
//   - the four attributes of (max, min) from one 32-bit table entry a pixel, the HSI saturation
//     from its (sum, min) table, both loaded entry by entry as in the AVX2 kernel;
//   - the intensity in integer arithmetic;
//   - the three hues estimated in single precision from one fraction of the bytes, exactly as
//     HueEstimates in Avx2Support.h does for eight pixels; the pixels an estimate cannot settle
//     are listed and, after each run, computed by the exact four-lane double kernels;
//   - comparisons give mask registers, and each row of sixteen results is one 16-byte store;
//     in the streamed kind every row goes past the caches.
// The last count mod 16 pixels go through the scalar definitions.

// GCC 12's AVX-512 intrinsics start many results from an undefined vector, which it then reports
// as used uninitialised wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <algorithm>
#include <cstring>

#include "colour/AttributeTables.h"
#include "colour/Avx2Support.h"
#include "colour/ConversionKernels.h"

#if !defined(__AVX512F__) || !defined(__AVX512BW__) || !defined(__AVX512VL__)
#error "Avx512AllAttributes.cpp is built with -mavx512f -mavx512bw -mavx512vl"
#endif

namespace imbrica {

namespace {

using namespace avx2;

struct Channels16 {
    __m512i B, G, R;  // sixteen pixels, one 32-bit lane each
};

// Reads exactly the 48 bytes of pixels p[0..15], their channels in Order.
template <ChannelOrder Order>
inline Channels16 Load16(const uint8_t* p) {
    // Two plain loads: a masked 48-byte load costs far more on some processors.
    const __m512i bytes = _mm512_inserti32x4(
        _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), 2);
    // 128-bit lane k takes bytes 12k .. 12k + 11 (pixels 4k .. 4k + 3).
    const __m512i words = _mm512_permutexvar_epi32(
        _mm512_setr_epi32(0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 11, 11), bytes);
    const auto spread = [&](int byte) {
        const __m128i lane = _mm_setr_epi8(char(byte), -1, -1, -1, char(byte + 3), -1, -1, -1,
                                           char(byte + 6), -1, -1, -1, char(byte + 9), -1, -1, -1);
        return _mm512_shuffle_epi8(words, _mm512_broadcast_i32x4(lane));
    };
    const __m512i first = spread(0), second = spread(1), third = spread(2);
    if constexpr (Order == ChannelOrder::Rgb) {
        return {third, second, first};
    } else {
        return {first, second, third};
    }
}

inline __m512 Float(__m512i v) {
    return _mm512_cvtepi32_ps(v);
}
inline __m512 Splat(float v) {
    return _mm512_set1_ps(v);
}
inline __m512i Splat(int v) {
    return _mm512_set1_epi32(v);
}

struct Estimate16 {
    __m512i value;
    __mmask16 uncertain;
};

struct Hues16 {
    Estimate16 hsi, hsl, hsv;
};

// The lanes of v >= 0 within margin of a whole number above 0 (NearWholeAboveZero).
inline __mmask16 NearWholeAboveZero16(__m512 v, __m512i whole, float margin) {
    const __m512 fraction = _mm512_sub_ps(v, Float(whole));
    const __mmask16 nearNext = _mm512_cmp_ps_mask(fraction, Splat(1.0f - margin), _CMP_GT_OQ);
    const __mmask16 nearThis =
        _mm512_mask_cmp_ps_mask(_mm512_cmpgt_epi32_mask(whole, _mm512_setzero_si512()), fraction,
                                Splat(margin), _CMP_LT_OQ);
    return nearNext | nearThis;
}

// x - (bit x of the 256-bit table bits), x = 0..255 (LessBit).
inline __m512i LessBit16(__m512i x, __m512i bits) {
    const __m512i word = _mm512_permutexvar_epi32(_mm512_srli_epi32(x, 5), bits);
    return _mm512_sub_epi32(
        x, _mm512_and_si512(_mm512_srlv_epi32(word, _mm512_and_si512(x, Splat(31))), Splat(1)));
}

struct Truncated16 {
    __m512i value;
    __mmask16 whole;
};

// TruncatedOverSpan for sixteen lanes.
inline Truncated16 TruncatedOverSpan16(__m512 numerator, __m512 reciprocal, float margin) {
    const __m512 q = _mm512_fmadd_ps(numerator, reciprocal, Splat(margin));
    const __m512i value = _mm512_cvttps_epi32(q);
    return {value,
            _mm512_cmp_ps_mask(_mm512_sub_ps(q, Float(value)), Splat(2 * margin), _CMP_LT_OQ)};
}

// HueEstimates (Avx2Support.h) for sixteen pixels: the same operations lane by lane, masks in
// place of lane-wide comparison results. b where mask, else a: _mm512_mask_blend(mask, a, b).
inline Hues16 HueEstimates16(const Channels16& c, __m512i maxByte, __m512i minByte, __m512i span,
                             __mmask16 grey, __m512i hslGreyLess, __m512i hsvGreyLess) {
    const __mmask16 redMax = _mm512_cmpeq_epi32_mask(c.R, maxByte);
    const __mmask16 greenMax = _mm512_mask_cmpeq_epi32_mask(__mmask16(~redMax), c.G, maxByte);
    const __m512i difference = _mm512_mask_blend_epi32(
        redMax,
        _mm512_mask_blend_epi32(greenMax, _mm512_sub_epi32(c.R, c.G), _mm512_sub_epi32(c.B, c.R)),
        _mm512_sub_epi32(c.G, c.B));
    const __mmask16 negative = _mm512_cmplt_epi32_mask(difference, _mm512_setzero_si512());
    const __mmask16 greenMin = _mm512_cmpeq_epi32_mask(c.G, minByte);
    const __m512 hslOffset =
        _mm512_mask_blend_ps(redMax, _mm512_mask_blend_ps(greenMax, Splat(204.0f), Splat(102.0f)),
                             _mm512_maskz_mov_ps(negative, Splat(256.0f)));
    const __m512 hsvOffset =
        _mm512_mask_blend_ps(redMax, _mm512_mask_blend_ps(greenMax, Splat(4.0f), Splat(2.0f)),
                             _mm512_maskz_mov_ps(greenMin, Splat(6.0f)));
    const __m512 spanFloat = Float(span);
    const __m512 d = Float(difference);
    // Greys divide by 1: their lanes are replaced below.
    const __m512 reciprocal = _mm512_div_ps(Splat(1.0f), Float(_mm512_max_epi32(span, Splat(1))));
    const Truncated16 hsl = TruncatedOverSpan16(
        _mm512_fmadd_ps(hslOffset, spanFloat, _mm512_mul_ps(d, Splat(51.0f))), reciprocal, 1e-3f);
    const Truncated16 hsv = TruncatedOverSpan16(
        _mm512_mul_ps(_mm512_fmadd_ps(hsvOffset, spanFloat, d), Splat(42.5f)), reciprocal, 4e-4f);
    const __mmask16 zero = _mm512_cmpeq_epi32_mask(difference, _mm512_setzero_si512());
    const __mmask16 hslExact =
        zero | _mm512_cmpeq_epi32_mask(_mm512_abs_epi32(difference), span) | grey;
    const __mmask16 hsvExact = zero | grey;

    // HSI: g(f) * scale, then |theta| * scale and the stored side.
    const __m512 u = _mm512_sub_ps(_mm512_mul_ps(_mm512_abs_ps(d), reciprocal), Splat(0.5f));
    const __m512 u2 = _mm512_mul_ps(u, u);
    __m512 odd = Splat(-9.450968742370605f);
    odd = _mm512_fmadd_ps(odd, u2, Splat(15.615083694458008f));
    odd = _mm512_fmadd_ps(odd, u2, Splat(-20.760656356811523f));
    odd = _mm512_fmadd_ps(odd, u2, Splat(46.86176300048828f));
    const __m512 edge = _mm512_fmadd_ps(odd, u, Splat(21.25f));
    // Minus for green largest with p < 0 and for blue largest with p >= 0.
    const __mmask16 minus = __mmask16(~redMax & (negative ^ __mmask16(~(greenMax ^ zero))));
    const __m512 angle = _mm512_add_ps(
        _mm512_maskz_mov_ps(__mmask16(~redMax),
                            Splat(float(2 * scalar::kPi9 / 3 * scalar::kHsiHueScale))),
        _mm512_mask_sub_ps(edge, minus, _mm512_setzero_ps(), edge));
    const __m512 hsiValue = _mm512_mask_blend_ps(
        _mm512_cmpgt_epi32_mask(c.B, c.G), angle,
        _mm512_sub_ps(Splat(float(scalar::kTwoPi9 * scalar::kHsiHueScale)), angle));
    const __m512i hsi = _mm512_cvttps_epi32(hsiValue);
    const __mmask16 tie = __mmask16(~redMax & zero);
    return {{_mm512_mask_blend_epi32(tie, hsi,
                                     _mm512_mask_blend_epi32(greenMax, Splat(169), Splat(85))),
             __mmask16(NearWholeAboveZero16(hsiValue, hsi, kFractionHueMargin) & ~tie)},
            {_mm512_mask_blend_epi32(grey, hsl.value, LessBit16(minByte, hslGreyLess)),
             __mmask16(hsl.whole & ~hslExact)},
            {_mm512_mask_blend_epi32(grey, hsv.value, LessBit16(minByte, hsvGreyLess)),
             __mmask16(hsv.whole & ~hsvExact)}};
}

// Sixteen 32-bit loads base[index] (index scaled by Scale bytes), by scalar loads as Gather8.
template <int Scale>
inline __m512i Gather16(const void* base, __m512i index) {
    return _mm512_inserti64x4(
        _mm512_castsi256_si512(Gather8<Scale>(base, _mm512_castsi512_si256(index))),
        Gather8<Scale>(base, _mm512_extracti64x4_epi64(index, 1)), 1);
}

// Sixteen results 0..255 as the sixteen bytes of a row, streamed past the caches or not.
template <bool Streamed>
inline void StoreRow(uint8_t* row, __m512i v) {
    const __m128i bytes = _mm512_cvtepi32_epi8(v);
    if constexpr (Streamed) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(row), bytes);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row), bytes);
    }
}

// Streamed stores are whole aligned 16-byte stores: they need every row to start on a 16-byte
// boundary (the attribute images' planes do), else the plain kernel writes the same bytes.
// Streamed, all nine rows go past the caches: the six without exact cases as they are computed,
// the three hue rows once the exact kernels have settled them in a staging buffer, so that no
// line of any plane is read before it is written. Each row's stores follow each other through
// whole lines, which the processor joins into one write of the line.
template <ChannelOrder Order, bool Stream>
void AllAttributes(const uint8_t* pixels, uint8_t* const* out, int64_t count) {
    // Streamed, the three hue rows of a run are written here, settled, then streamed out.
    alignas(64) uint8_t staged[3][kRun];
    const AttributeTables& tables = GetAttributeTables();
    const int* maxMinTable = reinterpret_cast<const int*>(tables.maxMinAttributes);
    const uint8_t* sumMinTable = tables.hsiSaturationBySumMin;
    const __m512i hslGrey = _mm512_zextsi256_si512(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tables.hslHueGreyLess)));
    const __m512i hsvGrey = _mm512_zextsi256_si512(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tables.hsvHueGreyLess)));

    const int64_t vectorEnd = count - count % 16;
    Pending hsiPending, hslPending, hsvPending;
    alignas(8) uint16_t hsiFlags[kRun / 16 + 4] = {}, hslFlags[kRun / 16 + 4],
                                             hsvFlags[kRun / 16 + 4];
    for (int64_t runStart = 0; runStart < vectorEnd; runStart += kRun) {
        const int64_t runLength = std::min<int64_t>(kRun, vectorEnd - runStart);
        const RunRows rows(out, runStart);
        uint8_t* const hsiHueRow = Stream ? staged[0] : rows[kHsiHueRow];
        uint8_t* const hslHueRow = Stream ? staged[1] : rows[kHslHueRow];
        uint8_t* const hsvHueRow = Stream ? staged[2] : rows[kHsvHueRow];
        const uint8_t* const run = pixels + 3 * runStart;
        for (int32_t i = 0; i < runLength; i += 16) {
            const Channels16 c = Load16<Order>(run + 3 * i);
            const __m512i maxByte = _mm512_max_epi32(_mm512_max_epi32(c.B, c.G), c.R);
            const __m512i minByte = _mm512_min_epi32(_mm512_min_epi32(c.B, c.G), c.R);
            const __m512i sum = _mm512_add_epi32(_mm512_add_epi32(c.B, c.G), c.R);
            const __m512i span = _mm512_sub_epi32(maxByte, minByte);
            const __mmask16 grey = _mm512_cmpeq_epi32_mask(span, _mm512_setzero_si512());

            // HSL saturation, lightness, HSV saturation and value: bytes 0..3 of one entry by
            // (max, min), index max (max + 1) / 2 + min. The products stay below 2^16, in the
            // low halves of the lanes.
            const __m512i maxMinIndex = _mm512_add_epi32(
                _mm512_srli_epi32(_mm512_mullo_epi16(maxByte, _mm512_add_epi32(maxByte, Splat(1))),
                                  1),
                minByte);
            const __m512i maxMin = Gather16<4>(maxMinTable, maxMinIndex);
            // HSI saturation by (sum, min), index min (509 - min) + sum; the load reads 4 bytes,
            // the table has 3 to spare.
            const __m512i sumMinIndex = _mm512_add_epi32(
                _mm512_mullo_epi16(minByte, _mm512_sub_epi32(Splat(509), minByte)), sum);
            const __m512i hsiSaturation = Gather16<1>(sumMinTable, sumMinIndex);
            // sum / 3 for sum <= 765 as (sum * 21846) >> 16 on the low 16 bits of each lane.
            const __m512i intensity = _mm512_mulhi_epu16(sum, Splat(21846));

            const Hues16 hues = HueEstimates16(c, maxByte, minByte, span, grey, hslGrey, hsvGrey);
            hsiFlags[i >> 4] = hues.hsi.uncertain;
            hslFlags[i >> 4] = hues.hsl.uncertain;
            hsvFlags[i >> 4] = hues.hsv.uncertain;

            StoreRow<false>(hsiHueRow + i, hues.hsi.value);
            StoreRow<Stream>(rows[kHsiSaturationRow] + i, hsiSaturation);
            StoreRow<Stream>(rows[kIntensityRow] + i, intensity);
            StoreRow<false>(hslHueRow + i, hues.hsl.value);
            StoreRow<Stream>(rows[kHslSaturationRow] + i, maxMin);
            StoreRow<Stream>(rows[kLightnessRow] + i, _mm512_srli_epi32(maxMin, 8));
            StoreRow<false>(hsvHueRow + i, hues.hsv.value);
            StoreRow<Stream>(rows[kHsvSaturationRow] + i, _mm512_srli_epi32(maxMin, 16));
            StoreRow<Stream>(rows[kValueRow] + i, _mm512_srli_epi32(maxMin, 24));
        }
        const int32_t steps = int32_t(runLength / 16);
        int32_t hsiCount = 0, hslCount = 0, hsvCount = 0;
        for (int32_t g = 0; g < steps; g += 4) {
            uint64_t word;
            std::memcpy(&word, hsiFlags + g, 8);
            if (word != 0) {
                for (int32_t k = g; k < std::min(g + 4, steps); ++k) {
                    hsiCount = Append(hsiPending, hsiCount, hsiFlags[k] & 0xFF, 16 * k);
                    hsiCount = Append(hsiPending, hsiCount, hsiFlags[k] >> 8, 16 * k + 8);
                }
            }
        }
        for (int32_t k = 0; k < steps; ++k) {
            hslCount = Append(hslPending, hslCount, hslFlags[k] & 0xFF, 16 * k);
            hslCount = Append(hslPending, hslCount, hslFlags[k] >> 8, 16 * k + 8);
            hsvCount = Append(hsvPending, hsvCount, hsvFlags[k] & 0xFF, 16 * k);
            hsvCount = Append(hsvPending, hsvCount, hsvFlags[k] >> 8, 16 * k + 8);
        }
        Settle<HsiHue4, Order>(hsiPending, hsiCount, run, hsiHueRow);
        Settle<HslHue4, Order>(hslPending, hslCount, run, hslHueRow);
        Settle<HsvHue4, Order>(hsvPending, hsvCount, run, hsvHueRow);
        if constexpr (Stream) {
            const int hueRows[3] = {kHsiHueRow, kHslHueRow, kHsvHueRow};
            for (int k = 0; k < 3; ++k) {
                for (int64_t j = 0; j < runLength; j += 16) {
                    _mm_stream_si128(
                        reinterpret_cast<__m128i*>(rows[hueRows[k]] + j),
                        _mm_load_si128(reinterpret_cast<const __m128i*>(staged[k] + j)));
                }
            }
        }
    }
    FinishAllNine<Order, Stream>(pixels, out, vectorEnd, count);
}

template <ChannelOrder Order>
void StreamedWhereAligned(const uint8_t* pixels, uint8_t* const* out, int64_t count) {
    uintptr_t misaligned = 0;
    for (int s = 0; s < 9; ++s) {
        misaligned |= reinterpret_cast<uintptr_t>(out[s]) & 15;
    }
    if (misaligned != 0) {
        AllAttributes<Order, false>(pixels, out, count);
    } else {
        AllAttributes<Order, true>(pixels, out, count);
    }
}

}  // namespace

AllAttributesKernel Avx512AllAttributesKernel(ChannelOrder order, StoreKind stores) {
    if (order == ChannelOrder::Rgb) {
        return stores == StoreKind::Streamed ? StreamedWhereAligned<ChannelOrder::Rgb>
                                             : AllAttributes<ChannelOrder::Rgb, false>;
    }
    return stores == StoreKind::Streamed ? StreamedWhereAligned<ChannelOrder::Bgr>
                                         : AllAttributes<ChannelOrder::Bgr, false>;
}

}  // namespace imbrica
