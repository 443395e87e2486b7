// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour/AttributeTables.h"

#include <algorithm>
#include <memory>

#include "colour/ScalarConversions.h"

namespace imbrica {

namespace {

std::unique_ptr<AttributeTables> BuildTables() {
    auto tables = std::make_unique<AttributeTables>();
    AttributeTables& t = *tables;
    std::fill(std::begin(t.hslSaturation), std::end(t.hslSaturation), 0);
    std::fill(std::begin(t.hslLightness), std::end(t.hslLightness), 0);
    std::fill(std::begin(t.hsvSaturation), std::end(t.hsvSaturation), 0);
    std::fill(std::begin(t.hsiSaturation), std::end(t.hsiSaturation), 0);
    std::fill(std::begin(t.hsvValue), std::end(t.hsvValue), 0);
    std::fill(std::begin(t.hsiIntensity), std::end(t.hsiIntensity), 0);
    std::fill(std::begin(t.maxMinAttributes), std::end(t.maxMinAttributes), 0);
    std::fill(std::begin(t.hsiSaturationBySumMin), std::end(t.hsiSaturationBySumMin), 0);
    std::fill(std::begin(t.hslHueGreyLess), std::end(t.hslHueGreyLess), 0);
    std::fill(std::begin(t.hsvHueGreyLess), std::end(t.hsvHueGreyLess), 0);

    // (blue, green, red) = (min, min, max) has the largest byte max and the smallest min.
    for (int max = 0; max < 256; ++max) {
        for (int min = 0; min <= max; ++min) {
            const int i = max * 256 + min;
            t.hslSaturation[i] = scalar::HslSaturation(min, min, max);
            t.hslLightness[i] = scalar::HslLightness(min, min, max);
            t.hsvSaturation[i] = scalar::HsvSaturation(min, min, max);
            t.maxMinAttributes[MaxMinIndex(max, min)] =
                uint32_t(t.hslSaturation[i]) | uint32_t(t.hslLightness[i]) << 8 |
                uint32_t(t.hsvSaturation[i]) << 16 | uint32_t(scalar::HsvValue(0, 0, max)) << 24;
        }
        t.hsvValue[max] = scalar::HsvValue(0, 0, max);
    }
    // A colour with smallest byte min and byte sum exists when 3 min <= sum <= min + 510:
    // blue = min, green as small as red allows, red the rest.
    for (int sum = 0; sum <= kMaxSum; ++sum) {
        for (int min = 0; min < 256 && 3 * min <= sum; ++min) {
            if (sum > min + 510) {
                continue;
            }
            const int green = std::max(min, sum - min - 255);
            const int red = sum - min - green;
            t.hsiSaturation[sum * 256 + min] = scalar::HsiSaturation(min, green, red);
            t.hsiSaturationBySumMin[SumMinIndex(sum, min)] = t.hsiSaturation[sum * 256 + min];
        }
        const int blue = std::min(255, sum);
        const int green = std::min(255, sum - blue);
        t.hsiIntensity[sum] = scalar::HsiIntensity(blue, green, sum - blue - green);
    }
    // A grey's hue is m * 5 * 51 or m * 6 * 42.5 with m = x * k: x, or x - 1 where the
    // roundings fall below x. The fast kernels store x - bit; the tests check every grey.
    for (int x = 1; x < 256; ++x) {
        if (scalar::HslHue(x, x, x) != x) {
            t.hslHueGreyLess[x / 32] |= 1u << (x % 32);
        }
        if (scalar::HsvHue(x, x, x) != x) {
            t.hsvHueGreyLess[x / 32] |= 1u << (x % 32);
        }
    }
    return tables;
}

}  // namespace

const AttributeTables& GetAttributeTables() {
    static const std::unique_ptr<AttributeTables> tables = BuildTables();
    return *tables;
}

}  // namespace imbrica
