// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "vexel/ParameterChoices.h"

namespace imbrica::cli {

// Every view option of "render", with the declared defaults; each view reads the ones it
// needs.
struct RenderOptions {
    std::string view = "rgb";  // rgb, attribute, mosaic, upper, lower, border, new-vexel
    std::string source;        // rgb, 1..9 or a slot name; empty when not given
    std::string aggregate = kAggregate.DefaultName();
    int blockHeight = kBlockHeight.defaultValue;
    int blockWidth = kBlockWidth.defaultValue;
    int shiftY = kShiftY.defaultValue;  // below blockHeight
    int shiftX = kShiftX.defaultValue;  // below blockWidth
    int threshold = kThreshold.defaultValue;
    bool allShifts = false;
    std::vector<std::string> rows;  // --row K:CENTRE:WIDTH
    int bins = kBins.defaultValue;
    std::string snap = kSnap.DefaultName();
    bool kmeans = false;
    bool entropy = false;
};

// The block grid of the options.
inline BlockParams BlockOf(const RenderOptions& options) {
    return {options.blockHeight, options.blockWidth, options.shiftY, options.shiftX};
}

}  // namespace imbrica::cli
