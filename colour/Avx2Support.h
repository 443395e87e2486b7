// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Building blocks of the AVX2 kernels, for the files compiled with -mavx2 only
// (colour/CMakeLists.txt): loads and stores of eight pixels, the exact four-lane double
// kernels of the three hues, and the single-precision hue estimates that decide from the
// channel bytes which pixels those exact kernels must settle.
//
// Case tests are made on the channel bytes: k > 0 and rounding is monotone, so the largest
// scaled channel is the largest byte times k, and two scaled channels are equal exactly when
// their bytes are.

#ifndef __AVX2__
#error "Avx2Support.h belongs to the files built with -mavx2"
#endif

#include <immintrin.h>
#include <sleef.h>

#include <algorithm>
#include <cstdint>

#include "colour/ChannelOrder.h"
#include "colour/ScalarConversions.h"

namespace imbrica::avx2 {

// Internal linkage in each file built with it: the AVX2 files and the AVX-512 one share these,
// and an out-of-line copy compiled for AVX-512 must never be the one the AVX2 kernels call.
namespace {

struct Channels8 {
    __m256i B, G, R;  // eight pixels, one 32-bit lane each
};

struct Channels4 {
    __m128i B, G, R;  // four pixels
};

// Reads exactly the 24 bytes of pixels p[0..7], their channels in Order.
template <ChannelOrder Order = ChannelOrder::Bgr>
inline Channels8 Load8(const uint8_t* p) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));        // bytes 0..15
    const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));  // 16..23
    // Lane 0 takes bytes 0..11 (pixels 0..3), lane 1 bytes 12..23 (pixels 4..7).
    const __m256i words = _mm256_permutevar8x32_epi32(_mm256_set_m128i(high, low),
                                                      _mm256_setr_epi32(0, 1, 2, 2, 3, 4, 5, 5));
    const __m256i byte0 =
        _mm256_setr_epi8(0, -1, -1, -1, 3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1, 0, -1, -1, -1,
                         3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1);
    const __m256i byte1 =
        _mm256_setr_epi8(1, -1, -1, -1, 4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1, 1, -1, -1, -1,
                         4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1);
    const __m256i byte2 =
        _mm256_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1, 2, -1, -1, -1,
                         5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
    const __m256i first = _mm256_shuffle_epi8(words, byte0);
    const __m256i second = _mm256_shuffle_epi8(words, byte1);
    const __m256i third = _mm256_shuffle_epi8(words, byte2);
    if constexpr (Order == ChannelOrder::Rgb) {
        return {third, second, first};
    } else {
        return {first, second, third};
    }
}

// Stores eight 32-bit results 0..255 as eight bytes.
inline void Store8(uint8_t* out, __m256i v) {
    const __m256i words = _mm256_packus_epi32(v, v);          // per lane: v0..v3 twice, 16-bit
    const __m256i bytes = _mm256_packus_epi16(words, words);  // per lane: v0..v3 repeated
    const __m128i joined =
        _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), joined);
}

inline Channels4 LowHalf(const Channels8& c) {
    return {_mm256_castsi256_si128(c.B), _mm256_castsi256_si128(c.G), _mm256_castsi256_si128(c.R)};
}
inline Channels4 HighHalf(const Channels8& c) {
    return {_mm256_extracti128_si256(c.B, 1), _mm256_extracti128_si256(c.G, 1),
            _mm256_extracti128_si256(c.R, 1)};
}

