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

// One integer parameter of the vexel operations, declared once for every front end: the
// requests take their defaults from it; the command line its option, --help line, check and
// manual page; the module its keyword checks and docstrings; the window its sliders' and
// edits' ranges and tooltips; and all of them the words for a value out of range
// (OutOfRangeText).
struct Parameter {
    const char* name;      // as messages and the module's docstrings say it: "block height"
    const char* option;    // the command line's option
    ParameterLimit limit;  // for every value of the other parameters (see ShiftLimit)
    int32_t defaultValue;
    const char* unit;  // of the value, "" for a plain number
    const char* help;  // one line, as --help shows it
};

inline constexpr Parameter kBlockHeight{
    "block height",
    "--block-height",
    {1, 16},
    2,
    "pixels",
    "rows per block; the grid never covers the last row and column (a 4 x 4 picture with 2 x 2 "
    "blocks uses 4 of its 16 pixels)"};
inline constexpr Parameter kBlockWidth{"block width", "--block-width",    {1, 16}, 2,
                                       "pixels",      "columns per block"};
// A shift also lies below its block size: ShiftLimit gives its range for one block size.
inline constexpr Parameter kShiftY{
    "shift y", "--shift-y", {0, 15}, 0, "pixels", "top row of the first blocks (0 to height - 1)"};
inline constexpr Parameter kShiftX{"shift x", "--shift-x",
                                   {0, 15},   0,
                                   "pixels",  "left column of the first blocks (0 to width - 1)"};
inline constexpr Parameter kThreshold{
    "threshold", "--threshold",
    {0, 255},    128,
    "",          "approximation threshold: a pixel below it is dark, one equal to it is not"};
inline constexpr Parameter kBins{
    "bins", "--bins", {1, 32}, 1, "", "fixed bin width, or the number of K-means bins"};
// The attribute rows of the "New vexel" group, each the attribute slot of the same number, with
// the centre and width of its range.
inline constexpr Parameter kAttributeRow{"row", "--row", {1, 9},
                                         1,     "",      "attribute row (slot) 1 to 9"};
inline constexpr Parameter kRowCentre{"centre", "--row", {0, 255}, 127, "", "range centre"};
inline constexpr Parameter kRowWidth{"width", "--row", {0, 128}, 32, "", "range half-width"};

inline constexpr int32_t kMaxBlockSize = kBlockHeight.limit.high;
inline constexpr int32_t kMaxBins = kBins.limit.high;
static_assert(kBlockWidth.limit.high == kMaxBlockSize && kShiftY.limit.high == kMaxBlockSize - 1 &&
                  kShiftX.limit.high == kMaxBlockSize - 1,
              "the kernels' working memory is sized for one largest block");

// A shift lies below its block size: 0 to blockSize - 1.
inline ParameterLimit ShiftLimit(int32_t blockSize) {
    return {0, blockSize - 1};
}

// "1 to 16"
inline std::string RangeText(ParameterLimit limit) {
    return std::to_string(limit.low) + " to " + std::to_string(limit.high);
}

// "block height must be 1 to 16, got 0": the words every front end uses for a value out of
// its range; the command line puts the option before them ("--block-height: block height
// must be 1 to 16, got 0"). given is the value as it was given, for one past 64 bits.
inline std::string OutOfRangeText(const std::string& what, ParameterLimit limit,
                                  const std::string& given) {
    return what + " must be " + RangeText(limit) + ", got " + given;
}
inline std::string OutOfRangeText(const std::string& what, ParameterLimit limit, int64_t value) {
    return OutOfRangeText(what, limit, std::to_string(value));
}
inline std::string OutOfRangeText(const Parameter& parameter, int64_t value) {
    return OutOfRangeText(parameter.name, parameter.limit, value);
}

// "aggregate must be one of average, min, max, median, got 'mode'": the same for a name that
// is none of a parameter's choices.
inline std::string NotAChoiceText(const std::string& what, const std::string& choices,
                                  const std::string& given) {
    return what + " must be one of " + choices + ", got '" + given + "'";
}

}  // namespace imbrica
