// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace imbrica {

// The range of one parameter, both ends included.
struct ParameterLimit {
    int32_t low;
    int32_t high;

    bool Holds(int64_t value) const { return value >= low && value <= high; }
};

// Every parameter the window's controls, the command line and the module accept.
inline constexpr ParameterLimit kBlockSizeLimit{1, 16};   // rows or columns per block
inline constexpr ParameterLimit kThresholdLimit{0, 255};  // approximations
inline constexpr ParameterLimit kBinsLimit{1, 32};        // fixed bin width or K-means bins
inline constexpr ParameterLimit kCentreLimit{0, 255};     // centre of an attribute row's range
inline constexpr ParameterLimit kRowWidthLimit{0, 128};   // width of an attribute row's range
inline constexpr ParameterLimit kAttributeRowLimit{1, 9};  // attribute rows and slots

inline constexpr int32_t kMaxBlockSize = kBlockSizeLimit.high;
inline constexpr int32_t kMaxBins = kBinsLimit.high;

// A shift lies below its block size: 0 to blockSize - 1.
inline ParameterLimit ShiftLimit(int32_t blockSize) {
    return {0, blockSize - 1};
}

// "block height must be 1 to 16, got 0": the words every front end uses for a value out of
// its range.
inline std::string OutOfRangeText(const std::string& what, ParameterLimit limit, int64_t value) {
    return what + " must be " + std::to_string(limit.low) + " to " + std::to_string(limit.high) +
           ", got " + std::to_string(value);
}

}  // namespace imbrica
