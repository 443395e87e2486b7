#pragma once

#include <cstdint>

#include "vexel/BlockGrid.h"
#include "vexel/VexelHost.h"

namespace imbrica {

inline constexpr int32_t kMaxBlockSize = 16;

inline bool IsBlockSize(int32_t size) {
    return size >= 1 && size <= kMaxBlockSize;
}

// The grid of the host's block size with the given shifts over a width x height image. False
// when the host's values lie outside what its controls keep (block sizes 1 to 16, shifts of at
// least 0): the kernels' working memory is sized for those, so nothing is computed.
inline bool GridWithShifts(const IVexelHost& host, int32_t width, int32_t height, int32_t shiftY,
                           int32_t shiftX, BlockGrid& grid) {
    const int32_t blockHeight = host.BlockHeight();
    const int32_t blockWidth = host.BlockWidth();
    if (!IsBlockSize(blockHeight) || !IsBlockSize(blockWidth) || shiftY < 0 || shiftX < 0) {
        return false;
    }
    grid = BlockGrid::Of(width, height, blockHeight, blockWidth, shiftY, shiftX);
    return true;
}

// The grid the host's block size and shifts lay now.
inline bool HostGrid(const IVexelHost& host, int32_t width, int32_t height, BlockGrid& grid) {
    return GridWithShifts(host, width, height, host.ShiftY(), host.ShiftX(), grid);
}

}  // namespace imbrica
