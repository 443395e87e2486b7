// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// The nine colour-model attributes of one pixel, written out operation by operation. This is
// the definition of the stored bytes: every faster path (tables, SIMD, threads) must give
// exactly these bytes for every colour, and the tests hold them to it over all 2^24 colours.
//
// Conventions: B, G, R are the pixel's bytes; b = B * k, g = G * k, r = R * k with k the double
// nearest 1/255 (a multiplication, never a division by 255); every operation is one IEEE double
// rounding in the order written (the build forbids fused multiply-add); a double becomes the
// stored byte by truncation toward zero.

namespace imbrica::scalar {

// Internal linkage, in every file that includes it: the files built with AVX2 or AVX-512 include
// these too, and the out-of-line copy of an inline function is one for the whole program, so the
// copy the linker kept could be one compiled with instructions the processor running it lacks.
namespace {

inline constexpr double kChannelScale = 0.00392156862745098;  // 1/255, 0x3F70101010101010
inline constexpr double kPi9 = 3.141592654;                   // pi to nine decimals
inline constexpr double kTwoPi9 = 6.283185307;                // 2 pi to nine decimals
inline constexpr double kHsiHueScale = 40.5845104895933;      // 255 / 6.283185307

// Truncation toward zero; every value reaching it lies in [0, 256).
inline uint8_t StoreByte(double v) {
    return static_cast<uint8_t>(static_cast<int>(v));
}

inline double Scaled(int channel) {
    return channel * kChannelScale;
}

// HSI hue: the angle of the colour around the grey axis, 0..254 (b <= g: 0..127).
inline uint8_t HsiHue(int B, int G, int R) {
    const double b = Scaled(B), g = Scaled(G), r = Scaled(R);
    const double n = ((r - g) + r - b) * 0.5;
    const double d = std::sqrt((r - g) * (r - g) + (g - b) * (r - b));
    if (d == 0.0) {
        return 0;  // grey
    }
    const double x = n / d;
    double theta;
    if (x >= 1.0) {
        theta = 0.0;
    } else if (x <= -1.0) {
        theta = kPi9;
    } else {
        theta = std::acos(x);
    }
    const double v = b > g ? (kTwoPi9 - theta) * kHsiHueScale : theta * kHsiHueScale;
    return StoreByte(v);
}

// HSI saturation: 1 - 3 min / sum, scaled to 255; black stores 255.
inline uint8_t HsiSaturation(int B, int G, int R) {
    const int sum = B + G + R;
    if (sum == 0) {
        return 255;
    }
    const int q = std::min({B, G, R});
    return StoreByte((1.0 - (q * 3.0) / sum) * 255.0);
}

// HSI intensity: the integer mean of the three bytes, truncated.
inline uint8_t HsiIntensity(int B, int G, int R) {
    return static_cast<uint8_t>((B + G + R) / 3);
}

// HSL hue: 51 per sextant, red 0, yellow 51, green 102, cyan 153, blue 204; the red-to-magenta
// side wraps to 205..255.
inline uint8_t HslHue(int B, int G, int R) {
    const double b = Scaled(B), g = Scaled(G), r = Scaled(R);
    const double M = std::max({r, g, b});
    const double m = std::min({r, g, b});
    double h;
    if (M == m) {
        h = m * 5.0;
    } else {
        const double d = M - m;
        if (r == M) {
            h = (g - b) / d;
        } else if (g == M) {
            h = (b - r) / d + 2.0;
        } else {
            h = (r - g) / d + 4.0;
        }
    }
    double v = h * 51.0;
    if (v < 0.0) {
        v = v + 256.0;
    }
    return StoreByte(v);
}

// HSL saturation; a grey stores its own level (from m), not 0.
inline uint8_t HslSaturation(int B, int G, int R) {
    const double b = Scaled(B), g = Scaled(G), r = Scaled(R);
    const double M = std::max({r, g, b});
    const double m = std::min({r, g, b});
    double s;
    if (M == m) {
        s = m;
    } else if (M + m <= 1.0) {
        s = (M - m) / (M + m);
    } else {
        s = (M - m) / ((2.0 - M) - m);
    }
    return StoreByte(s * 255.0);
}

// HSL lightness: (max + min) / 2 scaled to 255.
inline uint8_t HslLightness(int B, int G, int R) {
    const double b = Scaled(B), g = Scaled(G), r = Scaled(R);
    const double M = std::max({r, g, b});
    const double m = std::min({r, g, b});
    return StoreByte((M + m) * 127.5);
}

// HSV hue: h in 0..6 (yellow 1, green 2, cyan 3, blue 4, magenta 5, red 6), 42.5 per sextant.
inline uint8_t HsvHue(int B, int G, int R) {
    const double b = Scaled(B), g = Scaled(G), r = Scaled(R);
    const double M = std::max({r, g, b});
    const double m = std::min({r, g, b});
    double h;
    if (M == 0.0 || M == m) {
        h = m * 6.0;
    } else {
        const double d = M - m;
        const double rr = (M - r) / d;
        const double gg = (M - g) / d;
        const double bb = (M - b) / d;
        if (r == M) {
            h = g == m ? bb + 5.0 : 1.0 - gg;
        } else if (g == M) {
            h = b == m ? rr + 1.0 : 3.0 - bb;
        } else {
            h = r == m ? gg + 3.0 : 5.0 - rr;
        }
    }
    return StoreByte(h * 42.5);
}

// HSV saturation: (max - min) / max scaled to 255; greys store 0.
inline uint8_t HsvSaturation(int B, int G, int R) {
    const double b = Scaled(B), g = Scaled(G), r = Scaled(R);
    const double M = std::max({r, g, b});
    const double m = std::min({r, g, b});
    const double s = M == 0.0 ? m : (M - m) / M;
    return StoreByte(s * 255.0);
}

// HSV value: the largest scaled channel times 255 (one less than the byte for 24 levels).
inline uint8_t HsvValue(int B, int G, int R) {
    const double b = Scaled(B), g = Scaled(G), r = Scaled(R);
    const double M = std::max({r, g, b});
    return StoreByte(M * 255.0);
}

using PixelFunction = uint8_t (*)(int B, int G, int R);

// Indexed by slot number - 1.
inline constexpr PixelFunction kPixelFunctions[9] = {HsiHue, HsiSaturation, HsiIntensity,
                                                     HslHue, HslSaturation, HslLightness,
                                                     HsvHue, HsvSaturation, HsvValue};

// The plain loop: out[i] from pixel i (bytes blue, green, red) for count pixels.
inline void ConvertPlain(PixelFunction f, const uint8_t* bgr, uint8_t* out, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        out[i] = f(bgr[3 * i], bgr[3 * i + 1], bgr[3 * i + 2]);
    }
}

}  // namespace

}  // namespace imbrica::scalar
