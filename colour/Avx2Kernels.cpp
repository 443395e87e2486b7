// The AVX2 kernels. This file alone is compiled with -mavx2 (colour/CMakeLists.txt); nothing in
// it runs unless the processor reports AVX2.
//
// Eight pixels a step: their 24 bytes are spread into three vectors of eight 32-bit channels,
// each attribute is computed from them exactly as the scalar definition does it (the same
// double operations in the same order, four lanes at a time; where the definition picks one of
// several quotients, the operands are picked first and divided once), and the eight results are
// packed to bytes. The last count mod 8 pixels go through the scalar definition.
//
// Case tests are made on the channel bytes: k > 0 and rounding is monotone, so the largest
// scaled channel is the largest byte times k, and two scaled channels are equal exactly when
// their bytes are.

#include <immintrin.h>
#include <sleef.h>

#include "colour/AttributeTables.h"
#include "colour/ConversionKernels.h"
#include "colour/ScalarConversions.h"

namespace imbrica {

namespace {

struct Channels8 {
    __m256i B, G, R;  // eight pixels, one 32-bit lane each
};

struct Channels4 {
    __m128i B, G, R;  // four pixels
};

// Reads exactly the 24 bytes of pixels p[0..7].
inline Channels8 Load8(const uint8_t* p) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));        // bytes 0..15
    const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));  // 16..23
    // Lane 0 takes bytes 0..11 (pixels 0..3), lane 1 bytes 12..23 (pixels 4..7).
    const __m256i words = _mm256_permutevar8x32_epi32(_mm256_set_m128i(high, low),
                                                      _mm256_setr_epi32(0, 1, 2, 2, 3, 4, 5, 5));
    const __m256i blue =
        _mm256_setr_epi8(0, -1, -1, -1, 3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1, 0, -1, -1, -1,
                         3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1);
    const __m256i green =
        _mm256_setr_epi8(1, -1, -1, -1, 4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1, 1, -1, -1, -1,
                         4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1);
    const __m256i red =
        _mm256_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1, 2, -1, -1, -1,
                         5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
    return {_mm256_shuffle_epi8(words, blue), _mm256_shuffle_epi8(words, green),
            _mm256_shuffle_epi8(words, red)};
}

// Stores eight 32-bit results 0..255 as eight bytes.
inline void Store8(uint8_t* out, __m256i v) {
    const __m256i words = _mm256_packus_epi32(v, v);          // per lane: v0..v3 twice, 16-bit
    const __m256i bytes = _mm256_packus_epi16(words, words);  // per lane: v0..v3 repeated
    const __m128i joined =
        _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), joined);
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

using Kernel4 = __m128i (*)(const Channels4&);
using Kernel8 = __m256i (*)(const Channels8&);

// Four-lane double kernels run on each half of the eight pixels.
template <Kernel4 F>
__m256i Halves(const Channels8& c) {
    const Channels4 low{_mm256_castsi256_si128(c.B), _mm256_castsi256_si128(c.G),
                        _mm256_castsi256_si128(c.R)};
    const Channels4 high{_mm256_extracti128_si256(c.B, 1), _mm256_extracti128_si256(c.G, 1),
                         _mm256_extracti128_si256(c.R, 1)};
    return _mm256_set_m128i(F(high), F(low));
}

template <Kernel8 F, scalar::PixelFunction Tail>
void Run(const uint8_t* bgr, uint8_t* out, int64_t count) {
    int64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        Store8(out + i, F(Load8(bgr + 3 * i)));
    }
    scalar::ConvertPlain(Tail, bgr + 3 * i, out + i, count - i);
}

// An estimate of eight stored bytes, with a bit set for each pixel whose estimate is too close
// to a whole number to say how the defined value truncates.
struct Estimate {
    __m256i value;
    int uncertain;
};
using EstimateKernel = Estimate (*)(const Channels8&);

// Stores the estimates, then computes the uncertain pixels exactly: one or two by the scalar
// definition itself, more by the double-precision kernel for all eight (cheaper from three on).
template <EstimateKernel F, Kernel8 Exact, scalar::PixelFunction Definition>
void RunChecked(const uint8_t* bgr, uint8_t* out, int64_t count) {
    int64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const uint8_t* p = bgr + 3 * i;
        const Channels8 c = Load8(p);
        const Estimate e = F(c);
        if (__builtin_popcount(unsigned(e.uncertain)) > 2) {
            Store8(out + i, Exact(c));
            continue;
        }
        Store8(out + i, e.value);
        for (int bits = e.uncertain; bits != 0; bits &= bits - 1) {
            const int j = __builtin_ctz(unsigned(bits));
            out[i + j] = Definition(p[3 * j], p[3 * j + 1], p[3 * j + 2]);
        }
    }
    scalar::ConvertPlain(Definition, bgr + 3 * i, out + i, count - i);
}

