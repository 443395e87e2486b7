// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "colour/AttributeTables.h"
#include "colour/ConversionKernels.h"
#include "colour/ScalarConversions.h"

namespace imbrica {

namespace {

// Turns runs of three-byte pixels into one attribute byte each, either by calling the scalar
// definition for every pixel or by reading the byte from a table. The table kernels fetch their
// table once per run and index it with integers taken from the pixel's bytes. Two arrays of
// function pointers, in slot order, decide which kernel serves a slot, and the functions at the
// end hand it out.
template <scalar::PixelFunction F>
void Plain(const uint8_t* bgr, uint8_t* out, int64_t count) {
    scalar::ConvertPlain(F, bgr, out, count);
}

// Table by (max, min): index max * 256 + min.
template <MaxMinTable Table>
void ByMaxMin(const uint8_t* bgr, uint8_t* out, int64_t count) {
    const uint8_t* table = Table();
    for (int64_t i = 0; i < count; ++i, bgr += 3) {
        const int max = std::max({bgr[0], bgr[1], bgr[2]});
        const int min = std::min({bgr[0], bgr[1], bgr[2]});
        // Bytes 10, 200, 30 read entry 200 * 256 + 10 = 51210; the highest index is 65535.
        out[i] = table[max * 256 + min];
    }
}

void HsiSaturationBySumMin(const uint8_t* bgr, uint8_t* out, int64_t count) {
    const uint8_t* table = GetAttributeTables().hsiSaturation;
    for (int64_t i = 0; i < count; ++i, bgr += 3) {
        // The sum is an int and reaches 765, so the index below goes up to 765 * 256 + 255 =
        // 196095.
        const int sum = bgr[0] + bgr[1] + bgr[2];
        const int min = std::min({bgr[0], bgr[1], bgr[2]});
        out[i] = table[sum * 256 + min];
    }
}

void HsiIntensityBySum(const uint8_t* bgr, uint8_t* out, int64_t count) {
    const uint8_t* table = GetAttributeTables().hsiIntensity;
    for (int64_t i = 0; i < count; ++i, bgr += 3) {
        out[i] = table[bgr[0] + bgr[1] + bgr[2]];
    }
}

void HsvValueByMax(const uint8_t* bgr, uint8_t* out, int64_t count) {
    const uint8_t* table = GetAttributeTables().hsvValue;
    for (int64_t i = 0; i < count; ++i, bgr += 3) {
        out[i] = table[std::max({bgr[0], bgr[1], bgr[2]})];
    }
}

constexpr ConversionKernel kPlain[9] = {
    Plain<scalar::HsiHue>, Plain<scalar::HsiSaturation>, Plain<scalar::HsiIntensity>,
    Plain<scalar::HslHue>, Plain<scalar::HslSaturation>, Plain<scalar::HslLightness>,
    Plain<scalar::HsvHue>, Plain<scalar::HsvSaturation>, Plain<scalar::HsvValue>};

// The hues depend on which channel is largest, which max and min do not tell, so they stay scalar.
constexpr ConversionKernel kPortable[9] = {
    Plain<scalar::HsiHue>, HsiSaturationBySumMin,        HsiIntensityBySum,
    Plain<scalar::HslHue>, ByMaxMin<HslSaturationTable>, ByMaxMin<HslLightnessTable>,
    Plain<scalar::HsvHue>, ByMaxMin<HsvSaturationTable>, HsvValueByMax};

}  // namespace

ConversionKernel PlainKernel(int slotIndex) {
    return kPlain[slotIndex];
}

// slotIndex must be 0 to 8; it is not checked.
ConversionKernel PortableKernel(int slotIndex) {
    return kPortable[slotIndex];
}

}  // namespace imbrica
