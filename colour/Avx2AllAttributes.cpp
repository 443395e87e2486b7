// SPDX-License-Identifier: GPL-3.0-or-later
// All nine attributes in one pass over the pixels, with AVX2 (compiled with -mavx2,
// colour/CMakeLists.txt; run only when the processor reports AVX2). Eight pixels a step share
// one load, their largest and smallest bytes and their sum:
//   - the four attributes that depend on (max, min) alone come from one 32-bit table entry a
//     pixel (one gather for all four), the HSI saturation from its (sum, min) table; the tables
//     hold the scalar definitions' own bytes;
//   - the intensity is integer arithmetic;
//   - the three hues are estimated from the bytes in single precision; the few pixels an
//     estimate cannot settle are listed without a branch, and after each run of kRun pixels
//     the exact double kernels compute the listed ones four at a time, over their estimates.
// The last count mod 8 pixels go through the scalar definitions.

#include <algorithm>

#include "colour/AttributeTables.h"
#include "colour/Avx2Support.h"
#include "colour/ConversionKernels.h"

namespace imbrica {

namespace {

using namespace avx2;

// The four 8-byte rows of v: row k is bytes 8k .. 8k + 7.
inline void StoreRows(__m256i v, uint8_t* row0, uint8_t* row1, uint8_t* row2, uint8_t* row3) {
    const __m128i low = _mm256_castsi256_si128(v);
    const __m128i high = _mm256_extracti128_si256(v, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row0), low);
    _mm_storeh_pd(reinterpret_cast<double*>(row1), _mm_castsi128_pd(low));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row2), high);
    _mm_storeh_pd(reinterpret_cast<double*>(row3), _mm_castsi128_pd(high));
}

void AllAttributes(const uint8_t* bgr, uint8_t* const* out, int64_t count) {
    const AttributeTables& tables = GetAttributeTables();
    const int* maxMinTable = reinterpret_cast<const int*>(tables.maxMinAttributes);
    const int* sumMinTable = reinterpret_cast<const int*>(tables.hsiSaturationBySumMin);
    const __m256i hslGrey =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tables.hslHueGreyLess));
    const __m256i hsvGrey =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tables.hsvHueGreyLess));
    // Eight dwords [a b c d] (two 128-bit lanes of four) to, per lane, a0..a3 b0..b3 c0..c3
    // d0..d3; then the lanes' quarters interleaved, so that 8-byte row k holds byte k of all
    // eight pixels in order.
    const __m256i byteColumns =
        _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                         13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m256i quarters = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);

    const int64_t vectorEnd = count - count % 8;
    // The planes, held apart from out: the byte stores below could alias it.
    uint8_t* const hsiHuePlane = out[0];
    uint8_t* const hsiSaturationPlane = out[1];
    uint8_t* const intensityPlane = out[2];
    uint8_t* const hslHuePlane = out[3];
    uint8_t* const hslSaturationPlane = out[4];
    uint8_t* const lightnessPlane = out[5];
    uint8_t* const hsvHuePlane = out[6];
    uint8_t* const hsvSaturationPlane = out[7];
    uint8_t* const valuePlane = out[8];
    Pending hsiPending, hslPending, hsvPending;
    for (int64_t runStart = 0; runStart < vectorEnd; runStart += kRun) {
        const int64_t runEnd = std::min<int64_t>(runStart + kRun, vectorEnd);
        int32_t hsiCount = 0, hslCount = 0, hsvCount = 0;
        for (int64_t i = runStart; i < runEnd; i += 8) {
            const Channels8 c = Load8(bgr + 3 * i);
            const __m256i maxByte = Max3(c), minByte = Min3(c);
            const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(c.B, c.G), c.R);

            // HSL saturation, lightness, HSV saturation and value: one entry by (max, min).
            const __m256i maxMinIndex = _mm256_add_epi32(
                _mm256_srli_epi32(
                    _mm256_mullo_epi32(maxByte, _mm256_add_epi32(maxByte, _mm256_set1_epi32(1))),
                    1),
                minByte);
            const __m256i maxMin = _mm256_i32gather_epi32(maxMinTable, maxMinIndex, 4);
            // HSI saturation by (sum, min); the gather reads 4 bytes, the table has 3 to spare.
            const __m256i sumMinIndex = _mm256_add_epi32(
                _mm256_mullo_epi32(minByte, _mm256_sub_epi32(_mm256_set1_epi32(509), minByte)),
                sum);
            const __m256i hsiSaturation = _mm256_and_si256(
                _mm256_i32gather_epi32(sumMinTable, sumMinIndex, 1), _mm256_set1_epi32(0xFF));
            // sum / 3 for sum <= 765 as (sum * 43691) >> 17: 43691 / 2^17 exceeds 1/3 by less than
            // 1 / (3 * 2^17), too little to carry any sum past the next multiple of 3.
            const __m256i intensity =
                _mm256_srli_epi32(_mm256_mullo_epi32(sum, _mm256_set1_epi32(43691)), 17);

            const Estimate hsiHue = HsiHueEstimate(c);
            const Estimate hslHue = HslHueEstimate(c, maxByte, minByte, hslGrey);
            const Estimate hsvHue = HsvHueEstimate(c, maxByte, minByte, hsvGrey);
            const int32_t inRun = int32_t(i - runStart);
            hsiCount = Append(hsiPending, hsiCount, hsiHue.uncertain, inRun);
            hslCount = Append(hslPending, hslCount, hslHue.uncertain, inRun);
            hsvCount = Append(hsvPending, hsvCount, hsvHue.uncertain, inRun);

            // Rows: HSI hue, HSI saturation, intensity, HSL hue (all 0..255 in 32-bit lanes).
            const __m256i first = _mm256_permutevar8x32_epi32(
                _mm256_packus_epi16(_mm256_packus_epi32(hsiHue.value, hsiSaturation),
                                    _mm256_packus_epi32(intensity, hslHue.value)),
                quarters);
            StoreRows(first, hsiHuePlane + i, hsiSaturationPlane + i, intensityPlane + i,
                      hslHuePlane + i);
            // Rows: HSL saturation, lightness, HSV saturation, value.
            const __m256i second =
                _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(maxMin, byteColumns), quarters);
            StoreRows(second, hslSaturationPlane + i, lightnessPlane + i, hsvSaturationPlane + i,
                      valuePlane + i);
            Store8(hsvHuePlane + i, hsvHue.value);
        }
        const uint8_t* run = bgr + 3 * runStart;
        Settle<HsiHue4>(hsiPending, hsiCount, run, hsiHuePlane + runStart);
        Settle<HslHue4>(hslPending, hslCount, run, hslHuePlane + runStart);
        Settle<HsvHue4>(hsvPending, hsvCount, run, hsvHuePlane + runStart);
    }
    for (int64_t i = vectorEnd; i < count; ++i) {
        const uint8_t* p = bgr + 3 * i;
        for (int slot = 0; slot < 9; ++slot) {
            out[slot][i] = scalar::kPixelFunctions[slot](p[0], p[1], p[2]);
        }
    }
}

}  // namespace

AllAttributesKernel Avx2AllAttributesKernel() {
    return AllAttributes;
}

}  // namespace imbrica