// The lanes of v within margin of a whole number, v >= 0; whole numbers above 0 only when
// aboveZeroOnly (an estimate just above 0 is safe where the defined value cannot go below 0).
inline int NearWhole(__m256 v, __m256i whole, float margin, bool aboveZeroOnly) {
    const __m256 fraction = _mm256_sub_ps(v, _mm256_cvtepi32_ps(whole));
    const __m256 nearNext = _mm256_cmp_ps(fraction, _mm256_set1_ps(1.0f - margin), _CMP_GT_OQ);
    __m256 nearThis = _mm256_cmp_ps(fraction, _mm256_set1_ps(margin), _CMP_LT_OQ);
    if (aboveZeroOnly) {
        nearThis = _mm256_and_ps(
            nearThis, _mm256_castsi256_ps(_mm256_cmpgt_epi32(whole, _mm256_setzero_si256())));
    }
    return _mm256_movemask_ps(_mm256_or_ps(nearNext, nearThis));
}

inline int LaneBits(__m256i mask) {
    return _mm256_movemask_ps(_mm256_castsi256_ps(mask));
}

// --- HSI ---

__m128i HsiHue4(const Channels4& c) {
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

// The HSI hue first in single precision, from the bytes alone: cos theta = n / d and
// d^2 - n^2 = 3/4 (g - b)^2, so theta = atan2(sqrt(3) |G - B|, 2R - G - B) with integer
// arguments, well conditioned everywhere (the arc cosine is not near x = +-1). The arc tangent
// is Abramowitz and Stegun's 4.4.49 (within 1.2e-5 radian on [0, 1]), so the estimate is within
// about 6e-4 of the defined value in the stored scale. Where it lies within kHueMargin of a whole
// number, where truncation could go either way, the pixel is computed by the definition. Estimates
// just above 0 need no check: the defined value cannot fall below 0 either.
constexpr float kHueMargin = 2e-3f;

// atan2(y, x) for y >= 0, in [0, pi].
inline __m256 ArcTangent2(__m256 y, __m256 x) {
    const __m256 absX = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), x);
    const __m256 steep = _mm256_cmp_ps(y, absX, _CMP_GT_OQ);
    const __m256 larger = _mm256_max_ps(y, absX);
    // 0 / 0 for a grey: its lanes are replaced by the caller.
    const __m256 t = _mm256_div_ps(_mm256_min_ps(y, absX), larger);
    const __m256 t2 = _mm256_mul_ps(t, t);
    __m256 p = _mm256_set1_ps(0.0208351f);
    p = _mm256_add_ps(_mm256_mul_ps(p, t2), _mm256_set1_ps(-0.0851330f));
    p = _mm256_add_ps(_mm256_mul_ps(p, t2), _mm256_set1_ps(0.1801410f));
    p = _mm256_add_ps(_mm256_mul_ps(p, t2), _mm256_set1_ps(-0.3302995f));
    p = _mm256_add_ps(_mm256_mul_ps(p, t2), _mm256_set1_ps(0.9998660f));
    __m256 a = _mm256_mul_ps(p, t);
    a = _mm256_blendv_ps(a, _mm256_sub_ps(_mm256_set1_ps(1.57079633f), a), steep);
    return _mm256_blendv_ps(a, _mm256_sub_ps(_mm256_set1_ps(3.14159265f), a),
                            _mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_LT_OQ));
}

Estimate HsiHue8(const Channels8& c) {
    const __m256i greenMinusBlue = _mm256_sub_epi32(c.G, c.B);
    const __m256i across = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_add_epi32(c.R, c.R), c.G), c.B);
    const __m256 y = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_abs_epi32(greenMinusBlue)),
                                   _mm256_set1_ps(1.7320508f));
    const __m256 theta = ArcTangent2(y, _mm256_cvtepi32_ps(across));
    const __m256 scale = _mm256_set1_ps(float(scalar::kHsiHueScale));
    const __m256 below = _mm256_mul_ps(theta, scale);
    const __m256 above =
        _mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(float(scalar::kTwoPi9)), theta), scale);
    const __m256i blueAbove = _mm256_cmpgt_epi32(c.B, c.G);
    const __m256 v = _mm256_blendv_ps(below, above, _mm256_castsi256_ps(blueAbove));
    const __m256i whole = _mm256_cvttps_epi32(v);
    // Greys (d = 0) store 0.
    const __m256i grey =
        _mm256_and_si256(_mm256_cmpeq_epi32(c.B, c.G), _mm256_cmpeq_epi32(c.G, c.R));
    return {_mm256_andnot_si256(grey, whole),
            NearWhole(v, whole, kHueMargin, true) & ~LaneBits(grey)};
}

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