inline __m256d Scaled(__m128i channel) {
    return _mm256_mul_pd(_mm256_cvtepi32_pd(channel), _mm256_set1_pd(scalar::kChannelScale));
}
inline __m256d Constant(double v) {
    return _mm256_set1_pd(v);
}
// A mask of four 32-bit lanes widened to four 64-bit lanes.
inline __m256d Wide(__m128i mask) {
    return _mm256_castsi256_pd(_mm256_cvtepi32_epi64(mask));
}
// b where mask, else a.
inline __m256d Pick(__m256d a, __m256d b, __m256d mask) {
    return _mm256_blendv_pd(a, b, mask);
}
inline __m128i Pick(__m128i a, __m128i b, __m128i mask) {
    return _mm_blendv_epi8(a, b, mask);
}
inline __m256i Pick(__m256i a, __m256i b, __m256i mask) {
    return _mm256_blendv_epi8(a, b, mask);
}
inline __m256 Pick(__m256 a, __m256 b, __m256i mask) {
    return _mm256_blendv_ps(a, b, _mm256_castsi256_ps(mask));
}
inline __m128i Max3(const Channels4& c) {
    return _mm_max_epi32(_mm_max_epi32(c.B, c.G), c.R);
}
inline __m128i Min3(const Channels4& c) {
    return _mm_min_epi32(_mm_min_epi32(c.B, c.G), c.R);
}
inline __m256i Max3(const Channels8& c) {
    return _mm256_max_epi32(_mm256_max_epi32(c.B, c.G), c.R);
}
inline __m256i Min3(const Channels8& c) {
    return _mm256_min_epi32(_mm256_min_epi32(c.B, c.G), c.R);
}
// Truncation toward zero, the store of the definitions.
inline __m128i Truncate(__m256d v) {
    return _mm256_cvttpd_epi32(v);
}
inline int LaneBits(__m256i mask) {
    return _mm256_movemask_ps(_mm256_castsi256_ps(mask));
}
inline __m256 Float(__m256i v) {
    return _mm256_cvtepi32_ps(v);
}

// --- The exact kernels: the scalar definitions, the same double operations in the same
// order, four lanes at a time; where the definition picks one of several quotients, the
// operands are picked first and divided once. ---

inline __m128i HsiHue4(const Channels4& c) {
    const __m256d b = Scaled(c.B), g = Scaled(c.G), r = Scaled(c.R);
    const __m256d rg = _mm256_sub_pd(r, g);
    const __m256d n = _mm256_mul_pd(_mm256_sub_pd(_mm256_add_pd(rg, r), b), Constant(0.5));
    const __m256d d = _mm256_sqrt_pd(_mm256_add_pd(
        _mm256_mul_pd(rg, rg), _mm256_mul_pd(_mm256_sub_pd(g, b), _mm256_sub_pd(r, b))));
    const __m256d x = _mm256_div_pd(n, d);
    __m256d theta = Sleef_acosd4_u35avx2(x);
    theta = Pick(theta, _mm256_setzero_pd(), _mm256_cmp_pd(x, Constant(1.0), _CMP_GE_OQ));
    theta = Pick(theta, Constant(scalar::kPi9), _mm256_cmp_pd(x, Constant(-1.0), _CMP_LE_OQ));
    const __m256d below = _mm256_mul_pd(theta, Constant(scalar::kHsiHueScale));
    const __m256d above = _mm256_mul_pd(_mm256_sub_pd(Constant(scalar::kTwoPi9), theta),
                                        Constant(scalar::kHsiHueScale));
    const __m128i v = Truncate(Pick(below, above, _mm256_cmp_pd(b, g, _CMP_GT_OQ)));
    // d = 0 exactly for greys (R = G = B), which store 0.
    const __m128i grey = _mm_and_si128(_mm_cmpeq_epi32(c.B, c.G), _mm_cmpeq_epi32(c.G, c.R));
    return _mm_andnot_si128(grey, v);
}

