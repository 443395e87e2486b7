// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "vexel/BlockGrid.h"

namespace imbrica {

inline constexpr int32_t kMedianLaneChunk = 32;
// The most lanes (block channels) one run of the median holds, and the bytes of its values.
inline constexpr int32_t kMedianMaxLanes = 4096;
inline constexpr int32_t kMedianValueBytes = 16 * 4096 + 256 * kMedianLaneChunk;

// Working memory of the median, allocated once per computation: the values of a run of block
// channels laid out lane by lane (value k of lane q at k x stride + q), and their medians.
struct MedianScratch {
    uint8_t values[kMedianValueBytes];
    uint8_t medians[kMedianMaxLanes + kMedianLaneChunk];
};

// Allocates scratch memory of block computations; null when it cannot be had. AllocateBytes
// unless replaced (tests make it fail); returns the allocator it replaces.
using ScratchAllocator = std::unique_ptr<uint8_t[]> (*)(size_t bytes);
ScratchAllocator SetScratchAllocator(ScratchAllocator allocator);
std::unique_ptr<uint8_t[]> AllocateScratch(size_t bytes);
// count zeroed median scratches in memory from AllocateScratch, or null when it cannot be had.
MedianScratch* NewMedianScratches(std::unique_ptr<uint8_t[]>& memory, int count);

// Division of a block sum (at most 256 x 255) by the block's pixel count n (1 to 256), the
// fraction dropped, as a multiplication: with r = ceil(2^32 / n), sum x r / 2^32 exceeds sum / n
// by less than 65280 / 2^32 < 1 / 256, too little to reach the next integer.
class BlockDivisor {
public:
    explicit BlockDivisor(int32_t n)
        : m_reciprocal(((uint64_t{1} << 32) + uint64_t(n) - 1) / uint64_t(n)) {}
    uint8_t operator()(uint32_t sum) const { return uint8_t((sum * m_reciprocal) >> 32); }

private:
    uint64_t m_reciprocal;
};

// The medians of `lanes` lanes of n values each (1 to 256): value k of lane q at
// values[k x stride + q], stride a multiple of kMedianLaneChunk of at least lanes rounded up to
// it. medians[q] becomes the middle value of lane q when n is odd, the mean of the two middle
// values rounded down when n is even; up to kMedianLaneChunk - 1 bytes past the last lane are
// written too.
void MediansOfLanes(const uint8_t* values, int32_t n, int32_t stride, int32_t lanes,
                    uint8_t* medians);

// The block mosaic of an image of `channels` (1 or 3) interleaved bytes a pixel, rows of
// `width` pixels without padding: every byte of channel c in a block of the grid gets the
// aggregate (0 average, 1 min, 2 max, 3 median) of channel c over the block; the average is
// the sum divided by the block's pixel count, the fraction dropped. Only the blocks are
// written. scratch (counts zero) is needed for the median only.
void MosaicBlocks(const uint8_t* source, uint8_t* result, int32_t width, int channels,
                  const BlockGrid& grid, int32_t aggregate, MedianScratch* scratch);

}  // namespace imbrica
