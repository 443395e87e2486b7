#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "vexel/BlockGrid.h"

namespace imbrica {

// Working memory of the median, allocated once per computation: the gathered values of one
// block channel, and the counts of each byte value (fine) and of each run of 16 values
// (coarse, index value >> 4) that select the middle values without sorting.
struct MedianScratch {
    uint8_t values[256];
    uint16_t fine[256];
    uint16_t coarse[16];
};

// Allocates scratch memory of block computations; null when it cannot be had. AllocateBytes
// unless replaced (tests make it fail); returns the allocator it replaces.
using ScratchAllocator = std::unique_ptr<uint8_t[]> (*)(size_t bytes);
ScratchAllocator SetScratchAllocator(ScratchAllocator allocator);
std::unique_ptr<uint8_t[]> AllocateScratch(size_t bytes);

// The median of n (1 to 256) values gathered in scratch.values: the middle value when n is
// odd, the mean of the two middle values rounded down when n is even. The counts of scratch
// are zero before and after.
uint8_t MedianOfValues(MedianScratch& scratch, int32_t n);

// The block mosaic of an image of `channels` (1 or 3) interleaved bytes a pixel, rows of
// `width` pixels without padding: every byte of channel c in a block of the grid gets the
// aggregate (0 average, 1 min, 2 max, 3 median) of channel c over the block; the average is
// the sum divided by the block's pixel count, the fraction dropped. Only the blocks are
// written. scratch (counts zero) is needed for the median only.
void MosaicBlocks(const uint8_t* source, uint8_t* result, int32_t width, int channels,
                  const BlockGrid& grid, int32_t aggregate, MedianScratch* scratch);

}  // namespace imbrica