inline __m128i HslHue4(const Channels4& c) {
    const __m256d b = Scaled(c.B), g = Scaled(c.G), r = Scaled(c.R);
    const __m128i maxByte = Max3(c), minByte = Min3(c);
    const __m256d M = Scaled(maxByte), m = Scaled(minByte);
    const __m128i redMax = _mm_cmpeq_epi32(c.R, maxByte);
    const __m128i greenMax = _mm_andnot_si128(redMax, _mm_cmpeq_epi32(c.G, maxByte));
    const __m256d redMaxWide = Wide(redMax), greenMaxWide = Wide(greenMax);
    // red largest: (g - b) / d; green: (b - r) / d + 2; blue: (r - g) / d + 4.
    const __m256d numerator = Pick(Pick(_mm256_sub_pd(r, g), _mm256_sub_pd(b, r), greenMaxWide),
                                   _mm256_sub_pd(g, b), redMaxWide);
    const __m256d offset = Pick(Constant(4.0), Constant(2.0), greenMaxWide);
    const __m256d q = _mm256_div_pd(numerator, _mm256_sub_pd(M, m));
    __m256d h = Pick(_mm256_add_pd(q, offset), q, redMaxWide);
    h = Pick(h, _mm256_mul_pd(m, Constant(5.0)), Wide(_mm_cmpeq_epi32(maxByte, minByte)));
    __m256d v = _mm256_mul_pd(h, Constant(51.0));
    v = Pick(v, _mm256_add_pd(v, Constant(256.0)),
             _mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_LT_OQ));
    return Truncate(v);
}

inline __m128i HsvHue4(const Channels4& c) {
    const __m128i maxByte = Max3(c), minByte = Min3(c);
    const __m256d M = Scaled(maxByte), m = Scaled(minByte);
    const __m128i redMax = _mm_cmpeq_epi32(c.R, maxByte);
    const __m128i greenMax = _mm_andnot_si128(redMax, _mm_cmpeq_epi32(c.G, maxByte));
    const __m128i redMin = _mm_cmpeq_epi32(c.R, minByte);
    const __m128i greenMin = _mm_cmpeq_epi32(c.G, minByte);
    const __m128i blueMin = _mm_cmpeq_epi32(c.B, minByte);
    // Each case is offset + (M - channel) / d or offset - (M - channel) / d:
    //   red largest:   green smallest: b' + 5, else 1 - g'
    //   green largest: blue smallest:  r' + 1, else 3 - b'
    //   blue largest:  red smallest:   g' + 3, else 5 - r'
    const __m128i add = Pick(Pick(redMin, blueMin, greenMax), greenMin, redMax);
    const __m128i channel = Pick(Pick(Pick(c.R, c.G, redMin), Pick(c.B, c.R, blueMin), greenMax),
                                 Pick(c.G, c.B, greenMin), redMax);
    const __m128i offset = Pick(Pick(Pick(_mm_set1_epi32(5), _mm_set1_epi32(3), redMin),
                                     Pick(_mm_set1_epi32(3), _mm_set1_epi32(1), blueMin), greenMax),
                                Pick(_mm_set1_epi32(1), _mm_set1_epi32(5), greenMin), redMax);
    const __m256d q = _mm256_div_pd(_mm256_sub_pd(M, Scaled(channel)), _mm256_sub_pd(M, m));
    const __m256d offsetWide = _mm256_cvtepi32_pd(offset);
    __m256d h = Pick(_mm256_sub_pd(offsetWide, q), _mm256_add_pd(q, offsetWide), Wide(add));
    // M = 0 or M = m: a grey (black included).
    h = Pick(h, _mm256_mul_pd(m, Constant(6.0)), Wide(_mm_cmpeq_epi32(maxByte, minByte)));
    return Truncate(_mm256_mul_pd(h, Constant(42.5)));
}

using Kernel4 = __m128i (*)(const Channels4&);

// --- Pixels left to the exact kernels, listed without a branch and computed later, four at
// a time, over their estimates. ---

// Pixels a run leaves to the exact kernels, listed at most kRun at a time.
inline constexpr int kRun = 1024;

// For each 8-bit mask, the positions of its set bits in order, one byte each.
constexpr uint64_t SetBitPositions(int mask) {
    uint64_t positions = 0;
    int n = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (mask & (1 << bit)) {
            positions |= uint64_t(bit) << (8 * n++);
        }
    }
    return positions;
}
struct SetBitTable {
    uint64_t positions[256];
    constexpr SetBitTable() : positions() {
        for (int mask = 0; mask < 256; ++mask) {
            positions[mask] = SetBitPositions(mask);
        }
    }
};
inline constexpr SetBitTable kSetBits;

