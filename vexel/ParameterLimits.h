// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "frame/Parameter.h"

namespace imbrica {

// The vexel operations' parameters.
inline constexpr Parameter kBlockHeight{
    .name = "block height",
    .option = "--block-height",
    .limit = {1, 16},
    .defaultValue = 2,
    .unit = "pixels",
    .help =
        "rows per block; the grid never covers the last row and column (a 4 x 4 picture "
        "with 2 x 2 blocks uses 4 of its 16 pixels)"};
// Its upper limit must stay equal to the block height's, because kMaxBlockSize is taken from the
// height alone; changing one without the other stops the build at the static_assert below.
inline constexpr Parameter kBlockWidth{.name = "block width",
                                       .option = "--block-width",
                                       .limit = {1, 16},
                                       .defaultValue = 2,
                                       .unit = "pixels",
                                       .help = "columns per block"};
// A shift also lies below its block size: ShiftLimit gives its range for one block size.
inline constexpr Parameter kShiftY{.name = "shift y",
                                   .option = "--shift-y",
                                   .limit = {0, 15},
                                   .defaultValue = 0,
                                   .unit = "pixels",
                                   .help = "top row of the first blocks (0 to block height - 1)"};
// The default 0 is valid for every block width, even 1. The upper limit is the widest case,
// reached with blocks 16 wide; with width 2 a shift of 2 passes here but fails ShiftLimit.
inline constexpr Parameter kShiftX{
    .name = "shift x",
    .option = "--shift-x",
    .limit = {0, 15},
    .defaultValue = 0,
    .unit = "pixels",
    .help = "left column of the first blocks (0 to block width - 1)"};
// The range is that of a byte, which is how the measure request stores it. Because the test is
// strict, 0 makes no pixel dark, and a pixel of value 255 stays light even at 255.
inline constexpr Parameter kThreshold{
    .name = "threshold",
    .option = "--threshold",
    .limit = {0, 255},
    .defaultValue = 128,
    .unit = "",
    .help = "approximation threshold: a pixel below it is dark, one equal to it is not"};
// One number serves both meanings, so this limit bounds the fixed width and the K-means count
// alike, and kMaxBins follows it.
inline constexpr Parameter kBins{.name = "bins",
                                 .option = "--bins",
                                 .limit = {1, 32},
                                 .defaultValue = 1,
                                 .unit = "",
                                 .help = "fixed bin width, or the number of K-means bins"};
// The attribute rows of the "New vexel" group, each the attribute slot of the same number, with
// the centre and width of its range (--row K:CENTRE:WIDTH).
inline constexpr Parameter kAttributeRow{.name = "row",
                                         .option = "--row",
                                         .limit = {1, 9},
                                         .defaultValue = 1,
                                         .unit = "",
                                         .help = "attribute row (slot) 1 to 9"};
// Shares its option with the row number and the width, since one --row argument carries all three.
inline constexpr Parameter kRowCentre{.name = "centre",
                                      .option = "--row",
                                      .limit = {0, 255},
                                      .defaultValue = 127,
                                      .unit = "",
                                      .help = "range centre"};
// Measured to one side of the centre, so a range can reach below 0 or past 255 near the ends;
// ToByteRange clips it to the byte values when it classifies.
inline constexpr Parameter kRowWidth{.name = "width",
                                     .option = "--row",
                                     .limit = {0, 128},
                                     .defaultValue = 32,
                                     .unit = "",
                                     .help = "range half-width"};

inline constexpr int32_t kMaxBlockSize = kBlockHeight.limit.high;
inline constexpr int32_t kMaxBins = kBins.limit.high;
// Ties the other three limits to the block height's: with blocks up to 16, both shifts must end at
// 15. Raising the block height's limit therefore means raising all four together.
static_assert(kBlockWidth.limit.high == kMaxBlockSize && kShiftY.limit.high == kMaxBlockSize - 1 &&
                  kShiftX.limit.high == kMaxBlockSize - 1,
              "the kernels' working memory is sized for one largest block");

// A shift lies below its block size: 0 to blockSize - 1.
inline ParameterLimit ShiftLimit(int32_t blockSize) {
    // Block size 2 gives 0 to 1, and size 1 leaves 0 alone. The block size must be at least 1, so
    // callers check it first; 0 would give the empty range 0 to -1.
    return {0, blockSize - 1};
}

}  // namespace imbrica
