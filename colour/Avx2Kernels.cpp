// SPDX-License-Identifier: GPL-3.0-or-later
// The AVX2 kernels of the attributes one by one. This file alone (with Avx2AllAttributes.cpp) is
// compiled with -mavx2 -mfma (colour/CMakeLists.txt); nothing in it runs unless the processor
// reports AVX2 and FMA.
//
// Eight pixels a step: their 24 bytes are spread into three vectors of eight 32-bit channels,
// each attribute is computed from them exactly as the scalar definition does it (the same
// double operations in the same order, four lanes at a time), or estimated from the bytes where
// the estimate provably truncates to the same byte, and the eight results are packed to bytes.
// The last count mod 8 pixels go through the scalar definition.

#include "colour/AttributeTables.h"
#include "colour/Avx2Support.h"
#include "colour/ConversionKernels.h"

namespace imbrica {

namespace {

using namespace avx2;

using Kernel8 = __m256i (*)(const Channels8&);

// Four-lane double kernels run on each half of the eight pixels.
template <Kernel4 F>
__m256i Halves(const Channels8& c) {
    return _mm256_set_m128i(F(HighHalf(c)), F(LowHalf(c)));
}

template <Kernel8 F, scalar::PixelFunction Tail>
void Run(const uint8_t* bgr, uint8_t* out, int64_t count) {
    int64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        Store8(out + i, F(Load8(bgr + 3 * i)));
    }
    scalar::ConvertPlain(Tail, bgr + 3 * i, out + i, count - i);
}

// The hues: the fused kernel's estimates, then the exact kernel for the pixels they leave
// open.
Hues HuesOf(const Channels8& c) {
    const AttributeTables& tables = GetAttributeTables();
    return HueEstimates(c, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tables.hslHueGreyLess)),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tables.hsvHueGreyLess)));
}
Estimate HsiHueEstimate8(const Channels8& c) {
    return HuesOf(c).hsi;
}
Estimate HslHueEstimate8(const Channels8& c) {
    return HuesOf(c).hsl;
}
Estimate HsvHueEstimate8(const Channels8& c) {
    return HuesOf(c).hsv;
}

template <Estimate (*F)(const Channels8&), Kernel4 Exact, scalar::PixelFunction Tail>
void RunEstimated(const uint8_t* bgr, uint8_t* out, int64_t count) {
    const int64_t vectorEnd = count - count % 8;
    Pending pending;
    for (int64_t runStart = 0; runStart < vectorEnd; runStart += kRun) {
        const int32_t runLength = int32_t(std::min<int64_t>(kRun, vectorEnd - runStart));
        const uint8_t* run = bgr + 3 * runStart;
        uint8_t* runOut = out + runStart;
        int32_t listed = 0;
        for (int32_t i = 0; i < runLength; i += 8) {
            const Estimate e = F(Load8(run + 3 * i));
            Store8(runOut + i, e.value);
            listed = Append(pending, listed, e.uncertain, i);
        }
        Settle<Exact>(pending, listed, run, runOut);
    }
    scalar::ConvertPlain(Tail, bgr + 3 * vectorEnd, out + vectorEnd, count - vectorEnd);
}

// --- HSI ---

__m128i HsiSaturation4(const Channels4& c) {
    const __m128i sum = _mm_add_epi32(_mm_add_epi32(c.B, c.G), c.R);
    const __m256d q3 = _mm256_mul_pd(_mm256_cvtepi32_pd(Min3(c)), Constant(3.0));
    const __m256d v = _mm256_mul_pd(
        _mm256_sub_pd(Constant(1.0), _mm256_div_pd(q3, _mm256_cvtepi32_pd(sum))), Constant(255.0));
    return Pick(Truncate(v), _mm_set1_epi32(255), _mm_cmpeq_epi32(sum, _mm_setzero_si128()));
}

__m256i HsiSaturationTable8(const Channels8& c) {
    const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(c.B, c.G), c.R);
    const __m256i index = _mm256_add_epi32(_mm256_slli_epi32(sum, 8), Min3(c));
    const int* table = reinterpret_cast<const int*>(GetAttributeTables().hsiSaturation);
    return _mm256_and_si256(_mm256_i32gather_epi32(table, index, 1), _mm256_set1_epi32(0xFF));
}