// A list of pixel indices within a run, with room for a full vector store past its end.
using Pending = int32_t[kRun + 8];

// Adds first + lane for the set bits of flags to the count listed pixels; always stores
// eight entries. Returns the new count.
inline int32_t Append(Pending& pending, int32_t count, int flags, int32_t first) {
    const __m256i lanes = _mm256_cvtepu8_epi32(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kSetBits.positions[flags])));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pending + count),
                        _mm256_add_epi32(lanes, _mm256_set1_epi32(first)));
    return count + __builtin_popcount(unsigned(flags));
}

// The exact kernel for the listed pixels of a run, four at a time (the last group filled up by
// repeating its last pixel), each result over the pixel's estimate.
template <Kernel4 Exact, ChannelOrder Order = ChannelOrder::Bgr>
inline void Settle(const Pending& pending, int32_t count, const uint8_t* pixels, uint8_t* out) {
    constexpr int blue = BlueByte(Order), red = RedByte(Order);
    for (int32_t k = 0; k < count; k += 4) {
        int32_t index[4];
        for (int j = 0; j < 4; ++j) {
            index[j] = pending[std::min(k + j, count - 1)];
        }
        const uint8_t* p0 = pixels + 3 * index[0];
        const uint8_t* p1 = pixels + 3 * index[1];
        const uint8_t* p2 = pixels + 3 * index[2];
        const uint8_t* p3 = pixels + 3 * index[3];
        const Channels4 c{_mm_setr_epi32(p0[blue], p1[blue], p2[blue], p3[blue]),
                          _mm_setr_epi32(p0[1], p1[1], p2[1], p3[1]),
                          _mm_setr_epi32(p0[red], p1[red], p2[red], p3[red])};
        alignas(16) int32_t value[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(value), Exact(c));
        for (int j = 0; j < 4; ++j) {
            out[index[j]] = uint8_t(value[j]);
        }
    }
}

// Eight 32-bit loads base[index] (index scaled by Scale bytes), by scalar loads: on some
// processors the gather instruction costs twice as much.
template <int Scale>
inline __m256i Gather8(const void* base, __m256i index) {
    const uint8_t* bytes = static_cast<const uint8_t*>(base);
    const __m128i low = _mm256_castsi256_si128(index);
    const __m128i high = _mm256_extracti128_si256(index, 1);
    const uint64_t i01 = uint64_t(_mm_cvtsi128_si64(low)),
                   i23 = uint64_t(_mm_extract_epi64(low, 1));
    const uint64_t i45 = uint64_t(_mm_cvtsi128_si64(high)),
                   i67 = uint64_t(_mm_extract_epi64(high, 1));
    const auto at = [bytes](uint64_t i) {
        int32_t v;
        __builtin_memcpy(&v, bytes + size_t(uint32_t(i)) * Scale, 4);
        return v;
    };
    __m128i a = _mm_cvtsi32_si128(at(i01));
    a = _mm_insert_epi32(a, at(i01 >> 32), 1);
    a = _mm_insert_epi32(a, at(i23), 2);
    a = _mm_insert_epi32(a, at(i23 >> 32), 3);
    __m128i b = _mm_cvtsi32_si128(at(i45));
    b = _mm_insert_epi32(b, at(i45 >> 32), 1);
    b = _mm_insert_epi32(b, at(i67), 2);
    b = _mm_insert_epi32(b, at(i67 >> 32), 3);
    return _mm256_set_m128i(b, a);
}