__m128i HslHue4(const Channels4& c) {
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

// The HSL hue estimated in single precision from the bytes: h = (G - B) / (max - min) for red
// largest, (B - R) / (max - min) + 2 for green, (R - G) / (max - min) + 4 for blue. The exact
// 51 h is a fraction with denominator at most 255, so unless it is a whole number it lies at
// least 1/255 from one, far beyond the estimate's error (a few 1e-5); whole numbers, where the
// double arithmetic may fall either side, go to the definition, and so do greys.
constexpr float kRationalMargin = 1e-3f;

Estimate HslHue8(const Channels8& c) {
    const __m256i maxByte = Max3(c), minByte = Min3(c);
    const __m256i redMax = _mm256_cmpeq_epi32(c.R, maxByte);
    const __m256i greenMax = _mm256_andnot_si256(redMax, _mm256_cmpeq_epi32(c.G, maxByte));
    const __m256i numerator = _mm256_blendv_epi8(
        _mm256_blendv_epi8(_mm256_sub_epi32(c.R, c.G), _mm256_sub_epi32(c.B, c.R), greenMax),
        _mm256_sub_epi32(c.G, c.B), redMax);
    const __m256 offset = _mm256_blendv_ps(
        _mm256_blendv_ps(_mm256_set1_ps(4.0f), _mm256_set1_ps(2.0f), _mm256_castsi256_ps(greenMax)),
        _mm256_setzero_ps(), _mm256_castsi256_ps(redMax));
    const __m256 h =
        _mm256_add_ps(_mm256_div_ps(_mm256_cvtepi32_ps(numerator),
                                    _mm256_cvtepi32_ps(_mm256_sub_epi32(maxByte, minByte))),
                      offset);
    __m256 v = _mm256_mul_ps(h, _mm256_set1_ps(51.0f));
    v = _mm256_blendv_ps(v, _mm256_add_ps(v, _mm256_set1_ps(256.0f)),
                         _mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_LT_OQ));
    const __m256i whole = _mm256_cvttps_epi32(v);
    const __m256i grey = _mm256_cmpeq_epi32(maxByte, minByte);
    return {whole, NearWhole(v, whole, kRationalMargin, true) | LaneBits(grey)};
}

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

__m128i HsvHue4(const Channels4& c) {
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

// The HSV hue estimated the same way: 42.5 h = 42.5 (offset +- (max - channel) / (max - min))
// is a fraction with denominator at most 510, so the same margin holds; whole numbers and greys
// go to the definition.
Estimate HsvHue8(const Channels8& c) {
    const __m256i maxByte = Max3(c), minByte = Min3(c);
    const __m256i redMax = _mm256_cmpeq_epi32(c.R, maxByte);
    const __m256i greenMax = _mm256_andnot_si256(redMax, _mm256_cmpeq_epi32(c.G, maxByte));
    const __m256i redMin = _mm256_cmpeq_epi32(c.R, minByte);
    const __m256i greenMin = _mm256_cmpeq_epi32(c.G, minByte);
    const __m256i blueMin = _mm256_cmpeq_epi32(c.B, minByte);
    auto pick = [](__m256i a, __m256i b, __m256i mask) { return _mm256_blendv_epi8(a, b, mask); };
    const __m256i add = pick(pick(redMin, blueMin, greenMax), greenMin, redMax);
    const __m256i channel = pick(pick(pick(c.R, c.G, redMin), pick(c.B, c.R, blueMin), greenMax),
                                 pick(c.G, c.B, greenMin), redMax);
    const __m256i offset =
        pick(pick(pick(_mm256_set1_epi32(5), _mm256_set1_epi32(3), redMin),
                  pick(_mm256_set1_epi32(3), _mm256_set1_epi32(1), blueMin), greenMax),
             pick(_mm256_set1_epi32(1), _mm256_set1_epi32(5), greenMin), redMax);
    const __m256 q = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(maxByte, channel)),
                                   _mm256_cvtepi32_ps(_mm256_sub_epi32(maxByte, minByte)));
    const __m256 offsetFloat = _mm256_cvtepi32_ps(offset);
    const __m256 h = _mm256_blendv_ps(_mm256_sub_ps(offsetFloat, q), _mm256_add_ps(q, offsetFloat),
                                      _mm256_castsi256_ps(add));
    const __m256 v = _mm256_mul_ps(h, _mm256_set1_ps(42.5f));
    const __m256i whole = _mm256_cvttps_epi32(v);
    const __m256i grey = _mm256_cmpeq_epi32(maxByte, minByte);
    return {whole, NearWhole(v, whole, kRationalMargin, true) | LaneBits(grey)};
}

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

constexpr ConversionKernel kAvx2[9] = {RunChecked<HsiHue8, Halves<HsiHue4>, scalar::HsiHue>,
                                       Run<Halves<HsiSaturation4>, scalar::HsiSaturation>,
                                       Run<HsiIntensity8, scalar::HsiIntensity>,
                                       RunChecked<HslHue8, Halves<HslHue4>, scalar::HslHue>,
                                       Run<Halves<HslSaturation4>, scalar::HslSaturation>,
                                       Run<Halves<HslLightness4>, scalar::HslLightness>,
                                       RunChecked<HsvHue8, Halves<HsvHue4>, scalar::HsvHue>,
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