// sum / 3 for sum <= 765 as (sum * 43691) >> 17: 43691 / 2^17 exceeds 1/3 by less than
// 1 / (3 * 2^17), too little to carry any sum past the next multiple of 3.
__m256i HsiIntensity8(const Channels8& c) {
    const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(c.B, c.G), c.R);
    return _mm256_srli_epi32(_mm256_mullo_epi32(sum, _mm256_set1_epi32(43691)), 17);
}

// --- HSL ---

__m128i HslSaturation4(const Channels4& c) {
    const __m128i maxByte = Max3(c), minByte = Min3(c);
    const __m256d M = Scaled(maxByte), m = Scaled(minByte);
    const __m256d sum = _mm256_add_pd(M, m);
    const __m256d denominator = Pick(_mm256_sub_pd(_mm256_sub_pd(Constant(2.0), M), m), sum,
                                     _mm256_cmp_pd(sum, Constant(1.0), _CMP_LE_OQ));
    __m256d s = _mm256_div_pd(_mm256_sub_pd(M, m), denominator);
    s = Pick(s, m, Wide(_mm_cmpeq_epi32(maxByte, minByte)));
    return Truncate(_mm256_mul_pd(s, Constant(255.0)));
}

__m128i HslLightness4(const Channels4& c) {
    const __m256d M = Scaled(Max3(c)), m = Scaled(Min3(c));
    return Truncate(_mm256_mul_pd(_mm256_add_pd(M, m), Constant(127.5)));
}

// --- HSV ---

__m128i HsvSaturation4(const Channels4& c) {
    const __m128i maxByte = Max3(c);
    const __m256d M = Scaled(maxByte), m = Scaled(Min3(c));
    __m256d s = _mm256_div_pd(_mm256_sub_pd(M, m), M);
    s = Pick(s, m, Wide(_mm_cmpeq_epi32(maxByte, _mm_setzero_si128())));
    return Truncate(_mm256_mul_pd(s, Constant(255.0)));
}

__m128i HsvValue4(const Channels4& c) {
    return Truncate(_mm256_mul_pd(Scaled(Max3(c)), Constant(255.0)));
}

// Table by (max, min) for the HSL and HSV saturations.
template <MaxMinTable Table>
__m256i ByMaxMin8(const Channels8& c) {
    const __m256i index = _mm256_add_epi32(_mm256_slli_epi32(Max3(c), 8), Min3(c));
    const int* table = reinterpret_cast<const int*>(Table());
    return _mm256_and_si256(_mm256_i32gather_epi32(table, index, 1), _mm256_set1_epi32(0xFF));
}

constexpr ConversionKernel kAvx2[9] = {RunEstimated<HsiHueEstimate8, HsiHue4, scalar::HsiHue>,
                                       Run<Halves<HsiSaturation4>, scalar::HsiSaturation>,
                                       Run<HsiIntensity8, scalar::HsiIntensity>,
                                       RunEstimated<HslHueEstimate8, HslHue4, scalar::HslHue>,
                                       Run<Halves<HslSaturation4>, scalar::HslSaturation>,
                                       Run<Halves<HslLightness4>, scalar::HslLightness>,
                                       RunEstimated<HsvHueEstimate8, HsvHue4, scalar::HsvHue>,
                                       Run<Halves<HsvSaturation4>, scalar::HsvSaturation>,
                                       Run<Halves<HsvValue4>, scalar::HsvValue>};

// The other ways to the same bytes, measured against the kernels above: the three hues in
// double precision throughout, table gathers for the three saturations.
constexpr ConversionKernel kAvx2Alternatives[9] = {
    Run<Halves<HsiHue4>, scalar::HsiHue>,
    Run<HsiSaturationTable8, scalar::HsiSaturation>,
    nullptr,
    Run<Halves<HslHue4>, scalar::HslHue>,
    Run<ByMaxMin8<HslSaturationTable>, scalar::HslSaturation>,
    nullptr,
    Run<Halves<HsvHue4>, scalar::HsvHue>,
    Run<ByMaxMin8<HsvSaturationTable>, scalar::HsvSaturation>,
    nullptr};

}  // namespace

ConversionKernel Avx2Kernel(int slotIndex) {
    return kAvx2[slotIndex];
}

ConversionKernel Avx2AlternativeKernel(int slotIndex) {
    return kAvx2Alternatives[slotIndex];
}

}  // namespace imbrica
