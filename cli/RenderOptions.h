// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace imbrica::cli {

// Every view option of "render"; each view reads the ones it needs.
struct RenderOptions {
    std::string view = "rgb";  // rgb, attribute, mosaic, upper, lower, border, new-vexel
    std::string source;        // rgb, 1..9 or a slot name; empty when not given
    std::string aggregate = "average";  // average, min, max, median
    int blockHeight = 2;                // 1 to 16
    int blockWidth = 2;                 // 1 to 16
    int shiftY = 0;                     // 0 to blockHeight - 1
    int shiftX = 0;                     // 0 to blockWidth - 1
    int threshold = 128;                // 0 to 255
    bool allShifts = false;
    std::vector<std::string> rows;     // --row K:CENTRE:WIDTH
    int bins = 1;                      // 1 to 32
    std::string snap = "decision";     // decision, upper, lower
    bool kmeans = false;
    bool entropy = false;
};

}  // namespace imbrica::cli
