// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RadioGroups.h"

#include <algorithm>

#include "app/ControlIds.h"

namespace imbrica {

// The order within a group is the order NextRadio steps through. An id belongs in one group only,
// since the search stops at the first group that holds it.
const std::vector<std::vector<int>>& RadioGroups() {
    static const std::vector<std::vector<int>> groups = {
        {kRgbImage, kHsiHue, kHsiSaturation, kIntensity, kHslHue, kHslSaturation, kLightness,
         kHsvHue, kHsvSaturation, kValue, kNewVexel},
        {kAverageRadio, kMinRadio, kMaxRadio, kMedianRadio},
        {kUpperRadio, kLowerRadio, kBorderRadio},
        {kNewUpper, kNewLower, kDecision},
    };
    return groups;
}

int NextRadio(int from, bool back, const std::function<bool(int)>& usable) {
    for (const std::vector<int>& group : RadioGroups()) {
        const auto at = std::find(group.begin(), group.end(), from);
        if (at == group.end()) {
            continue;
        }
        const int n = int(group.size());
        const int start = int(at - group.begin());
        // Stops at n - 1, so `from` itself is never offered; 0 means that no other button is
        // usable.
        for (int step = 1; step < n; ++step) {
            // The remainder can be negative when going back, hence the added n: from index 0 of 4,
            // -1 becomes 3, the last button.
            const int id = group[size_t(((start + (back ? -step : step)) % n + n) % n)];
            if (usable(id)) {
                return id;
            }
        }
        return 0;
    }
    return 0;
}

}  // namespace imbrica