// The nine rows of a run: rows[s][j] is attribute s of pixel first + j. Kernels keep them
// apart from out: their byte stores could alias it.
struct RunRows {
    RunRows(uint8_t* const* out, int64_t first) {
        for (int s = 0; s < 9; ++s) {
            rows[s] = out[s] + first;
        }
    }
    uint8_t* operator[](int s) const { return rows[s]; }
    uint8_t* rows[9];
};
// The rows by slot number - 1.
enum RowIndex {
    kHsiHueRow,
    kHsiSaturationRow,
    kIntensityRow,
    kHslHueRow,
    kHslSaturationRow,
    kLightnessRow,
    kHsvHueRow,
    kHsvSaturationRow,
    kValueRow
};

// The end of a kernel for all nine: the streamed rows fenced, so that they reach memory before
// any other thread reads them, then pixels from .. count - 1 by the scalar definitions.
template <ChannelOrder Order, bool Streamed>
inline void FinishAllNine(const uint8_t* pixels, uint8_t* const* out, int64_t from, int64_t count) {
    if constexpr (Streamed) {
        _mm_sfence();
    }
    for (int64_t i = from; i < count; ++i) {
        const uint8_t* p = pixels + 3 * i;
        for (int slot = 0; slot < 9; ++slot) {
            out[slot][i] =
                scalar::kPixelFunctions[slot](p[BlueByte(Order)], p[1], p[RedByte(Order)]);
        }
    }
}

// --- Estimates. Each gives the eight stored bytes and a bit for each pixel that only the
// exact kernel can settle. ---

struct Estimate {
    __m256i value;
    int uncertain;
};

// The lanes of v >= 0 within margin of a whole number above 0 (the defined value cannot fall
// below 0, so an estimate just above 0 is safe).
inline int NearWholeAboveZero(__m256 v, __m256i whole, float margin) {
    const __m256 fraction = _mm256_sub_ps(v, Float(whole));
    const __m256 nearNext = _mm256_cmp_ps(fraction, _mm256_set1_ps(1.0f - margin), _CMP_GT_OQ);
    const __m256 nearThis =
        _mm256_and_ps(_mm256_cmp_ps(fraction, _mm256_set1_ps(margin), _CMP_LT_OQ),
                      _mm256_castsi256_ps(_mm256_cmpgt_epi32(whole, _mm256_setzero_si256())));
    return _mm256_movemask_ps(_mm256_or_ps(nearNext, nearThis));
}

// A level x = 0..255 in each lane, split to look up its bit in the 8-word bit tables.
struct Level {
    __m256i x, word, bit;
};
inline Level SplitLevel(__m256i x) {
    return {x, _mm256_srli_epi32(x, 5), _mm256_and_si256(x, _mm256_set1_epi32(31))};
}
// x - (bit x of bits).
inline __m256i LessBit(const Level& level, __m256i bits) {
    const __m256i word = _mm256_permutevar8x32_epi32(bits, level.word);
    return _mm256_sub_epi32(
        level.x, _mm256_and_si256(_mm256_srlv_epi32(word, level.bit), _mm256_set1_epi32(1)));
}

struct Truncated {
    __m256i value;
    __m256 whole;
};

// The truncated fraction numerator / span of integers (or halves) below 2^17, given 1 / span
// correctly rounded in single precision (shared by the two hues), and whether it is a whole
// number: the product lies within 2^-15 of the fraction, which is either whole or at least 1/510
// from a whole number, so adding margin (above the error, below half that distance) and truncating
// gives the fraction's truncation, and the fraction is whole exactly when the sum lies within
// 2 margin above a whole number.
inline Truncated TruncatedOverSpan(__m256 numerator, __m256 reciprocal, float margin) {
    const __m256 q = _mm256_fmadd_ps(numerator, reciprocal, _mm256_set1_ps(margin));
    const __m256i value = _mm256_cvttps_epi32(q);
    return {value,
            _mm256_cmp_ps(_mm256_sub_ps(q, Float(value)), _mm256_set1_ps(2 * margin), _CMP_LT_OQ)};
}

// What the eight pixels of a step share.
struct Pixels8 {
    Channels8 c;
    __m256i maxByte, minByte, sum, span;
    __m256i grey;  // max = min
};

