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

    // (blue, green, red) = (min, min, max) has the largest byte max and the smallest min.
    for (int max = 0; max < 256; ++max) {
        for (int min = 0; min <= max; ++min) {
            const int i = max * 256 + min;
            t.hslSaturation[i] = scalar::HslSaturation(min, min, max);
            t.hslLightness[i] = scalar::HslLightness(min, min, max);
            t.hsvSaturation[i] = scalar::HsvSaturation(min, min, max);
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
        }
        const int blue = std::min(255, sum);
        const int green = std::min(255, sum - blue);
        t.hsiIntensity[sum] = scalar::HsiIntensity(blue, green, sum - blue - green);
    }
    return tables;
}

}  // namespace

const AttributeTables& GetAttributeTables() {
    static const std::unique_ptr<AttributeTables> tables = BuildTables();
    return *tables;
}

}  // namespace imbrica
