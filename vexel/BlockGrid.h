// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace imbrica {

// Rows top to bottom - 1 and columns left to right - 1; empty when either span is.
struct PixelRect {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;

    int64_t Area() const {
        return bottom > top && right > left ? int64_t(bottom - top) * int64_t(right - left) : 0;
    }
};

// The blocks every block computation visits. Block tops are shiftY, shiftY + H, ... while
// top < height - H, and block lefts shiftX, shiftX + W, ... while left < width - W: both tests
// are strict, so the image's last row and last column are never inside a block. The blocks of
// band k start at row shiftY + k x H, block j of a band at column shiftX + j x W.
struct BlockGrid {
    int32_t blockHeight = 1;
    int32_t blockWidth = 1;
    int32_t shiftY = 0;
    int32_t shiftX = 0;
    int32_t bands = 0;    // rows of blocks
    int32_t columns = 0;  // blocks per band

    // The grid of a width x height image; block sizes of at least 1, shifts of at least 0.
    static BlockGrid Of(int32_t width, int32_t height, int32_t blockHeight, int32_t blockWidth,
                        int32_t shiftY, int32_t shiftX) {
        BlockGrid grid;
        grid.blockHeight = blockHeight;
        grid.blockWidth = blockWidth;
        grid.shiftY = shiftY;
        grid.shiftX = shiftX;
        grid.bands = StartsBelow(int64_t{height} - blockHeight, shiftY, blockHeight);
        grid.columns = StartsBelow(int64_t{width} - blockWidth, shiftX, blockWidth);
        return grid;
    }

    bool Empty() const { return bands == 0 || columns == 0; }
    int32_t BandTop(int32_t band) const { return shiftY + band * blockHeight; }
    int32_t BlockLeft(int32_t column) const { return shiftX + column * blockWidth; }
    // The rectangle the blocks tile; empty without a block.
    PixelRect Blocks() const {
        return Empty() ? PixelRect{}
                       : PixelRect{shiftY, shiftX, BandTop(bands), BlockLeft(columns)};
    }

    // How many of first, first + step, ... are below limit.
    static int32_t StartsBelow(int64_t limit, int32_t first, int32_t step) {
        const int64_t room = limit - first;
        return room > 0 ? int32_t((room + step - 1) / step) : 0;
    }
};

}  // namespace imbrica