// The three hues from one fraction. With the largest channel's case (red before green before
// blue) and p its difference (G - B, B - R or R - G), f = |p| / span in [0, 1] places the colour
// within its sixth of the hue circle:
//   - HSL and HSV: both hues are the offset of the case plus p / span, scaled: HSL
//     51 (p / span + 0, 2 or 4), with 256 added on the red-to-magenta side (p < 0); HSV
//     42.5 (p / span + 0, 2 or 4), with 6 in place of 0 when red is largest and green smallest.
//     Both are exact in double when p = 0 (the quotient is 0 or 1 exactly), the HSL hue also
//     when |p| = span (+-1); greys store their level or one less.
//   - HSI: the angle from red is theta = atan2(sqrt(3) (G - B), 2R - G - B); within a sixth it
//     is g(f) = atan(sqrt(3) f / (2 - f)) (0 at f = 0, pi / 3 at f = 1) from the sixth's edge:
//     |theta| = g(f) when red is largest, 2 pi / 3 + g(f) or 2 pi / 3 - g(f) when green or blue
//     is (minus for green with p < 0 and for blue with p >= 0). g(1 - f) = pi / 3 - g(f), so
//     g(f) * scale = 21.25 + an odd polynomial in f - 1/2, whose four terms stay within 7e-5 of it
//     for every fraction p / span; with the roundings after it the estimate is within 1e-4 of the
//     defined value, and where it lies within kFractionHueMargin of a whole number above 0 the
//     exact kernel decides. Two families lie closer to a whole number than any estimate can
//     tell, and are settled here: p = 0 with green largest (red = blue below green) stores 85,
//     2 pi / 3 * 255 / 6.283185307 = 85 + 2.4e-9, far beyond the few ulp the double operations
//     stray; with blue largest (red = green below blue) it stores 169 (255 - 85.0000000024).
//     Greys and p = 0 with red largest (green = blue) store 0.
inline constexpr float kFractionHueMargin = 1e-3f;

struct Hues {
    Estimate hsi, hsl, hsv;
};
inline Hues HueEstimates(const Pixels8& p, const Level& minLevel, __m256i hslGreyLess,
                         __m256i hsvGreyLess) {
    const Channels8& c = p.c;
    const __m256i redMax = _mm256_cmpeq_epi32(c.R, p.maxByte);
    const __m256i greenMax = _mm256_andnot_si256(redMax, _mm256_cmpeq_epi32(c.G, p.maxByte));
    const __m256i difference =
        Pick(Pick(_mm256_sub_epi32(c.R, c.G), _mm256_sub_epi32(c.B, c.R), greenMax),
             _mm256_sub_epi32(c.G, c.B), redMax);
    const __m256i negative = _mm256_cmpgt_epi32(_mm256_setzero_si256(), difference);
    const __m256i greenMin = _mm256_cmpeq_epi32(c.G, p.minByte);
    const __m256 hslOffset =
        Pick(Pick(_mm256_set1_ps(204.0f), _mm256_set1_ps(102.0f), greenMax),
             _mm256_and_ps(_mm256_castsi256_ps(negative), _mm256_set1_ps(256.0f)), redMax);
    const __m256 hsvOffset =
        Pick(Pick(_mm256_set1_ps(4.0f), _mm256_set1_ps(2.0f), greenMax),
             _mm256_and_ps(_mm256_castsi256_ps(greenMin), _mm256_set1_ps(6.0f)), redMax);
    const __m256 span = Float(p.span);
    const __m256 d = Float(difference);
    // Greys divide by 1: their lanes are replaced below.
    const __m256 reciprocal =
        _mm256_div_ps(_mm256_set1_ps(1.0f), Float(_mm256_max_epi32(p.span, _mm256_set1_epi32(1))));
    // Both numerators are integers (or halves) below 2^17: exact in single precision.
    const Truncated hsl =
        TruncatedOverSpan(_mm256_fmadd_ps(hslOffset, span, _mm256_mul_ps(d, _mm256_set1_ps(51.0f))),
                          reciprocal, 1e-3f);
    const Truncated hsv =
        TruncatedOverSpan(_mm256_mul_ps(_mm256_fmadd_ps(hsvOffset, span, d), _mm256_set1_ps(42.5f)),
                          reciprocal, 4e-4f);
    const __m256i zero = _mm256_cmpeq_epi32(difference, _mm256_setzero_si256());
    const __m256i hslExact = _mm256_or_si256(
        _mm256_or_si256(zero, _mm256_cmpeq_epi32(_mm256_abs_epi32(difference), p.span)), p.grey);
    const __m256i hsvExact = _mm256_or_si256(zero, p.grey);

    // HSI: g(f) * scale, then |theta| * scale and the stored side.
    const __m256 u =
        _mm256_sub_ps(_mm256_mul_ps(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), d), reciprocal),
                      _mm256_set1_ps(0.5f));
    const __m256 u2 = _mm256_mul_ps(u, u);
    __m256 odd = _mm256_set1_ps(-9.450968742370605f);
    odd = _mm256_fmadd_ps(odd, u2, _mm256_set1_ps(15.615083694458008f));
    odd = _mm256_fmadd_ps(odd, u2, _mm256_set1_ps(-20.760656356811523f));
    odd = _mm256_fmadd_ps(odd, u2, _mm256_set1_ps(46.86176300048828f));
    const __m256 edge = _mm256_fmadd_ps(odd, u, _mm256_set1_ps(21.25f));
    // Minus for green largest with p < 0 and for blue largest with p >= 0.
    const __m256i minus =
        _mm256_andnot_si256(redMax, _mm256_xor_si256(negative, _mm256_cmpeq_epi32(greenMax, zero)));
    const __m256 angle = _mm256_add_ps(
        _mm256_andnot_ps(_mm256_castsi256_ps(redMax),
                         _mm256_set1_ps(float(2 * scalar::kPi9 / 3 * scalar::kHsiHueScale))),
        _mm256_xor_ps(edge, _mm256_and_ps(_mm256_castsi256_ps(minus), _mm256_set1_ps(-0.0f))));
    const __m256 hsiValue = Pick(
        angle, _mm256_sub_ps(_mm256_set1_ps(float(scalar::kTwoPi9 * scalar::kHsiHueScale)), angle),
        _mm256_cmpgt_epi32(c.B, c.G));
    const __m256i hsi = _mm256_cvttps_epi32(hsiValue);
    const __m256i tie = _mm256_andnot_si256(redMax, zero);
    return {{Pick(hsi, Pick(_mm256_set1_epi32(169), _mm256_set1_epi32(85), greenMax), tie),
             NearWholeAboveZero(hsiValue, hsi, kFractionHueMargin) & ~LaneBits(tie)},
            {Pick(hsl.value, LessBit(minLevel, hslGreyLess), p.grey),
             _mm256_movemask_ps(_mm256_andnot_ps(_mm256_castsi256_ps(hslExact), hsl.whole))},
            {Pick(hsv.value, LessBit(minLevel, hsvGreyLess), p.grey),
             _mm256_movemask_ps(_mm256_andnot_ps(_mm256_castsi256_ps(hsvExact), hsv.whole))}};
}

// The three hues of eight pixels from their bytes alone, with the grey levels' bit tables.
inline Hues HueEstimates(const Channels8& c, __m256i hslGreyLess, __m256i hsvGreyLess) {
    Pixels8 p;
    p.c = c;
    p.maxByte = Max3(c);
    p.minByte = Min3(c);
    p.sum = _mm256_add_epi32(_mm256_add_epi32(c.B, c.G), c.R);
    p.span = _mm256_sub_epi32(p.maxByte, p.minByte);
    p.grey = _mm256_cmpeq_epi32(p.span, _mm256_setzero_si256());
    return HueEstimates(p, SplitLevel(p.minByte), hslGreyLess, hsvGreyLess);
}

}  // namespace

}  // namespace imbrica::avx2
